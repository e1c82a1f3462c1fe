/*
 * Carries Engine.IO packets over HTTP: a GET waits for the server's packets and is followed by the
 * next one once its answer is handled, while Send() puts outgoing packets in a POST. _get and
 * _post hold the requests in flight, and Pause() reports back when both are empty. A failure or
 * Stop() sets _stopped, which ends polling; a graceful Stop() still posts its last bodies before
 * the object deletes itself.
 */
#include "net/socketio/PollingTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

namespace socketio {

namespace {
constexpr int CLOSE_GRACE_MS = 2000;
}

PollingTransport::PollingTransport(const EngineConfig& config, Callbacks callbacks)
    : Transport(config, std::move(callbacks)), _nam(new QNetworkAccessManager(this)) {
    // Every attempt is a fresh session: no cookies, no cached answers from an old one.
    _nam->setCookieJar(nullptr);
    // Redirects are not followed, so a 302 answer reaches the status check and fails the transport
    // like any status other than 200.
    _nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

PollingTransport::~PollingTransport() = default;

void PollingTransport::Release(QPointer<QNetworkReply>& reply) {
    if (!reply) return;
    // Disconnected first because abort() emits finished(), which would otherwise run the
    // completion handler for a request given up on purpose.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    reply = nullptr;
}

void PollingTransport::Poll() {
    if (_stopped || _paused || _get) return;
    const QUrl url = BuildUrl(false, true);
    Log(LogLevel::Debug, "polling: GET " + Redacted(url).toStdString());
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    _getBody.clear();
    _get = _nam->get(request);
    QObject::connect(_get, &QNetworkReply::readyRead, this, [this] {
        if (_stopped || !_get) return;
        _getBody += _get->readAll();
        // Checked while data arrives, so an oversized body is cut off early. A limit of 1000
        // accepts 1000 bytes and fails at 1001; 0 or less turns the check off.
        if (_config.maxIncomingBytes > 0 && _getBody.size() > _config.maxIncomingBytes) {
            Release(_get);
            Fail("transport error", "polling response over the incoming size limit");
        }
    });
    QObject::connect(_get, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        for (const QSslError& e : errors) Log(LogLevel::Warning, "polling: TLS error: " + e.errorString().toStdString());
    });
    QObject::connect(_get, &QNetworkReply::finished, this, [this] { OnPollFinished(); });
}

void PollingTransport::OnPollFinished() {
    if (_stopped || !_get) return;
    QNetworkReply* reply = _get;
    _get = nullptr;
    reply->deleteLater();
    // Without an HTTP answer the attribute is empty and toInt() gives 0, so the error text then
    // says "HTTP 0".
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::SslHandshakeFailedError) {
        Fail("tls error", "GET failed: " + reply->errorString().toStdString());
        return;
    }
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        Fail(_sid.empty() ? "xhr poll error" : "transport error",
             "GET failed: HTTP " + std::to_string(status) + " " + reply->errorString().toStdString());
        return;
    }
    _getBody += reply->readAll();
    if (_config.maxIncomingBytes > 0 && _getBody.size() > _config.maxIncomingBytes) {
        Fail("transport error", "polling response over the incoming size limit");
        return;
    }
    // Moved to a local because the packet views need these bytes during the whole loop, while a
    // handler that leads to Poll() clears _getBody.
    const QByteArray body = std::move(_getBody);
    _getBody.clear();
    for (std::string_view packet : SplitPayload(std::string_view(body.constData(), static_cast<size_t>(body.size())))) {
        if (_cb.onPacket) _cb.onPacket(packet);
        // A handler may have called Stop(); the object still exists here because deletion is left
        // to the event loop.
        if (_stopped) return;
    }
    if (_paused) CheckPaused();
    else Poll();
}

QNetworkReply* PollingTransport::Post(const QByteArray& body) {
    QNetworkRequest request(BuildUrl(false, true));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain;charset=UTF-8"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return _nam->post(request, body);
}

// Wait for onDrain before calling again: _post holds one reply, and a second call would replace it
// while the first is still in flight.
void PollingTransport::Send(const std::vector<std::string>& packets) {
    if (_stopped || packets.empty()) return;
    const std::string body = JoinPayload(packets);
    _post = Post(QByteArray(body.data(), static_cast<qsizetype>(body.size())));
    QObject::connect(_post, &QNetworkReply::finished, this, [this] { OnPostFinished(); });
}

void PollingTransport::OnPostFinished() {
    if (!_post) return;
    QNetworkReply* reply = _post;
    _post = nullptr;
    reply->deleteLater();
    // Tested before _stopped, which is also set during a graceful close; the remaining bodies are
    // sent whatever the result of this POST.
    if (_closing) {
        SendNextFinal();
        return;
    }
    if (_stopped) return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        Fail("transport error", "POST failed: HTTP " + std::to_string(status) + " " + reply->errorString().toStdString());
        return;
    }
    if (_paused) {
        CheckPaused();
        return;
    }
    if (_cb.onDrain) _cb.onDrain();
}

void PollingTransport::Pause(std::function<void()> done) {
    _paused = true;
    _onPaused = std::move(done);
    CheckPaused();
}

void PollingTransport::CheckPaused() {
    if (!_paused || _get || _post || !_onPaused) return;
    // Taken out before the call, so it runs once and may itself call Pause() or Resume().
    auto done = std::move(_onPaused);
    _onPaused = nullptr;
    done();
}

void PollingTransport::Resume() {
    if (_stopped || !_paused) return;
    _paused = false;
    _onPaused = nullptr;
    Poll();
    // A POST that ended during the pause raised no onDrain, so it is made up for here; one still
    // in flight will raise its own.
    if (!_post && _cb.onDrain) _cb.onDrain();
}

void PollingTransport::SendNextFinal() {
    if (_finalBodies.empty()) {
        deleteLater();
        return;
    }
    const QByteArray body = _finalBodies.front();
    _finalBodies.erase(_finalBodies.begin());
    _post = Post(body);
    QObject::connect(_post, &QNetworkReply::finished, this, [this] { OnPostFinished(); });
}

void PollingTransport::Fail(const std::string& reason, const std::string& description) {
    if (_stopped) return;
    // Set before onError so that the first failure is the one reported. A POST in flight is left
    // to finish and its result is ignored.
    _stopped = true;
    Release(_get);
    if (_cb.onError) _cb.onError(reason, description);
}

void PollingTransport::Stop(bool graceful, const std::vector<std::string>& finalPackets) {
    const bool wasStopped = _stopped;
    _stopped = true;
    _cb = {};
    // Two final packets make two POSTs: one body with both joined, then the close packet. A second
    // Stop() finds _stopped set and takes the abrupt path below, dropping whatever is still
    // unsent.
    if (graceful && !wasStopped && !_sid.empty()) {
        // The pending GET is left to the server (it ends it when the session closes): aborting
        // it first would make the server see a transport error before our last words.
        if (_get) _get->disconnect(this);
        if (!finalPackets.empty()) {
            const std::string body = JoinPayload(finalPackets);
            _finalBodies.emplace_back(body.data(), static_cast<qsizetype>(body.size()));
        }
        _finalBodies.push_back(QByteArray(1, static_cast<char>('0' + static_cast<int>(EngineType::Close))));
        _closing = true;
        // Bounds the wait for an unresponsive server; calling deleteLater() again after
        // SendNextFinal() has done so is harmless.
        QTimer::singleShot(CLOSE_GRACE_MS, this, [this] { deleteLater(); });
        if (!_post) SendNextFinal();  // else after the POST in flight
        return;
    }
    Release(_get);
    Release(_post);
    deleteLater();
}

} // namespace socketio
