// The game data store: identity, roster, question, result arithmetic in single precision, awards,
// avatar images, the debug log file and the screenshot file.
#include "state/DataManager.h"

#include "platform/fakes/FakeDevice.h"
#include "platform/fakes/FakeShare.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using SM = SocketModels;

namespace {

// The name is built from u.id, because the parameter id has already been moved from by then.
SM::Users User(std::string id, std::int32_t voteCount) {
    SM::Users u;
    u.id = std::move(id);
    u.name = "name of " + u.id;
    u.voteCount = voteCount;
    return u;
}

// A file that can't be opened gives a marker text, so a comparison tells a missing file from an
// empty one.
std::string ReadFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
}

// Unpacks what it is given, so tests can compare plain pixels. It starts disabled and with a null
// picture, which lets a test see that the store left it alone.
class FakePictureTarget : public IPictureTarget {
public:
    void SetPicture(const engine::PackedImage& p) override { picture = p.Unpack(); }
    void SetEnabled(bool e) override { enabled = e; }
    QImage picture;
    bool enabled = false;
};

// Each test gets its own temporary folder and fakes but builds its own store, so it can change the
// device id or paths before the constructor sees them.
class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with paths
        // under a folder that was not created.
        ASSERT_TRUE(dir.isValid());
        device.dataPath = (dir.path() + "/data").toStdString();
        device.cachePath = (dir.path() + "/cache").toStdString();
        // QTemporaryDir creates just the top folder. The two subfolders are made here, and the
        // tests about missing folders point the device elsewhere.
        QDir().mkpath(QString::fromStdString(device.dataPath));
        QDir().mkpath(QString::fromStdString(device.cachePath));
    }

    DataManager::Options DebugOn() {
        DataManager::Options o;
        o.debugMode = true;
        o.share = &share;
        // The lambda reads the member now at each call, so a test can move the store's clock by
        // changing it, even after the store is built.
        o.utcNow = [this] { return now; };
        return o;
    }
    std::string LogPath() const { return device.dataPath + "/WhovoteLogs.txt"; }

    QTemporaryDir dir;
    platform::FakeDevice device;
    platform::FakeShare share;
    // 2024-06-10 08:30:00 UTC
    DataManager::TimePoint now = DataManager::TimePoint(std::chrono::seconds(1718008200));
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle and identity

TEST_F(DataManagerTest, InstanceLivesWithTheStoreAndStartsClean) {
    // This static outlives any one store, so the constructor has to reset it; a stale time set
    // here must be gone once the store below exists.
    DataManager::reconnectionTime = std::chrono::system_clock::now(); // left over from an earlier game
    {
        // The inner scope ends the store's life early, so the check after it sees what the
        // destructor did to Instance.
        DataManager store(device);
        EXPECT_EQ(DataManager::Instance, &store);
        EXPECT_EQ(DataManager::reconnectionTime, DataManager::RECONNECTION_TIME_NONE);
        EXPECT_EQ(store.GetPlayerCount(), 0);
        EXPECT_TRUE(store.GetBattlePlayers().empty());
        EXPECT_EQ(store.GetLogFilePath(), LogPath());
    }
    EXPECT_EQ(DataManager::Instance, nullptr);
}

// Dashes are replaced one for one, so two in a row become two underscores, and an id without
// dashes, or an empty one, comes through unchanged.
TEST_F(DataManagerTest, PlayerIdIsTheDeviceIdWithUnderscores) {
    const std::pair<const char*, const char*> cases[] = {
        {"0f8fad5b-d9cb-469f-a165-70867728950e", "0f8fad5b_d9cb_469f_a165_70867728950e"},
        {"no_dashes", "no_dashes"},
        {"--", "__"},
        {"", ""},
    };
    for (const auto& [deviceId, playerId] : cases) {
        device.deviceId = deviceId;
        DataManager store(device);
        EXPECT_EQ(store.GetCurrentPlayerID(), playerId);
    }
}

// The host id is compared with the converted player id, not the raw device id: for device "ab-cd"
// just "ab_cd" matches. Case and a trailing space count as differences.
TEST_F(DataManagerTest, IsHostComparesTheHostIdExactly) {
    device.deviceId = "ab-cd";
    DataManager store(device);
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"ab_cd", true}, {"ab-cd", false}, {"AB_CD", false}, {"ab_cd ", false},
    };
    for (const auto& [host, isHost] : cases) {
        store.SetHostID(host);
        EXPECT_EQ(store.IsHost(), isHost) << "'" << host << "'";
    }
    device.deviceId = "";
    DataManager noId(device);
    EXPECT_FALSE(noId.IsHost()); // no host id known yet, even though both are empty
}

// ---------------------------------------------------------------------------------------------
// Roster

TEST_F(DataManagerTest, RosterKeepsArrivalOrderAndNeverHoldsAnIdTwice) {
    // A repeated id is refused with false and changes nothing: "b" keeps the name "Ben" and its
    // place. Lookups give nullptr for an unknown id, for one that differs in case, and for an
    // index below 0 or past the end.
    DataManager store(device);
    EXPECT_TRUE(store.AddPlayer("a", "Ann", "http://h/a"));
    EXPECT_TRUE(store.AddPlayer("b", "Ben", ""));
    EXPECT_TRUE(store.AddPlayer("c", "Cy", ""));
    EXPECT_FALSE(store.AddPlayer("b", "Ben again", "x")); // a repeated join event
    ASSERT_EQ(store.GetPlayerCount(), 3);
    EXPECT_EQ(store.GetPlayerFromIndex(0)->playerID, "a");
    EXPECT_EQ(store.GetPlayerFromIndex(2)->playerID, "c");
    EXPECT_EQ(store.GetPlayerByID("b")->playerName, "Ben");
    EXPECT_EQ(store.GetPlayerByID("a")->playerProfileImageURL, "http://h/a");
    EXPECT_EQ(store.GetPlayerByID("B"), nullptr);
    EXPECT_EQ(store.GetPlayerFromIndex(3), nullptr);
    EXPECT_EQ(store.GetPlayerFromIndex(-1), nullptr);
}

TEST_F(DataManagerTest, RosterStopsAtTheRoomSize) {
    DataManager store(device);
    // Fills each seat with a distinct id, so the refusal that follows comes from the size limit
    // and not from the duplicate check.
    for (int i = 0; i < DataManager::MAX_ROSTER; ++i) EXPECT_TRUE(store.AddPlayer("p" + std::to_string(i), "P", ""));
    EXPECT_FALSE(store.AddPlayer("one-too-many", "X", ""));
    EXPECT_EQ(store.GetPlayerCount(), DataManager::MAX_ROSTER);
    EXPECT_EQ(store.GetPlayerByID("one-too-many"), nullptr);
    store.RemovePlayer(store.GetPlayerByID("p0"));
    EXPECT_TRUE(store.AddPlayer("one-too-many", "X", "")) << "a seat that frees up can be taken";
}

// Removal goes by the identity of the shared pointer, not by the id or the contents, so a caller
// must pass the entry it got from the store.
TEST_F(DataManagerTest, RemoveTakesThatVeryEntryAndCopiesStayValid) {
    DataManager store(device);
    store.AddPlayer("a", "Ann", "");
    store.AddPlayer("b", "Ben", "");
    // Both are taken before the removal: the array must keep its two entries, and the shared
    // pointer must keep Ben's data alive after the store lets go of it.
    const auto snapshot = store.GetPlayerArray();
    const PlayerPtr ben = store.GetPlayerByID("b");

    EXPECT_FALSE(store.RemovePlayer(std::make_shared<const PlayerDataClass>("b", "Ben", ""))); // an equal copy
    EXPECT_FALSE(store.RemovePlayer(nullptr));
    EXPECT_TRUE(store.RemovePlayer(ben));
    // The entry is already gone, so a second removal reports false and leaves the rest of the
    // roster alone.
    EXPECT_FALSE(store.RemovePlayer(ben));
    EXPECT_EQ(store.GetPlayerCount(), 1);
    EXPECT_EQ(store.GetPlayerByID("b"), nullptr);
    EXPECT_EQ(snapshot.size(), 2u); // the copy handed out earlier is untouched
    EXPECT_EQ(ben->playerName, "Ben");
    EXPECT_TRUE(store.AddPlayer("b", "Ben", "")); // may come back
    // A player who returns goes to the end like a newcomer: Ann holds index 0, so Ben gets index
    // 1.
    EXPECT_EQ(store.GetPlayerFromIndex(1)->playerID, "b");
}

TEST_F(DataManagerTest, ClearPlayerListAlsoDropsTheAvatars) {
    DataManager store(device);
    store.AddPlayer("a", "Ann", "");
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    store.AddPlayerPFPToDictionary("a", red);
    // This shared pointer keeps the entry alive after the list is cleared, which is what the last
    // check relies on.
    const PlayerPtr ann = store.GetPlayerByID("a");
    store.ClearPlayerList();
    EXPECT_EQ(store.GetPlayerCount(), 0);
    EXPECT_EQ(store.GetPFPFromDictionary("a"), nullptr);
    EXPECT_EQ(ann->playerName, "Ann"); // still safe to read
}

// ---------------------------------------------------------------------------------------------
// Question

TEST_F(DataManagerTest, QuestionReplacesTheOldOneAndClearsTheResult) {
    DataManager store(device);
    store.SetQuestionData(1, "Q1", "1718000000000", {"a", "b"});
    // 3 of 4 votes is 3 / 4 * 100 = 75, a value that is exact in a float. It gives the next
    // question something to clear.
    store.SetResultData("a", 4, {User("a", 3), User("b", 1)});
    EXPECT_EQ(store.GetUserVotePercentageFromId("a"), 75.0f);

    // An empty player list replaces the old one rather than leaving "a" and "b" in place.
    store.SetQuestionData(2, "Q2", "1718000099999", {});
    EXPECT_EQ(store.GetQuestionNumber(), "2");
    EXPECT_EQ(store.GetQuestionText(), "Q2");
    EXPECT_EQ(store.GetQuestionStartedAt(), "1718000099999");
    EXPECT_TRUE(store.GetBattlePlayers().empty());
    // Between "question" and "result" there is no result.
    EXPECT_EQ(store.GetWinner(), "");
    EXPECT_EQ(store.GetTotalVoteCasted(), 0);
    EXPECT_TRUE(store.GetResultData().empty());
    EXPECT_EQ(store.GetUserVotePercentageFromId("a"), 0.0f);

    // The number is turned into text without a range check, so a negative one keeps its sign.
    store.SetQuestionData(-3, "Q", "", {"x"});
    EXPECT_EQ(store.GetQuestionNumber(), "-3");
}

// Text counts as blank when it holds nothing but white space, and that includes Unicode spaces:
// the last case is one character of three UTF-8 bytes, which a check for ASCII spaces would miss.
TEST_F(DataManagerTest, BlankQuestionTextBecomesTheMockTextAndStaysStored) {
    DataManager store(device);
    for (const char* blank : {"", "   ", "\t\n ", "\xe3\x80\x80" /* ideographic space */}) {
        store.SetQuestionData(1, blank, "0", {});
        EXPECT_EQ(store.GetQuestionText(), "This is a mock question") << "'" << blank << "'";
        // The second read must give the same text as the first, so reading may not use up or alter
        // the replacement.
        EXPECT_EQ(store.GetQuestionText(), "This is a mock question");
    }
    // One visible character is enough to keep the text, and it is kept as sent, with its outer
    // spaces.
    store.SetQuestionData(1, " Who? ", "0", {});
    EXPECT_EQ(store.GetQuestionText(), " Who? ");
}

// ---------------------------------------------------------------------------------------------
// Result arithmetic: count / total * 100 in 32-bit floats, cut toward zero for display

TEST_F(DataManagerTest, VoteStatisticsInSinglePrecision) {
    // One row of votes with the expected results. The total is given apart from the counts because
    // the store takes it as the server states it and does not add the counts up.
    struct Case {
        const char* name;
        std::vector<std::int32_t> counts;
        std::int32_t total;
        std::int32_t maxCount;
        float maxPercentage;
        float firstPercentage;    // of users[0]
        int firstDisplay;         // what the screens show for users[0]
        std::optional<int> top;   // index of GetUserWithMaxVotes, none on a tie
    };
    // For the first row, 3 / 7 * 100 is 42.857143, shown as 42, and two users share the top count
    // of 3, so there is no top user. A lone user with zero votes still counts as top, while two at
    // zero are a tie. A total of zero or less gives 0 percent instead of a division, though the
    // highest count is still reported. Two thirds shows as 66, since the value is cut and not
    // rounded.
    const Case cases[] = {
        {"tie at the top", {3, 3, 1}, 7, 3, 42.857143f, 42.857143f, 42, std::nullopt},
        {"clear winner", {4, 1, 0}, 5, 4, 80.0f, 80.0f, 80, 0},
        {"winner not first", {1, 4, 0}, 5, 4, 80.0f, 20.0f, 20, 1},
        {"single user without votes", {0}, 0, 0, 0.0f, 0.0f, 0, 0},
        {"everyone at zero", {0, 0}, 0, 0, 0.0f, 0.0f, 0, std::nullopt},
        {"zero total with counts", {2, 1}, 0, 2, 0.0f, 0.0f, 0, 0},
        {"negative total from a broken server", {1}, -3, 1, 0.0f, 0.0f, 0, 0},
        // Single precision decides what players see: 53/100 is 52.999996f (a double gives 53),
        // 29/50 is exactly 58 (a double gives 57.999999999999993).
        {"53 of 100", {53, 47}, 100, 53, 52.999996f, 52.999996f, 52, 0},
        {"29 of 50", {29, 21}, 50, 29, 58.0f, 58.0f, 58, 0},
        {"two thirds", {2, 1}, 3, 2, 66.66667f, 66.66667f, 66, 0},
        {"all votes", {6}, 6, 6, 100.0f, 100.0f, 100, 0},
    };
    for (const auto& c : cases) {
        DataManager store(device);
        std::vector<SM::Users> users;
        for (std::size_t i = 0; i < c.counts.size(); ++i) users.push_back(User("p" + std::to_string(i), c.counts[i]));
        // No user has the id "w", so the top user expected below has to come from the counts and
        // not from the winner's id.
        store.SetResultData("w", c.total, users);

        EXPECT_EQ(store.GetTotalVoteCasted(), c.total) << c.name;
        EXPECT_EQ(store.GatMaxVoteCasted(), c.maxCount) << c.name;
        // The floats are compared exactly on purpose: a tolerance would accept 53 where single
        // precision gives 52.999996, and the display would then differ by one.
        EXPECT_EQ(store.GetMaxVotePercentage(), c.maxPercentage) << c.name;
        const float first = store.GetUserVotePercentageFromId("p0");
        EXPECT_EQ(first, c.firstPercentage) << c.name;
        EXPECT_EQ(DataManager::ToDisplayPercentage(first), c.firstDisplay) << c.name;
        const auto top = store.GetUserWithMaxVotes();
        EXPECT_EQ(top.has_value(), c.top.has_value()) << c.name;
        // Both are checked before use, so a mismatch is reported by the line above instead of
        // reading an empty optional.
        if (top && c.top) {
            EXPECT_EQ(top->id, "p" + std::to_string(*c.top)) << c.name;
        }
    }
}

// A result may state votes but list no users. The highest count and the percentages are then 0,
// and the lookups return an empty optional.
TEST_F(DataManagerTest, EmptyResultAndUnknownPlayers) {
    DataManager store(device);
    store.SetResultData("", 5, {});
    EXPECT_EQ(store.GatMaxVoteCasted(), 0);
    EXPECT_EQ(store.GetMaxVotePercentage(), 0.0f);
    EXPECT_FALSE(store.GetUserWithMaxVotes().has_value());
    EXPECT_EQ(store.GetUserVotePercentageFromId("nobody"), 0.0f);
    EXPECT_FALSE(store.GetResultUserFromID("nobody").has_value());
    EXPECT_FALSE(store.GetResultUserFromIndex(0).has_value());
}

// Duplicate ids are stored as they come: the lookup by id stops at the first "a", with 2 votes,
// while the second stays reachable by its index. Indexes outside the list give an empty optional.
TEST_F(DataManagerTest, ResultLookupsTakeTheFirstMatchAndKeepTheServersOrder) {
    DataManager store(device);
    SM::Users first = User("a", 2);
    first.name = "first";
    SM::Users duplicate = User("a", 9);
    duplicate.name = "second";
    store.SetResultData("a", 11, {User("b", 0), first, duplicate});
    EXPECT_EQ(store.GetResultUserFromID("a")->name, "first");
    EXPECT_EQ(store.GetResultUserFromIndex(0)->id, "b");
    EXPECT_EQ(store.GetResultUserFromIndex(2)->name, "second");
    EXPECT_FALSE(store.GetResultUserFromIndex(3).has_value());
    EXPECT_FALSE(store.GetResultUserFromIndex(-1).has_value());
    EXPECT_EQ(store.GetWinner(), "a");
    store.ClearResultData();
    EXPECT_TRUE(store.GetResultData().empty());
    EXPECT_EQ(store.GetWinner(), "");
}

// Values are limited to 0 to 100, and NaN becomes 0. This must happen before the conversion to
// int, because converting NaN or an out-of-range float is undefined in C++. 99.99999 stays 99, so
// 100 is not shown before it is reached.
TEST_F(DataManagerTest, DisplayPercentageCutsTowardZeroAndStaysInRange) {
    const std::pair<float, int> cases[] = {
        {0.0f, 0}, {0.99f, 0}, {42.857143f, 42}, {99.99999f, 99}, {100.0f, 100},
        {150.0f, 100}, {-5.0f, 0}, {NAN, 0}, {INFINITY, 100},
    };
    for (const auto& [value, shown] : cases) EXPECT_EQ(DataManager::ToDisplayPercentage(value), shown) << value;
}

// ---------------------------------------------------------------------------------------------
// Awards

TEST_F(DataManagerTest, CeremonyLookupTakesTheLastMatch) {
    // Two awards share position 2 here, and the later one, "c", is returned; the result lookup by
    // id does the opposite and takes the first.
    DataManager store(device);
    auto award = [](std::string id, std::int32_t position) {
        SM::CeremonyDataObject a;
        a.userId = std::move(id);
        a.position = position;
        return a;
    };
    EXPECT_FALSE(store.GetCeremonyDataByPosition(1).has_value());
    store.SetCeremonyData({award("a", 1), award("b", 2), award("c", 2)});
    EXPECT_EQ(store.GetCeremonyDataByPosition(1)->userId, "a");
    EXPECT_EQ(store.GetCeremonyDataByPosition(2)->userId, "c");
    EXPECT_FALSE(store.GetCeremonyDataByPosition(3).has_value());
    // Setting the awards replaces the whole list, so an empty one removes position 1 as well.
    store.SetCeremonyData({});
    EXPECT_FALSE(store.GetCeremonyDataByPosition(1).has_value());
}

// ---------------------------------------------------------------------------------------------
// Avatar images

TEST_F(DataManagerTest, AvatarTableKeepsTheFirstImageAndFillsElements) {
    DataManager store(device);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    store.AddPlayerPFPToDictionary("a", red);
    // The second add for the same id is ignored, so the pixel read back is still red.
    store.AddPlayerPFPToDictionary("a", blue);
    ASSERT_NE(store.GetPFPFromDictionary("a"), nullptr);
    EXPECT_EQ(store.GetPFPFromDictionary("a")->Unpack().pixelColor(0, 0), QColor(Qt::red));

    FakePictureTarget element;
    EXPECT_TRUE(store.SetPFPFromDictionary(&element, "a"));
    EXPECT_TRUE(element.enabled);
    EXPECT_EQ(element.picture.pixelColor(0, 0), QColor(Qt::red));

    // For an id without a picture the call returns false and touches neither the picture nor the
    // enabled flag. A null target also gives false, even though "a" has a picture.
    FakePictureTarget untouched;
    EXPECT_FALSE(store.SetPFPFromDictionary(&untouched, "b"));
    EXPECT_FALSE(untouched.enabled);
    EXPECT_TRUE(untouched.picture.isNull());
    EXPECT_FALSE(store.SetPFPFromDictionary(nullptr, "a"));

    // Blank ids remove nothing, so the picture of "a" must survive both calls.
    store.RemovePFPFromDictionary("  ");
    store.RemovePFPFromDictionary("");
    EXPECT_NE(store.GetPFPFromDictionary("a"), nullptr);
    // An add does not overwrite, so the old entry has to be removed before blue can take its
    // place.
    store.RemovePFPFromDictionary("a");
    EXPECT_EQ(store.GetPFPFromDictionary("a"), nullptr);
    store.AddPlayerPFPToDictionary("a", blue); // a new picture after the player's own re-upload
    EXPECT_EQ(store.GetPFPFromDictionary("a")->Unpack().pixelColor(0, 0), QColor(Qt::blue));
}

// The table holds every picture for the whole game: a drawn avatar (flat colours, a round
// transparent edge) is kept as runs, a photo as it is; either way every pixel comes back, as
// the premultiplied picture the screens draw.
TEST_F(DataManagerTest, AvatarTableKeepsEveryPixelAndPacksDrawnAvatars) {
    QImage drawn(240, 240, QImage::Format_ARGB32);
    // The corners outside the ellipse stay fully transparent, which gives long runs of equal
    // pixels beside the flat fill.
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(40, 160, 220));
        p.setPen(Qt::NoPen);
        p.drawEllipse(drawn.rect());
        p.setBrush(QColor(255, 255, 255, 128)); // a half-clear eye: premultiplying changes it
        p.drawEllipse(60, 70, 40, 40);
    }
    QImage photo(240, 240, QImage::Format_RGB32);
    // A fixed seed gives the same noise in each run. Neighbouring pixels hardly ever match, so
    // storing runs would save nothing, and the unsigned arithmetic wraps by definition. The final
    // OR keeps each pixel opaque.
    quint32 seed = 7;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) | 0xff000000u);
    struct Case {
        const char* name;
        QImage picture;
        bool packed;
    };
    for (const Case& c : {Case{"drawn", drawn, true}, Case{"photo", photo, false}}) {
        SCOPED_TRACE(c.name);
        DataManager store(device);
        store.AddPlayerPFPToDictionary("p", c.picture);
        const engine::PackedImage* kept = store.GetPFPFromDictionary("p");
        ASSERT_NE(kept, nullptr);
        // QImage comparison takes the format into account, so the source is first brought to the
        // premultiplied format the table hands back.
        const QImage expected = c.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(kept->Unpack(), expected);
        EXPECT_EQ(kept->IsPacked(), c.packed);
        // Packing has to save at least half: the plain picture takes 240 * 240 * 4 = 230400 bytes,
        // so the kept one may use 115200 at most.
        if (c.packed) EXPECT_LE(kept->sizeInBytes() * 2, expected.sizeInBytes());
        FakePictureTarget element;
        ASSERT_TRUE(store.SetPFPFromDictionary(&element, "p"));
        EXPECT_EQ(element.picture, expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Debug log file

TEST_F(DataManagerTest, DebugLogIsOffByDefaultAndThenNeverWritten) {
#if WHOVOTE_DEBUG_LOG
    GTEST_SKIP() << "built with the debug log switched on";
#endif
    DataManager store(device);
    EXPECT_FALSE(store.IsDebugMode());
    // With debug mode off, neither the constructor nor this call may create the file.
    store.WriteDataToLog("anything");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(LogPath())));
    store.ShareLogFile();
    EXPECT_TRUE(share.requests.empty());
}

TEST_F(DataManagerTest, DebugLogStartsWithTheDeviceHeaderOnce) {
    device.deviceId = "0f8fad5b-d9cb-469f-a165-70867728950e";
    device.operatingSystem = "Debian GNU/Linux 12 (bookworm)";
    // The header carries the device id as it is, with dashes, and not the player id with
    // underscores. The stamp is the UTC time from the fixture's clock.
    const std::string header = "[2024-06-10 08:30:00] :  This is log from Device: 0f8fad5b-d9cb-469f-a165-70867728950e"
                               " and Operating System: Debian GNU/Linux 12 (bookworm)\n" +
                               std::string(112, '-') + "\n";
    {
        // Building the store is enough to write the header; no log call is needed.
        DataManager store(device, DebugOn());
        EXPECT_EQ(ReadFile(LogPath()), header);
    }
    // 61 seconds move the stamp from 08:30:00 to 08:31:01, so the expected text shows that the
    // time is read anew for the later entry.
    now += std::chrono::seconds(61);
    DataManager again(device, DebugOn()); // the file exists: no second header
    again.WriteDataToLog("\n----------------------------\n=====>  Joining Room with ID: AB12CD  <=====\n"
                         "----------------------------\n");
    // A message is written unchanged after its stamp and gets one newline of its own. This one
    // already ends in a newline, hence the two at the end.
    EXPECT_EQ(ReadFile(LogPath()), header +
                                       "[2024-06-10 08:31:01] :  \n----------------------------\n"
                                       "=====>  Joining Room with ID: AB12CD  <=====\n----------------------------\n\n");
}

// The store does not create the missing folder: construction and writing go on without a file, and
// the debug log can't stop the game.
TEST_F(DataManagerTest, DebugLogInAFolderThatIsNotThereIsSkipped) {
    device.dataPath = (dir.path() + "/missing/folder").toStdString();
    DataManager store(device, DebugOn());
    store.WriteDataToLog("line");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(store.GetLogFilePath())));
}

TEST_F(DataManagerTest, ShareLogFileHandsTheFileToTheShareSheet) {
    device.deviceId = "dev-1";
    DataManager store(device, DebugOn());
    // The constructor has already written the header, so there is a file to share without any log
    // call.
    store.ShareLogFile();
    ASSERT_EQ(share.requests.size(), 1u);
    EXPECT_EQ(share.requests[0].files, (std::vector<std::string>{LogPath()}));
    EXPECT_EQ(share.requests[0].subject, "Share Log File");
    EXPECT_EQ(share.requests[0].text, "Log file from device dev-1");
    share.RunPending();

    QFile::remove(QString::fromStdString(LogPath()));
    store.ShareLogFile(); // nothing to open: nothing shared
    EXPECT_EQ(share.requests.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Screenshot

TEST_F(DataManagerTest, ScreenshotIsAnRgbPngInTheCacheFolderReplacingTheLastOne) {
    // Without a capture function there is nothing to save, so the result is an empty optional.
    DataManager store(device);
    EXPECT_FALSE(store.SaveScreenshot().has_value()); // no capture set
    int captures = 0;
    store.SetScreenCapture([&] {
        ++captures;
        // Each capture is one pixel wider, 31 and then 32, so the size tells which capture the
        // file holds. The half-clear fill makes the later alpha check meaningful.
        QImage frame(30 + captures, 20, QImage::Format_ARGB32);
        frame.fill(QColor(10, 200, 30, 128));
        return frame;
    });
    for (int i = 1; i <= 2; ++i) {
        const auto path = store.SaveScreenshot();
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(*path, device.cachePath + "/shared img.png");
        QImageReader reader(QString::fromStdString(*path));
        // The size is asked for before the image is read, and 30 + i matches the capture made in
        // this round.
        EXPECT_EQ(reader.size(), QSize(30 + i, 20));
        const QImage read = reader.read();
        EXPECT_FALSE(read.hasAlphaChannel());
    }
    // Both rounds use the same file name, so after two saves a single file remains.
    EXPECT_EQ(QDir(QString::fromStdString(device.cachePath)).entryList(QDir::Files).size(), 1);

    // A capture function passed in is used for that call. A null image gives no path, and neither
    // does a cache folder that does not exist, which the store does not create.
    EXPECT_FALSE(store.SaveScreenshot([] { return QImage(); }).has_value());
    device.cachePath = (dir.path() + "/not/there").toStdString();
    EXPECT_FALSE(store.SaveScreenshot([] { return QImage(4, 4, QImage::Format_RGB32); }).has_value());
}
