#include "platform/qt/QtPlatform.h"

#include "QtTestApp.h"
#include "platform/qt/QtDevice.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
    EXPECT_TRUE(QFile::exists(dir.path() + "/config/p1/" + platform::QtPlatform::PREFERENCES_FILE));

    // Automation opens nothing: the address is only recorded.
    EXPECT_TRUE(p.store->OpenStorePage("https://example.org/store/whovote"));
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
    EXPECT_EQ(pulses, (std::vector<platform::HapticKind>{platform::HapticKind::Vibration, platform::HapticKind::Pop}));
}

} // namespace
