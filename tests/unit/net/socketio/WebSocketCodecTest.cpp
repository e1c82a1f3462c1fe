// The WebSocket framing of our own transport: the reader (what a server may and may not send),
// the client's masked frames, UTF-8 checking and the upgrade handshake.
#include <gtest/gtest.h>

#include <random>

#include <QUrl>

#include "net/socketio/WebSocketFrame.h"
#include "net/socketio/WebSocketHandshake.h"
#include "net/socketio/WebSocketReader.h"

using namespace socketio;

namespace {

// A frame as a server sends it (unmasked unless asked), with full control of every header bit.
std::string ServerFrame(unsigned opcode, std::string_view payload, bool fin = true, unsigned rsv = 0,
                        bool masked = false) {
    std::string f;
    // FIN is the top bit, the three reserved bits sit below it and the opcode fills the low four.
    // A final text frame is 0x81, and rsv = 4 sets bit 0x40.
    f.push_back(static_cast<char>((fin ? 0x80 : 0) | (rsv << 4) | opcode));
    const size_t n = payload.size();
    const unsigned char m = masked ? 0x80 : 0;
    // Lengths up to 125 fit in the second byte itself. 126 announces two length bytes and 127
    // announces eight, high byte first: 300 is written as 126, 0x01, 0x2C. Each cast keeps the low
    // eight bits.
    if (n < 126) {
        f.push_back(static_cast<char>(m | n));
    } else if (n <= 0xFFFF) {
        f.push_back(static_cast<char>(m | 126));
        f.push_back(static_cast<char>(n >> 8));
        f.push_back(static_cast<char>(n));
    } else {
        f.push_back(static_cast<char>(m | 127));
        // The length is widened to 64 bits first, because shifting a 32-bit size_t by 56 would be
        // undefined. 70000 is 0x11170, so the last three bytes are 01 11 70 and the five before
        // them are zero.
        for (int s = 56; s >= 0; s -= 8) f.push_back(static_cast<char>(static_cast<std::uint64_t>(n) >> s));
    }
    if (masked) f += std::string(4, '\0');  // a zero key leaves the payload as it is
    f += payload;
    return f;
}

// A header that claims len bytes, with no payload after it.
std::string HeaderClaiming(unsigned opcode, std::uint64_t len) {
    // The eight-byte length form is used whatever the value, so a test can claim a gigabyte or set
    // the top bit without allocating anything.
    std::string f;
    f.push_back(static_cast<char>(0x80 | opcode));
    f.push_back(127);
    for (int s = 56; s >= 0; s -= 8) f.push_back(static_cast<char>(len >> s));
    return f;
}

// The payload is the code in two bytes, high byte first, and then the reason. The refusal cases
// need 999 and 1005 written as given: an empty payload would read as a close without a code.
std::string Close(int code, std::string_view reason = {}) { return CloseFramePayload(code, reason); }

// Turns a message into text that is easy to compare and print. The payload is copied, so the
// result does not depend on the reader's buffer after the next Append. Binary messages are reduced
// to their size, since their bytes may not be printable.
std::string Describe(const WebSocketReader::Message& m) {
    switch (m.opcode) {
    case WsOpcode::Text: return "text:" + std::string(m.payload);
    case WsOpcode::Binary: return "binary:" + std::to_string(m.payload.size());
    case WsOpcode::Ping: return "ping:" + std::string(m.payload);
    case WsOpcode::Pong: return "pong:" + std::string(m.payload);
    case WsOpcode::Close: {
        int code;
        std::string_view reason;
        std::string error;
        // An empty payload comes back as code 1005, which is why a close without a code is
        // expected as "close:1005".
        WebSocketReader::ParseClose(m.payload, code, reason, error);
        return "close:" + std::to_string(code) + (reason.empty() ? "" : " " + std::string(reason));
    }
    // The reader joins fragments and reports the result under the opcode of the first one, so a
    // continuation should not come out by itself. If one did, the "?" would match no expected
    // message.
    case WsOpcode::Continuation: break;
    }
    return "?";
}

// Messages read before a failure are kept beside the error code, so a case can require both. An
// error of 0 means that the stream was accepted.
struct ReadOutcome {
    std::vector<std::string> messages;
    int error = 0;
};

// Feeds bytes in pieces of the given sizes (cycled), collecting every message.
ReadOutcome ReadAll(const std::string& bytes, std::int64_t max, std::vector<size_t> pieces) {
    WebSocketReader r(max);
    ReadOutcome out;
    size_t at = 0, k = 0;
    while (at < bytes.size() && !out.error) {
        // The sizes are used in turn and the last piece is cut to what remains: 12 bytes with {3,
        // 1, 7} are fed as 3, 1, 7, 1. The list must not be empty and each size must be above
        // zero, or the loop could not advance.
        const size_t n = std::min(pieces[k++ % pieces.size()], bytes.size() - at);
        r.Append(std::string_view(bytes).substr(at, n));
        at += n;
        WebSocketReader::Message m;
        // One piece can complete several frames, so the reader is drained until it asks for more
        // before the next piece goes in.
        for (WebSocketReader::Result res; (res = r.Next(m)) != WebSocketReader::Result::NeedMore;) {
            if (res == WebSocketReader::Result::Error) {
                // The break leaves the inner loop, and the nonzero code then ends the outer one,
                // so nothing is fed after a failure.
                out.error = r.ErrorCode();
                EXPECT_FALSE(r.ErrorText().empty());
                break;
            }
            out.messages.push_back(Describe(m));
        }
    }
    return out;
}

// `error` is the close code the reader must give, or 0. `max` comes last with a default, so a row
// names it just when the size limit is the point; with 0, even the 70000-byte message passes.
struct ReaderCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> messages;  // before the error, if any
    int error;
    std::int64_t max = 0;
};

std::vector<ReaderCase> ReaderCases() {
    // 70000 is above 65535 and so needs the eight-byte length, while the 300 below falls in the
    // two-byte range.
    const std::string big(70000, 'x');
    const std::string mid(300, 'y');
    // Control frames come out as soon as they are complete, so a ping between two fragments is
    // expected before the text it interrupts. A refused row may still list messages: those
    // completed before the bad frame count. The limit applies to the joined message, so two
    // fragments of 60 bytes fail against 100 although each would pass alone.
    return {
        {"one text frame", ServerFrame(1, R"(42["a"])"), {R"(text:42["a"])"}, 0},
        {"empty text frame", ServerFrame(1, ""), {"text:"}, 0},
        {"16-bit length", ServerFrame(1, mid), {"text:" + mid}, 0},
        {"64-bit length", ServerFrame(1, big), {"text:" + big}, 0},
        {"several frames in one read", ServerFrame(1, "2") + ServerFrame(1, "42[1]") + ServerFrame(9, "p"),
         {"text:2", "text:42[1]", "ping:p"}, 0},
        {"fragmented text, three parts",
         ServerFrame(1, "42[\"a", false) + ServerFrame(0, "bc\",", false) + ServerFrame(0, "1]"), {"text:42[\"abc\",1]"}, 0},
        {"control frames between fragments",
         ServerFrame(1, "ab", false) + ServerFrame(9, "x") + ServerFrame(10, "y") + ServerFrame(0, "cd"),
         {"ping:x", "pong:y", "text:abcd"}, 0},
        {"close between fragments", ServerFrame(1, "ab", false) + ServerFrame(8, Close(1001, "away")),
         {"close:1001 away"}, 0},
        {"a character split across fragments", ServerFrame(1, "\xC3", false) + ServerFrame(0, "\xA9"), {"text:\xC3\xA9"}, 0},
        {"fragmented binary", ServerFrame(2, "abc", false) + ServerFrame(0, "de"), {"binary:5"}, 0},
        {"close without a code", ServerFrame(8, ""), {"close:1005"}, 0},
        {"close with code and reason", ServerFrame(8, Close(1000, "bye")), {"close:1000 bye"}, 0},
        {"close with an application code", ServerFrame(8, Close(4000)), {"close:4000"}, 0},
        {"messages up to the limit pass", ServerFrame(1, std::string(100, 'z')), {"text:" + std::string(100, 'z')}, 0, 100},

        {"masked frame from the server", ServerFrame(1, "a", true, 0, true), {}, WS_CLOSE_PROTOCOL_ERROR},
        {"reserved bit set", ServerFrame(1, "a", true, 4), {}, WS_CLOSE_PROTOCOL_ERROR},
        {"unknown data opcode", ServerFrame(3, "a"), {}, WS_CLOSE_PROTOCOL_ERROR},
        {"unknown control opcode", ServerFrame(11, "a"), {}, WS_CLOSE_PROTOCOL_ERROR},
        {"fragmented ping", ServerFrame(9, "a", false), {}, WS_CLOSE_PROTOCOL_ERROR},
        {"ping over 125 bytes", ServerFrame(9, std::string(126, 'p')), {}, WS_CLOSE_PROTOCOL_ERROR},
        {"continuation without a message", ServerFrame(1, "a") + ServerFrame(0, "b"), {"text:a"}, WS_CLOSE_PROTOCOL_ERROR},
        {"new message inside a fragmented one", ServerFrame(1, "a", false) + ServerFrame(1, "b"), {}, WS_CLOSE_PROTOCOL_ERROR},
        {"length with the top bit set", HeaderClaiming(1, 1ULL << 63), {}, WS_CLOSE_PROTOCOL_ERROR},
        {"close of one byte", ServerFrame(8, "\x03"), {}, WS_CLOSE_PROTOCOL_ERROR},
        {"close code 1005 on the wire", ServerFrame(8, Close(1005)), {}, WS_CLOSE_PROTOCOL_ERROR},
        {"close code below 1000", ServerFrame(8, Close(999)), {}, WS_CLOSE_PROTOCOL_ERROR},
        {"invalid UTF-8 in text", ServerFrame(1, "a\xFF"), {}, WS_CLOSE_INVALID_DATA},
        {"invalid UTF-8 across fragments", ServerFrame(1, "a\xC3", false) + ServerFrame(0, "b"), {}, WS_CLOSE_INVALID_DATA},
        {"invalid UTF-8 in a close reason", ServerFrame(8, Close(1000, "\xC0\x80")), {}, WS_CLOSE_INVALID_DATA},
        {"binary is not checked for UTF-8", ServerFrame(2, "\xFF\xFE"), {"binary:2"}, 0},
        // Refused on the header alone: nothing of the claimed gigabyte is waited for.
        {"frame over the limit", HeaderClaiming(1, 1ULL << 30), {}, WS_CLOSE_TOO_BIG, 1000},
        {"fragments over the limit together", ServerFrame(1, std::string(60, 'a'), false) + ServerFrame(0, std::string(60, 'b')),
         {}, WS_CLOSE_TOO_BIG, 100},
        {"a ping does not count towards the limit", ServerFrame(9, std::string(125, 'p')), {"ping:" + std::string(125, 'p')}, 0, 10},
    };
}

TEST(WebSocketReaderTest, MessagesAndRefusalsWhateverTheReadSizes) {
    for (const auto& c : ReaderCases()) {
        // Each case is read in one piece, byte by byte, in uneven pieces and in blocks of 4096;
        // the last splits just the 70000-byte case. Frames thus get cut inside the header, the
        // length and the payload, and the outcome must not change.
        for (const auto& pieces : std::vector<std::vector<size_t>>{{c.bytes.size()}, {1}, {3, 1, 7}, {4096}}) {
            const ReadOutcome got = ReadAll(c.bytes, c.max, pieces);
            EXPECT_EQ(got.messages, c.messages) << c.name << " (pieces of " << pieces[0] << ")";
            EXPECT_EQ(got.error, c.error) << c.name << " (pieces of " << pieces[0] << ")";
        }
    }
}

TEST(WebSocketReaderTest, StaysFailedAndKeepsOnlyAPartialFrame) {
    WebSocketReader r;
    // The second frame is four bytes long, 81 02 'd' 'e', and the cut at three holds back the
    // final 'e'.
    r.Append(ServerFrame(1, "abc") + ServerFrame(1, "de").substr(0, 3));
    WebSocketReader::Message m;
    ASSERT_EQ(r.Next(m), WebSocketReader::Result::Message);
    EXPECT_EQ(m.payload, "abc");
    EXPECT_EQ(r.Next(m), WebSocketReader::Result::NeedMore);
    // The consumed frame is dropped on the next read into the buffer; the partial one stays.
    char* p = r.Reserve(1);
    *p = 'e';
    // The byte was written straight into the reader's buffer through the pointer from Reserve(),
    // and Commit() says how many bytes are now valid. It must come before Next(), or the new byte
    // would not be seen.
    r.Commit(1);
    // The four bytes are the whole second frame. The five bytes of the first, two of header and
    // "abc", are gone.
    EXPECT_EQ(r.Pending(), 4u);
    ASSERT_EQ(r.Next(m), WebSocketReader::Result::Message);
    EXPECT_EQ(m.payload, "de");

    // A reserved bit is set, which fails the reader. The well-formed frame appended next must not
    // revive it: Next() keeps returning Error and the code of the failure stays.
    r.Append(ServerFrame(1, "x", true, 2));
    EXPECT_EQ(r.Next(m), WebSocketReader::Result::Error);
    r.Append(ServerFrame(1, "fine"));
    EXPECT_EQ(r.Next(m), WebSocketReader::Result::Error);
    EXPECT_EQ(r.ErrorCode(), WS_CLOSE_PROTOCOL_ERROR);
}

TEST(WebSocketReaderTest, RandomSplitsOfAMixedStreamGiveTheSameMessages) {
    std::string stream;
    std::vector<std::string> expected;
    // The seed is fixed and the standard defines this generator's output, so every run builds the
    // same stream and the same splits, and a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        // The filler has 0 to 299 characters and the wrapping adds 8, so both the one-byte and the
        // two-byte length forms can occur. The letter changes with i, which makes a swapped or
        // merged message visible.
        const std::string text = "42[\"e\"," + std::string(rng() % 300, 'a' + static_cast<char>(i % 26)) + "]";
        // Every fifth text is sent as two fragments with a ping between them. The ping is expected
        // first because the text is complete only with its second fragment.
        if (i % 5 == 0) {
            const size_t cut = text.size() / 2;
            stream += ServerFrame(1, text.substr(0, cut), false) + ServerFrame(9, "k") + ServerFrame(0, text.substr(cut));
            expected.push_back("ping:k");
        } else {
            stream += ServerFrame(1, text);
        }
        expected.push_back("text:" + text);
    }
    for (int round = 0; round < 5; ++round) {
        std::vector<size_t> pieces;
        // Sizes run from 1 to 900, so a piece can end inside a header or hold several frames at
        // once. ReadAll() goes through the 50 sizes again until the stream is used up.
        for (int k = 0; k < 50; ++k) pieces.push_back(1 + rng() % 900);
        const ReadOutcome got = ReadAll(stream, 0, pieces);
        EXPECT_EQ(got.error, 0);
        EXPECT_EQ(got.messages, expected);
    }
}

// The mask is passed as a number and written high byte first, so 0x37fa213d becomes 37 fa 21 3d.
// Each payload byte is XORed with the key byte at its position modulo 4: 'H' is 0x48, and 0x48 ^
// 0x37 gives 0x7f.
TEST(WebSocketFrameTest, ClientFramesAreMaskedWithTheRightLengthForm) {
    // RFC 6455 section 5.7: "Hello" masked with 37 fa 21 3d.
    EXPECT_EQ(EncodeWebSocketFrame(WsOpcode::Text, "Hello", 0x37fa213d),
              std::string("\x81\x85\x37\xfa\x21\x3d\x7f\x9f\x4d\x51\x58", 11));
    // `header` counts all the bytes before the payload: two fixed ones, none, two or eight for the
    // length, and four for the mask. That makes 6, 8 or 14.
    struct Case {
        size_t size;
        size_t header;
    };
    // The sizes sit on both sides of each change of length form, 125 and 126, then 65535 and
    // 65536, plus the empty payload.
    for (const Case c : {Case{0, 6}, Case{125, 6}, Case{126, 8}, Case{65535, 8}, Case{65536, 14}}) {
        const std::string payload(c.size, 'q');
        const std::string f = EncodeWebSocketFrame(WsOpcode::Binary, payload, 0xA1B2C3D4);
        ASSERT_EQ(f.size(), c.header + c.size) << c.size;
        EXPECT_EQ(static_cast<unsigned char>(f[0]), 0x82);
        EXPECT_TRUE(static_cast<unsigned char>(f[1]) & 0x80) << "mask bit";
        // The mask is the last part of the header, whichever length form comes before it.
        const std::string key = f.substr(c.header - 4, 4);
        EXPECT_EQ(key, "\xA1\xB2\xC3\xD4");
        std::string unmasked = f.substr(c.header);
        // Applying the same XOR again restores the payload; i & 3 walks through the four key bytes
        // in turn.
        for (size_t i = 0; i < unmasked.size(); ++i) unmasked[i] = static_cast<char>(unmasked[i] ^ key[i & 3]);
        EXPECT_EQ(unmasked, payload) << c.size;
    }
    // AppendWebSocketFrame must add to what the string already holds, so two calls give the same
    // bytes as two encoded frames joined. 03 E8 is the code 1000.
    std::string two;
    AppendWebSocketFrame(two, WsOpcode::Text, "a", 1);
    AppendWebSocketFrame(two, WsOpcode::Close, CloseFramePayload(1000), 2);
    EXPECT_EQ(two, EncodeWebSocketFrame(WsOpcode::Text, "a", 1) + EncodeWebSocketFrame(WsOpcode::Close, "\x03\xE8", 2));
}

TEST(WebSocketFrameTest, CloseReasonIsCutToFitWithoutSplittingACharacter) {
    std::string reason;
    // A control frame holds at most 125 bytes and the code takes two, which leaves 123 for the
    // reason. Each character here takes two bytes, so a plain cut at 123 would leave half of one
    // behind.
    for (int i = 0; i < 70; ++i) reason += "\xC3\xA9";  // 140 bytes of é
    const std::string p = CloseFramePayload(1000, reason);
    EXPECT_LE(p.size(), 125u);
    // The first two bytes are the binary code and not text, so the check starts after them.
    EXPECT_TRUE(IsValidUtf8(p.substr(2)));
    // 4001 is 0x0FA1. A short reason is passed through whole.
    EXPECT_EQ(CloseFramePayload(4001, "ok"), std::string("\x0F\xA1ok", 4));
}

TEST(WebSocketFrameTest, Utf8Check) {
    struct Case {
        std::string text;
        bool valid;
    };
    // Several rows come in pairs on either side of a limit: U+D7FF passes and U+D800 does not,
    // U+10FFFF passes and the next value does not. The last row gives its length of 10 explicitly,
    // because a plain literal would end at the NUL and test just "nul".
    const Case cases[] = {
        {"", true},
        {"plain ascii, long enough for the eight-byte path", true},
        {"\xC3\xA9t\xC3\xA9", true},                      // été
        {"\xE2\x82\xAC", true},                           // €
        {"\xF0\x9F\x98\x80", true},                       // U+1F600
        {"\xF4\x8F\xBF\xBF", true},                       // U+10FFFF
        {"\xED\x9F\xBF", true},                           // U+D7FF, just below the surrogates
        {"\xC0\x80", false},                              // overlong NUL
        {"\xC1\xBF", false},                              // overlong
        {"\xE0\x80\x80", false},                          // overlong
        {"\xF0\x80\x80\x80", false},                      // overlong
        {"\xED\xA0\x80", false},                          // surrogate U+D800
        {"\xF4\x90\x80\x80", false},                      // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},                                  // lone continuation
        {"abc\xE2\x82", false},                           // cut short
        {"abcdefgh\xC3", false},                          // cut short after the fast path
        {"\xC3\x28", false},                              // bad continuation
        {std::string("nul\0inside", 10), true},
    };
    // PrintToString escapes the bytes that cannot be printed, so a failing row can be recognised
    // in the test output.
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(WebSocketHandshakeTest, RequestNamesHostPathQueryAndKey) {
    const std::string r = WebSocketHandshake::Request(QUrl("ws://example.org:8080/socket.io/?EIO=4&transport=websocket"), "a2V5");
    // rfind with position 0 can match at the very start and nowhere else, so this checks that the
    // request begins with the line. Path and query both have to be in it.
    EXPECT_EQ(r.rfind("GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\n", 0), 0u) << r;
    EXPECT_NE(r.find("\r\nHost: example.org:8080\r\n"), std::string::npos) << r;
    EXPECT_NE(r.find("\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"), std::string::npos);
    EXPECT_NE(r.find("\r\nSec-WebSocket-Key: a2V5\r\n"), std::string::npos);
    // The second line break pair is the blank line that ends the head, so this also checks that no
    // header follows the version.
    EXPECT_NE(r.find("\r\nSec-WebSocket-Version: 13\r\n\r\n"), std::string::npos);
    // The URL names no port here, so Host has none either, whereas 8080 above had to be repeated.
    // The next check wants an IPv6 host to keep its brackets, which separate the address from the
    // port.
    EXPECT_NE(WebSocketHandshake::Request(QUrl("wss://example.org/x"), "k").find("\r\nHost: example.org\r\n"), std::string::npos);
    EXPECT_NE(WebSocketHandshake::Request(QUrl("ws://[::1]:81/"), "k").find("\r\nHost: [::1]:81\r\n"), std::string::npos);
}

TEST(WebSocketHandshakeTest, ResponseChecks) {
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";  // RFC 6455 section 1.3
    // The accept value depends on the key alone, so the responses below can carry it as a fixed
    // string.
    EXPECT_EQ(WebSocketHandshake::AcceptFor(key), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    const std::string good = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
    using S = WebSocketHandshake::Status;
    // `errorHas` is a part of the expected error text. An empty one is found in any string, so the
    // rows that do not fail make no demand on the error.
    struct Case {
        const char* name;
        std::string response;
        S status;
        const char* errorHas;
    };
    // The "not all there yet" row lacks just the final blank line, which is what tells the parser
    // that the headers are complete. The endless head lacks it too, but with over 20000 bytes it
    // must fail instead of asking for more.
    const Case cases[] = {
        {"the usual answer", good, S::Done, ""},
        {"header names and tokens in any case",
         "HTTP/1.1 101 OK\r\nupgrade: WebSocket\r\nconnection: keep-alive, upgrade\r\n"
         "sec-websocket-accept:s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n",
         S::Done, ""},
        {"not all there yet", good.substr(0, good.size() - 2), S::NeedMore, ""},
        {"refused", "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n", S::Failed, "HTTP 400 Bad Request"},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", S::Failed, "not an HTTP"},
        {"wrong accept", "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: AAAA\r\n\r\n",
         S::Failed, "Accept"},
        {"no accept", "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", S::Failed, "Accept"},
        {"no upgrade header", "HTTP/1.1 101 OK\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n",
         S::Failed, "Upgrade"},
        {"an extension we did not offer", "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\nSec-WebSocket-Extensions: permessage-deflate\r\n\r\n",
         S::Failed, "extensions"},
        {"endless head", "HTTP/1.1 101 OK\r\nX: " + std::string(20000, 'a'), S::Failed, "over"},
    };
    for (const auto& c : cases) {
        // Both outputs are fresh for each case, so a count or an error text from one row cannot
        // satisfy the next.
        size_t consumed = 0;
        std::string error;
        EXPECT_EQ(WebSocketHandshake::ParseResponse(c.response, key, consumed, error), c.status) << c.name;
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << c.name << ": " << error;
        // Nothing follows the head in these rows, so a successful parse must account for every
        // byte of the response.
        if (c.status == S::Done) { EXPECT_EQ(consumed, c.response.size()) << c.name; }
    }
    // Frames that came in the same read as the head are left for the reader.
    size_t consumed = 0;
    std::string error;
    // The three extra bytes are a text frame holding "2". The literal is split because "\x012"
    // would be read as one longer hex escape.
    ASSERT_EQ(WebSocketHandshake::ParseResponse(good + "\x81\x01" "2", key, consumed, error), S::Done);
    // The count stops at the end of the head, and it is what tells the caller where the first
    // frame starts.
    EXPECT_EQ(consumed, good.size());
}

} // namespace
