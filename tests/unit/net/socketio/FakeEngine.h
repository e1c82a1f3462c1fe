/*
 * Nothing happens here on its own: there is no network and no timer, and each Server method calls
 * the callbacks directly, before it returns. Send refuses messages until ServerOpen has run, and
 * accepted ones pile up in a vector for the test to read. After Close or ServerDrops the callbacks
 * are empty, so later Server calls reach nobody.
 */
#pragma once

#include <string>
#include <vector>

#include <QPointer>

#include "net/socketio/Engine.h"

// A scripted Engine.IO session: the test plays the server through the callbacks and reads
// what the Socket.IO layer sent.
class FakeEngine final : public socketio::Engine {
public:
    FakeEngine(const socketio::EngineConfig& config, Callbacks cb) : config(config), cb(std::move(cb)) {}

    void Open() override { opened = true; }
    socketio::EngineSendStatus Send(const std::string& message) override {
        if (closed || !isOpen) return socketio::EngineSendStatus::NotOpen;
        // The extra 1 is the Engine.IO type digit put before the message: with maxPayload 1000,
        // 999 bytes pass and 1000 are too large.
        if (static_cast<std::int64_t>(message.size()) + 1 > maxPayload) return socketio::EngineSendStatus::TooLarge;
        sent.push_back(message);
        return socketio::EngineSendStatus::Sent;
    }
    void Close() override {
        closed = true;
        cb = {};
        // Deferred deletion needs an instance made with new.
        deleteLater();
    }
    QString TransportName() const override { return QStringLiteral("fake"); }
    std::int64_t MaxPayload() const override { return maxPayload; }

    // --- the server's side
    void ServerOpen() {
        isOpen = true;
        socketio::Handshake h;
        h.sid = "engine-sid";
        h.maxPayload = maxPayload;
        if (cb.onOpen) cb.onOpen(h);
    }
    void ServerSends(const std::string& socketIoText) {
        if (cb.onMessage) cb.onMessage(socketIoText);
    }
    void ServerDrops(const std::string& reason = "transport close") {
        isOpen = false;
        // Copied out first, because clearing cb empties the member before the call.
        auto onClose = cb.onClose;
        cb = {};
        if (onClose) onClose(reason, "scripted");
    }

    socketio::EngineConfig config;
    Callbacks cb;
    bool opened = false;
    bool isOpen = false;
    bool closed = false;
    std::int64_t maxPayload = 1000;
    std::vector<std::string> sent;
};
