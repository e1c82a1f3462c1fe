#pragma once

#include <string>

namespace platform {

// Opens the app's store page (an http(s) address) in the store app or the browser.
class IStorePage {
public:
    virtual ~IStorePage() = default;
    // False (logged) for an address that is not absolute http(s) or could not be opened.
    virtual bool OpenStorePage(const std::string& url) = 0;
};

} // namespace platform
