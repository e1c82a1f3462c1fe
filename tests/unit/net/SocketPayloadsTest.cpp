// What the client sends: event names, the three object payloads with their key order and value
// types, and the vector records' conversions.
#include "net/protocol/EmitType.h"
#include "net/protocol/SerializationExtensions.h"
#include "net/protocol/SocketModels.h"
#include "net/protocol/SocketPayloads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {
// Collects the member names in iteration order. ordered_json iterates in insertion order, so
// comparing this vector with a literal list checks the order of the keys as well as their
// presence.
std::vector<std::string> Keys(const nlohmann::ordered_json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}
} // namespace

// Checks each name in both directions, so a typo in either lookup shows even when the other one is
// right.
TEST(EmitTypeNames, WireNamesAreTheEnumeratorNames) {
    const std::pair<EmitType, const char*> table[] = {
        {EmitType::createBattle, "createBattle"}, {EmitType::joinBattle, "joinBattle"},
        {EmitType::startBattle, "startBattle"},   {EmitType::changeQuestion, "changeQuestion"},
        {EmitType::answer, "answer"},             {EmitType::leaveBattle, "leaveBattle"},
        {EmitType::rejoinBattle, "rejoinBattle"}, {EmitType::kickPlayer, "kickPlayer"},
    };
    // The table has to follow the enumerators' numeric order: the counter rises by one per row, so
    // createBattle is compared with 0 and kickPlayer with 7. An enumerator inserted in the middle
    // shifts the later values and fails here.
    int expectedValue = 0;
    for (const auto& [type, name] : table) {
        EXPECT_EQ(static_cast<int>(type), expectedValue++);
        EXPECT_EQ(ToEventName(type), name);
        EXPECT_EQ(EmitTypeFromEventName(name), type);
    }
    EXPECT_EQ(EmitTypeFromEventName("CreateBattle"), std::nullopt); // case-sensitive
    EXPECT_EQ(EmitTypeFromEventName("votesCasted"), std::nullopt);  // a server event
    // 42 is outside the eight known values. The lookup has to give empty text for it instead of
    // some other event's name.
    EXPECT_EQ(ToEventName(static_cast<EmitType>(42)), "");
}

TEST(SocketPayloadsEncode, ObjectPayloadsHaveTheirKeysInOrderAndTextValues) {
    struct Case {
        const char* name;
        nlohmann::ordered_json payload;
        std::vector<std::string> keys;
        std::string wire;
    };
    const Case cases[] = {
        {"createBattle", SocketPayloads::CreateBattle("Ann", "http://h/a.png", "nb", "2", "party"),
         {"name", "profile", "lang", "level", "theme"},
         R"({"name":"Ann","profile":"http://h/a.png","lang":"nb","level":"2","theme":"party"})"},
        {"joinBattle", SocketPayloads::JoinBattle("Bø \"B\"", "", "AB12CD", "en"),
         {"name", "profile", "room_code", "lang"},
         R"({"name":"Bø \"B\"","profile":"","room_code":"AB12CD","lang":"en"})"},
        {"answer anonymous", SocketPayloads::Answer(3, "p_2", std::nullopt),
         {"queNo", "votedTo", "location"},
         R"({"queNo":"3","votedTo":"p_2","location":null})"},
        {"answer battle", SocketPayloads::Answer(12, "p_2", Vector2Data{-120.5f, 0.1f}),
         {"queNo", "votedTo", "location"},
         R"({"queNo":"12","votedTo":"p_2","location":{"x":-120.5,"y":0.1}})"},
        {"kickPlayer", SocketPayloads::KickPlayer("p_2"), {"userId"}, R"({"userId":"p_2"})"},
    };
    // The key list and the text are compared separately: if both fail, keys are missing or out of
    // order; if just the text fails, look at a value, its type or the escaping.
    for (const auto& c : cases) {
        EXPECT_EQ(Keys(c.payload), c.keys) << c.name;
        EXPECT_EQ(SocketPayloads::ToWireText(c.payload), c.wire) << c.name;
    }
}

TEST(SocketPayloadsEncode, AnswerTypes) {
    const auto anonymous = SocketPayloads::Answer(7, "p", std::nullopt);
    EXPECT_TRUE(anonymous.at("queNo").is_string()); // decimal text, not a JSON number
    EXPECT_TRUE(anonymous.contains("location"));    // present, and null
    EXPECT_TRUE(anonymous.at("location").is_null());

    // A negative number keeps its sign in the text form, and the whole-number coordinates 3 and 4
    // are still written as JSON numbers inside an object ordered x, then y.
    const auto battle = SocketPayloads::Answer(-1, "p", Vector2Data{3, 4});
    EXPECT_EQ(battle.at("queNo"), "-1");
    EXPECT_TRUE(battle.at("location").at("x").is_number());
    EXPECT_EQ(Keys(battle.at("location")), (std::vector<std::string>{"x", "y"}));
}

TEST(SocketPayloadsEncode, TapPointFloatsReadBackToTheSameValue) {
    // The fixed seed gives the same sequence of bits on each run, so a failure can be repeated.
    // Drawing raw 32-bit patterns reaches tiny, huge and subnormal floats that a uniform range of
    // values would hardly ever produce.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<std::uint32_t> bits;
    int checked = 0;
    while (checked < 4000) {
        const std::uint32_t b = bits(rng);
        float f;
        std::memcpy(&f, &b, sizeof f);
        // Patterns whose exponent bits are all ones are infinities or NaN. They are skipped before
        // the counter moves, so the loop still tests 4000 finite values.
        if (!std::isfinite(f)) continue;
        ++checked;
        const std::string wire = SocketPayloads::ToWireText(SocketPayloads::ToJson(Vector2Data{f, -f}));
        const auto back = protocol::DecodeText<Vector2Data>(wire);
        ASSERT_TRUE(back) << wire << " " << back.Error();
        // The comparison is exact, without a tolerance: the text must carry enough digits to
        // restore the same float. Sending f and -f together covers both signs for each pattern.
        ASSERT_EQ(back->x, f) << wire;
        ASSERT_EQ(back->y, -f) << wire;
    }
    // Short forms, not the double expansion of the float.
    EXPECT_EQ(SocketPayloads::ToWireText(SocketPayloads::ToJson(Vector2Data{0.1f, 1e-3f})), R"({"x":0.1,"y":0.001})");
    // JSON has no infinity: a broken tap is written as 0 rather than as null.
    EXPECT_EQ(SocketPayloads::ToWireText(SocketPayloads::ToJson(Vector2Data{INFINITY, NAN})), R"({"x":0.0,"y":0.0})");
}

TEST(SocketPayloadsEncode, InvalidUtf8InANameDoesNotThrow) {
    // The byte 0xff cannot occur in valid UTF-8, and nlohmann's dump throws on such text under its
    // default error handling. Finding room_code afterwards shows that the keys following the bad
    // name were still written.
    const auto payload = SocketPayloads::JoinBattle("bad\xff", "", "AAAAAA", "en");
    std::string wire;
    EXPECT_NO_THROW(wire = SocketPayloads::ToWireText(payload));
    EXPECT_NE(wire.find("room_code"), std::string::npos);
}

TEST(SerializationExtensionsConvert, ComponentsAreCopiedUnchanged) {
    // 1.5 and -2.25 have exact binary forms, so plain equality holds after the conversion to the
    // record and back.
    const Vector2Data v2 = SerializationExtensions::SerizalizeInNetwork(engine::Vector2{1.5, -2.25});
    EXPECT_EQ(v2, (Vector2Data{1.5f, -2.25f}));
    EXPECT_EQ(v2.ToVector2(), (engine::Vector2{1.5, -2.25}));

    const Vector3Data v3 = SerializationExtensions::SerizalizeInNetwork(QVector3D(1, 2, 3));
    EXPECT_EQ(v3, (Vector3Data{1, 2, 3}));
    EXPECT_EQ(v3.ToVector3(), QVector3D(1, 2, 3));

    // QQuaternion takes its scalar first while QuaternionData lists it last, so (0.5, 1, 2, 3)
    // becomes {1, 2, 3, 0.5}. Four different values make a swapped component visible.
    const QQuaternion q(0.5f /*scalar*/, 1, 2, 3);
    const QuaternionData qd = SerializationExtensions::SerizalizeInNetwork(q);
    EXPECT_EQ(qd, (QuaternionData{1, 2, 3, 0.5f}));
    const QQuaternion back = qd.ToQuaternion();
    EXPECT_EQ(back.scalar(), 0.5f);
    EXPECT_EQ(back.x(), 1.0f);
    EXPECT_EQ(back.z(), 3.0f);

    const std::vector<QVector3D> points{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    const auto records = SerializationExtensions::SerizalizeInNetwork(points);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1], (Vector3Data{0, 2, 0}));
    EXPECT_EQ(SerializationExtensions::ToVector3Array(records), points);
    EXPECT_TRUE(SerializationExtensions::ToVector3Array({}).empty());
}
