// Our JSON parser must give exactly what nlohmann's parser gives: the same value (number types
// included), the same refusals, keys in the same order. Checked on a table of edge cases and on
// random documents and random damage to them.
#include <gtest/gtest.h>

#include <clocale>
#include <random>

#include "net/socketio/JsonParser.h"
#include "net/socketio/SocketPacket.h"

using namespace socketio;
using json = socketio::Json;

namespace {

// Values equal and of the same kind all the way down (nlohmann's == calls 1 and 1u and 1.0 equal).
bool SameKinds(const json& a, const json& b) {
    // Checked before any value, since nlohmann stores 1, 1u and 1.0 under three different types
    // yet compares them as equal.
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameKinds(a[i], b[i])) return false;
    } else if (a.is_object()) {
        if (a.size() != b.size()) return false;
        // Both objects are walked in step, so the same keys in another order count as a
        // difference. The size check above keeps y from running past its end.
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
            if (x.key() != y.key() || !SameKinds(*x, *y)) return false;
    }
    return a == b;
}

// With exceptions off, nlohmann reports a refusal as a discarded value, which is compared with our
// result code. The depth limit of 1000 is far above what the callers' texts nest, so our own depth
// refusal does not blur the comparison. A failed ASSERT leaves only this helper, and the caller's
// loop goes on with the next text.
void ExpectLikeNlohmann(std::string_view text) {
    const json theirs = json::parse(text, nullptr, false);
    json ours;
    const auto r = JsonParser::Parse(text, ours, 1000);
    ASSERT_EQ(r == JsonParser::Result::Ok, !theirs.is_discarded()) << testing::PrintToString(std::string(text));
    if (r == JsonParser::Result::Ok) {
        EXPECT_TRUE(SameKinds(ours, theirs)) << testing::PrintToString(std::string(text)) << "\nours   " << ours.dump()
                                             << "\ntheirs " << theirs.dump();
    }
}

TEST(JsonParserTest, AgreesWithNlohmannOnEdgeCases) {
    // Several numbers sit on a border: 18446744073709551615 is the largest unsigned 64-bit value
    // and -9223372036854775808 the smallest signed one, so their neighbours one step further out
    // no longer fit an integer.
    const char* cases[] = {
        // numbers and their kinds
        "0", "-0", "1", "-1", "123456789", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
        "-9223372036854775809", "1.5", "-1.5e3", "1E5", "1e+5", "1e-5", "0.1", "1e400", "-1e400", "1e-400",
        "2.2250738585072014e-308", "4.9e-324", "123.456e-789", "01", "-", "+1", ".5", "1.", "1e", "1e+", "0x10", "1.e5",
        "-01", "00", "1 2", "NaN", "Infinity",
        // literals
        "true", "false", "null", "tru", "nul", "True", "truex", "[true,false,null]",
        // strings
        R"("")", R"("abc")", R"("\"\\\/\b\f\n\r\t")", R"("\u0041\u00e9\u20AC")", R"("\ud83d\ude00")", R"("\ud83d")",
        R"("\ude00")", R"("\ud83d\u0041")", R"("\u12")", R"("\x41")", R"("\u0000")", "\"a\tb\"", "\"a\nb\"", "\"\x7f\"",
        "\"caf\xC3\xA9\"", "\"\xC3\"", "\"\xC0\x80\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"open", "\"\\",
        // containers
        "[]", "{}", "[1,2,3]", "[1,]", "[,1]", "[1 2]", "{\"a\":1}", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "{\"a\":}",
        "{\"b\":1,\"a\":2,\"c\":3}", "{\"a\":1,\"b\":2,\"a\":3}", "[[[]]]", "[{\"x\":[{}]}]", "[", "]", "{", "}",
        " \t\r\n[ 1 , { \"k\" : [ ] } ]\n ", "", " ", "[1]x", "\xEF\xBB\xBF[1]", "\xEF\xBB[1]",
        R"(["votesCasted",{"userId":"a1b2c3d4_e5f6","votedTo":"f6e5d4c3_b2a1","location":{"x":120.5,"y":-33.25}}])",
    };
    // The conversion to string_view stops at the terminator, so texts with a NUL byte inside
    // cannot go in this table and are built with an explicit length below.
    for (const char* c : cases) ExpectLikeNlohmann(c);
    // A NUL byte: the end of the text where a token would start, a refusal anywhere else.
    for (const std::string& c : {std::string("4212\0[1", 8), std::string("[1]\0x", 5), std::string(" \0", 2),
                                std::string("[1,\0]", 5), std::string("\"a\0\"", 4), std::string("tr\0ue", 5)})
        ExpectLikeNlohmann(c);
}

TEST(JsonParserTest, NumbersIgnoreTheLocalesDecimalPoint) {
    // Qt applications take the user's locale; a German one writes 1,5.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the returned pointer
    // refers to.
    const std::string saved = old ? old : "C";
    // Skipping here leaves nothing to undo, as a failed setlocale does not change the locale.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE locale here";
    for (const char* c : {"1.5", "1e-400", "-2.25e-310", "[0.5,1e2]"}) ExpectLikeNlohmann(c);
    // The locale belongs to the whole process, so later tests would inherit the German one.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(JsonParserTest, NestingBeyondTheLimitIsItsOwnRefusal) {
    json out;
    // The limit is inclusive: three levels pass at limit 3, four do not.
    EXPECT_EQ(JsonParser::Parse(std::string(3, '[') + std::string(3, ']'), out, 3), JsonParser::Result::Ok);
    EXPECT_EQ(JsonParser::Parse(std::string(4, '[') + std::string(4, ']'), out, 3), JsonParser::Result::TooDeep);
    // Objects count as levels too: array, object, array, object makes four.
    EXPECT_EQ(JsonParser::Parse("[{\"a\":[{}]}]", out, 3), JsonParser::Result::TooDeep);
    // A million brackets: refused without a stack overflow.
    EXPECT_EQ(JsonParser::Parse(std::string(1000000, '['), out, 256), JsonParser::Result::TooDeep);
    // Broken text within the limit gives Invalid, so callers can tell it from TooDeep.
    EXPECT_EQ(JsonParser::Parse("[1,2", out, 3), JsonParser::Result::Invalid);
    EXPECT_TRUE(out.is_null()) << "a refused text leaves nothing half-built";
    // The 300 inner arrays sit inside the event's own array, and the packet decoder has to pass
    // the depth refusal on under its own message.
    EXPECT_EQ(SocketPacket::Decode("2[\"x\"," + std::string(300, '[') + std::string(300, ']') + "]").Error(),
              "payload nested too deeply");
}

// Random documents of every kind, printed compactly or with spaces, then damaged at random.
json RandomValue(std::mt19937& rng, int depth) {
    // Kinds 6 and 7 are the containers. They are drawn only at depths 0 to 3, so the recursion
    // ends with scalars at depth 4 at the latest.
    const int kind = static_cast<int>(rng() % (depth > 3 ? 6 : 8));
    switch (kind) {
    case 0: return nullptr;
    case 1: return rng() % 2 == 0;
    // Shifts a 32-bit draw down by 2^31, giving signed values from -2^31 to 2^31 - 1.
    case 2: return static_cast<std::int64_t>(rng()) - (1LL << 31);
    // Dividing by 7 mostly gives fractions that need many digits, and the scaling by 2^-100 to
    // 2^99 brings in exponents of both signs.
    case 3: return std::ldexp(static_cast<double>(rng()) / 7.0, static_cast<int>(rng() % 200) - 100);
    // Two draws fill the upper and lower 32 bits, so most results need more than 32 bits.
    case 4: return static_cast<std::uint64_t>(rng()) << 32 | rng();
    case 5: {
        static const char* pieces[] = {"a", "é", "€", "😀", "\"", "\\", "\n", "\x01", "/", "abc def", "\t"};
        std::string s;
        // The 11 is the number of pieces and must change with the table. Each piece is whole,
        // valid UTF-8, since dump() throws on broken sequences.
        for (int n = static_cast<int>(rng() % 6); n > 0; --n) s += pieces[rng() % 11];
        return s;
    }
    case 6: {
        json a = json::array();
        for (int n = static_cast<int>(rng() % 5); n > 0; --n) a.push_back(RandomValue(rng, depth + 1));
        return a;
    }
    default: {
        json o = json::object();
        // Only the keys k0 to k3 exist, so a repeated draw overwrites an earlier member and the
        // object ends up smaller than n.
        for (int n = static_cast<int>(rng() % 5); n > 0; --n) o["k" + std::to_string(rng() % 4)] = RandomValue(rng, depth + 1);
        return o;
    }
    }
}

TEST(JsonParserTest, AgreesWithNlohmannOnRandomAndDamagedDocuments) {
    // The fixed seed repeats the same sequence of draws on each run, so a failure can be
    // reproduced.
    std::mt19937 rng(2026);
    // Structural characters, parts of numbers and literals, and three bytes that break UTF-8: a
    // lone continuation byte, a lead byte and 0xFF.
    const std::string junk = "[]{}\",:\\ 0-.eE+tfnu\x80\xC3\xFF";
    for (int i = 0; i < 3000; ++i) {
        const json doc = RandomValue(rng, 0);
        std::string text = rng() % 2 ? doc.dump() : doc.dump(1);
        ExpectLikeNlohmann(text);
        // Damage adds up over the three rounds. An erase can leave nothing, for example from the
        // one-byte text 5, and the next rng() % text.size() would then divide by zero.
        for (int d = 0; d < 3 && !text.empty(); ++d) {
            const size_t at = rng() % text.size();
            switch (rng() % 3) {
            case 0: text[at] = junk[rng() % junk.size()]; break;
            case 1: text.erase(at, 1 + rng() % 3); break;
            default: text.insert(at, 1, junk[rng() % junk.size()]); break;
            }
            ExpectLikeNlohmann(text);
        }
    }
}

} // namespace
