// Our WebSocket transport against a scripted server on a local QTcpServer: the upgrade, pings
// and pongs, both directions of the close handshake, what a bad frame or an oversized message
// does, frames cut anywhere by TCP, and TLS. Real sockets on the loopback, so events are
// pumped until the expected thing happened (with a generous limit, never asserted as a duration).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "net/socketio/WebSocketFrame.h"
#include "net/socketio/WebSocketHandshake.h"
#include "net/socketio/WebSocketReader.h"
#include "net/socketio/WebSocketTransport.h"

using namespace socketio;

namespace {

// Runs the real WebSocket transport in one thread against a local TCP server whose replies are
// written by hand, byte for byte. The fixture opens the transport, answers its HTTP upgrade, and
// from then on sends hand-built frames while collecting the client's frames on one side and the
// transport's packets, errors and log lines on the other. Nothing moves unless events are pumped,
// so each expectation on arriving data follows a wait. A server must be listening before the
// transport opens, and the transport must be gone before the collected state is reused or
// destroyed.
void App() {
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these are
    // static rather than locals of this call.
    static int argc = 1;
    static char name[] = "websocket_tests";
    static char* argv[] = {name, nullptr};
    // Created once and shared by the tests that follow in this process; a second application
    // object must not be made.
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// Checks the condition before pumping, so something already true returns at once without handling
// an event. Returns false when 20 seconds pass first, which the callers turn into a test failure.
bool PumpUntil(const std::function<bool()>& done) {
    QDeadlineTimer limit(20000);
    while (!done()) {
        if (limit.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents alone does not carry out deleteLater when no event loop is running.
        // Without this line a transport that deletes itself that way would stay alive and the
        // waits for a null QPointer would run out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Builds one unmasked frame, as a server must send it. The first byte is the FIN bit plus the
// opcode, so a final text frame starts with 0x81 and an unfinished one with 0x01. Only the 7-bit
// and 16-bit length forms are written, so a payload may have at most 65535 bytes.
std::string ServerFrame(unsigned opcode, std::string_view payload, bool fin = true) {
    std::string f;
    f.push_back(static_cast<char>((fin ? 0x80 : 0) | opcode));
    if (payload.size() < 126) {
        f.push_back(static_cast<char>(payload.size()));
    } else {
        // The marker 126 says that a 16-bit length follows, high byte first: 300 bytes give 126,
        // 1, 44, since 300 = 1 * 256 + 44.
        f.push_back(126);
        f.push_back(static_cast<char>(payload.size() >> 8));
        f.push_back(static_cast<char>(payload.size()));
    }
    f += payload;
    return f;
}

// Client frames, unmasked by the server's side of the test.
struct ClientFrame {
    // The low four bits of the first byte. The FIN bit is not kept, so a fragment would look like
    // a frame of its own.
    unsigned opcode;
    std::string payload;
    // Taken from the header's mask bit before unmasking, so tests can still check that the client
    // masked what it sent.
    bool masked;
};

class WebSocketTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        Listen(std::make_unique<QTcpServer>());
    }

    // Takes ownership of the server and drops the previous one, which lets a test swap the plain
    // server for a TLS one. The system picks a free port, so this must run before Open, which
    // reads that port.
    void Listen(std::unique_ptr<QTcpServer> s) {
        server = std::move(s);
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost));
        // Fires once the connection is in the pending queue, so nextPendingConnection has a socket
        // to give. With a TLS server that is after the handshake, so later reads and writes carry
        // decrypted data.
        QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, [this] {
            peer = server->nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [this] { OnPeerData(); });
            QObject::connect(peer, &QTcpSocket::disconnected, [this] { peerClosed = true; });
        });
    }
    // Stops the transport without a graceful close and waits until it is destroyed, because its
    // callbacks hold a pointer to this fixture. Some tests also call it halfway to start over;
    // with no transport left it returns at once.
    void TearDown() override {
        if (transport) transport->Stop(false, {});
        PumpUntil([this] { return transport.isNull(); });
    }

    // Starts the connection but does not answer the upgrade, so a test can refuse it or hang up.
    // The scheme follows the secure flag, which must therefore match the kind of server that
    // listens.
    void Open(std::int64_t maxIncoming = 0, const ReadPacer::Timing& pacing = {}) {
        EngineConfig config;
        config.address = QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(secure ? "https" : "http").arg(server->serverPort()));
        config.path = QStringLiteral("/socket.io/");
        config.maxIncomingBytes = maxIncoming;
        config.log = [this](LogLevel, std::string_view line) { logs.emplace_back(line); };
        Transport::Callbacks cb;
        cb.onOpen = [this] { opened = true; };
        cb.onPacket = [this](std::string_view p) {
            // Stored before the hook runs, so a listener already finds its own packet in the list.
            packets.emplace_back(p);
            if (onPacket) onPacket(p);
        };
        cb.onError = [this](const std::string& reason, const std::string& description) {
            errors.push_back(reason + ": " + description);
        };
        // Nothing in the fixture deletes this object. It goes by itself after a stop, and the
        // QPointer turning null is how the tests notice.
        transport = new WebSocketTransport(config, std::move(cb), pacing);
        transport->Open();
    }

    // Plays the server's half of the handshake: waits for the blank line that ends the request,
    // derives the accept value from the client's key, answers 101 and waits for onOpen. It relies
    // on the request and the opened flag being reset if an earlier connection filled them.
    void OpenAndUpgrade(std::int64_t maxIncoming = 0, const ReadPacer::Timing& pacing = {}) {
        Open(maxIncoming, pacing);
        ASSERT_TRUE(PumpUntil([this] { return request.find("\r\n\r\n") != std::string::npos; }));
        // "Sec-WebSocket-Key: " is 19 characters long, so this lands on the first character of the
        // key, which runs up to the line end.
        const size_t at = request.find("Sec-WebSocket-Key: ") + 19;
        const std::string key = request.substr(at, request.find("\r\n", at) - at);
        Send("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
             WebSocketHandshake::AcceptFor(key) + "\r\n\r\n");
        ASSERT_TRUE(PumpUntil([this] { return opened; }));
    }

    void Send(const std::string& bytes) {
        peer->write(bytes.data(), static_cast<qint64>(bytes.size()));
        // Pushes the bytes to the socket now instead of at the next turn of the event loop, so
        // that separate calls are separate writes. TCP may still join them.
        peer->flush();
    }

    // Works in two phases: bytes go to the HTTP request until its blank line has arrived, and
    // after that to the frame buffer. Clearing the request therefore makes the next connection
    // start with a handshake again.
    void OnPeerData() {
        const QByteArray data = peer->readAll();
        if (request.find("\r\n\r\n") == std::string::npos) {
            request.append(data.constData(), static_cast<size_t>(data.size()));
            const size_t end = request.find("\r\n\r\n");
            if (end == std::string::npos) return;
            // Bytes behind the blank line are already frames. The request keeps the blank line
            // itself, since finding it there is what selects the frame phase on later calls.
            fromClient = request.substr(end + 4);
            request.resize(end + 4);
        } else {
            fromClient.append(data.constData(), static_cast<size_t>(data.size()));
        }
        // Cut complete client frames off the front, unmasking them.
        while (fromClient.size() >= 2) {
            const auto* h = reinterpret_cast<const unsigned char*>(fromClient.data());
            // The low seven bits are the length and the top bit is the mask flag: a second byte of
            // 0x85 means 5 masked payload bytes, so header 2 + 4 and 11 bytes in all.
            size_t len = h[1] & 0x7F, header = 2;
            if (len == 126) len = (size_t{h[2]} << 8) | h[3], header = 4;
            else if (len == 127) break;  // not used by these tests
            const bool masked = h[1] & 0x80;
            if (masked) header += 4;
            // An incomplete frame stays in the buffer until a later read brings the rest.
            if (fromClient.size() < header + len) break;
            std::string payload = fromClient.substr(header, len);
            // The key is the last four header bytes and repeats over the payload. With a 6-byte
            // header, payload byte 5 uses key byte 5 & 3 = 1, which is at offset 3.
            if (masked)
                for (size_t i = 0; i < len; ++i) payload[i] = static_cast<char>(payload[i] ^ fromClient[header - 4 + (i & 3)]);
            // Must come before the erase, because h points into the buffer that the erase shifts.
            clientFrames.push_back({static_cast<unsigned>(h[0] & 0x0F), payload, masked});
            fromClient.erase(0, header + len);
        }
    }

    bool Logged(std::string_view part) const {
        for (const auto& l : logs)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<QTcpServer> server;
    bool secure = false;
    QPointer<QTcpSocket> peer;
    QPointer<Transport> transport;
    // The first holds the upgrade request including its blank line, the second the client bytes
    // not yet cut into frames.
    std::string request, fromClient;
    std::vector<ClientFrame> clientFrames;
    std::vector<std::string> packets, errors, logs;
    // Optional hook for a test that wants to act from inside the packet callback.
    std::function<void(std::string_view)> onPacket;
    bool opened = false;
    bool peerClosed = false;
};

TEST_F(WebSocketTransportTest, FramesCutAnywhereArriveWholeAndInOrder) {
    OpenAndUpgrade();
    EXPECT_NE(request.find("GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\n"), std::string::npos) << request;
    std::string stream;
    std::vector<std::string> expected;
    for (int i = 0; i < 400; ++i) {
        // The texts grow from 16 bytes at i = 0 to 167 at i = 149, so both length forms of the
        // frame header occur.
        std::string text = "42[\"flood\"," + std::to_string(i) + ",\"" + std::string(static_cast<size_t>(i % 150), 'v') + "\"]";
        // Every seventh message is split after 5 bytes with a ping between the halves, which the
        // protocol allows for control frames. That happens for i = 3, 10, ... 395, so 57 times,
        // the number of pongs awaited below.
        if (i % 7 == 3) stream += ServerFrame(1, text.substr(0, 5), false) + ServerFrame(9, "hb") + ServerFrame(0, text.substr(5));
        else stream += ServerFrame(1, text);
        expected.push_back(text);
    }
    // In pieces that cut headers and payloads alike, as TCP may.
    for (size_t at = 0; at < stream.size(); at += 97) Send(stream.substr(at, 97));
    // Also ends on an error, so a failure shows at once instead of after the full limit.
    ASSERT_TRUE(PumpUntil([&] { return packets.size() == expected.size() || !errors.empty(); }));
    EXPECT_EQ(packets, expected);
    EXPECT_TRUE(errors.empty());
    // Every ping got its pong with the same payload, masked like every client frame.
    ASSERT_TRUE(PumpUntil([&] { return clientFrames.size() >= 57; }));
    for (const auto& f : clientFrames) {
        EXPECT_EQ(f.opcode, 10u);
        EXPECT_EQ(f.payload, "hb");
        EXPECT_TRUE(f.masked);
    }
}

// A stream whose reads wait and take many frames at once: the server stops in the middle, we
// send while it streams, and nothing is lost, held back or reordered. With the usual pacing,
// and with one where every read after the first waits its whole length.
class WebSocketStreamTest : public WebSocketTransportTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebSocketStreamTest, AStreamWithAPauseAndAReplyArrivesWholeAndInOrder) {
    ReadPacer::Timing pacing;
    if (GetParam()) {
        pacing.streak = 1;
        pacing.settleNs = 0;
    }
    OpenAndUpgrade(0, pacing);
    std::vector<std::string> expected;
    // Adds to the expected list as well as returning the bytes, so it must be called in the order
    // in which the bytes are sent.
    auto frames = [&](int from, int to) {
        std::string bytes;
        for (int i = from; i < to; ++i) {
            expected.push_back("42[\"flood\"," + std::to_string(i) + ",\"" + std::string(static_cast<size_t>(i % 40), 'v') + "\"]");
            bytes += ServerFrame(1, expected.back());
        }
        return bytes;
    };
    // Piece by piece, the client reading between the pieces while more comes.
    auto stream = [&](const std::string& bytes) {
        size_t piece = 1;
        // The position moves on by the old size before the next one is computed. Sizes run 1, 8,
        // 57, 400, 1301, 108 and so on, staying between 1 and 1500, so cuts fall at changing
        // places in the frames.
        for (size_t at = 0; at < bytes.size(); at += piece, piece = piece * 7 % 1500 + 1) {
            Send(bytes.substr(at, piece));
            QCoreApplication::processEvents();
        }
    };
    stream(frames(0, 5000));
    // The server stops: all that came is read, also by a read that was waiting for more.
    ASSERT_TRUE(PumpUntil([&] { return packets.size() == expected.size() || !errors.empty(); }));
    stream(frames(5000, 8000));
    // Sent while part of the second batch may still be unread, so the write has to get out in the
    // middle of incoming data.
    transport->Send({"2probe"});
    ASSERT_TRUE(PumpUntil([&] { return !clientFrames.empty(); }));
    Send(ServerFrame(1, "3probe"));
    expected.emplace_back("3probe");
    stream(frames(8000, 11000));
    ASSERT_TRUE(PumpUntil([&] { return packets.size() == expected.size() || !errors.empty(); }));
    EXPECT_EQ(packets, expected);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(clientFrames[0].payload, "2probe");
}

INSTANTIATE_TEST_SUITE_P(Pacing, WebSocketStreamTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "WaitingWhole" : "Usual"; });

TEST_F(WebSocketTransportTest, SendsMaskedTextFramesAndRepliesFromAListener) {
    OpenAndUpgrade();
    // Two packets in one call must become two frames in the same order. The accented letter takes
    // two bytes in UTF-8 and has to come through unchanged.
    transport->Send({"40", R"(42["answer",{"x":"é"}])"});
    ASSERT_TRUE(PumpUntil([&] { return clientFrames.size() == 2; }));
    EXPECT_EQ(clientFrames[0].payload, "40");
    EXPECT_EQ(clientFrames[1].payload, R"(42["answer",{"x":"é"}])");
    EXPECT_TRUE(clientFrames[0].masked && clientFrames[1].masked);
    // A reply sent from inside a listener goes out at once.
    onPacket = [&](std::string_view p) {
        if (p == "2") transport->Send({"3"});
    };
    Send(ServerFrame(1, "2"));
    ASSERT_TRUE(PumpUntil([&] { return clientFrames.size() == 3; }));
    EXPECT_EQ(clientFrames[2].payload, "3");
}

TEST_F(WebSocketTransportTest, ServerCloseIsEchoedAndReportedAsTransportClose) {
    OpenAndUpgrade();
    // All three frames go out in one write, so the text behind the close is probably read together
    // with it and still must not be delivered.
    Send(ServerFrame(1, "6") + ServerFrame(8, CloseFramePayload(1001, "going away")) + ServerFrame(1, "ignored"));
    ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<std::string>{"transport close: websocket closed (1001)"});
    EXPECT_EQ(packets, std::vector<std::string>{"6"});
    ASSERT_TRUE(PumpUntil([&] { return !clientFrames.empty(); }));
    EXPECT_EQ(clientFrames[0].opcode, 8u);
    // The echo carries the status code but not the server's reason text.
    EXPECT_EQ(clientFrames[0].payload, CloseFramePayload(1001));
}

TEST_F(WebSocketTransportTest, GracefulStopSendsTheLastPacketsAndAClose) {
    OpenAndUpgrade();
    QPointer<Transport> t = transport;
    t->Stop(true, {"41"});
    // The last packet must be out before the close frame, since nothing may follow a close.
    ASSERT_TRUE(PumpUntil([&] { return clientFrames.size() == 2; }));
    EXPECT_EQ(clientFrames[0].opcode, 1u);
    EXPECT_EQ(clientFrames[0].payload, "41");
    EXPECT_EQ(clientFrames[1].opcode, 8u);
    EXPECT_EQ(clientFrames[1].payload, CloseFramePayload(1000));
    // The server answers the close and hangs up: the transport goes without a report.
    Send(ServerFrame(8, CloseFramePayload(1000)));
    peer->disconnectFromHost();
    ASSERT_TRUE(PumpUntil([&] { return t.isNull(); }));
    EXPECT_TRUE(errors.empty());
}

TEST_F(WebSocketTransportTest, BadFramesAndOversizedMessagesCloseWithTheirCodeAndALogLine) {
    struct Case {
        const char* name;
        std::string bytes;
        std::int64_t max;
        int code;
        const char* log;
    };
    // The masked frame is given with its length of 7 because the literal contains NUL bytes, at
    // which a plain C string would end. In the second case 0xFF can never occur in UTF-8, and in
    // the third 300 bytes meet a limit of 200.
    const Case cases[] = {
        {"masked frame", std::string("\x81\x81\0\0\0\0a", 7), 0, WS_CLOSE_PROTOCOL_ERROR, "masked frame"},
        {"invalid UTF-8", ServerFrame(1, "4\xFF"), 0, WS_CLOSE_INVALID_DATA, "UTF-8"},
        {"oversized", ServerFrame(1, std::string(300, 'a')), 200, WS_CLOSE_TOO_BIG, "over the limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenAndUpgrade(c.max);
        Send(c.bytes);
        ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
        EXPECT_EQ(errors.size(), 1u);
        // rfind with position 0 only matches at the start, so this is a prefix check.
        EXPECT_EQ(errors[0].rfind("transport error: ", 0), 0u) << errors[0];
        EXPECT_TRUE(packets.empty());
        EXPECT_TRUE(Logged(c.log));
        ASSERT_TRUE(PumpUntil([&] { return !clientFrames.empty(); }));
        EXPECT_EQ(clientFrames[0].opcode, 8u);
        EXPECT_EQ(clientFrames[0].payload, CloseFramePayload(c.code));
        // The old transport has to be gone before the lists are cleared, or a late callback could
        // write into the next case.
        TearDown();
        request.clear(), fromClient.clear(), clientFrames.clear(), packets.clear(), errors.clear(), logs.clear();
        // Left true, it would let the next upgrade pass its final wait before the transport had
        // opened.
        opened = false;
    }
}

TEST_F(WebSocketTransportTest, RefusedUpgradeAndLostConnectionAreReportedOnce) {
    Open();
    ASSERT_TRUE(PumpUntil([this] { return request.find("\r\n\r\n") != std::string::npos; }));
    Send("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    peer->disconnectFromHost();  // the answer and the hang-up may come in one read: the answer counts
    ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<std::string>{"websocket error: HTTP 400 Bad Request instead of 101"});
    EXPECT_FALSE(opened);
    TearDown();

    // Hung up on before answering the upgrade.
    request.clear(), errors.clear();
    Open();
    ASSERT_TRUE(PumpUntil([this] { return request.find("\r\n\r\n") != std::string::npos; }));
    // Drops the connection at once, with no HTTP answer written.
    peer->abort();
    ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<std::string>{"websocket error: closed before open"});
    TearDown();

    request.clear(), errors.clear();
    // The opened flag needs no reset here, as neither earlier connection completed its upgrade.
    OpenAndUpgrade();
    peer->abort();  // no close frame: the link is simply gone
    ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
    // One more round of events gives a second report the chance to appear before the count is
    // checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("transport close", 0), 0u) << errors[0];
}

TEST_F(WebSocketTransportTest, OverTlsWithATrustedCertificate) {
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    QTemporaryDir dir;
    const QString key = dir.filePath("key.pem"), cert = dir.filePath("cert.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "1",
                              "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    // Also skips when the tool could not be started at all, since waitForFinished then returns
    // false.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) GTEST_SKIP() << "openssl cannot make a certificate";
    QFile keyFile(key), certFile(cert);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(certFile.readAll());
    auto tls = std::make_unique<QSslServer>();
    QSslConfiguration serverConfig = QSslConfiguration::defaultConfiguration();
    serverConfig.setLocalCertificate(certificate);
    serverConfig.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    tls->setSslConfiguration(serverConfig);
    // Replaces the plain server from SetUp.
    Listen(std::move(tls));
    secure = true;
    // Trusted as a CA here only: verification itself stays on.
    struct Restore {
        QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        // The default configuration is shared by the whole process, so it is put back even when an
        // ASSERT leaves the test early.
        ~Restore() { QSslConfiguration::setDefaultConfiguration(saved); }
    } restore;
    QSslConfiguration trusting = restore.saved;
    // The certificate is self-signed and so its own issuer; adding it as a CA is what lets the
    // chain verify. This has to be the default before Open, because new sockets start from the
    // default configuration.
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);

    OpenAndUpgrade();
    Send(ServerFrame(1, R"(0{"sid":"s"})") + ServerFrame(1, "42[\"a\"", false) + ServerFrame(9, "t") + ServerFrame(0, ",1]"));
    ASSERT_TRUE(PumpUntil([&] { return packets.size() == 2 || !errors.empty(); }));
    EXPECT_EQ(packets, (std::vector<std::string>{R"(0{"sid":"s"})", "42[\"a\",1]"}));
    transport->Send({"40"});
    ASSERT_TRUE(PumpUntil([&] { return clientFrames.size() == 2; }));
    // The ping came before the last fragment of the second message, so its pong precedes the "40"
    // sent after both packets had arrived.
    EXPECT_EQ(clientFrames[0].opcode, 10u);
    EXPECT_EQ(clientFrames[1].payload, "40");
    // errors[0] is only evaluated when the check fails, and then the list is not empty.
    EXPECT_TRUE(errors.empty()) << errors[0];
}

} // namespace
