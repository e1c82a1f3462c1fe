#include "app/core/PreferenceHelper.h"
#include "MapPreferences.h"

#include <gtest/gtest.h>

namespace {

class PreferenceHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs().SetStore(&store);
        PreferenceHelper::SetSystemLanguageSource([this] { return deviceLanguage; });
    }
    void TearDown() override {
        prefs().SetStore(nullptr);
        PreferenceHelper::SetSystemLanguageSource(nullptr);
    }
    static PreferenceHelper& prefs() { return PreferenceHelper::GetInstance(); }

    MapPreferences store;
    std::string deviceLanguage = "English";
};

struct LanguageCase { const char* device; const char* code; };

class SystemLanguageMapping : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(SystemLanguageMapping, MapsToGameCode) {
    EXPECT_EQ(PreferenceHelper::MapSystemLanguage(GetParam().device), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Table, SystemLanguageMapping, ::testing::Values(
    LanguageCase{"Danish", "da"}, LanguageCase{"Dutch", "nl"}, LanguageCase{"English", "en"},
    LanguageCase{"Estonian", "en"}, LanguageCase{"Faroese", "en"}, LanguageCase{"Finnish", "fi"},
    LanguageCase{"French", "fr"}, LanguageCase{"German", "de"}, LanguageCase{"Italian", "it"},
    LanguageCase{"Norwegian", "nb"}, LanguageCase{"Norwegian Bokmal", "nb"},
    LanguageCase{"Portuguese", "pt"}, LanguageCase{"Spanish", "es"}, LanguageCase{"Swedish", "sv"},
    LanguageCase{"Japanese", "en"}, LanguageCase{"", "en"},
    // ISO forms, as a desktop locale reports them.
    LanguageCase{"nb-NO", "nb"}, LanguageCase{"pt_BR", "pt"}, LanguageCase{"et", "en"},
    LanguageCase{"DE", "de"}));

TEST_F(PreferenceHelperTest, FreshInstallDefaults) {
    EXPECT_EQ(prefs().GetPlayerName(), "");
    EXPECT_EQ(prefs().GetPlayerPFPURL(), "");
    EXPECT_FALSE(prefs().IsVibrationAllowed());
    EXPECT_EQ(prefs().GetGamePin(), "");
    EXPECT_FALSE(prefs().GetPushToken().has_value());
    deviceLanguage = "Faroese";
    EXPECT_EQ(prefs().GetLanguage(), "en");
    deviceLanguage = "Norwegian";
    EXPECT_EQ(prefs().GetLanguage(), "nb");
}

TEST_F(PreferenceHelperTest, StoredLanguageWinsOverDevice) {
    deviceLanguage = "German";
    prefs().SetLanguage("fr");
    EXPECT_EQ(prefs().GetLanguage(), "fr");
    EXPECT_EQ(store.GetString("PREF_LANG_APP"), "fr");
}

// A stored language the game does not have (hand-edited, or from another build) is not used:
// the device's language stands in.
TEST_F(PreferenceHelperTest, AStoredLanguageOutsideTheElevenFallsBackToTheDevice) {
    deviceLanguage = "German";
    for (const char* stored : {"xx", "", "EN", "de-DE", "klingon and more", "fi "}) {
        SCOPED_TRACE(stored);
        store.SetString("PREF_LANG_APP", stored);
        EXPECT_EQ(prefs().GetLanguage(), "de");
    }
    store.SetString("PREF_LANG_APP", "sv");
    EXPECT_EQ(prefs().GetLanguage(), "sv");
}

TEST_F(PreferenceHelperTest, TextsRoundTripUnderTheirKeys) {
    prefs().SetPlayerName("Ada 🎉");
    prefs().SetPlayerPFPURL("http://127.0.0.1:3000/uploads/a.png");
    prefs().SetGamePin("ABC234");
    prefs().SetPushToken("tok");
    EXPECT_EQ(store.GetString("PREF_PLAYER_NAME"), "Ada 🎉");
    EXPECT_EQ(store.GetString("PREF_PLAYER_PFP_URL"), "http://127.0.0.1:3000/uploads/a.png");
    EXPECT_EQ(store.GetString("PREF_GAME_PIN"), "ABC234");
    EXPECT_EQ(prefs().GetPushToken(), "tok");
    EXPECT_EQ(prefs().GetPlayerName(), "Ada 🎉");
}

TEST_F(PreferenceHelperTest, VibrationIsStoredAsOneOrZero) {
    prefs().SetVibrationAllowed(true);
    EXPECT_EQ(store.GetInt("PREF_VIBRATION_ALLOWED"), 1);
    EXPECT_TRUE(prefs().IsVibrationAllowed());
    prefs().SetVibrationAllowed(false);
    EXPECT_EQ(store.GetInt("PREF_VIBRATION_ALLOWED"), 0);
    EXPECT_FALSE(prefs().IsVibrationAllowed());
}

TEST_F(PreferenceHelperTest, BoolPrefIsTrueOnlyForOne) {
    EXPECT_TRUE(prefs().GetBoolPref("missing", true));
    EXPECT_FALSE(prefs().GetBoolPref("missing", false));
    store.SetInt("two", 2);
    EXPECT_FALSE(prefs().GetBoolPref("two", true));
    store.SetString("text", "1");
    EXPECT_FALSE(prefs().GetBoolPref("text", true)) << "a text is not the integer 1";
    prefs().SaveBoolPref("flag", true);
    EXPECT_TRUE(prefs().GetBoolPref("flag", false));
}

TEST_F(PreferenceHelperTest, ClearAllDeletesAndSavesAtOnce) {
    prefs().SetPlayerName("Ada");
    prefs().SetLanguage("de");
    prefs().ClearAllPrefs();
    EXPECT_TRUE(store.All().empty());
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(prefs().GetLanguage(), "en");
}

TEST_F(PreferenceHelperTest, UnboundHelperGivesDefaultsAndDropsWrites) {
    prefs().SetStore(nullptr);
    prefs().SetPlayerName("lost");
    EXPECT_EQ(prefs().GetPlayerName(), "");
    EXPECT_FALSE(prefs().IsVibrationAllowed());
}

} // namespace
