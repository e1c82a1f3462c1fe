/*
 * Builds the server and store addresses by layering optional sources over the build defaults,
 * field by field. One table ties each field to its name in the three sources, and the file reader,
 * the resolver and the environment reader all walk it. Resolve only returns a result: the running
 * app sees it after SetCurrent, and until then Current gives the defaults.
 */
#include "app/core/AppSettings.h"

#include "app/core/AppConstants.h"
#include "app/core/CustomLog.h"

#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <cstdlib>

namespace {
constexpr const char* TAG = "[AppSettings]";

// One setting: its name in each source and the member it fills. The member pointer lets one loop
// write the right field, so a new setting needs a row here but no new branch.
struct Key {
    const char* cli;
    const char* env;
    const char* ini;
    std::string AppSettings::*field;
};

const Key KEYS[] = {
    {"api-url", "WHOVOTE_API_URL", "api_url", &AppSettings::apiUrl},
    {"socket-url", "WHOVOTE_SOCKET_URL", "socket_url", &AppSettings::socketUrl},
    {"socket-path", "WHOVOTE_SOCKET_PATH", "socket_path", &AppSettings::socketPath},
    {"android-store-url", "WHOVOTE_ANDROID_STORE_URL", "android_store_url", &AppSettings::androidStoreUrl},
    {"ios-store-url", "WHOVOTE_IOS_STORE_URL", "ios_store_url", &AppSettings::iosStoreUrl},
};

// Addresses must be absolute http(s)/ws(s) URLs; anything else is refused with a log line so a
// typo in a setting falls back to the next source instead of producing odd requests.
bool IsUsableAddress(const Key& key, const std::string& value) {
    // The socket path is no URL, so it only has to start with a slash: "/socket.io/" passes,
    // "socket.io" does not.
    if (std::string(key.ini) == "socket_path") return !value.empty() && value.front() == '/';
    const QUrl url(QString::fromStdString(value), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host test matters as much as the scheme: in "localhost:3000" the word "localhost" reads
    // as the scheme and no host is left, so it is refused.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss");
}

AppSettings& CurrentStorage() {
    // Created on first use, so Current works before SetCurrent. SetCurrent assigns into this same
    // object, so a reference taken earlier shows the new values.
    static AppSettings settings = AppSettings::Defaults();
    return settings;
}
} // namespace

AppSettings AppSettings::Defaults() {
    AppSettings s;
    s.apiUrl = AppConstants::IS_PRODUCTION ? AppConstants::API_URL_PRODUCTION : AppConstants::API_URL_STAGING;
    s.socketUrl = AppConstants::IS_PRODUCTION ? AppConstants::SOCKET_URL_PRODUCTION : AppConstants::SOCKET_URL_STAGING;
    s.socketPath = AppConstants::SOCKET_PATH;
    s.androidStoreUrl = AppConstants::URL_ANDROID_APP_LINK;
    s.iosStoreUrl = AppConstants::URL_IOS_APP_LINK;
    return s;
}

AppSettings AppSettings::Resolve(const Sources& sources) {
    AppSettings result = Defaults();
    std::map<std::string, std::string> fromFile;
    if (sources.settingsFile && QFileInfo::exists(QString::fromStdString(*sources.settingsFile))) {
        QSettings ini(QString::fromStdString(*sources.settingsFile), QSettings::IniFormat);
        if (ini.status() != QSettings::NoError) {
            CustomLog::LogWarning(TAG, "settings file " + *sources.settingsFile + " is unreadable; using defaults");
        } else {
            for (const Key& key : KEYS) {
                const QVariant v = ini.value(key.ini);
                if (v.isValid()) fromFile[key.ini] = v.toString().toStdString();
            }
        }
    }
    for (const Key& key : KEYS) {
        // Highest priority first. The first usable value wins and ends the search; a mistyped
        // command-line address falls through to the environment, and when all three layers fail
        // the default stays.
        const std::pair<const std::map<std::string, std::string>*, const char*> layers[] = {
            {&sources.commandLine, key.cli}, {&sources.environment, key.env}, {&fromFile, key.ini}};
        for (const auto& [map, name] : layers) {
            const auto it = map->find(name);
            // An empty value counts as not set, so it cannot blank out a lower layer or the
            // default.
            if (it == map->end() || it->second.empty()) continue;
            if (!IsUsableAddress(key, it->second)) {
                CustomLog::LogWarning(TAG, std::string("ignoring ") + name + ": not a usable address: " + it->second);
                continue;
            }
            result.*key.field = it->second;
            break;
        }
    }
    return result;
}

std::map<std::string, std::string> AppSettings::ProcessEnvironment() {
    std::map<std::string, std::string> env;
    for (const Key& key : KEYS)
        if (const char* v = std::getenv(key.env)) env[key.env] = v;
    return env;
}

const AppSettings& AppSettings::Current() { return CurrentStorage(); }
void AppSettings::SetCurrent(AppSettings settings) { CurrentStorage() = std::move(settings); }
