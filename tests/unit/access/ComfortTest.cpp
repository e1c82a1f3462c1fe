// Sound and reduced motion as the player sets them: the toggles beside the language button,
// what is stored per profile, the run's --mute and --reduced-motion, and every sound going
// through the setting.
#include "AccessFixture.h"

#include "app/DebugScenes.h"
#include "app/access/ComfortSettings.h"
#include "engine/components/Toggle.h"

#include <optional>

class ComfortTest : public AccessFixture {
protected:
    void Click(const char* path) {
        engine::Element* e = Find(path);
        ASSERT_NE(e, nullptr) << path;
        Engine().Input().Click(Engine().ScreenPointOf(e));
    }
    void PlaySomething() { app->GetPlatform().sound->PlayOneShot("tap.wav"); }
    bool Plays() {
        const size_t before = fake.sound.played.size();
        PlaySomething();
        return fake.sound.played.size() > before;
    }
};

TEST_F(ComfortTest, SoundFollowsTheStoredSettingAndTheRunsMute) {
    struct Case {
        std::optional<int> stored;
        bool mute;
        bool plays;
    };
    const Case cases[] = {{std::nullopt, false, true}, {1, false, true}, {0, false, false},
                          {std::nullopt, true, false}, {1, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored.value_or(-1)) + (c.mute ? " --mute" : ""));
        TearDown();
        SetUp();
        if (c.stored) fake.preferences.SetInt("PREF_SOUND", *c.stored);
        CommandLineOptions options;
        options.mute = c.mute;
        Build(options);
        EXPECT_EQ(Plays(), c.plays);
        EXPECT_EQ(fake.preferences.GetInt("PREF_SOUND"), c.stored) << "a run's option writes nothing";
        DebugScenes::Show(*app, QStringLiteral("EnterPlayerView"));
        Advance(1);
        EXPECT_EQ(Find("LanguageSelectorPopupView/btnSound")->GetComponent<engine::Toggle>()->IsOn(), c.plays);
    }
}

TEST_F(ComfortTest, TheTogglesStoreTheChoiceAndTakeEffectAtOnce) {
    CommandLineOptions options;
    options.mute = true;
    options.reducedMotion = true;
    Build(options);
    DebugScenes::Show(*app, QStringLiteral("EnterPlayerView"));
    Advance(1);
    EXPECT_TRUE(Engine().TweenManager().ReducedMotion());
    EXPECT_FALSE(Plays());

    // The player turns sound on: stored, the run's mute is over; off again: stored off.
    Click("LanguageSelectorPopupView/btnSound");
    EXPECT_EQ(fake.preferences.GetInt("PREF_SOUND"), 1);
    EXPECT_TRUE(Plays());
    Click("LanguageSelectorPopupView/btnSound");
    EXPECT_EQ(fake.preferences.GetInt("PREF_SOUND"), 0);
    EXPECT_FALSE(Plays());

    // Motion back on for this profile, then reduced again.
    Click("LanguageSelectorPopupView/btnMotion");
    EXPECT_EQ(fake.preferences.GetInt("PREF_REDUCED_MOTION"), 0);
    EXPECT_FALSE(Engine().TweenManager().ReducedMotion());
    Click("LanguageSelectorPopupView/btnMotion");
    EXPECT_EQ(fake.preferences.GetInt("PREF_REDUCED_MOTION"), 1);
    EXPECT_TRUE(Engine().TweenManager().ReducedMotion());

    // The next run of this profile starts as the player left it.
    app.reset();
    Build();
    EXPECT_TRUE(Engine().TweenManager().ReducedMotion());
    EXPECT_FALSE(Plays());
}

TEST_F(ComfortTest, TheTogglesGoWithTheLanguageButtonAndAreOffWhileItIs) {
    Build();
    DebugScenes::Show(*app, QStringLiteral("LobbyView")); // hides the language control
    Advance(1);
    EXPECT_FALSE(Find("LanguageSelectorPopupView/btnSound")->ActiveInHierarchy());
    DebugScenes::Show(*app, QStringLiteral("EnterPlayerView")); // slides it in
    Advance(1);
    engine::Element* sound = Find("LanguageSelectorPopupView/btnSound");
    engine::Element* flag = Find("LanguageSelectorPopupView/imgSelectedLanguage");
    ASSERT_TRUE(sound->ActiveInHierarchy());
    EXPECT_LT(Engine().ScreenPointOf(sound).x(), Engine().ScreenPointOf(flag).x()) << "beside it, to its left";
    EXPECT_NEAR(Engine().ScreenPointOf(sound).y(), Engine().ScreenPointOf(flag).y(), 1);
    app->GetViewManager().LanguageSelectorInteractable(false);
    Click("LanguageSelectorPopupView/btnSound");
    EXPECT_EQ(fake.preferences.GetInt("PREF_SOUND"), std::nullopt);
}
