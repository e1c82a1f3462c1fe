#pragma once

#include <QUrl>

#include <functional>

namespace platform {

// Hands an address (web page, local file or folder) to the desktop. The default is
// QDesktopServices::openUrl; tests and automation give their own so nothing is launched.
using UrlOpener = std::function<bool(const QUrl&)>;

UrlOpener DesktopUrlOpener();

} // namespace platform
