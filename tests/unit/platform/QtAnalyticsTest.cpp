/*
 * Exercises QtAnalytics in a real temporary folder: events go in through Send, a writer puts them
 * in the file named by Path, and the tests read that file back and parse it line by line. Reading
 * is sound only after WaitWritten has returned true or the object has been destroyed, because Send
 * does not wait for the disk. The cases cover line format, appending and rotation, order in a
 * burst, file permissions and recovery from a failed write.
 */
#include "platform/qt/QtAnalytics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

using platform::AnalyticsEvent;
using platform::QtAnalytics;

namespace {

// Empty pieces are skipped, so the newline after the last event does not count as one more line. A
// file that cannot be opened gives an empty vector, which the size assertions then catch.
std::vector<std::string> Lines(const QString& path) {
    QFile f(path);
    std::vector<std::string> lines;
    if (!f.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    return lines;
}

TEST(QtAnalyticsTest, EachEventIsOneJsonLineWithItsValuesInOrder) {
    QTemporaryDir dir;
    QtAnalytics analytics(dir.path().toStdString());
    analytics.Send(AnalyticsEvent("Game Enter").AddText("Game Level", "2").AddText("GameTheme", "7"));
    analytics.Send(AnalyticsEvent("Game Exit")
                       .AddText("GameLevel", "2")
                       .AddText("GameTheme", "7")
                       .AddNumber("NumberOfQuestionsPlayed", 3));
    analytics.Send(AnalyticsEvent("Odd").AddNumber("half", 0.5).AddText("quote", "a\"b\nc"));
    ASSERT_TRUE(analytics.WaitWritten(std::chrono::seconds(10)));

    const auto lines = Lines(QString::fromStdString(analytics.Path()));
    ASSERT_EQ(lines.size(), 3u);
    // ordered_json keeps the keys in file order; plain nlohmann::json sorts them, and the dump
    // below could then not show the order in which the values were added.
    const auto enter = nlohmann::ordered_json::parse(lines[0]);
    EXPECT_EQ(enter["event"], "Game Enter");
    EXPECT_FALSE(enter["time"].get<std::string>().empty());
    EXPECT_EQ(enter["values"].dump(), R"({"Game Level":"2","GameTheme":"7"})");
    const auto exit = nlohmann::ordered_json::parse(lines[1]);
    EXPECT_EQ(exit["values"].dump(), R"({"GameLevel":"2","GameTheme":"7","NumberOfQuestionsPlayed":3})");
    const auto odd = nlohmann::ordered_json::parse(lines[2]);
    EXPECT_EQ(odd["values"]["half"], 0.5);
    EXPECT_EQ(odd["values"]["quote"], "a\"b\nc");
}

TEST(QtAnalyticsTest, AppendsToWhatIsThereAndRotatesABigFile) {
    QTemporaryDir dir;
    QtAnalytics analytics(dir.path().toStdString());
    const QString path = QString::fromStdString(analytics.Path());
    {
        // A line cut short by an earlier crash of another writer stays its own line.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // There is no newline at the end, so the writer has to add one before its own event.
        // Without it both would share a line and the count below would be 1, not 2.
        f.write(R"({"event":"old"})");
    }
    analytics.Send(AnalyticsEvent("Game Complete"));
    ASSERT_TRUE(analytics.WaitWritten(std::chrono::seconds(10)));
    auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["event"], "Game Complete");

    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // One byte above the limit makes the next write start a fresh file that holds only
        // "After".
        f.write(QByteArray(QtAnalytics::MAX_FILE_BYTES + 1, 'x'));
    }
    analytics.Send(AnalyticsEvent("After"));
    ASSERT_TRUE(analytics.WaitWritten(std::chrono::seconds(10)));
    lines = Lines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["event"], "After");
    EXPECT_TRUE(QFile::exists(path + ".1"));
}

// Events sent faster than the disk takes them are appended together, in the order sent; the
// ones still waiting when the game quits are written before it ends.
TEST(QtAnalyticsTest, EventsSentInABurstLandInOrderAndQuittingWritesTheRest) {
    QTemporaryDir dir;
    QString path;
    {
        QtAnalytics analytics(dir.path().toStdString());
        path = QString::fromStdString(analytics.Path());
        // There is no WaitWritten here on purpose of the case: the closing brace destroys the
        // object, and its destructor has to write what is still queued.
        for (int i = 0; i < 200; ++i) analytics.Send(AnalyticsEvent("E").AddNumber("i", i));
    }
    const auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(nlohmann::json::parse(lines[size_t(i)])["values"]["i"], i) << i;
}

// The file is the player's alone from its first byte, whatever the umask says.
TEST(QtAnalyticsTest, TheFileIsOwnerOnlyUnderAnOpenUmask) {
    QTemporaryDir dir;
    const mode_t before = umask(022);
    QtAnalytics analytics(dir.path().toStdString());
    analytics.Send(AnalyticsEvent("Game Enter"));
    const bool written = analytics.WaitWritten(std::chrono::seconds(10));
    // The umask belongs to the whole process, so it is restored before an assertion can leave the
    // test.
    umask(before);
    ASSERT_TRUE(written);
    // Qt reports the owner's bits a second time as "user" bits for the current user, so mode 0600
    // shows up as four flags.
    EXPECT_EQ(QFile::permissions(QString::fromStdString(analytics.Path())),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// A folder that cannot take the file fails the write with a log line; nothing hangs, and the
// next event is tried again.
TEST(QtAnalyticsTest, AFolderThatCannotTakeTheFileFailsTheWriteAndTheNextOneTriesAgain) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/gone";
    QtAnalytics analytics(folder.toStdString());
    analytics.Send(AnalyticsEvent("Lost"));
    EXPECT_FALSE(analytics.WaitWritten(std::chrono::seconds(10)));
    ASSERT_TRUE(QDir().mkpath(folder));
    analytics.Send(AnalyticsEvent("Kept"));
    ASSERT_TRUE(analytics.WaitWritten(std::chrono::seconds(10)));
    const auto lines = Lines(QString::fromStdString(analytics.Path()));
    // One line means that "Lost" is not kept for a retry; only the later event is written.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["event"], "Kept");
}

} // namespace
