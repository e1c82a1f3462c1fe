#include "platform/qt/QtPreferences.h"

#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
        // Written through: a second store on the same file sees it while the first still lives.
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
    EXPECT_TRUE(QFile::exists(dir.path() + "/a/b/c/prefs.ini"));
}

} // namespace
