#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class ShareResult { Done, Cancelled, Failed };

const char* ToString(ShareResult result);

struct ShareRequest {
    std::vector<std::string> files; // local paths
    std::string subject;
    std::string text;
    std::string url;
    std::string targetPackage;      // an app's package id ("com.whatsapp"); empty: plain share
};

// The system share sheet.
class IShare {
public:
    virtual ~IShare() = default;
    // Whether a share can be aimed at that app here.
    virtual bool IsAppInstalled(const std::string& packageId) const = 0;
    // The result arrives on the UI thread, never from inside Share itself.
    virtual void Share(const ShareRequest& request, std::function<void(ShareResult)> done) = 0;
};

} // namespace platform
