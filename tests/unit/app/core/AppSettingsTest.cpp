#include "app/core/AppSettings.h"
#include "app/core/AppConstants.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(AppSettings, DefaultsPointAtTheLocalReferenceServer) {
    const AppSettings s = AppSettings::Resolve({});
    EXPECT_EQ(s.apiUrl, AppConstants::API_URL_PRODUCTION);
    EXPECT_EQ(s.socketUrl, AppConstants::SOCKET_URL_PRODUCTION);
    EXPECT_EQ(s.socketPath, "/socket.io/");
}

TEST(AppSettings, CommandLineBeatsEnvironmentBeatsFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    {
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue("api_url", "http://file.example:1/api/v1");
        ini.setValue("socket_url", "http://file.example:1");
        ini.setValue("ios_store_url", "https://file.example/ios");
    }
    AppSettings::Sources sources;
    sources.settingsFile = file.toStdString();
    sources.environment = {{"WHOVOTE_API_URL", "http://env.example:2/api/v1"},
                           {"WHOVOTE_SOCKET_URL", "http://env.example:2"}};
    sources.commandLine = {{"api-url", "http://cli.example:3/api/v1"}};
    const AppSettings s = AppSettings::Resolve(sources);
    EXPECT_EQ(s.apiUrl, "http://cli.example:3/api/v1");
    EXPECT_EQ(s.socketUrl, "http://env.example:2");
    EXPECT_EQ(s.iosStoreUrl, "https://file.example/ios");
    EXPECT_EQ(s.androidStoreUrl, AppConstants::URL_ANDROID_APP_LINK);
}

TEST(AppSettings, UnusableValuesFallThroughToTheNextSource) {
    AppSettings::Sources sources;
    sources.commandLine = {{"api-url", "not a url"}, {"socket-url", "file:///etc/passwd"}};
    sources.environment = {{"WHOVOTE_API_URL", "https://env.example/api/v1"}};
    const AppSettings s = AppSettings::Resolve(sources);
    EXPECT_EQ(s.apiUrl, "https://env.example/api/v1");
    EXPECT_EQ(s.socketUrl, AppConstants::SOCKET_URL_PRODUCTION);
}

TEST(AppSettings, MissingOrGarbageFileGivesDefaults) {
    QTemporaryDir dir;
    AppSettings::Sources sources;
    sources.settingsFile = dir.filePath("absent.ini").toStdString();
    EXPECT_EQ(AppSettings::Resolve(sources).apiUrl, AppConstants::API_URL_PRODUCTION);

    const QString garbage = dir.filePath("garbage.ini");
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x00\xff[[[=\n\x01", 8);
    f.close();
    sources.settingsFile = garbage.toStdString();
    EXPECT_EQ(AppSettings::Resolve(sources).apiUrl, AppConstants::API_URL_PRODUCTION);
}

} // namespace
