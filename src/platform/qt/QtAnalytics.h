#pragma once

#include "platform/IAnalytics.h"

#include <chrono>
#include <memory>
#include <thread>

namespace platform {

// Events as JSON lines in a file of the data folder: {"time", "event", "values": {...}} with the
// values in the order they were added. The file is written on a thread of its own, so an event
// sent mid-animation never waits for the disk: the events sent meanwhile are appended together
// by rewriting the file through QSaveFile, so a crash leaves the old file or the new one, never
// half a line. The file is rotated to ".1" past MAX_FILE_BYTES. Nothing goes over the network.
class QtAnalytics : public IAnalytics {
public:
    static constexpr const char* FILE_NAME = "analytics.jsonl";
    static constexpr long long MAX_FILE_BYTES = 1024 * 1024;

    explicit QtAnalytics(std::string dataFolder);
    // Waits up to two seconds for the events sent so far.
    ~QtAnalytics() override;
    QtAnalytics(const QtAnalytics&) = delete;
    QtAnalytics& operator=(const QtAnalytics&) = delete;

    void Send(const AnalyticsEvent& event) override;
    // Waits until every event sent so far is in the file (or failed, with a log line), at most
    // `timeout`. True when they all are.
    bool WaitWritten(std::chrono::milliseconds timeout);
    std::string Path() const { return _path; }

    static std::string ToJsonLine(const AnalyticsEvent& event, const std::string& isoTime);

private:
    struct Shared;
    static void Run(std::shared_ptr<Shared> shared);
    static bool Append(const std::string& path, const std::string& lines);

    std::string _path;
    std::shared_ptr<Shared> _shared;
    std::thread _thread;
};

} // namespace platform
