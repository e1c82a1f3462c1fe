#pragma once

#include <map>
#include <optional>
#include <string>

// Server and store addresses, resolved once at start as:
// command line > environment (WHOVOTE_...) > settings file of the profile > build default.
struct AppSettings {
    std::string apiUrl;        // REST base, path "/api/v1"
    std::string socketUrl;     // socket.io server origin
    std::string socketPath = "/socket.io/";
    std::string androidStoreUrl;
    std::string iosStoreUrl;

    struct Sources {
        std::map<std::string, std::string> commandLine; // "api-url", "socket-url", ...
        std::map<std::string, std::string> environment; // "WHOVOTE_API_URL", ...
        std::optional<std::string> settingsFile;        // INI file path, may be missing
    };

    static AppSettings Defaults();
    static AppSettings Resolve(const Sources& sources);
    // The environment variables the resolver reads, from the real process environment.
    static std::map<std::string, std::string> ProcessEnvironment();

    // The one settings instance of the running app.
    static const AppSettings& Current();
    static void SetCurrent(AppSettings settings);
};
