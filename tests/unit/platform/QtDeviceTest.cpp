/*
 * Checks that QtDevice keeps a device id and a seat secret for each profile in files below the
 * data root, and that it reports screen, locale and version facts. Every device gets its options
 * from For, which points into the test's own temporary folder, so building a second device with
 * the same profile plays the part of a later start. The writeGate hook runs before a file is
 * written and lets a test delay, count, refuse or crash that write. WaitKept, SeatSecret and the
 * destructor are the points after which the files can be examined.
 */
#include "platform/qt/QtDevice.h"

#include "app/core/PreferenceHelper.h"
#include "platform/qt/KeptFiles.h"

#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <unistd.h>

using platform::QtDevice;

namespace {

// gtest builds a new fixture object for each test, so each one starts with an empty folder. Within
// a test, devices with the same profile name share their files.
class QtDeviceTest : public ::testing::Test {
protected:
    // The profile goes in unchanged, so making it fit for a folder name is left to QtDevice. Tests
    // change the returned copy to add hooks or screen values.
    QtDevice::Options For(const std::string& profile) const {
        QtDevice::Options o;
        o.profile = profile;
        o.dataRoot = (dir.path() + "/data").toStdString();
        o.cacheRoot = (dir.path() + "/cache").toStdString();
        o.configRoot = (dir.path() + "/config").toStdString();
        return o;
    }
    QTemporaryDir dir;
};

TEST_F(QtDeviceTest, IdentifierIsAUuidStablePerProfile) {
    // The temporary device is gone at the end of this statement, so the one built below can only
    // get the same id from disk.
    const std::string first = QtDevice(For("alice")).DeviceUniqueIdentifier();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(QString::fromStdString(first))
                    .hasMatch())
        << first;
    EXPECT_EQ(QtDevice(For("alice")).DeviceUniqueIdentifier(), first);
    EXPECT_NE(QtDevice(For("bob")).DeviceUniqueIdentifier(), first);
}

TEST_F(QtDeviceTest, UnreadableIdentifierFileIsReplaced) {
    QtDevice::Options o = For("carol");
    { QtDevice make(o); }
    // The device made and destroyed just above has created this folder; without it the open would
    // fail. Two more starts follow: the first must replace the text that is no UUID, the second
    // must find the replacement saved.
    QFile f(dir.path() + "/data/carol/" + QtDevice::DEVICE_ID_FILE);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();
    const std::string id = QtDevice(o).DeviceUniqueIdentifier();
    // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(QtDevice(o).DeviceUniqueIdentifier(), id);
}

TEST_F(QtDeviceTest, FoldersArePerProfileAndStayInsideTheirRoot) {
    QtDevice device(For("../../escape"));
    const std::vector<std::pair<std::string, QString>> folders = {
        {device.PersistentDataPath(), "data"}, {device.TemporaryCachePath(), "cache"}, {device.ConfigPath(), "config"}};
    for (const auto& [path, root] : folders) {
        EXPECT_TRUE(QDir(QString::fromStdString(path)).exists()) << path;
        // Exactly one folder below its root, whatever the profile name held.
        const QString rootPath = dir.path() + "/" + root + "/";
        const QString full = QString::fromStdString(path);
        ASSERT_TRUE(full.startsWith(rootPath)) << path;
        EXPECT_FALSE(full.mid(rootPath.size()).contains('/')) << path;
        // A folder name of ".." has no slash and would pass the check above, yet it would lead out
        // of the root.
        EXPECT_NE(full.mid(rootPath.size()), "..") << path;
    }
    EXPECT_EQ(QtDevice(For("p2")).PersistentDataPath(), (dir.path() + "/data/p2").toStdString());
}

TEST(QtDeviceProfile, SanitizeKeepsPlainNames) {
    EXPECT_EQ(QtDevice::SanitizeProfile("player-2_b.x"), "player-2_b.x");
    EXPECT_EQ(QtDevice::SanitizeProfile(""), "default");
    // Only a leading dot is replaced; the one inside "player-2_b.x" stays. Replacement is one
    // character for one, so "a/b\c" keeps its length as "a_b_c", while 100 characters are cut to
    // 64.
    EXPECT_EQ(QtDevice::SanitizeProfile(".hidden"), "_hidden");
    EXPECT_EQ(QtDevice::SanitizeProfile("a/b\\c"), "a_b_c");
    EXPECT_EQ(QtDevice::SanitizeProfile(std::string(100, 'x')).size(), 64u);
}

TEST_F(QtDeviceTest, DesktopFacts) {
    QtDevice::Options o = For("d");
    o.screenWidth = 1080;
    o.screenHeight = 2400;
    o.safeArea = {0, 80, 1080, 2320};
    std::vector<bool> hook;
    // The vector is declared before the device and so outlives it, which the captured reference
    // needs.
    o.keepAwakeHook = [&](bool on) { hook.push_back(on); };
    QtDevice device(o);
    EXPECT_EQ(device.Platform(), platform::RuntimePlatform::Other);
    EXPECT_EQ(device.AppVersion(), WHOVOTE_VERSION);
    EXPECT_FALSE(device.OperatingSystem().empty());
    EXPECT_EQ(device.ScreenWidth(), 1080);
    EXPECT_EQ(device.ScreenHeight(), 2400);
    EXPECT_EQ(device.SafeArea(), (platform::PixelRect{0, 80, 1080, 2320}));
    device.SetKeepScreenOn(true);
    device.SetKeepScreenOn(true);
    EXPECT_TRUE(device.KeepScreenOn());
    // Two calls with true leave one entry: the hook hears of a change of state, not of each call.
    EXPECT_EQ(hook, (std::vector<bool>{true}));
    // Whatever the desktop locale, the game can map it to one of its codes.
    const std::string code = PreferenceHelper::MapSystemLanguage(device.SystemLanguage());
    EXPECT_EQ(code.size(), 2u) << device.SystemLanguage();
}

struct LocaleCase {
    const char* system;
    const char* code;
    // gtest finds this function through the argument's type and uses it to name a failing case;
    // without it the struct would be printed as raw bytes.
    friend void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.system; }
};
class SystemLanguageForm : public ::testing::TestWithParam<LocaleCase> {};

// The form SystemLanguage gives ("nb-NO") is one the game's mapping understands.
TEST_P(SystemLanguageForm, MapsToTheGameCode) {
    EXPECT_EQ(PreferenceHelper::MapSystemLanguage(GetParam().system), GetParam().code);
}
// The region is dropped, as in "pt-BR" to "pt", and both Norwegian forms share "nb". Estonian and
// Japanese show the fallback to "en".
INSTANTIATE_TEST_SUITE_P(Forms, SystemLanguageForm,
                         ::testing::Values(LocaleCase{"nb-NO", "nb"}, LocaleCase{"nn-NO", "nb"},
                                           LocaleCase{"pt-BR", "pt"}, LocaleCase{"et-EE", "en"},
                                           LocaleCase{"de-CH", "de"}, LocaleCase{"en", "en"},
                                           LocaleCase{"ja-JP", "en"}));

} // namespace

TEST_F(QtDeviceTest, SeatSecretIsRandomPerProfileKeptOwnerOnlyAndRenewedWhenUnreadable) {
    const std::string first = QtDevice(For("dora")).SeatSecret();
    EXPECT_TRUE(QtDevice::IsSeatSecret(QByteArray::fromStdString(first))) << first;
    // 32 bytes are 256 bits; at six bits a character, as in unpadded base64, that takes 43
    // characters.
    EXPECT_GE(first.size(), 43u) << "32 random bytes";
    EXPECT_EQ(QtDevice(For("dora")).SeatSecret(), first) << "kept for the profile";
    EXPECT_NE(QtDevice(For("erik")).SeatSecret(), first);
    EXPECT_NE(first, QtDevice(For("dora")).DeviceUniqueIdentifier());

    const QString file = dir.path() + "/data/dora/" + QtDevice::SEAT_SECRET_FILE;
    // The mask keeps only the group and other bits, so an empty result means that nobody but the
    // owner can read or write the file.
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // The samples are unfit in different ways: too short, with spaces, too long at 300 characters,
    // and with bytes that are not plain text. Each one is written over the kept file, and the next
    // start must come up with a new valid secret.
    for (const QByteArray& bad : {QByteArray("short"), QByteArray("has spaces in it, so no"), QByteArray(300, 'a'),
                                  QByteArray("\xff\xfe binary junk \x01\x02")}) {
        EXPECT_FALSE(QtDevice::IsSeatSecret(bad)) << bad.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        const std::string renewed = QtDevice(For("dora")).SeatSecret();
        EXPECT_TRUE(QtDevice::IsSeatSecret(QByteArray::fromStdString(renewed)));
        EXPECT_NE(renewed, first);
    }
}

namespace {
// A file that cannot be opened reads as empty, so comparing with a real id or secret fails for a
// missing file too.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// These are the two bits of mode 0600. Mode also keeps the execute bits, so a file with any
// further right compares unequal.
constexpr auto OWNER_ONLY = QFile::ReadOwner | QFile::WriteOwner;
QFile::Permissions Mode(const QString& path) {
    // Only the Unix bits (Qt adds the "user" ones, the same as the owner's here).
    return QFile::permissions(path) & (OWNER_ONLY | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
                                       QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}
} // namespace

// A fresh profile's files are written by the writer, not by the constructor; whoever asks for
// the secret (or waits) finds them on disk, owner-only, holding what the device hands out. A
// later start reads them and writes nothing.
TEST_F(QtDeviceTest, NewIdentityIsWrittenOnceOwnerOnlyAndOnDiskBeforeUse) {
    QtDevice::Options o = For("fay");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> gateCalls = 0;
    // The gate runs on the writer's thread and blocks there until release is set, which gives the
    // test time to see that no file exists yet. The counter is atomic because both threads use it.
    // Once set, the future stays ready, so later calls pass straight through.
    o.writeGate = [&](const QString&) {
        released.wait();
        ++gateCalls;
        return true;
    };
    const QString folder = dir.path() + "/data/fay/";
    const QString idFile = folder + QtDevice::DEVICE_ID_FILE, secretFile = folder + QtDevice::SEAT_SECRET_FILE;
    {
        QtDevice device(o);
        EXPECT_FALSE(QFile::exists(idFile)) << "the constructor does not wait for the disk";
        EXPECT_FALSE(QFile::exists(secretFile));
        const std::string id = device.DeviceUniqueIdentifier();
        EXPECT_EQ(id.size(), 36u) << "the id is there at once";
        // This has to come before SeatSecret, which waits for the secret's file: with the gate
        // still shut, that call could not get its file written.
        release.set_value();
        const std::string secret = device.SeatSecret();
        EXPECT_TRUE(QtDevice::IsSeatSecret(QByteArray::fromStdString(secret)));
        EXPECT_EQ(ReadAll(secretFile), QByteArray::fromStdString(secret) + "\n");
        EXPECT_TRUE(device.WaitKept());
        EXPECT_EQ(ReadAll(idFile), QByteArray::fromStdString(id) + "\n");
        for (const QString& file : {idFile, secretFile})
            EXPECT_EQ(Mode(file), QFile::Permissions(OWNER_ONLY)) << file.toStdString();
        // One gate call for each file, the id and the secret.
        EXPECT_EQ(gateCalls, 2);

        QtDevice again(o);
        EXPECT_EQ(again.DeviceUniqueIdentifier(), id);
        EXPECT_EQ(again.SeatSecret(), secret);
        EXPECT_TRUE(again.WaitKept());
        EXPECT_EQ(gateCalls, 2) << "nothing written again";
    }
    // Only the file that is missing is made.
    ASSERT_TRUE(QFile::remove(idFile));
    const QByteArray secretBefore = ReadAll(secretFile);
    // The vector has no lock, so it is read only after the block below has ended and the device
    // with its writer is gone.
    std::vector<QString> written;
    o.writeGate = [&](const QString& path) {
        written.push_back(path);
        return true;
    };
    {
        QtDevice device(o);
        EXPECT_TRUE(device.WaitKept());
    }
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.front().toStdString(), idFile.toStdString());
    EXPECT_EQ(ReadAll(secretFile), secretBefore);
}

// The quit path: a device that goes away leaves its new files written.
TEST_F(QtDeviceTest, NewIdentityIsOnDiskWhenTheDeviceGoesAway) {
    // Nothing waits here; the temporary device's destructor alone has to bring both files to disk
    // before the reads below.
    std::string id;
    { id = QtDevice(For("gus")).DeviceUniqueIdentifier(); }
    EXPECT_EQ(ReadAll(dir.path() + "/data/gus/" + QtDevice::DEVICE_ID_FILE), QByteArray::fromStdString(id) + "\n");
    // The file ends in a newline that is not part of the secret, so it is trimmed off before the
    // check.
    EXPECT_TRUE(QtDevice::IsSeatSecret(ReadAll(dir.path() + "/data/gus/" + QtDevice::SEAT_SECRET_FILE).trimmed()));
}

// A file that cannot be written is logged, never passed off as kept: a secret that is not on
// disk is not sent (the seat stays unbound, as before), an id not kept is still used for this
// run and is made anew next start. The secret itself never reaches the log.
TEST_F(QtDeviceTest, AFailedWriteIsLoggedAndNotTakenForKept) {
    struct Case {
        const char* failing;
        const char* logged;
        bool secretSent;
    };
    const std::vector<Case> cases = {{QtDevice::DEVICE_ID_FILE, "cannot keep the device id", true},
                                     {QtDevice::SEAT_SECRET_FILE, "cannot keep the seat secret", false}};
    // The number gives each case its own profile, "hal0" and "hal1", so the second does not find
    // files kept by the first.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        QtDevice::Options o = For("hal" + std::to_string(n++));
        const QString folder = QString::fromStdString(o.dataRoot + "/" + o.profile + "/");
        // Returning false makes that one write fail while the other file goes through. The slash
        // in front makes the whole file name count, not just its ending.
        o.writeGate = [&](const QString& path) { return !path.endsWith(QString("/") + c.failing); };
        std::string id, secret;
        {
            // The capture is declared before the device and so is destroyed after it, which means
            // that lines logged while the device shuts down are caught too.
            LogCapture log;
            QtDevice device(o);
            id = device.DeviceUniqueIdentifier();
            EXPECT_FALSE(device.WaitKept());
            secret = device.SeatSecret();
            EXPECT_EQ(!secret.empty(), c.secretSent);
            EXPECT_EQ(id.size(), 36u);
            EXPECT_EQ(log.Count(c.logged), 1u);
            EXPECT_EQ(log.Count("cannot write"), 1u);
            EXPECT_EQ(log.Count((folder + c.failing).toStdString()), 1u) << "the line names the file";
            for (const std::string& line : LogCapture::Lines()) {
                // An empty string is found at position 0 of every line, so the search makes sense
                // only when a secret was handed out.
                if (!secret.empty()) {
                    EXPECT_EQ(line.find(secret), std::string::npos) << line;
                }
            }
        }
        EXPECT_FALSE(QFile::exists(folder + c.failing));
        // The one file left is the one whose write was allowed; a temporary file from the refused
        // write would make it two.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).size() == 1) << "no temp file left";
        o.writeGate = {};
        QtDevice next(o);
        EXPECT_TRUE(next.WaitKept());
        // When the id was refused, the next start has none to read and makes another. When the
        // secret was refused, the id file was kept, so the id stays the same.
        if (c.secretSent) {
            EXPECT_NE(next.DeviceUniqueIdentifier(), id);
        } else {
            EXPECT_EQ(next.DeviceUniqueIdentifier(), id);
        }
        EXPECT_TRUE(QtDevice::IsSeatSecret(QByteArray::fromStdString(next.SeatSecret())));
    }
}

// A crash while the new files are written leaves no torn file under their names: the next start
// ignores what was left beside them and makes whole ones.
TEST_F(QtDeviceTest, ACrashWhileWritingLeavesNothingThatBreaksTheNextStart) {
    // Forked here (the default style), so the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    QtDevice::Options o = For("ivy");
    const QString folder = dir.path() + "/data/ivy/";
    // _exit ends the child at its first gate call without running destructors, so neither the
    // device nor the temporary folder is tidied up there. Exit code 3 comes only from the gate and
    // so proves that a write was under way.
    EXPECT_EXIT(
        {
            QtDevice::Options crashing = o;
            crashing.writeGate = [](const QString&) -> bool { _exit(3); };
            QtDevice device(crashing);
            device.WaitKept();
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_FALSE(QFile::exists(folder + QtDevice::DEVICE_ID_FILE));
    // What an older writer or another crash may leave: temporary files beside the names, and an
    // empty secret file.
    const QByteArray leftoverId = "6f2a0e6c-3d4b-4b8e-9a61-2f1c0d9e8b7a\n";
    // The leftovers hold well-formed values, so a device that picked one up would hand it out and
    // fail the comparisons below. The empty file bears the secret's real name and has to be
    // replaced.
    for (const auto& [name, content] : std::vector<std::pair<QString, QByteArray>>{
             {QString(QtDevice::DEVICE_ID_FILE) + ".aB3dE9", leftoverId},
             {QString(QtDevice::SEAT_SECRET_FILE) + ".Zx81Qw", "leftover-secret-0123456789abcdef\n"},
             {QtDevice::SEAT_SECRET_FILE, ""}}) {
        // The folder exists because the child's device made it before the crash. The file closes
        // at the end of each pass, so its content is on disk before the next device starts.
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QtDevice device(o);
    const std::string secret = device.SeatSecret();
    EXPECT_TRUE(device.WaitKept());
    EXPECT_NE(QByteArray::fromStdString(device.DeviceUniqueIdentifier()) + "\n", leftoverId);
    EXPECT_NE(secret, "leftover-secret-0123456789abcdef");
    EXPECT_TRUE(QtDevice::IsSeatSecret(QByteArray::fromStdString(secret)));
    EXPECT_EQ(ReadAll(folder + QtDevice::SEAT_SECRET_FILE), QByteArray::fromStdString(secret) + "\n");
    EXPECT_EQ(ReadAll(folder + QtDevice::DEVICE_ID_FILE), QByteArray::fromStdString(device.DeviceUniqueIdentifier()) + "\n");
}
