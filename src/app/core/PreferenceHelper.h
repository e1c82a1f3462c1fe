#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform { class IPreferences; }

// The only code that touches the device's persistent preferences. A lazily created singleton;
// the app binds it to the platform store at start (tests bind a fake).
class PreferenceHelper {
public:
    static constexpr const char* PREF_PLAYER_NAME = "PREF_PLAYER_NAME";
    static constexpr const char* PREF_PLAYER_PFP_URL = "PREF_PLAYER_PFP_URL";
    static constexpr const char* PREF_VIBRATION_ALLOWED = "PREF_VIBRATION_ALLOWED";
    static constexpr const char* PREF_LANG_APP = "PREF_LANG_APP";
    static constexpr const char* PREF_GAME_PIN = "PREF_GAME_PIN";
    static constexpr const char* PREF_PUSH_TOKEN = "PREF_PUSH_TOKEN";
    // The player's comfort settings, beside the language button: sound (on unless stored off)
    // and reduced motion (off unless stored on).
    static constexpr const char* PREF_SOUND = "PREF_SOUND";
    static constexpr const char* PREF_REDUCED_MOTION = "PREF_REDUCED_MOTION";

    static PreferenceHelper& GetInstance();

    // Binds the store; nullptr unbinds (reads give defaults, writes are dropped with a log line).
    void SetStore(platform::IPreferences* store);
    platform::IPreferences* Store() const { return _store; }

    void SetPlayerName(const std::string& name);
    std::string GetPlayerName() const;
    void SetPlayerPFPURL(const std::string& url);
    std::string GetPlayerPFPURL() const;
    void SetVibrationAllowed(bool value);
    bool IsVibrationAllowed() const;
    void SetLanguage(const std::string& language);
    // The stored language when it is one of the game's eleven, else the device's.
    std::string GetLanguage() const;
    static bool IsGameLanguage(std::string_view code);
    void SetGamePin(const std::string& pin);
    std::string GetGamePin() const;
    void SetSoundOn(bool value);
    bool IsSoundOn() const;
    void SetReducedMotion(bool value);
    bool IsReducedMotion() const;
    void SetPushToken(const std::string& token);
    std::optional<std::string> GetPushToken() const;

    void SaveBoolPref(const std::string& key, bool value);
    bool GetBoolPref(const std::string& key, bool defaultValue) const;
    void ClearAllPrefs();

    // The device language mapped to one of the game's language codes.
    static std::string GetSystemLanguage();
    // The mapping itself, from an English language name ("Danish", "Norwegian Bokmal") or an
    // ISO 639 code ("da", "nb-NO"); anything unknown is "en".
    static std::string MapSystemLanguage(std::string_view language);
    // Where GetSystemLanguage reads the device language from (default: the desktop locale).
    static void SetSystemLanguageSource(std::function<std::string()> source);

private:
    PreferenceHelper() = default;
    std::string GetText(const char* key) const;
    void SetText(const char* key, const std::string& value);

    platform::IPreferences* _store = nullptr;
    mutable std::string _reportedLanguage; // the out-of-domain value last logged
};
