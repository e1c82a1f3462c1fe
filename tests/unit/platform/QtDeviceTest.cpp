#include "platform/qt/QtDevice.h"

#include "app/core/PreferenceHelper.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::QtDevice;

namespace {

class QtDeviceTest : public ::testing::Test {
protected:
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
    QFile f(dir.path() + "/data/carol/" + QtDevice::DEVICE_ID_FILE);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();
    const std::string id = QtDevice(o).DeviceUniqueIdentifier();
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
        EXPECT_NE(full.mid(rootPath.size()), "..") << path;
    }
    EXPECT_EQ(QtDevice(For("p2")).PersistentDataPath(), (dir.path() + "/data/p2").toStdString());
}

TEST(QtDeviceProfile, SanitizeKeepsPlainNames) {
    EXPECT_EQ(QtDevice::SanitizeProfile("player-2_b.x"), "player-2_b.x");
    EXPECT_EQ(QtDevice::SanitizeProfile(""), "default");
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
    EXPECT_EQ(hook, (std::vector<bool>{true}));
    // Whatever the desktop locale, the game can map it to one of its codes.
    const std::string code = PreferenceHelper::MapSystemLanguage(device.SystemLanguage());
    EXPECT_EQ(code.size(), 2u) << device.SystemLanguage();
}

struct LocaleCase {
    const char* system;
    const char* code;
    friend void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.system; }
};
class SystemLanguageForm : public ::testing::TestWithParam<LocaleCase> {};

// The form SystemLanguage gives ("nb-NO") is one the game's mapping understands.
TEST_P(SystemLanguageForm, MapsToTheGameCode) {
    EXPECT_EQ(PreferenceHelper::MapSystemLanguage(GetParam().system), GetParam().code);
}
INSTANTIATE_TEST_SUITE_P(Forms, SystemLanguageForm,
                         ::testing::Values(LocaleCase{"nb-NO", "nb"}, LocaleCase{"nn-NO", "nb"},
                                           LocaleCase{"pt-BR", "pt"}, LocaleCase{"et-EE", "en"},
                                           LocaleCase{"de-CH", "de"}, LocaleCase{"en", "en"},
                                           LocaleCase{"ja-JP", "en"}));

} // namespace

TEST_F(QtDeviceTest, SeatSecretIsRandomPerProfileKeptOwnerOnlyAndRenewedWhenUnreadable) {
    const std::string first = QtDevice(For("dora")).SeatSecret();
    EXPECT_TRUE(QtDevice::IsSeatSecret(QByteArray::fromStdString(first))) << first;
    EXPECT_GE(first.size(), 43u) << "32 random bytes";
    EXPECT_EQ(QtDevice(For("dora")).SeatSecret(), first) << "kept for the profile";
    EXPECT_NE(QtDevice(For("erik")).SeatSecret(), first);
    EXPECT_NE(first, QtDevice(For("dora")).DeviceUniqueIdentifier());

    const QString file = dir.path() + "/data/dora/" + QtDevice::SEAT_SECRET_FILE;
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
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
