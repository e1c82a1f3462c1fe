#pragma once

#include "platform/IShare.h"
#include "platform/qt/UrlOpener.h"

#include <QObject>

namespace platform {

// The desktop's share: each file is copied into the Pictures folder ("Whovote" sub-folder, a
// time in the name so earlier shares stay) and opened with the default handler. A share aimed
// at an app opens that app's web share page too, where it has one (WebShareTargets); an app
// without one gets the plain share. Done when the desktop took everything, Failed otherwise
// (a desktop handler gives no "cancelled").
class QtShare : public IShare {
public:
    struct WebShareTarget {
        const char* packageId;
        const char* urlTemplate; // {text} and {url} are replaced, percent-encoded
    };
    // com.whatsapp → wa.me, org.telegram.messenger → t.me/share, com.twitter.android → the
    // tweet intent. Snapchat and Instagram offer no web page that takes a picture.
    static const std::vector<WebShareTarget>& WebShareTargets();

    QtShare(std::string picturesFolder, UrlOpener opener);

    bool IsAppInstalled(const std::string& packageId) const override;
    void Share(const ShareRequest& request, std::function<void(ShareResult)> done) override;

    // Where the last share copied its files.
    const std::vector<std::string>& LastCopies() const { return _lastCopies; }

private:
    ShareResult DoShare(const ShareRequest& request);

    std::string _pictures;
    UrlOpener _opener;
    QObject _context;
    std::vector<std::string> _lastCopies;
};

} // namespace platform
