#pragma once

// The start-up screen and the language control on the fake platform, with recording stand-ins
// for the overlays, the navigator and the language button, and the hand-ticked clock.

#include "DeviceFixture.h"

#include "app/navigation/ILanguageSelector.h"
#include "net/rest/ApiController.h"
#include "state/ports/INavigation.h"
#include "state/ports/IPopups.h"

#include <nlohmann/json.hpp>

class RecordingPopups : public IPopups {
public:
    struct Info {
        std::string text, button1;
        Callback onButton1;
        std::optional<std::string> button2;
        Callback onButton2;
    };
    void ShowInfoPopup(const std::string& infoText, const std::string& button1Text, Callback onButton1Click,
                       const std::optional<std::string>& button2Text, Callback onButton2Click,
                       const std::optional<std::string>&) override {
        info = Info{infoText, button1Text, std::move(onButton1Click), button2Text, std::move(onButton2Click)};
        infoVisible = true;
        ++infoShown;
    }
    void HideInfoPopup() override { infoVisible = false; }
    void ShowLoader() override { loader = true; ++loaderShown; }
    void HideLoader() override { loader = false; }
    void ShowResultArrived() override {}
    void HideResultArrived() override {}
    void ShowNoInternetPopup() override {}
    void HideNoInternetPopup() override {}

    // The popup's buttons as a player presses them (CommonView's rules: without a first callback
    // the first button hides the popup; the second shows only with a label and a callback).
    void PressButton1() {
        ASSERT_TRUE(infoVisible);
        if (!info->onButton1) { HideInfoPopup(); return; }
        auto cb = info->onButton1;
        cb();
    }
    void PressButton2() {
        ASSERT_TRUE(infoVisible);
        ASSERT_TRUE(HasSecondButton());
        auto cb = info->onButton2;
        cb();
    }
    bool HasSecondButton() const { return info && info->button2 && !info->button2->empty() && info->onButton2; }
    std::string Text() const { return infoVisible ? info->text : std::string(); }

    std::optional<Info> info;
    bool infoVisible = false;
    int infoShown = 0;
    bool loader = false;
    int loaderShown = 0;
};

class RecordingNavigation : public INavigation {
public:
    void ShowSplashView() override { calls.push_back("ShowSplashView"); }
    void ShowEnterPlayerView() override { calls.push_back("ShowEnterPlayerView"); }
    void ShowJoinGameView(const std::optional<std::string>&) override { calls.push_back("ShowJoinGameView"); }
    void ShowLobbyView() override { calls.push_back("ShowLobbyView"); }
    void ShowLevelSelectorView() override { calls.push_back("ShowLevelSelectorView"); }
    void ShowThemeSelectorView() override { calls.push_back("ShowThemeSelectorView"); }
    void ShowAnonymousMode() override { calls.push_back("ShowAnonymousMode"); }
    void ShowExposedMode() override { calls.push_back("ShowExposedMode"); }
    void ShowBattleMode() override { calls.push_back("ShowBattleMode"); }
    void ShowCeremonyView() override { calls.push_back("ShowCeremonyView"); }
    void ShowGameOverView() override { calls.push_back("ShowGameOverView"); }
    std::vector<std::string> calls;
};

class RecordingLanguageSelector : public ILanguageSelector {
public:
    void AnimatedEnable() override { calls.push_back("AnimatedEnable"); }
    void LanguageSelectorVisible(bool value) override { calls.push_back(value ? "Visible(true)" : "Visible(false)"); }
    void LanguageSelectorInteractable(bool value) override {
        calls.push_back(value ? "Interactable(true)" : "Interactable(false)");
    }
    std::vector<std::string> calls;
};

class StartupTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ApiController::DestroyInstance();
        ApiController::GetInstance().SetHttp(&fake.http);
    }
    void TearDown() override {
        ApiController::DestroyInstance();
        DeviceTest::TearDown();
    }

    // Requests to one endpoint, oldest first.
    std::vector<const platform::FakeHttp::Recorded*> RequestsTo(const std::string& endpoint) const {
        std::vector<const platform::FakeHttp::Recorded*> out;
        for (const auto& r : fake.http.Requests())
            if (r.request.url.size() >= endpoint.size() &&
                r.request.url.compare(r.request.url.size() - endpoint.size(), endpoint.size(), endpoint) == 0)
                out.push_back(&r);
        return out;
    }
    // Answers the latest pending request to `endpoint`.
    void Answer(const std::string& endpoint, int status, const std::string& body = "{}") {
        const auto& all = fake.http.Requests();
        for (std::size_t i = all.size(); i-- > 0;) {
            if (all[i].Pending() && all[i].request.url.find(endpoint) != std::string::npos) {
                fake.http.Respond(i, status, body);
                return;
            }
        }
        ADD_FAILURE() << "no pending request to " << endpoint;
    }
    void FailPending(const std::string& endpoint, platform::HttpState state = platform::HttpState::Error) {
        const auto& all = fake.http.Requests();
        for (std::size_t i = all.size(); i-- > 0;) {
            if (all[i].Pending() && all[i].request.url.find(endpoint) != std::string::npos) {
                fake.http.Fail(i, state);
                return;
            }
        }
        ADD_FAILURE() << "no pending request to " << endpoint;
    }
    static nlohmann::ordered_json Body(const platform::FakeHttp::Recorded* r) {
        return nlohmann::ordered_json::parse(r->Body());
    }

    RecordingPopups popups;
    RecordingNavigation navigation;
    RecordingLanguageSelector languageSelector;
};
