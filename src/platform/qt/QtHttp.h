#pragma once

#include "platform/IHttp.h"

#include <memory>

class QNetworkAccessManager;

namespace platform {

// HTTP on QNetworkAccessManager, on the thread that made it (the UI thread). Redirects are
// followed only when no less safe (never https → http) and for at most MAX_REDIRECTS hops, then
// the request ends in an error; TLS errors end the request.
// Destroying the client aborts what is in flight without calling the callbacks.
class QtHttp : public IHttp {
public:
    QtHttp();
    ~QtHttp() override;

    HttpHandle Send(const HttpRequest& request, HttpCallback done) override;
    HttpHandle PostMultipart(const std::string& url, const MultipartForm& form, int timeoutMs,
                             HttpCallback done, const HttpHeaders& headers = {}) override;
    HttpHandle GetPicture(const std::string& url, std::size_t maxBytes, HttpCallback done) override;

    struct Call;
    static constexpr int MAX_REDIRECTS = 5;

private:
    std::unique_ptr<QNetworkAccessManager> _manager;
    std::shared_ptr<bool> _alive;
};

} // namespace platform
