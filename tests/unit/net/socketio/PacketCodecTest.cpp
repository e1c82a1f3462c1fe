// The pure Engine.IO and Socket.IO codecs: wire examples both ways and malformed input.
#include <gtest/gtest.h>

#include <QUrl>

#include "net/socketio/EnginePacket.h"
#include "net/socketio/SocketPacket.h"
#include "net/socketio/Transport.h"

using namespace socketio;
using json = socketio::Json;

namespace {

// One wire frame with the type and data it must decode to; encoding that result has to give the
// same frame again, byte for byte.
struct EngineCase {
    const char* frame;
    EngineType type;
    const char* data;
};

TEST(EnginePacketTest, DecodesEveryTypeAndEncodesBack) {
    // Only the first character belongs to Engine.IO. In 42["x"] the 4 means message, and the 2
    // stays in the data as the Socket.IO packet type.
    const EngineCase cases[] = {
        {R"(0{"sid":"a"})", EngineType::Open, R"({"sid":"a"})"},
        {"1", EngineType::Close, ""},
        {"2", EngineType::Ping, ""},
        {"3", EngineType::Pong, ""},
        {"3probe", EngineType::Pong, "probe"},
        {R"(42["x"])", EngineType::Message, R"(2["x"])"},
        {"5", EngineType::Upgrade, ""},
        {"6", EngineType::Noop, ""},
    };
    for (const auto& c : cases) {
        auto p = EnginePacket::Decode(c.frame);
        // ASSERT rather than EXPECT, because the lines below read Value(), which needs a
        // successful result.
        ASSERT_TRUE(p) << c.frame;
        EXPECT_EQ(p.Value().type, c.type) << c.frame;
        EXPECT_EQ(p.Value().data, c.data) << c.frame;
        EXPECT_EQ(p.Value().Encode(), c.frame);
    }
}

TEST(EnginePacketTest, RefusesMalformedFrames) {
    // Types run from 0 to 6, so 7 is the first unknown digit. A leading space or minus sign is not
    // skipped, and the b that marks base64 binary data in polling is refused like any other
    // non-digit.
    for (const char* frame : {"", "7", "9abc", "x", "-1", " 2", "bAAEC"}) {
        auto p = EnginePacket::Decode(frame);
        EXPECT_FALSE(p) << '"' << frame << '"';
        EXPECT_FALSE(p.Error().empty());
    }
}

TEST(EnginePacketTest, PollingPayloadSplitsOnRecordSeparator) {
    // Three frames in one polling body need two separators, with none at the end; JoinPayload has
    // to rebuild exactly this text.
    const std::string body = std::string("2") + PAYLOAD_SEPARATOR + R"(42["a",1])" + PAYLOAD_SEPARATOR + "6";
    const auto parts = SplitPayload(body);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], "2");
    EXPECT_EQ(parts[1], R"(42["a",1])");
    EXPECT_EQ(parts[2], "6");
    EXPECT_EQ(JoinPayload({"2", R"(42["a",1])", "6"}), body);
    // Empty pieces come back as empty frames, which the decoder then refuses.
    EXPECT_EQ(SplitPayload(std::string(1, PAYLOAD_SEPARATOR)).size(), 2u);
    // The number of pieces is the number of separators plus one, so an empty body yields one empty
    // piece and not an empty list.
    EXPECT_EQ(SplitPayload("").size(), 1u);
}

TEST(HandshakeTest, ReadsTheServersOpenPacket) {
    // The intervals are in milliseconds, as Engine.IO sends them: a ping every 25 seconds and 20
    // seconds to wait.
    auto h = Handshake::Decode(
        R"({"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":["websocket"],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
    ASSERT_TRUE(h);
    EXPECT_EQ(h.Value().sid, "lv_VI97HAXpY6yYWAAAC");
    EXPECT_EQ(h.Value().upgrades, std::vector<std::string>{"websocket"});
    EXPECT_EQ(h.Value().pingInterval, 25000);
    EXPECT_EQ(h.Value().pingTimeout, 20000);
    EXPECT_EQ(h.Value().maxPayload, 1000000);
}

TEST(HandshakeTest, RefusesBrokenHandshakes) {
    // The sid must be a string that is not empty. The other fields are refused for a wrong type,
    // for a negative or far too large number, and maxPayload also for zero; none of these falls
    // back to a default.
    for (const char* text : {"", "[]", "{}", R"({"sid":""})", R"({"sid":5})", R"({"sid":"a","upgrades":"websocket"})",
                             R"({"sid":"a","pingInterval":-1})", R"({"sid":"a","pingInterval":"300"})",
                             R"({"sid":"a","pingTimeout":1e30})", R"({"sid":"a","pingTimeout":99999999999999})",
                             R"({"sid":"a","maxPayload":0})", R"({"sid":"a")"}) {
        EXPECT_FALSE(Handshake::Decode(text)) << text;
    }
}

// Expected parts of one decoded packet. Empty optionals mean that the part was not on the wire,
// which differs from an id of 0 or an empty array.
struct SocketCase {
    const char* text;
    SocketType type;
    const char* nsp;
    std::optional<std::int64_t> id;
    std::optional<json> data;
};

TEST(SocketPacketTest, WireExamplesDecodeAndEncodeBack) {
    // The digits between the type and the payload are the ack id: 212["name",[1,2]] is type 2 with
    // id 12, and 30[] is type 3 with id 0. A namespace comes before the id and ends with a comma,
    // as in 2/admin,7["x"]. In the expected values nlohmann turns a brace list made up only of
    // string-keyed pairs into an object, so json::array is spelled out wherever a list is meant.
    const SocketCase cases[] = {
        {"0", SocketType::Connect, "/", {}, {}},
        {R"(0{"token":"t"})", SocketType::Connect, "/", {}, json{{"token", "t"}}},
        {R"(0{"sid":"oSO0OpakMV_3jnilAAAA"})", SocketType::Connect, "/", {}, json{{"sid", "oSO0OpakMV_3jnilAAAA"}}},
        {"0/admin,", SocketType::Connect, "/admin", {}, {}},
        {"1", SocketType::Disconnect, "/", {}, {}},
        {"1/admin,", SocketType::Disconnect, "/admin", {}, {}},
        {R"(2["name"])", SocketType::Event, "/", {}, json::array({"name"})},
        {R"(2["name",{"a":1}])", SocketType::Event, "/", {}, json::array({"name", {{"a", 1}}})},
        {R"(2["name","ABC123"])", SocketType::Event, "/", {}, json::array({"name", "ABC123"})},
        {R"(2["name",3])", SocketType::Event, "/", {}, json::array({"name", 3})},
        {R"(212["name",[1,2]])", SocketType::Event, "/", 12, json::array({"name", json::array({1, 2})})},
        {R"(2/admin,7["x"])", SocketType::Event, "/admin", 7, json::array({"x"})},
        {R"(30[])", SocketType::Ack, "/", 0, json::array()},
        {R"(313["ok",2])", SocketType::Ack, "/", 13, json::array({"ok", 2})},
        {R"(4{"message":"not allowed","data":{"x":1}})", SocketType::ConnectError, "/", {},
         json{{"message", "not allowed"}, {"data", {{"x", 1}}}}},
        {R"(4{"code":404,"message":"Room not found"})", SocketType::ConnectError, "/", {},
         json{{"code", 404}, {"message", "Room not found"}}},
        {R"(4"plain text")", SocketType::ConnectError, "/", {}, json("plain text")},
    };
    for (const auto& c : cases) {
        auto p = SocketPacket::Decode(c.text);
        // The message operands run only when the assertion fails, so Error() is not called on a
        // good packet.
        ASSERT_TRUE(p) << c.text << ": " << p.Error();
        EXPECT_EQ(p.Value().type, c.type) << c.text;
        EXPECT_EQ(p.Value().nsp, c.nsp) << c.text;
        EXPECT_EQ(p.Value().id, c.id) << c.text;
        EXPECT_EQ(p.Value().data, c.data) << c.text;
        // Re-encoding keeps the keys in the order they arrived.
        auto again = SocketPacket::Decode(p.Value().Encode());
        ASSERT_TRUE(again) << c.text;
        // Compares the two decoded packets and not the texts, so what matters is that no part gets
        // lost on the way out and back.
        EXPECT_EQ(again.Value(), p.Value()) << c.text;
    }
}

TEST(SocketPacketTest, EventNameAndArguments) {
    auto p = SocketPacket::Decode(R"(2["multi",1,"two",{"x":3}])");
    ASSERT_TRUE(p);
    EXPECT_EQ(p.Value().EventName(), "multi");
    // The name is element 0 of the event's array and is left out of the arguments.
    EXPECT_EQ(p.Value().EventArgs(), json::parse(R"([1,"two",{"x":3}])"));
    auto none = SocketPacket::Decode(R"(2["none"])");
    ASSERT_TRUE(none);
    // An event with nothing but a name gives an empty array, not null.
    EXPECT_EQ(none.Value().EventArgs(), json::array());
    auto ack = SocketPacket::Decode(R"(31["a","b"])");
    ASSERT_TRUE(ack);
    // An ACK carries no name, so its whole array counts as arguments and "a" must not be dropped.
    EXPECT_EQ(ack.Value().EventArgs(), json::parse(R"(["a","b"])"));
}

TEST(SocketPacketTest, EncodesOutgoingPackets) {
    // The fields are type, namespace, ack id, data and number of binary attachments, in that
    // order. The default namespace / is not written, so a bare CONNECT is the single digit 0.
    SocketPacket connect{SocketType::Connect, "/", {}, {}, 0};
    EXPECT_EQ(connect.Encode(), "0");
    connect.data = json{{"token", "abc"}};
    EXPECT_EQ(connect.Encode(), R"(0{"token":"abc"})");
    // An id of 0 is a real id and must appear after the type digit. Encoding has to ask whether
    // the optional holds a value, not whether that value is nonzero.
    SocketPacket ev{SocketType::Event, "/", 0, json::array({"joinBattle", {{"roomCode", "ABC123"}}}), 0};
    EXPECT_EQ(ev.Encode(), R"(20["joinBattle",{"roomCode":"ABC123"}])");
    // Any namespace other than / is written out and closed with a comma, even when no id follows.
    SocketPacket nsp{SocketType::Event, "/chat", {}, json::array({"x"}), 0};
    EXPECT_EQ(nsp.Encode(), R"(2/chat,["x"])");
    SocketPacket ack{SocketType::Ack, "/", 42, json::array(), 0};
    EXPECT_EQ(ack.Encode(), "342[]");
    // For binary packets the attachment count and a dash come right after the type: 5, then 1-,
    // then the JSON with its placeholder.
    SocketPacket bin{SocketType::BinaryEvent, "/", {}, json::array({"b", {{"_placeholder", true}, {"num", 0}}}), 1};
    EXPECT_EQ(bin.Encode(), R"(51-["b",{"_placeholder":true,"num":0}])");
    // Invalid UTF-8 from a caller never throws: it is replaced.
    SocketPacket bad{SocketType::Event, "/", {}, json::array({"x", std::string("\xff\xfe")}), 0};
    // nlohmann's dump() throws on such bytes by default, so this holds only while Encode selects
    // another error handling.
    EXPECT_NO_THROW((void)bad.Encode());
}

TEST(SocketPacketTest, MalformedPacketsAreRefusedWithoutCrashing) {
    // 100000 levels are balanced and valid JSON, so depth alone is the reason for the refusal.
    const std::string deep = "2[\"x\"," + std::string(100000, '[') + std::string(100000, ']') + "]";
    // A string of 1 MiB, kept out of the bad list because it must decode.
    const std::string hugeString = "2[\"x\",\"" + std::string(1 << 20, 'a') + "\"]";
    // Each entry breaks one stage of decoding: the type digit, the attachment count, the ack id,
    // the JSON text, or the shape that the packet type demands of its data. The last entry passes
    // its length explicitly so that the bytes after the NUL are kept.
    const std::vector<std::string> bad = {
        "",                           // nothing
        "7",                          // unknown type
        "x[]",                        // not a digit
        "2",                          // EVENT without data
        "2{}",                        // EVENT data not an array
        "2[]",                        // EVENT without a name
        "2[1]",                       // name not a string
        "2[null]",
        R"(2["connect"])",            // reserved names
        R"(2["disconnect",1])",
        R"(2["removeListener"])",
        R"(2["a")",                   // truncated JSON
        R"(2["a"]])",                 // trailing garbage
        R"(2["a"] x)",
        "2abc",
        R"(299999999999999999999["x"])",  // ack id overflow
        R"(29007199254740993["x"])",      // ack id beyond 2^53
        "0[]",                        // CONNECT data not an object
        R"(0"sid")",
        R"(1{"a":1})",                // DISCONNECT with data
        "3",                          // ACK without data
        R"(3{"a":1})",                // ACK data not an array
        "4",                          // CONNECT_ERROR without data
        "4[1]",
        "43",
        R"(5["x"])",                  // binary without attachment count
        R"(5-["x"])",
        R"(5x-["x"])",
        R"(51["x"])",
        R"(59999999-["x"])",
        deep,                         // nesting that would overflow the stack later
        std::string("2[\"a\",\"\xff\"]"),  // invalid UTF-8 in JSON
        std::string("2[\"a\0\"]", 7),
    };
    for (const auto& text : bad) {
        auto p = SocketPacket::Decode(text);
        // Cut to 60 characters, as the deeply nested entry is over 200000 long.
        EXPECT_FALSE(p) << text.substr(0, 60);
        // EXPECT_FALSE does not end the loop body, so this guard keeps Error() from being read on
        // a packet that decoded after all.
        if (!p) {
            EXPECT_FALSE(p.Error().empty());
        }
    }
    // Big but sane payloads are fine: limits on size belong to the transport.
    EXPECT_TRUE(SocketPacket::Decode(hugeString));
    // The event's own array is one level, so MAX_JSON_DEPTH - 1 inner arrays reach exactly the
    // deepest nesting that is still accepted.
    const std::string ok = "2[\"x\"," + std::string(MAX_JSON_DEPTH - 1, '[') + std::string(MAX_JSON_DEPTH - 1, ']') + "]";
    EXPECT_TRUE(SocketPacket::Decode(ok));
}

TEST(TransportTest, RedactedUrlsShowQueryKeysButNoValues) {
    const QUrl url(QStringLiteral("wss://host:3000/socket.io/?user_id=secret_id&token=abc&EIO=4&transport=websocket&sid=S1"));
    const QString shown = Transport::Redacted(url);
    EXPECT_FALSE(shown.contains(QStringLiteral("secret_id")));
    EXPECT_FALSE(shown.contains(QStringLiteral("abc")));
    // The comparison is case-sensitive, so the key sid does not match here and only its value
    // would.
    EXPECT_FALSE(shown.contains(QStringLiteral("S1")));
    EXPECT_TRUE(shown.contains(QStringLiteral("user_id=")));
    // EIO is the exception among the keys: its value stays readable.
    EXPECT_TRUE(shown.contains(QStringLiteral("EIO=4")));
    // Scheme, host, port and path come through unchanged; only the query is altered.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("wss://host:3000/socket.io/?")));
}

} // namespace
