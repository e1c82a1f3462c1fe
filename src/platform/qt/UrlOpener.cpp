/*
 * Wraps QDesktopServices::openUrl as an opener and passes its bool on.
 */
#include "platform/qt/UrlOpener.h"

#include <QDesktopServices>

namespace platform {

UrlOpener DesktopUrlOpener() {
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

} // namespace platform
