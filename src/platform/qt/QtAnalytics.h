#pragma once

#include "platform/IAnalytics.h"

namespace platform {

// Events as JSON lines in a file of the data folder: {"time", "event", "values": {...}} with the
// values in the order they were added. Each append rewrites the file through QSaveFile, so a
// crash leaves the old file or the new one, never half a line. The file is rotated to ".1"
// past MAX_FILE_BYTES. Nothing goes over the network.
class QtAnalytics : public IAnalytics {
public:
    static constexpr const char* FILE_NAME = "analytics.jsonl";
    static constexpr long long MAX_FILE_BYTES = 1024 * 1024;

    explicit QtAnalytics(std::string dataFolder);
    void Send(const AnalyticsEvent& event) override;
    std::string Path() const { return _path; }

    static std::string ToJsonLine(const AnalyticsEvent& event, const std::string& isoTime);

private:
    std::string _path;
};

} // namespace platform
