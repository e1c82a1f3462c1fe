// Decoding of every server payload: the documented shapes, then missing, extra and wrongly typed
// keys, integer and float ranges, malformed and oversized JSON.
#include "net/protocol/SocketModels.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using protocol::DecodeJson;
using protocol::DecodeText;
using SM = SocketModels;

namespace {

// Reports a failure with EXPECT, since ASSERT can't be used in a function that returns a value,
// and then hands back an empty T. The calling test therefore carries on after a failed decode and
// must check sizes and pointers with ASSERT before it indexes or dereferences.
template <class T>
T MustDecode(const std::string& text) {
    auto decoded = DecodeText<T>(text);
    EXPECT_TRUE(decoded) << decoded.Error() << "\n  payload: " << text;
    return decoded ? decoded.Value() : T{};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The payloads as the server sends them

TEST(SocketModelsDecode, JoinedPlayersKeepsTheServersKeyOrder) {
    const auto joined = MustDecode<SM::JoinedPlayers>(R"({"count":3,"users":{
        "zed_1":{"name":"Zed","profile":"http://h/z.png"},
        "amy_2":{"name":"Amy","profile":""},
        "bob_3":{"name":"Bøb 🎉","profile":"http://h/b.png"}}})");
    EXPECT_EQ(joined.count, 3);
    ASSERT_EQ(joined.users.size(), 3u);
    // The ids are not in alphabetical order, so a container that sorts its keys would put amy_2
    // first and fail here.
    EXPECT_EQ(joined.users[0].first, "zed_1");
    EXPECT_EQ(joined.users[1].first, "amy_2");
    EXPECT_EQ(joined.users[2].first, "bob_3");
    EXPECT_EQ(joined.users[2].second.name, "Bøb 🎉");
    ASSERT_NE(joined.users.Find("zed_1"), nullptr);
    EXPECT_EQ(joined.users.Find("zed_1")->profile, "http://h/z.png");
    // An unknown id gives a null pointer, so callers have to check the result of Find before using
    // it.
    EXPECT_EQ(joined.users.Find("nobody"), nullptr);
}

TEST(SocketModelsDecode, AvailPlayers) {
    const auto avail = MustDecode<SM::AvailPlayers>(
        R"({"owner":"host_1","totalQuestions":10,"count":4,"timeLimitPerQue":15999,
            "users":{"host_1":{"name":"Ann","profile":"p"}}})");
    EXPECT_EQ(avail.owner, "host_1");
    EXPECT_EQ(avail.totalQuestions, 10);
    EXPECT_EQ(avail.count, 4);
    EXPECT_EQ(avail.timeLimitPerQue, 15999);
    ASSERT_EQ(avail.users.size(), 1u);
    EXPECT_EQ(avail.users[0].second, (SM::AvailUserData{"Ann", "p"}));
}

TEST(SocketModelsDecode, QuestionWithTextsAndBattlePair) {
    const auto q = MustDecode<SM::Questions>(
        R"({"startedAt":"1718000000123","id":77,"type":3,"queNo":2,
            "que":{"en":"Who would win?","nb":"Hvem vinner?"},"players":["a_1","b_2"]})");
    // The start time travels as text: 1718000000123 is far above 2147483647, the largest value the
    // integer fields accept.
    EXPECT_EQ(q.startedAt, "1718000000123");
    EXPECT_EQ(q.id, 77);
    EXPECT_EQ(q.type, 3);
    EXPECT_EQ(q.queNo, 2);
    ASSERT_NE(q.que.Find("nb"), nullptr);
    EXPECT_EQ(*q.que.Find("nb"), "Hvem vinner?");
    // A language the server didn't send is a null pointer and not an empty text, which leaves the
    // choice of a fallback to the caller.
    EXPECT_EQ(q.que.Find("fi"), nullptr);
    EXPECT_EQ(q.players, (std::vector<std::string>{"a_1", "b_2"}));
}

TEST(SocketModelsDecode, ResultWithBattleLocationsAndNullLocations) {
    // Covers the three forms of a vote's location: an object, an explicit null and no key at all.
    // The last two both end as an empty optional.
    const auto r = MustDecode<SM::Result>(R"({"winner":"a_1","totalVotes":3,"users":[
        {"id":"a_1","name":"A","profile":"pa","voteCount":2,
         "votes":[{"userId":"c_3","location":{"x":-120.5,"y":88}},{"userId":"b_2","location":null}]},
        {"id":"b_2","name":"B","profile":"pb","voteCount":1,"votes":[{"userId":"a_1"}]}]})");
    EXPECT_EQ(r.winner, "a_1");
    EXPECT_EQ(r.totalVotes, 3);
    ASSERT_EQ(r.users.size(), 2u);
    ASSERT_EQ(r.users[0].votes.size(), 2u);
    // Both numbers have an exact 32-bit form, so comparing with == is sound. The 88 is written as
    // a JSON integer and still accepted for a float field.
    EXPECT_EQ(r.users[0].votes[0].location, (Vector2Data{-120.5f, 88.0f}));
    EXPECT_FALSE(r.users[0].votes[1].location.has_value()); // null
    EXPECT_FALSE(r.users[1].votes[0].location.has_value()); // missing
    EXPECT_EQ(r.users[1].voteCount, 1);
}

TEST(SocketModelsDecode, VoteCastedWithAndWithoutLocation) {
    const auto battle = MustDecode<SM::VoteCasted>(R"({"location":{"x":1.25,"y":-3},"votedTo":"b","userId":"a"})");
    EXPECT_EQ(battle, (SM::VoteCasted{Vector2Data{1.25f, -3.0f}, "b", "a"}));
    // A null location doesn't refuse the vote; the other two fields are still read.
    const auto plain = MustDecode<SM::VoteCasted>(R"({"location":null,"votedTo":"b","userId":"a"})");
    EXPECT_EQ(plain, (SM::VoteCasted{std::nullopt, "b", "a"}));
}

TEST(SocketModelsDecode, BattleCompleteArrayEmptyAndFull) {
    // The payload is a bare array without an object around it, and an empty one is a valid answer,
    // not an error.
    EXPECT_TRUE(MustDecode<std::vector<SM::CeremonyDataObject>>("[]").empty());
    const auto awards = MustDecode<std::vector<SM::CeremonyDataObject>>(R"([
        {"que":{"en":"Q1"},"userId":"a","totalVotes":5,"userVotes":4,"position":1},
        {"que":{"en":"Q2","de":"F2"},"userId":"b","totalVotes":7,"userVotes":3,"position":2}])");
    ASSERT_EQ(awards.size(), 2u);
    EXPECT_EQ(awards[1].userId, "b");
    EXPECT_EQ(awards[1].position, 2);
    EXPECT_EQ(awards[1].userVotes, 3);
    EXPECT_EQ(*awards[1].que.Find("de"), "F2");
}

TEST(SocketModelsDecode, ReconnectionDataRunningAndShown) {
    // While a question is still running, the payload carries it together with the votes cast so
    // far. The inner "que" holds the texts by language, the outer one the whole question.
    const auto running = MustDecode<SM::ReconnectDataObject>(R"({"isResultShown":false,"host":"h",
        "que":{"startedAt":"1","type":1,"queNo":4,"que":{"en":"Q"}},
        "ans":[{"location":{"x":2,"y":3},"votedTo":"b","userId":"a"},{"votedTo":"a","userId":"b"}]})");
    EXPECT_FALSE(running.isResultShown);
    EXPECT_EQ(running.host, "h");
    // The ASSERT protects the arrow below, which must not be used on an empty optional.
    ASSERT_TRUE(running.que.has_value());
    EXPECT_EQ(running.que->queNo, 4);
    EXPECT_TRUE(running.que->players.empty()); // a missing array counts as empty
    ASSERT_EQ(running.ans.size(), 2u);
    EXPECT_EQ(running.ans[0].location, (Vector2Data{2, 3}));
    EXPECT_FALSE(running.ans[1].location.has_value());

    const auto shown = MustDecode<SM::ReconnectDataObject>(R"({"isResultShown":true,"host":"h"})");
    EXPECT_TRUE(shown.isResultShown);
    // An absent question stays an empty optional and can be told from one with empty fields, while
    // absent answers are just an empty list.
    EXPECT_FALSE(shown.que.has_value());
    EXPECT_TRUE(shown.ans.empty());
}

TEST(SocketModelsDecode, SmallRecords) {
    EXPECT_EQ(MustDecode<SM::PlayerLeftData>(R"({"leftUser":"x_1","isOwner":true})"), (SM::PlayerLeftData{"x_1", true}));
    EXPECT_EQ(MustDecode<SM::ErrorData>(R"({"code":-5152,"message":"m"})"), (SM::ErrorData{-5152, "m"}));
    // A missing code reads as 0, so 0 can't be told apart from a code the server left out.
    EXPECT_EQ(MustDecode<SM::ErrorData>(R"({"message":"no code"})").code, 0);
    // Some payloads are a bare number or text; the same decoder takes them without an object
    // around them.
    EXPECT_EQ(MustDecode<std::int32_t>("3"), 3);
    EXPECT_EQ(MustDecode<std::string>(R"("ABC123")"), "ABC123");
    EXPECT_EQ(MustDecode<QuaternionData>(R"({"x":1,"y":2,"z":3,"w":4})"), (QuaternionData{1, 2, 3, 4}));
    // The missing y becomes 0 and doesn't fail the vector.
    EXPECT_EQ(MustDecode<Vector3Data>(R"({"x":1,"z":3})"), (Vector3Data{1, 0, 3}));
}

TEST(SocketModelsDecode, FromAParsedJsonValueAsTheSocketDeliversIt) {
    // Starts from a value that is already parsed, so this path skips the reading of text and
    // checks only types and keys. The unknown "extra" is ignored here too.
    const auto json = nlohmann::json::parse(R"({"leftUser":"x","isOwner":false,"extra":[1]})");
    const auto left = DecodeJson<SM::PlayerLeftData>(json);
    ASSERT_TRUE(left) << left.Error();
    EXPECT_EQ(left->leftUser, "x");
    EXPECT_FALSE(DecodeJson<SM::PlayerLeftData>(nlohmann::json::array()));
}

// ---------------------------------------------------------------------------------------------
// Rules that hold for every record

template <class T>
class EveryRecord : public ::testing::Test {};
using Records = ::testing::Types<SM::UserData, SM::JoinedPlayers, SM::AvailUserData, SM::AvailPlayers, SM::Questions,
                                 SM::Votes, SM::Users, SM::Result, SM::VoteCasted, SM::CeremonyDataObject,
                                 SM::AnswerObject, SM::ReconnectDataObject, SM::PlayerLeftData, SM::ErrorData,
                                 Vector2Data, Vector3Data, QuaternionData>;
// Runs each TYPED_TEST below once for each type in Records. A new record is covered by adding it
// to that list; it has to be read from a JSON object, have a default value and be comparable with
// ==. Plain numbers, texts and lists don't belong there, because the tests feed "{}".
TYPED_TEST_SUITE(EveryRecord, Records);

TYPED_TEST(EveryRecord, EmptyObjectLeavesEveryFieldEmpty) {
    EXPECT_EQ(MustDecode<TypeParam>("{}"), TypeParam{});
}

TYPED_TEST(EveryRecord, UnknownAndMiscasedKeysAreIgnored) {
    // The values have deliberately wrong types: if "Name" were matched to name regardless of case,
    // the 5 would be refused as text and the test would fail. The same goes for "COUNT", "ID" and
    // "X".
    EXPECT_EQ(MustDecode<TypeParam>(R"({"unknown":[1,{"a":null}],"Name":5,"COUNT":"x","ID":true,"X":"y"})"), TypeParam{});
}

TYPED_TEST(EveryRecord, TopLevelOfTheWrongJsonTypeIsAnError) {
    // A null in place of the whole record is an error, although a null for a single field only
    // leaves that field empty.
    for (const char* text : {"[]", "[{}]", "3", "\"text\"", "true", "null"}) {
        const auto decoded = DecodeText<TypeParam>(text);
        EXPECT_FALSE(decoded) << text;
        EXPECT_NE(decoded.Error().find("expected an object"), std::string::npos) << decoded.Error();
    }
}

TYPED_TEST(EveryRecord, MalformedJsonIsAnErrorWithAReason) {
    // Beside cut-off objects this covers text after a complete object, single quotes, a byte that
    // can't occur in UTF-8 and the first two bytes of a three-byte byte order mark.
    for (const char* text : {"", "{", "{\"a\":}", "{\"a\":1}trailing", "{'a':1}", "{\"a\":\"\xff\"}", "\xef\xbb"}) {
        const auto decoded = DecodeText<TypeParam>(text);
        EXPECT_FALSE(decoded) << text;
        EXPECT_NE(decoded.Error().find("malformed JSON"), std::string::npos) << decoded.Error();
    }
}

// ---------------------------------------------------------------------------------------------
// Wrongly typed keys: the whole payload is refused, and the reason names the key

struct WrongTypeCase {
    const char* name;
    std::function<protocol::Decoded<int>(const std::string&)> decode; // value unused: ok/error only
    const char* payload;
    const char* reason; // part of the error text
};

// Hides the record type behind one common signature so that decoders of different types fit in the
// same table. Success becomes a meaningless 0 and a failure keeps its error text, the part the
// table checks.
template <class T>
std::function<protocol::Decoded<int>(const std::string&)> As() {
    return [](const std::string& text) {
        auto d = DecodeText<T>(text);
        return d ? protocol::Decoded<int>::Ok(0) : protocol::Decoded<int>::Fail(d.Error());
    };
}

TEST(SocketModelsDecode, WronglyTypedKeysAreErrorsNamingTheKey) {
    // The reasons spell out the path to the wrong value: keys are joined with dots and list
    // positions stand in brackets, counted from 0. In {"players":["a",2]} the 2 is the second
    // entry, hence players[1]. For a bare value there is no path, only the expected and the actual
    // type.
    const WrongTypeCase cases[] = {
        {"count as text", As<SM::JoinedPlayers>(), R"({"count":"3"})", "count: expected an integer, got string"},
        {"users as array", As<SM::JoinedPlayers>(), R"({"users":[]})", "users: expected an object, got array"},
        {"user name as number", As<SM::JoinedPlayers>(), R"({"users":{"p1":{"name":5}}})", "users.p1.name: expected text, got number"},
        {"user as text", As<SM::JoinedPlayers>(), R"({"users":{"p1":"Ann"}})", "users.p1: expected an object, got string"},
        {"owner as number", As<SM::AvailPlayers>(), R"({"owner":12})", "owner: expected text"},
        {"startedAt as number", As<SM::Questions>(), R"({"startedAt":1718000000123})", "startedAt: expected text, got number"},
        {"que text as number", As<SM::Questions>(), R"({"que":{"en":1}})", "que.en: expected text"},
        {"que as text", As<SM::Questions>(), R"({"que":"Who?"})", "que: expected an object"},
        {"players as text", As<SM::Questions>(), R"({"players":"a,b"})", "players: expected an array"},
        {"player id as number", As<SM::Questions>(), R"({"players":["a",2]})", "players[1]: expected text"},
        {"type as boolean", As<SM::Questions>(), R"({"type":true})", "type: expected an integer, got boolean"},
        {"location x as text", As<SM::Result>(), R"({"users":[{"votes":[{"location":{"x":"1"}}]}]})",
         "users[0].votes[0].location.x: expected a number, got string"},
        {"location as array", As<SM::VoteCasted>(), R"({"location":[1,2]})", "location: expected an object, got array"},
        {"votes as object", As<SM::Users>(), R"({"votes":{}})", "votes: expected an array, got object"},
        {"isResultShown as 1", As<SM::ReconnectDataObject>(), R"({"isResultShown":1})", "isResultShown: expected a boolean"},
        {"que as array", As<SM::ReconnectDataObject>(), R"({"que":[]})", "que: expected an object, got array"},
        {"answer votedTo as object", As<SM::ReconnectDataObject>(), R"({"ans":[{"votedTo":{}}]})", "ans[0].votedTo: expected text"},
        {"isOwner as text", As<SM::PlayerLeftData>(), R"({"isOwner":"true"})", "isOwner: expected a boolean, got string"},
        {"award position fraction", As<std::vector<SM::CeremonyDataObject>>(), R"([{"position":1.5}])", "[0].position: expected an integer, got a fraction"},
        {"awards as object", As<std::vector<SM::CeremonyDataObject>>(), R"({"position":1})", "expected an array, got object"},
        {"bare count as text", As<std::int32_t>(), R"("3")", "expected an integer, got string"},
        {"bare pin as number", As<std::string>(), R"(123456)", "expected text, got number"},
    };
    for (const auto& c : cases) {
        const auto decoded = c.decode(c.payload);
        EXPECT_FALSE(decoded) << c.name;
        // Looks for the reason anywhere in the text, so rows may leave out the "got" part.
        EXPECT_NE(decoded.Error().find(c.reason), std::string::npos) << c.name << ": " << decoded.Error();
    }
}

TEST(SocketModelsDecode, NullValuesLeaveFieldsEmpty) {
    // A null counts as a missing key whatever the field's type, be it number, text, list or
    // optional.
    EXPECT_EQ(MustDecode<SM::JoinedPlayers>(R"({"count":null,"users":null})"), SM::JoinedPlayers{});
    EXPECT_EQ(MustDecode<SM::Questions>(R"({"startedAt":null,"que":null,"players":null,"type":null})"), SM::Questions{});
    EXPECT_EQ(MustDecode<SM::ReconnectDataObject>(R"({"isResultShown":null,"que":null,"ans":null})"),
              SM::ReconnectDataObject{});
}

// ---------------------------------------------------------------------------------------------
// Numbers

TEST(SocketModelsDecode, IntegersAreSigned32Bit) {
    // expected matters only in rows where ok is true; the refused rows fill it with 0.
    struct Case { const char* value; bool ok; std::int32_t expected; };
    // What counts is the value and not its spelling: 3.0 and 1e2 are whole and in range and give 3
    // and 100, while 3.5 is refused and not rounded. Numbers out of range must fail too: cut down
    // to 32 bits, 18446744073709551615 would turn into -1. The lowest value is written as
    // -2147483647 - 1 because 2147483648 doesn't fit an int before the minus sign is applied.
    const Case cases[] = {
        {"0", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"18446744073709551615", false, 0},
        {"99999999999999999999999", false, 0},
        {"3.0", true, 3},
        {"1e2", true, 100},
        {"-0.0", true, 0},
        {"3.5", false, 0},
        {"1e400", false, 0},
        {"2147483648.0", false, 0},
    };
    for (const auto& c : cases) {
        // The number is pasted in as raw JSON text, so the parser sees exactly the spelling under
        // test.
        const auto decoded = DecodeText<SM::ErrorData>(std::string(R"({"code":)") + c.value + "}");
        EXPECT_EQ(static_cast<bool>(decoded), c.ok) << c.value << " " << decoded.Error();
        // A wrongly accepted number is already reported by the line above; the value is compared
        // only where there should be one.
        if (decoded && c.ok) {
            EXPECT_EQ(decoded->code, c.expected) << c.value;
        }
    }
}

TEST(SocketModelsDecode, FloatsAre32Bit) {
    struct Case { const char* value; bool ok; float expected; };
    // 3.4028234663852886e38 is the largest finite float. 1e39 still fits a double but would become
    // infinity as a float, so it is refused, whereas a value too small for a float is accepted as
    // 0.
    const Case cases[] = {
        {"0.1", true, 0.1f},
        {"-540", true, -540.0f},
        {"3.4028234663852886e38", true, 3.4028234663852886e38f},
        {"1e39", false, 0},
        {"-1e39", false, 0},
        {"1e-50", true, 0.0f}, // below the smallest float: reads as 0
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeText<Vector2Data>(std::string(R"({"x":)") + c.value + "}");
        EXPECT_EQ(static_cast<bool>(decoded), c.ok) << c.value << " " << decoded.Error();
        if (decoded && c.ok) {
            // Exact comparison works because the decoded value and the f literal are rounded to
            // the same nearest float.
            EXPECT_EQ(decoded->x, c.expected) << c.value;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Limits

TEST(SocketModelsDecode, OversizedAndDeeplyNestedPayloadsAreRefused) {
    // The text alone fills the whole limit, and the 14 characters of JSON around it push the
    // payload over.
    std::string big = R"({"message":")" + std::string(protocol::MAX_PAYLOAD_BYTES, 'a') + R"("})";
    const auto tooBig = DecodeText<SM::ErrorData>(big);
    EXPECT_FALSE(tooBig);
    EXPECT_NE(tooBig.Error().find("over the limit"), std::string::npos) << tooBig.Error();

    // The brackets are balanced, so the text is well-formed and only its depth can be the reason
    // for refusal. They sit under an unknown key, which shows that ignored parts count towards the
    // depth as well.
    const std::string deep = R"({"extra":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    const auto tooDeep = DecodeText<SM::ErrorData>(deep);
    EXPECT_FALSE(tooDeep);
    EXPECT_NE(tooDeep.Error().find("nested deeper"), std::string::npos) << tooDeep.Error();

    // Brackets inside texts are not nesting.
    const std::string bracketsInText = R"({"message":")" + std::string(1000, '[') + R"("})";
    // A depth count that took no notice of quotes would see 1000 open levels here that are never
    // closed.
    EXPECT_EQ(MustDecode<SM::ErrorData>(bracketsInText).message.size(), 1000u);
}

TEST(SocketModelsDecode, ErrorTextKeepsHostileKeysPrintableAndShort) {
    const std::string key(200, 'k');
    // Inside the raw literal the \n is a JSON escape, so the parsed key holds a real line break.
    // The wrong type below it brings that key into the error's path, and the text must still come
    // out on one line.
    const auto decoded = DecodeText<SM::JoinedPlayers>(R"({"users":{"a\nb":{"name":1},")" + key + R"(":{}}})");
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.Error().find('\n'), std::string::npos) << decoded.Error();
    EXPECT_LT(decoded.Error().size(), 120u) << decoded.Error();
}
