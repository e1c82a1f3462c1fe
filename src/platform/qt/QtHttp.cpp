/*
 * Sends requests through one QNetworkAccessManager and gives each a Call that carries its state,
 * limits and callback. Send and PostMultipart build the request, and StartCall checks the address,
 * starts it and wires the reply's signals. Completion, timeout, abort and an oversized body all
 * end in Call::Finish, which picks one result and hands it to the callback. A refused address
 * skips the network and reports from the event loop instead. `_alive` is shared as a weak pointer,
 * so a Call that outlives the client can tell that it is gone.
 */
#include "platform/qt/QtHttp.h"

#include "platform/qt/PlatformLog.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace platform {

namespace {
// What the log may show of an address: no query (it may carry ids or tokens).
QString ForLog(const QUrl& url) { return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment); }
} // namespace

// The reply's connected lambdas own the Call, so a request goes on even when the caller drops its
// handle. The Call only watches the reply through a QPointer, which turns null if the manager
// deletes it first.
struct QtHttp::Call : IHttpCall, std::enable_shared_from_this<QtHttp::Call> {
    QPointer<QNetworkReply> reply;
    HttpCallback done;
    HttpState state = HttpState::InProgress;
    std::size_t maxBytes = 0;
    bool timedOut = false;
    bool aborted = false;
    bool tooLarge = false;
    QTimer timer;
    QUrl url;
    std::weak_ptr<bool> clientAlive;

    // Aborting a reply emits finished() before abort() returns, so Finish usually runs inside that
    // call and sees `aborted` already set. The direct call to Finish covers a Call with no reply,
    // such as a refused address.
    void Abort() override {
        if (state != HttpState::InProgress) return;
        aborted = true;
        if (reply) reply->abort();
        Finish(); // no-op when the reply's finished() already ran it
    }
    HttpState State() const override { return state; }

    void Finish() {
        if (state != HttpState::InProgress) return;
        timer.stop();
        // Reached when a handle kept longer than the client is aborted. The reply went with the
        // manager, so there is nothing to delete here.
        if (!clientAlive.lock()) {
            // The client is gone: so is whoever asked. End quietly.
            state = HttpState::Aborted;
            done = nullptr;
            return;
        }
        HttpResult result;
        QNetworkReply* r = reply;
        const QVariant status = r ? r->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
        // The three flags are tested before the reply's own error, because an abort for any of
        // these reasons looks the same to Qt: a cancelled operation. If several are set, the
        // caller's own abort wins, then the timeout, then the size.
        if (aborted) {
            result.state = HttpState::Aborted;
            result.error = "aborted";
        } else if (timedOut) {
            result.state = HttpState::TimedOut;
            result.error = "timed out";
        } else if (tooLarge) {
            result.state = HttpState::Error;
            result.tooLarge = true;
            result.error = "response larger than " + std::to_string(maxBytes) + " bytes";
        } else if (r && (r->error() == QNetworkReply::TooManyRedirectsError ||
                         r->error() == QNetworkReply::InsecureRedirectError)) {
            // The last hop's 3xx is no answer to what was asked.
            result.state = HttpState::Error;
            result.error = r->errorString().toStdString();
        } else if (r && status.isValid()) {
            // Any HTTP answer counts as finished; the caller reads the status.
            result.state = HttpState::Finished;
            HttpResponse response;
            response.status = status.toInt();
            for (const auto& [name, value] : r->rawHeaderPairs())
                response.headers.emplace_back(name.toStdString(), value.toStdString());
            const QByteArray body = r->readAll();
            // Measures the body actually read, as a last check behind the limit watched during the
            // download. A body of exactly maxBytes passes, and 0 means no limit.
            if (maxBytes > 0 && std::size_t(body.size()) > maxBytes) {
                result.state = HttpState::Error;
                result.tooLarge = true;
                result.error = "response larger than " + std::to_string(maxBytes) + " bytes";
            } else {
                response.body.assign(body.begin(), body.end());
                result.response = std::move(response);
            }
        } else {
            result.state = HttpState::Error;
            result.error = r ? r->errorString().toStdString() : "request could not start";
        }
        // The state is final before the callback runs, so an Abort or a second Finish from inside
        // it returns at once.
        state = result.state;
        if (result.state == HttpState::Finished)
            qCDebug(lcHttp) << "done" << ForLog(url) << result.response->status;
        else
            qCInfo(lcHttp) << "not finished" << ForLog(url) << ToString(result.state) << QString::fromStdString(result.error);
        // Finish may be running inside this reply's own signal, so deletion has to wait for the
        // event loop.
        if (r) r->deleteLater();
        reply = nullptr;
        // Moving the callback out lets it run once and frees what it captured afterwards. Were it
        // left in place, a callback that captured its own handle would keep the Call alive for
        // ever.
        HttpCallback callback = std::move(done);
        done = nullptr;
        if (callback) callback(result);
    }
};

QtHttp::QtHttp() : _manager(std::make_unique<QNetworkAccessManager>()), _alive(std::make_shared<bool>(true)) {
    _manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // Finish still reads a reply's status, headers and body and then deletes it itself.
    _manager->setAutoDeleteReplies(false);
}

QtHttp::~QtHttp() {
    *_alive = false;
    // Replies are children of the manager; each call's lambdas are tied to its reply, so
    // deleting the manager aborts them with no callback.
    for (QNetworkReply* reply : _manager->findChildren<QNetworkReply*>()) {
        // Must come before abort(), which would otherwise emit finished() and run the callback
        // while `_alive` still exists. Disconnecting also drops the lambdas' hold on their Call.
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
    }
}

namespace {

// Takes the sending step as a function so that nothing reaches the network before the address is
// checked. `send` runs before StartCall returns, which is why callers may capture their locals by
// reference.
std::shared_ptr<QtHttp::Call> StartCall(QNetworkAccessManager& manager, const std::shared_ptr<bool>& alive,
                                        const QUrl& url, int timeoutMs, std::size_t maxBytes, HttpCallback done,
                                        const std::function<QNetworkReply*()>& send) {
    auto call = std::make_shared<QtHttp::Call>();
    call->done = std::move(done);
    call->maxBytes = maxBytes;
    call->url = url;
    call->clientAlive = alive;
    std::weak_ptr<bool> weakAlive = alive;

    auto failLater = [&](std::string why) {
        qCWarning(lcHttp) << "refused request to" << ForLog(url) << QString::fromStdString(why);
        // Never call back from inside the call that started the request.
        QTimer::singleShot(0, &manager, [call, why, weakAlive] {
            // An Abort made before this timer fires has already reported through Finish; the state
            // test keeps the callback from running twice.
            if (!weakAlive.lock() || call->state != HttpState::InProgress) return;
            HttpResult result;
            result.state = call->aborted ? HttpState::Aborted : HttpState::Error;
            result.error = why;
            call->state = result.state;
            if (auto cb = std::move(call->done)) cb(result);
        });
        return call;
    };
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty())
        return failLater("not an absolute http(s) address");

    QNetworkReply* reply = send();
    call->reply = reply;
    (void)manager;
    // The reply holds the call alive until it finishes.
    QObject::connect(reply, &QNetworkReply::finished, reply, [call] { call->Finish(); });
    // Only logs. Nothing tells Qt to ignore the errors, so the reply fails and Finish reports it.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [url](const QList<QSslError>& errors) {
        for (const auto& e : errors) qCWarning(lcHttp) << "TLS error for" << ForLog(url) << e.errorString();
    });
    if (maxBytes > 0) {
        // Runs when the headers arrive and again as data comes in. With a limit of 1000, a
        // Content-Length of 5000 stops the request at the headers; without that header it stops
        // once more than 1000 bytes are received. The flag is set before abort(), since Finish
        // reads it during that call.
        auto overLimit = [call, reply](qint64 received, qint64 /*total*/) {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            const bool announcedTooLarge = length.isValid() && std::size_t(length.toLongLong()) > call->maxBytes;
            if ((announcedTooLarge || std::size_t(received) > call->maxBytes) && !call->tooLarge) {
                call->tooLarge = true;
                reply->abort();
            }
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [overLimit] { overLimit(0, 0); });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, overLimit);
    }
    // Zero or less means no timeout. The time covers the whole request, not the gap between two
    // packets, and Finish stops the timer.
    if (timeoutMs > 0) {
        call->timer.setSingleShot(true);
        call->timer.setInterval(timeoutMs);
        // The timer belongs to the call, the call to the reply's lambdas: no dangling pointer.
        QtHttp::Call* raw = call.get();
        QObject::connect(&call->timer, &QTimer::timeout, reply, [raw] {
            if (raw->state != HttpState::InProgress) return;
            raw->timedOut = true;
            if (raw->reply) raw->reply->abort();
        });
        call->timer.start();
    }
    return call;
}

QNetworkRequest MakeRequest(const QUrl& url, const HttpHeaders& headers) {
    QNetworkRequest request(url);
    // Qt follows 50 by default; a chain longer than a few hops is a loop or a trap.
    request.setMaximumRedirectsAllowed(QtHttp::MAX_REDIRECTS);
    // setRawHeader replaces an earlier value, so of two headers with the same name the last one is
    // sent.
    for (const auto& [name, value] : headers)
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    return request;
}

} // namespace

HttpHandle QtHttp::Send(const HttpRequest& request, HttpCallback done) {
    // Strict parsing leaves a malformed address invalid instead of repairing it, and StartCall
    // then refuses it.
    const QUrl url(QString::fromStdString(request.url), QUrl::StrictMode);
    QNetworkAccessManager& manager = *_manager;
    return StartCall(manager, _alive, url, request.timeoutMs, request.maxResponseBytes, std::move(done), [&] {
        QNetworkRequest r = MakeRequest(url, request.headers);
        const QByteArray verb = QByteArray::fromStdString(request.method);
        const QByteArray body = request.body ? QByteArray::fromStdString(*request.body) : QByteArray();
        qCDebug(lcHttp) << verb << ForLog(url);
        // A GET that has a body goes to sendCustomRequest, because get(r) would leave the body
        // out. Verbs are compared as written, so "get" is a custom verb too.
        if (verb == "GET" && !request.body) return manager.get(r);
        if (verb == "POST") return manager.post(r, body);
        if (verb == "PUT") return manager.put(r, body);
        return manager.sendCustomRequest(r, verb, body);
    });
}

HttpHandle QtHttp::PostMultipart(const std::string& urlText, const MultipartForm& form, int timeoutMs,
                                 HttpCallback done, const HttpHeaders& headers) {
    const QUrl url(QString::fromStdString(urlText), QUrl::StrictMode);
    QNetworkAccessManager& manager = *_manager;
    // The 0 sets no limit on the size of the answer.
    return StartCall(manager, _alive, url, timeoutMs, 0, std::move(done), [&] {
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const FormPart& part : form.parts) {
            QHttpPart p;
            // Quotes and line breaks would break the header: replace them.
            auto clean = [](std::string s) {
                for (char& c : s)
                    if (c == '"' || c == '\r' || c == '\n') c = '_';
                return QByteArray::fromStdString(s);
            };
            QByteArray disposition = "form-data; name=\"" + clean(part.name) + "\"";
            if (part.fileName) disposition += "; filename=\"" + clean(*part.fileName) + "\"";
            p.setRawHeader("Content-Disposition", disposition);
            if (!part.contentType.empty()) p.setRawHeader("Content-Type", clean(part.contentType));
            // This constructor copies the bytes, so the form need not outlive the call although
            // the upload does.
            p.setBody(QByteArray(reinterpret_cast<const char*>(part.data.data()), qsizetype(part.data.size())));
            multi->append(p);
        }
        qCDebug(lcHttp) << "POST multipart" << ForLog(url) << form.parts.size() << "parts";
        QNetworkReply* reply = manager.post(MakeRequest(url, headers), multi);
        // Qt reads the parts while it uploads, so they must live as long as the reply; as its
        // child they are deleted with it.
        multi->setParent(reply);
        return reply;
    });
}

HttpHandle QtHttp::GetPicture(const std::string& urlText, std::size_t maxBytes, HttpCallback done) {
    HttpRequest request;
    request.method = "GET";
    request.url = urlText;
    request.maxResponseBytes = maxBytes;
    request.timeoutMs = 60000; // a stalled picture download must not hang on for ever
    return Send(request, std::move(done));
}

} // namespace platform
