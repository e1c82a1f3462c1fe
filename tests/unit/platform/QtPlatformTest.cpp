/*
 * Builds the whole platform for a profile inside a temporary folder and checks that its services
 * work together and stay within that profile. Options points every root folder into the temporary
 * one and switches on automation, so addresses are recorded instead of opened. The first tests
 * cover the bundle, the options that override permission and network answers, and the haptics
 * hook. The last one makes several services write files and then walks the profile's folders to
 * check their access rights.
 */
#include "platform/qt/QtPlatform.h"

#include "QtTestApp.h"
#include "platform/qt/QtDevice.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Two calls with the same folder and different profile names share the roots but not the data:
// config for "p1" lies in config/p1. The folder object must outlive the platform built from these
// options.
platform::QtPlatformOptions Options(const QTemporaryDir& dir, const std::string& profile) {
    platform::QtPlatformOptions o;
    o.profile = profile;
    o.dataRoot = (dir.path() + "/data").toStdString();
    o.cacheRoot = (dir.path() + "/cache").toStdString();
    o.configRoot = (dir.path() + "/config").toStdString();
    o.picturesDir = (dir.path() + "/pictures").toStdString();
    o.assetsDir = (dir.path() + "/assets").toStdString();
    o.useSystemNetworkInformation = false;
    o.automation = true;
    o.screenWidth = 1080;
    o.screenHeight = 2400;
    return o;
}

TEST(QtPlatformTest, BuildsEveryServiceForTheProfile) {
    testsupport::EnsureQtApp();
    QTemporaryDir dir;
    auto qt = platform::MakeQtPlatform(Options(dir, "p1"));
    const platform::Platform p = qt->Bundle();
    EXPECT_TRUE(p.IsComplete());
    EXPECT_EQ(p.device->ScreenWidth(), 1080);
    EXPECT_EQ(p.device->ConfigPath(), (dir.path() + "/config/p1").toStdString());

    p.preferences->SetString("PREF_GAME_PIN", "ABC123");
    // Saved explicitly, because the next line looks for the file on disk.
    p.preferences->Save();
    EXPECT_TRUE(QFile::exists(dir.path() + "/config/p1/" + platform::QtPlatform::PREFERENCES_FILE));

    // Automation opens nothing: the address is only recorded.
    EXPECT_TRUE(p.store->OpenStorePage("https://example.org/store/whovote"));
    // A refused address must not be recorded either, which is why the list below still holds one
    // entry.
    EXPECT_FALSE(p.store->OpenStorePage("javascript:alert(1)"));
    ASSERT_EQ(qt->OpenedUrls().size(), 1u);
    EXPECT_EQ(qt->OpenedUrls()[0], "https://example.org/store/whovote");

    EXPECT_FALSE(p.reachability->Override());

    // Two profiles are two players.
    auto other = platform::MakeQtPlatform(Options(dir, "p2"));
    EXPECT_NE(other->Bundle().device->DeviceUniqueIdentifier(), p.device->DeviceUniqueIdentifier());
    EXPECT_FALSE(other->Bundle().preferences->HasKey("PREF_GAME_PIN"));
}

TEST(QtPlatformTest, NotificationSettingAnswersThePermission) {
    testsupport::EnsureQtApp();
    QTemporaryDir dir;
    auto o = Options(dir, "p");
    o.notificationsAllowed = false;
    // With the override set, the answer is fixed and does not depend on the network of the machine
    // running the test.
    o.reachabilityOverride = false;
    auto qt = platform::MakeQtPlatform(o);
    EXPECT_FALSE(qt->Bundle().reachability->IsInternetReachable());
    EXPECT_EQ(qt->Bundle().permissions->Check(platform::PermissionKind::Notifications), platform::Permission::Denied);
    EXPECT_EQ(qt->Bundle().permissions->Check(platform::PermissionKind::Photos), platform::Permission::Granted);
}

TEST(QtPlatformTest, HapticsHookRunsUnlessSwitchedOff) {
    testsupport::EnsureQtApp();
    QTemporaryDir dir;
    auto o = Options(dir, "p");
    std::vector<platform::HapticKind> pulses;
    o.hapticsHook = [&](platform::HapticKind k) { pulses.push_back(k); };
    auto qt = platform::MakeQtPlatform(o);
    platform::IHaptics* haptics = qt->Bundle().haptics;
    haptics->Vibrate();
    haptics->Pop();
    haptics->SetEnabled(false);
    haptics->Vibrate();
    // Three pulses were asked for and two arrive: the one after switching off never reaches the
    // hook.
    EXPECT_EQ(pulses, (std::vector<platform::HapticKind>{platform::HapticKind::Vibration, platform::HapticKind::Pop}));
}

} // namespace

// Gives the permission bits alone, without the file type. If the file cannot be examined the
// result is 01000, a value outside the 0777 mask, so it can never match an expected mode by
// accident.
unsigned ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 01000;
}

// Everything the game writes into a profile is the player's alone, whatever the umask, and an
// older build's 0644 file or 0755 folder is narrowed at start.
TEST(QtPlatformTest, EveryFileAndFolderOfAProfileIsOwnerOnly) {
    testsupport::EnsureQtApp();
    // Under this mask new files would normally become 0644 and new folders 0755, so 0600 and 0700
    // can only come from the platform narrowing them itself. The mask belongs to the whole process
    // and is put back afterwards.
    const mode_t oldMask = ::umask(022);
    QTemporaryDir dir;
    const auto o = Options(dir, "p");
    const QString config = dir.path() + "/config/p";
    ASSERT_TRUE(QDir().mkpath(config));
    {
        QFile old(config + "/" + platform::QtPlatform::PREFERENCES_FILE);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("[text]\nPREF_NAME=Old\n");
    }
    // The wide rights are set explicitly, 0644 for the file and 0755 for the folder, so the
    // starting point does not depend on how they were created.
    QFile::setPermissions(config + "/" + platform::QtPlatform::PREFERENCES_FILE,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    {
        // The platform lives only in this block, so it has shut down before the walk, and files it
        // writes while closing are checked as well.
        auto qt = platform::MakeQtPlatform(o);
        const platform::Platform p = qt->Bundle();
        p.preferences->SetString("PREF_PUSH_TOKEN", "token-in-the-preferences");
        p.preferences->SetInt("PREF_SOUND", 1);
        std::optional<std::string> token;
        bool answered = false;
        p.push->GetToken([&](std::optional<std::string> t) { token = std::move(t); answered = true; });
        ASSERT_TRUE(testsupport::WaitUntil([&] { return answered; }));
        ASSERT_TRUE(token);
        p.analytics->Send(platform::AnalyticsEvent("Game Enter"));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(p.images->WritePng(picture, p.device->PersistentDataPath() + "/shared img.png"));
        EXPECT_FALSE(p.device->SeatSecret().empty());
    }
    ::umask(oldMask);

    int files = 0;
    for (const QString& root : {dir.path() + "/data/p", dir.path() + "/cache/p", config}) {
        // The iterator yields only what lies below a root, so the root folder itself needs its own
        // check.
        EXPECT_EQ(ModeOf(root), 0700) << root.toStdString();
        // Hidden entries are included, so a file whose name starts with a dot cannot escape the
        // check.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.isDir()) {
                EXPECT_EQ(ModeOf(info.filePath()), 0700) << info.filePath().toStdString();
            } else {
                ++files;
                EXPECT_EQ(ModeOf(info.filePath()), 0600) << info.filePath().toStdString();
            }
        }
    }
    // preferences, device id, seat secret, push token, analytics, picture
    EXPECT_GE(files, 6);
}
