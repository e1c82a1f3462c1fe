#include "platform/qt/QtPreferences.h"

#include "LogCapture.h"
#include "QtTestApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using platform::QtPreferences;

namespace {

class QtPreferencesTest : public ::testing::Test {
protected:
    std::string Path() const { return (dir.path() + "/profile/preferences.ini").toStdString(); }
    void WriteRaw(const QByteArray& bytes) {
        QDir().mkpath(dir.path() + "/profile");
        QFile f(QString::fromStdString(Path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList AsideFiles() const {
        return QDir(dir.path() + "/profile").entryList({"preferences.ini.corrupt-*"}, QDir::Files);
    }
    QTemporaryDir dir;
};

TEST_F(QtPreferencesTest, ValuesSurviveANewStoreAndKeepTheirKind) {
    const std::string odd = "key/with\\odd=chars [x] ü";
    {
        QtPreferences prefs(Path());
        prefs.SetString("PREF_PLAYER_NAME", "Åse \"the\" Bold; #1");
        prefs.SetString("PREF_PLAYER_PFP_URL", "");
        prefs.SetInt("PREF_VIBRATION_ALLOWED", 1);
        prefs.SetInt("negative", -42);
        prefs.SetString(odd, "  spaced  ");
        prefs.SetString("numberText", "7");
        // Once flushed, a second store on the same file sees it while the first still lives.
        ASSERT_TRUE(prefs.Flush());
        QtPreferences reader(Path());
        EXPECT_EQ(reader.GetString("PREF_PLAYER_NAME"), "Åse \"the\" Bold; #1");
    }
    QtPreferences prefs(Path());
    EXPECT_EQ(prefs.GetString("PREF_PLAYER_NAME"), "Åse \"the\" Bold; #1");
    EXPECT_EQ(prefs.GetString("PREF_PLAYER_PFP_URL"), "");
    EXPECT_TRUE(prefs.HasKey("PREF_PLAYER_PFP_URL"));
    EXPECT_EQ(prefs.GetInt("PREF_VIBRATION_ALLOWED"), 1);
    EXPECT_EQ(prefs.GetInt("negative"), -42);
    EXPECT_EQ(prefs.GetString(odd), "  spaced  ");
    // A text is not an integer and the other way round.
    EXPECT_EQ(prefs.GetInt("numberText"), std::nullopt);
    EXPECT_EQ(prefs.GetString("PREF_VIBRATION_ALLOWED"), std::nullopt);
    EXPECT_FALSE(prefs.HasKey("missing"));
    EXPECT_EQ(prefs.GetString("missing"), std::nullopt);

    const auto all = prefs.All();
    EXPECT_EQ(all.size(), 6u);
    EXPECT_EQ(all.at(odd), "  spaced  ");
    EXPECT_EQ(all.at("negative"), "-42");
}

TEST_F(QtPreferencesTest, WritingTheOtherKindReplacesAndDeletesReachStorage) {
    {
        QtPreferences prefs(Path());
        prefs.SetInt("k", 5);
        prefs.SetString("k", "five");
        prefs.SetString("gone", "x");
        prefs.DeleteKey("gone");
    }
    {
        QtPreferences prefs(Path());
        EXPECT_EQ(prefs.GetString("k"), "five");
        EXPECT_EQ(prefs.GetInt("k"), std::nullopt);
        EXPECT_FALSE(prefs.HasKey("gone"));
        prefs.DeleteAll();
    }
    QtPreferences prefs(Path());
    EXPECT_TRUE(prefs.All().empty());
}

TEST_F(QtPreferencesTest, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    const QByteArray garbage = "this is not\x01\x02 an ini file\n[text\nPREF_PLAYER_NAME";
    WriteRaw(garbage);
    LogCapture logs;
    {
        QtPreferences prefs(Path());
        EXPECT_TRUE(prefs.All().empty());
        EXPECT_EQ(prefs.GetString("PREF_PLAYER_NAME"), std::nullopt);
        ASSERT_FALSE(prefs.MovedAsidePath().empty());
        prefs.SetString("PREF_PLAYER_NAME", "New");
    }
    EXPECT_GE(logs.Count("corrupt"), 1u);
    // The broken bytes are kept for a look, the store works again.
    const QStringList aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.path() + "/profile/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
    QtPreferences again(Path());
    EXPECT_EQ(again.GetString("PREF_PLAYER_NAME"), "New");
    EXPECT_TRUE(again.MovedAsidePath().empty());
}

// Files QSettings reads without an error but that are no preferences file: set aside like a
// broken one, and the rewrite holds only what the game stored.
TEST_F(QtPreferencesTest, GarbageThatReadsWithoutAnErrorIsSetAsideToo) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool aside;
    };
    QByteArray binary;
    for (int i = 0; i < 512; ++i) binary.append(char((i * 37 + 11) % 256));
    const Case cases[] = {
        {"binary bytes", binary, true},
        {"plain text", "Dear diary, today I played a game.\nIt was fun\n", true},
        {"a NUL in a value", QByteArray("[text]\nPREF_GAME_PIN=AB\0C\n", 24), true},
        {"our own file", "; kept by hand\n[text]\nPREF_GAME_PIN=ABC123\n\n[int]\nx=1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : AsideFiles()) QFile::remove(dir.path() + "/profile/" + f);
        WriteRaw(c.bytes);
        LogCapture logs;
        {
            QtPreferences prefs(Path());
            EXPECT_EQ(prefs.MovedAsidePath().empty(), !c.aside);
            prefs.SetString("PREF_PLAYER_NAME", "New");
        }
        EXPECT_EQ(AsideFiles().size(), c.aside ? 1 : 0);
        EXPECT_EQ(logs.Count("could not write"), 0u) << "the write succeeded";
        QFile written(QString::fromStdString(Path()));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray now = written.readAll();
        if (c.aside) {
            EXPECT_FALSE(now.contains("diary"));
            QtPreferences again(Path());
            EXPECT_EQ(again.All().size(), 1u);
        } else {
            QtPreferences again(Path());
            EXPECT_EQ(again.GetString("PREF_GAME_PIN"), "ABC123");
        }
    }
}

TEST_F(QtPreferencesTest, HandEditedNonIntegerReadsAsMissingInteger) {
    WriteRaw("[int]\nPREF_VIBRATION_ALLOWED=yes\n[text]\nPREF_GAME_PIN=ABC123\n");
    QtPreferences prefs(Path());
    EXPECT_TRUE(prefs.MovedAsidePath().empty());
    EXPECT_EQ(prefs.GetInt("PREF_VIBRATION_ALLOWED"), std::nullopt);
    EXPECT_EQ(prefs.GetString("PREF_GAME_PIN"), "ABC123");
}

TEST_F(QtPreferencesTest, MissingFolderIsCreated) {
    QtPreferences prefs((dir.path() + "/a/b/c/prefs.ini").toStdString());
    prefs.SetInt("x", 1);
    ASSERT_TRUE(prefs.Flush());
    EXPECT_TRUE(QFile::exists(dir.path() + "/a/b/c/prefs.ini"));
}

// Holds the writer's thread in its next write until the test opens it.
class WriteGate {
public:
    platform::PreferencesWriter::Gate Gate() {
        return [this] {
            std::unique_lock lock(_mutex);
            ++_entered;
            _changed.notify_all();
            _changed.wait(lock, [&] { return _open; });
            return _succeed;
        };
    }
    // Waits until the writer stands at the gate for the n-th time.
    bool WaitEntered(int n) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(30), [&] { return _entered >= n; });
    }
    void Open(bool succeed = true) {
        std::lock_guard lock(_mutex);
        _open = true;
        _succeed = succeed;
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _entered = 0;
    bool _open = false;
    bool _succeed = true;
};

// The writes as the game makes them: on the UI thread with an event loop, one write per turn.
class QtPreferencesWriteTest : public QtPreferencesTest {
protected:
    void SetUp() override { testsupport::EnsureQtApp(); }
    static void EndTurn() { QCoreApplication::processEvents(); }
    // What the file holds, read past every store.
    QString OnDisk(const QString& fullKey) const {
        return QSettings(QString::fromStdString(Path()), QSettings::IniFormat).value(fullKey).toString();
    }
};

TEST_F(QtPreferencesWriteTest, ATurnsSetsAreReadAtOnceAndWrittenTogether) {
    QtPreferences prefs(Path());
    prefs.SetInt("PREF_VIBRATION_ALLOWED", 1);
    prefs.SetString("PREF_LANG_APP", "fi");
    prefs.SetString("PREF_PUSH_TOKEN", "token");
    prefs.SetString("PREF_GAME_PIN", "ABC123");
    prefs.DeleteKey("PREF_GAME_PIN");
    prefs.SetInt("PREF_LANG_APP", 3);
    // In memory at once, on disk not before the turn ends.
    EXPECT_EQ(prefs.GetInt("PREF_LANG_APP"), 3);
    EXPECT_EQ(prefs.GetString("PREF_LANG_APP"), std::nullopt);
    EXPECT_FALSE(prefs.HasKey("PREF_GAME_PIN"));
    EXPECT_EQ(prefs.GetString("PREF_PUSH_TOKEN"), "token");
    EXPECT_GT(prefs.PendingChanges(), 0u) << "nothing goes to the writer before the turn ends";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path())));

    EndTurn();
    EXPECT_EQ(prefs.PendingChanges(), 0u);
    ASSERT_TRUE(prefs.Flush());
    EXPECT_EQ(prefs.Writes(), 1);
    QtPreferences reader(Path());
    EXPECT_EQ(reader.All(), prefs.All());
    EXPECT_EQ(reader.All().size(), 3u);
    // Nothing new, nothing written.
    EndTurn();
    ASSERT_TRUE(prefs.Flush());
    EXPECT_EQ(prefs.Writes(), 1);
}

TEST_F(QtPreferencesWriteTest, WhatIsSetWhileAWriteRunsGoesOutInOneMoreWrite) {
    WriteGate gate;
    QtPreferences::Options options;
    options.writeGate = gate.Gate();
    QtPreferences prefs(Path(), options);
    prefs.SetString("first", "1");
    EndTurn();
    ASSERT_TRUE(gate.WaitEntered(1));
    // The disk is slow: the UI thread goes on setting, turn after turn.
    for (int i = 0; i < 20; ++i) {
        prefs.SetInt("count", i);
        prefs.SetString("name" + std::to_string(i % 3), std::to_string(i));
        EndTurn();
        EXPECT_EQ(prefs.GetInt("count"), i);
    }
    gate.Open();
    ASSERT_TRUE(prefs.Flush());
    EXPECT_EQ(prefs.Writes(), 2);
    QtPreferences reader(Path());
    EXPECT_EQ(reader.All(), prefs.All());
    EXPECT_EQ(reader.GetInt("count"), 19);
}

// A store ended before the turn did still writes what it holds.
TEST_F(QtPreferencesWriteTest, QuitLeavingTheForegroundAndTheEndWaitForTheWrite) {
    QtPreferences prefs(Path());
    const QString name = "text/PREF_PLAYER_NAME";
    prefs.SetString("PREF_PLAYER_NAME", "suspended");
    emit qGuiApp->applicationStateChanged(Qt::ApplicationSuspended);
    EXPECT_EQ(OnDisk(name), "suspended");
    prefs.SetString("PREF_PLAYER_NAME", "hidden");
    emit qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_EQ(OnDisk(name), "hidden");
    prefs.SetString("PREF_PLAYER_NAME", "quit");
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(OnDisk(name), "quit");
    {
        QtPreferences second((dir.path() + "/other/preferences.ini").toStdString());
        second.SetString("PREF_PLAYER_NAME", "ended");
    }
    QtPreferences again((dir.path() + "/other/preferences.ini").toStdString());
    EXPECT_EQ(again.GetString("PREF_PLAYER_NAME"), "ended");
}

// A full disk (the gate says no) and a file the writer cannot replace (a folder took its name):
// said in the log, the value kept, and written once writing works again.
TEST_F(QtPreferencesWriteTest, AFailedWriteIsLoggedKeptAndTriedAgainWithTheNextChange) {
    for (const bool folderInTheWay : {false, true}) {
        SCOPED_TRACE(folderInTheWay ? "a folder in the way" : "a full disk");
        QDir(dir.path() + "/profile").removeRecursively();
        bool diskFull = !folderInTheWay;
        std::mutex mutex;
        QtPreferences::Options options;
        options.writeGate = [&] {
            std::lock_guard lock(mutex);
            return !diskFull;
        };
        LogCapture logs;
        QtPreferences prefs(Path(), options);
        const QString file = QString::fromStdString(Path());
        if (folderInTheWay) { ASSERT_TRUE(QDir().mkpath(file)); }

        prefs.SetString("PREF_PLAYER_NAME", "Ada");
        EndTurn();
        EXPECT_FALSE(prefs.Flush()) << "a failed write is no success";
        prefs.SetInt("PREF_SOUND", 0);
        EndTurn();
        EXPECT_FALSE(prefs.Flush());
        EXPECT_EQ(logs.Count("could not write the preferences"), 1u) << "one line while it keeps failing";
        EXPECT_EQ(prefs.GetString("PREF_PLAYER_NAME"), "Ada");
        EXPECT_EQ(prefs.GetInt("PREF_SOUND"), 0);

        {
            std::lock_guard lock(mutex);
            diskFull = false;
        }
        if (folderInTheWay) { ASSERT_TRUE(QDir().rmdir(file)); }
        prefs.SetString("PREF_LANG_APP", "de");
        EndTurn();
        EXPECT_TRUE(prefs.Flush());
        EXPECT_EQ(logs.Count("written to"), 1u);
        QtPreferences reader(Path());
        EXPECT_EQ(reader.GetString("PREF_PLAYER_NAME"), "Ada");
        EXPECT_EQ(reader.GetInt("PREF_SOUND"), 0);
        EXPECT_EQ(reader.GetString("PREF_LANG_APP"), "de");
    }
}

// A failure with nothing set after it is tried again when the app quits.
TEST_F(QtPreferencesWriteTest, QuittingTriesAFailedWriteAgain) {
    bool diskFull = true;
    std::mutex mutex;
    QtPreferences::Options options;
    options.writeGate = [&] {
        std::lock_guard lock(mutex);
        return !diskFull;
    };
    {
        QtPreferences prefs(Path(), options);
        prefs.SetString("PREF_GAME_PIN", "ABC123");
        EndTurn();
        EXPECT_FALSE(prefs.Flush());
        std::lock_guard lock(mutex);
        diskFull = false;
    }
    EXPECT_EQ(QtPreferences(Path()).GetString("PREF_GAME_PIN"), "ABC123");
}

// A writer ended half-way (the process killed, the disk hung) leaves the last whole file: what a
// killed writer left beside it is not read, and a store that gives up waiting leaves the old file
// until the writer completes the new one.
TEST_F(QtPreferencesWriteTest, AWriterEndedHalfWayLeavesAWholeFile) {
    {
        QtPreferences old(Path());
        old.SetString("PREF_PLAYER_NAME", "Old");
        old.SetInt("PREF_SOUND", 1);
    }
    // What QSaveFile leaves when its process dies before the rename.
    const QString torn = QString::fromStdString(Path()) + ".Xq3fZ1";
    {
        QFile f(torn);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[int]\nPREF_SOUND=0\n[text]\nPREF_PLAYER_NAME=Ne");
    }
    WriteGate gate;
    QtPreferences::Options options;
    options.writeGate = gate.Gate();
    options.flushWait = std::chrono::milliseconds(50);
    {
        LogCapture logs;
        QtPreferences prefs(Path(), options);
        EXPECT_TRUE(prefs.MovedAsidePath().empty());
        EXPECT_EQ(prefs.GetString("PREF_PLAYER_NAME"), "Old");
        EXPECT_EQ(prefs.GetInt("PREF_SOUND"), 1);
        prefs.SetString("PREF_PLAYER_NAME", "New");
        EndTurn();
        ASSERT_TRUE(gate.WaitEntered(1));
        EXPECT_FALSE(prefs.Flush());
        EXPECT_EQ(logs.Count("did not finish"), 1u);
    }
    // The store is gone, its writer still hangs: the file is the old one, whole.
    {
        QtPreferences reader(Path());
        EXPECT_TRUE(reader.MovedAsidePath().empty());
        EXPECT_EQ(reader.GetString("PREF_PLAYER_NAME"), "Old");
        EXPECT_EQ(reader.GetInt("PREF_SOUND"), 1);
    }
    gate.Open();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return OnDisk("text/PREF_PLAYER_NAME") == "New"; }));
    QtPreferences reader(Path());
    EXPECT_TRUE(reader.MovedAsidePath().empty());
    EXPECT_EQ(reader.GetInt("PREF_SOUND"), 1);
    EXPECT_EQ(reader.GetString("PREF_PLAYER_NAME"), "New");
}

// The real thing: a process writing as fast as it can, killed at random moments. The file it
// leaves always loads, whole, with the name and the round of one and the same write.
std::string NameOfRound(int round) { return std::to_string(round) + std::string(64 * 1024, char('a' + round % 26)); }
constexpr const char* KILL_CHILD = "WHOVOTE_PREFS_KILLED_WRITER";

TEST_F(QtPreferencesWriteTest, AWriterKilledAtAnyMomentLeavesAWholeFile) {
    if (qEnvironmentVariableIsSet(KILL_CHILD)) {
        // The child: rewrites until it is killed.
        QtPreferences prefs(qEnvironmentVariable(KILL_CHILD).toStdString());
        for (int round = prefs.GetInt("round").value_or(0) + 1;; ++round) {
            prefs.SetInt("round", round);
            prefs.SetString("PREF_PLAYER_NAME", NameOfRound(round));
            EndTurn();
            prefs.Flush();
        }
    }
    const QString file = QString::fromStdString(Path());
    QDir().mkpath(QFileInfo(file).absolutePath());
    int lastRound = 0;
    for (int kill = 0; kill < 8; ++kill) {
        SCOPED_TRACE(kill);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(KILL_CHILD, file);
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=QtPreferencesWriteTest.AWriterKilledAtAnyMomentLeavesAWholeFile"});
        ASSERT_TRUE(child.waitForStarted());
        // Let it get into its stride, then end it at a moment nobody chose.
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                return QSettings(file, QSettings::IniFormat).value("int/round").toInt() > lastRound + 2;
            },
            60000));
        std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(20000)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());

        QtPreferences reader(Path());
        EXPECT_TRUE(reader.MovedAsidePath().empty());
        const std::optional<int> round = reader.GetInt("round");
        ASSERT_TRUE(round);
        EXPECT_GE(*round, lastRound);
        EXPECT_EQ(reader.GetString("PREF_PLAYER_NAME"), NameOfRound(*round));
        lastRound = *round;
    }
}

// Two stores on one file (the same profile opened twice) keep each other's keys in the file.
TEST_F(QtPreferencesWriteTest, TwoStoresOnOneFileKeepEachOthersKeys) {
    QtPreferences a(Path());
    QtPreferences b(Path());
    a.SetString("PREF_PLAYER_NAME", "A");
    EndTurn();
    ASSERT_TRUE(a.Flush());
    b.SetString("PREF_GAME_PIN", "B12345");
    EndTurn();
    ASSERT_TRUE(b.Flush());
    a.SetInt("PREF_SOUND", 0);
    EndTurn();
    ASSERT_TRUE(a.Flush());
    QtPreferences reader(Path());
    EXPECT_EQ(reader.GetString("PREF_PLAYER_NAME"), "A");
    EXPECT_EQ(reader.GetString("PREF_GAME_PIN"), "B12345");
    EXPECT_EQ(reader.GetInt("PREF_SOUND"), 0);
}

// Profiles written by earlier builds load, and earlier builds read ours: the bytes are the INI
// QSettings writes, groups for the kinds, percent-encoded keys.
TEST_F(QtPreferencesWriteTest, TheFileIsTheIniItAlwaysWas) {
    {
        QtPreferences prefs(Path());
        prefs.SetString("PREF_PLAYER_NAME", "Åse, \"the\" Bold");
        prefs.SetInt("PREF_VIBRATION_ALLOWED", 1);
        prefs.SetString("odd key/ü", "x");
    }
    QFile f(QString::fromStdString(Path()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(),
              "[int]\nPREF_VIBRATION_ALLOWED=1\n\n"
              "[text]\nPREF_PLAYER_NAME=\"\xC3\x85se, \\\"the\\\" Bold\"\nodd%2520key%252F%25C3%25BC=x\n");
}

unsigned ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 01000;
}

// The file holds the push token: the player's alone whatever the umask, new or left 0644 by an
// older build, and after every rewrite.
TEST_F(QtPreferencesWriteTest, TheFileIsOwnerOnly) {
    const mode_t oldMask = ::umask(022);
    const QString file = QString::fromStdString(Path());
    {
        QtPreferences prefs(Path());
        prefs.SetString("PREF_PUSH_TOKEN", "secret");
        ASSERT_TRUE(prefs.Flush());
        EXPECT_EQ(ModeOf(file), 0600u);
    }
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    {
        QtPreferences prefs(Path());
        EXPECT_EQ(ModeOf(file), 0600u);
        prefs.SetString("PREF_PUSH_TOKEN", "secret2");
        EndTurn();
        ASSERT_TRUE(prefs.Flush());
        EXPECT_EQ(ModeOf(file), 0600u);
    }
    ::umask(oldMask);
    // Nothing but the file (and QSettings' lock) is left in the folder.
    for (const QString& name : QDir(dir.path() + "/profile").entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(name == "preferences.ini" || name == "preferences.ini.lock") << name.toStdString();
}

} // namespace
