#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>

#include "net/socketio/Transport.h"

class QNetworkAccessManager;


namespace socketio {

// Engine.IO over HTTP long-polling: a GET that the server holds until it has packets, and a
// POST per batch of outgoing packets (answered "ok"). At most one of each is in flight, as the
// server requires. TLS verification is Qt's default; errors are logged, never ignored.
class PollingTransport final : public Transport {
public:
    PollingTransport(const EngineConfig& config, Callbacks callbacks);
    ~PollingTransport() override;

    void Open() override { Poll(); }
    bool Writable() const override { return !_stopped && !_paused && !_post; }
    void Send(const std::vector<std::string>& packets) override;
    void Pause(std::function<void()> done) override;
    void Resume() override;
    void Stop(bool graceful, const std::vector<std::string>& finalPackets) override;
    QString Name() const override { return QStringLiteral("polling"); }

private:
    void Poll();
    void OnPollFinished();
    void OnPostFinished();
    void CheckPaused();
    void Fail(const std::string& reason, const std::string& description);
    QNetworkReply* Post(const QByteArray& body);
    void Release(QPointer<QNetworkReply>& reply);

    QNetworkAccessManager* _nam = nullptr;
    QPointer<QNetworkReply> _get;
    QPointer<QNetworkReply> _post;
    QByteArray _getBody;
    bool _paused = false;
    std::function<void()> _onPaused;
    void SendNextFinal();
    // Graceful stop: the last bodies, one POST after the other. The close packet goes alone
    // and last: the server handles a DISCONNECT on its next tick, so a close in the same body
    // would overtake it.
    std::vector<QByteArray> _finalBodies;
    bool _closing = false;
};

} // namespace socketio
