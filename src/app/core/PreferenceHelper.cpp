/*
 * Reads and writes the player's settings under fixed keys in a store that the app binds and this
 * class does not own, so it must be unbound before it is destroyed. Text and on/off values pass
 * through small helpers that cope with a missing store. Reading the language takes a longer path:
 * a stored code counts only if the game has it, otherwise the device language, from an injected
 * source or Qt's locale, is mapped to a game code.
 */
#include "app/core/PreferenceHelper.h"

#include "app/core/CustomLog.h"
#include "platform/IPreferences.h"

#include <QLocale>
#include <algorithm>
#include <cctype>
#include <utility>

namespace {
constexpr const char* TAG = "[PreferenceHelper]";

// Empty until a source is set, which makes GetSystemLanguage ask Qt's system locale. As a
// function-local static it works before the singleton exists.
std::function<std::string()>& SystemLanguageSource() {
    static std::function<std::string()> source;
    return source;
}

std::string Lower(std::string_view text) {
    std::string s(text);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes outside ASCII.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
} // namespace

PreferenceHelper& PreferenceHelper::GetInstance() {
    static PreferenceHelper instance;
    return instance;
}

void PreferenceHelper::SetStore(platform::IPreferences* store) { _store = store; }

std::string PreferenceHelper::GetText(const char* key) const {
    if (!_store) return {};
    // A key that was never stored reads as an empty string, so callers cannot tell the two apart.
    return _store->GetString(key).value_or(std::string{});
}

void PreferenceHelper::SetText(const char* key, const std::string& value) {
    if (!_store) {
        CustomLog::LogWarning(TAG, std::string("no preferences store bound; dropped ") + key);
        return;
    }
    _store->SetString(key, value);
}

void PreferenceHelper::SetPlayerName(const std::string& name) { SetText(PREF_PLAYER_NAME, name); }
std::string PreferenceHelper::GetPlayerName() const { return GetText(PREF_PLAYER_NAME); }
void PreferenceHelper::SetPlayerPFPURL(const std::string& url) { SetText(PREF_PLAYER_PFP_URL, url); }
std::string PreferenceHelper::GetPlayerPFPURL() const { return GetText(PREF_PLAYER_PFP_URL); }
void PreferenceHelper::SetVibrationAllowed(bool value) { SaveBoolPref(PREF_VIBRATION_ALLOWED, value); }
bool PreferenceHelper::IsVibrationAllowed() const { return GetBoolPref(PREF_VIBRATION_ALLOWED, false); }

void PreferenceHelper::SetSoundOn(bool value) { SaveBoolPref(PREF_SOUND, value); }
bool PreferenceHelper::IsSoundOn() const { return GetBoolPref(PREF_SOUND, true); }

void PreferenceHelper::SetReducedMotion(bool value) { SaveBoolPref(PREF_REDUCED_MOTION, value); }
bool PreferenceHelper::IsReducedMotion() const { return GetBoolPref(PREF_REDUCED_MOTION, false); }
void PreferenceHelper::SetLanguage(const std::string& language) { SetText(PREF_LANG_APP, language); }

// An exact match on lower-case codes: "EN" and "nb-NO" both fail. The codes MapSystemLanguage
// returns are all in this list; keep the two in step.
bool PreferenceHelper::IsGameLanguage(std::string_view code) {
    static constexpr std::string_view CODES[] = {"da", "de", "en", "es", "fi", "fr", "it", "nb", "nl", "pt", "sv"};
    return std::find(std::begin(CODES), std::end(CODES), code) != std::end(CODES);
}

std::string PreferenceHelper::GetLanguage() const {
    if (_store) {
        if (auto stored = _store->GetString(PREF_LANG_APP)) {
            // The check sits on the read because SetLanguage stores whatever it is given.
            if (IsGameLanguage(*stored)) return *stored;
            // A hand-edited or foreign value: the device's language stands in, said once.
            if (_reportedLanguage != *stored)
                CustomLog::LogWarning(TAG, "stored language \"" + stored->substr(0, 40) +
                                               "\" is not one of the game's; using the device language");
            // Remembered so that repeated reads do not repeat the warning; a different bad value
            // is logged again. An empty stored value equals the initial state, so it falls back
            // without a log line.
            _reportedLanguage = *stored;
        }
    }
    return GetSystemLanguage();
}

void PreferenceHelper::SetGamePin(const std::string& pin) { SetText(PREF_GAME_PIN, pin); }
std::string PreferenceHelper::GetGamePin() const { return GetText(PREF_GAME_PIN); }
void PreferenceHelper::SetPushToken(const std::string& token) { SetText(PREF_PUSH_TOKEN, token); }

// Bypasses GetText so that a token never stored stays distinct from an empty one.
std::optional<std::string> PreferenceHelper::GetPushToken() const {
    if (!_store) return std::nullopt;
    return _store->GetString(PREF_PUSH_TOKEN);
}

void PreferenceHelper::SaveBoolPref(const std::string& key, bool value) {
    if (!_store) {
        CustomLog::LogWarning(TAG, "no preferences store bound; dropped " + key);
        return;
    }
    _store->SetInt(key, value ? 1 : 0);
}

bool PreferenceHelper::GetBoolPref(const std::string& key, bool defaultValue) const {
    // The key test lets a missing setting take the caller's default. Once stored, only 1 means
    // true: a stored 2 reads as false even where the default is true, as for sound.
    if (!_store || !_store->HasKey(key)) return defaultValue;
    return _store->GetInt(key) == 1;
}

void PreferenceHelper::ClearAllPrefs() {
    if (!_store) return;
    _store->DeleteAll();
    _store->Save();
}

void PreferenceHelper::SetSystemLanguageSource(std::function<std::string()> source) {
    SystemLanguageSource() = std::move(source);
}

std::string PreferenceHelper::GetSystemLanguage() {
    // The source's answer is mapped too, so it may be a language name or an ISO code, and an
    // unknown one ends as "en".
    if (const auto& source = SystemLanguageSource()) return MapSystemLanguage(source());
    const QLocale locale = QLocale::system();
    // Both written forms of Norwegian are the game's "nb".
    if (locale.language() == QLocale::NorwegianBokmal || locale.language() == QLocale::NorwegianNynorsk)
        return "nb";
    // Qt gives the English name here, such as "Danish", which matches the table once it is
    // lowered.
    return MapSystemLanguage(QLocale::languageToString(locale.language()).toStdString());
}

std::string PreferenceHelper::MapSystemLanguage(std::string_view language) {
    struct Entry { const char* name; const char* iso; const char* code; };
    // Names and ISO codes must be lower case, since they are compared with a lowered key.
    static constexpr Entry TABLE[] = {
        {"danish", "da", "da"},     {"dutch", "nl", "nl"},      {"english", "en", "en"},
        {"estonian", "et", "en"},   {"faroese", "fo", "en"},    {"finnish", "fi", "fi"},
        {"french", "fr", "fr"},     {"german", "de", "de"},     {"italian", "it", "it"},
        {"norwegian", "no", "nb"},  {"norwegian bokmal", "nb", "nb"},
        {"norwegian nynorsk", "nn", "nb"},
        {"portuguese", "pt", "pt"}, {"spanish", "es", "es"},    {"swedish", "sv", "sv"},
    };
    // Lowering comes before the cut: "PT_BR" becomes "pt_br", the separator is at index 2, and
    // "pt" remains. The limit of 3 covers two- and three-letter codes; text with its first
    // separator further in is kept whole.
    std::string key = Lower(language);
    // "nb-NO", "pt_BR": the language part decides.
    if (const auto cut = key.find_first_of("-_"); cut != std::string::npos && cut <= 3) key.resize(cut);
    for (const Entry& e : TABLE)
        if (key == e.name || key == e.iso) return e.code;
    return "en";
}
