/*
 * Each class overrides one port with bodies that append to a public vector or bump a counter, so a
 * test can drive the code under test and then compare what it asked for, in order. FakePopups also
 * tracks which popups are up and can press the info popup's buttons, which runs the callbacks it
 * was handed. Every fake keeps its own log, so the order of calls across two fakes can't be read
 * from them. Logs and counters only grow unless a test resets them.
 */
#pragma once

// Recording stand-ins for the ports the game state and the socket dispatcher talk through.

#include "state/ports/IGameAnalytics.h"
#include "state/ports/INavigation.h"
#include "state/ports/IPopups.h"
#include "state/ports/IQuestionTimer.h"
#include "state/ports/ISocketEmitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class FakeNavigation : public INavigation {
public:
    void ShowSplashView() override { calls.push_back("ShowSplashView"); }
    void ShowEnterPlayerView() override { calls.push_back("ShowEnterPlayerView"); }
    // The pin becomes part of the entry: "1234" logs "ShowJoinGameView(1234)", no pin logs
    // "ShowJoinGameView(none)", and an empty pin logs "ShowJoinGameView()".
    void ShowJoinGameView(const std::optional<std::string>& pin) override {
        calls.push_back("ShowJoinGameView(" + pin.value_or("none") + ")");
    }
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

class FakePopups : public IPopups {
public:
    struct Info {
        std::string text, button1;
        Callback onButton1;
        std::optional<std::string> button2;
        Callback onButton2;
    };
    // A second call while a popup is up replaces the first, with no queue. The last argument is
    // dropped, so tests can't check it.
    void ShowInfoPopup(const std::string& infoText, const std::string& button1Text, Callback onButton1Click,
                       const std::optional<std::string>& button2Text, Callback onButton2Click,
                       const std::optional<std::string>&) override {
        info = Info{infoText, button1Text, onButton1Click, button2Text, onButton2Click};
        infoVisible = true;
        ++infoShown;
        calls.push_back("ShowInfoPopup(" + infoText + ")");
    }
    // Forwards to ShowInfoPopup, so it logs under that name and counts once in infoShown. The text
    // is kept as passed, with params stored beside it, not filled in.
    void ShowInfoPopupWithParams(const std::string& infoText, const platform::TermParams& params,
                                 const std::string& button1Text, Callback onButton1Click,
                                 const std::optional<std::string>& button2Text, Callback onButton2Click) override {
        infoParams = params;
        ShowInfoPopup(infoText, button1Text, std::move(onButton1Click), button2Text, std::move(onButton2Click),
                      std::nullopt);
    }
    // Leaves info in place, so infoVisible alone tells whether the popup is up.
    void HideInfoPopup() override { infoVisible = false; calls.push_back("HideInfoPopup"); }
    void ShowLoader() override { loader = true; ++loaderShown; calls.push_back("ShowLoader"); }
    void HideLoader() override { loader = false; calls.push_back("HideLoader"); }
    void ShowResultArrived() override { resultArrived = true; calls.push_back("ShowResultArrived"); }
    void HideResultArrived() override { resultArrived = false; calls.push_back("HideResultArrived"); }
    void ShowNoInternetPopup() override { noInternet = true; calls.push_back("ShowNoInternetPopup"); }
    void HideNoInternetPopup() override { noInternet = false; calls.push_back("HideNoInternetPopup"); }
    void ShowHostWaiting(const std::string& hostName) override {
        hostWaiting = hostName;
        calls.push_back("ShowHostWaiting(" + hostName + ")");
    }
    void HideHostWaiting() override {
        // Logged only when a banner was up, unlike the other Hide calls, so a repeated hide leaves
        // no entry.
        if (hostWaiting) calls.push_back("HideHostWaiting");
        hostWaiting.reset();
    }
    void ShowHostChanged(const std::string& hostName) override {
        hostNotices.push_back(hostName);
        calls.push_back("ShowHostChanged(" + hostName + ")");
    }

    // The popup's buttons as a player presses them (CommonView's rules: without a first callback
    // the first button hides the popup; the second shows only with a label and a callback).
    void PressButton1() {
        // A failed ASSERT returns from this helper only, before info is read; the calling test
        // carries on. A visible popup implies info is set, as ShowInfoPopup sets both.
        ASSERT_TRUE(infoVisible);
        if (!info->onButton1) { HideInfoPopup(); return; }
        // Run a copy, because the callback may show another popup and so overwrite info while it
        // is still executing. The press itself hides nothing here; that is up to the callback.
        auto cb = info->onButton1;
        cb();
    }
    void PressButton2() {
        ASSERT_TRUE(infoVisible);
        ASSERT_TRUE(HasSecondButton());
        auto cb = info->onButton2;
        cb();
    }
    // An empty label counts as no button. Visibility isn't checked, so this can stay true after a
    // hide.
    bool HasSecondButton() const { return info && info->button2 && !info->button2->empty() && info->onButton2; }
    // The message of the visible info popup; empty when none shows.
    std::string Text() const { return infoVisible ? info->text : std::string(); }

    std::optional<Info> info;
    platform::TermParams infoParams;          // of the last ShowInfoPopupWithParams
    std::optional<std::string> hostWaiting;   // the banner's host name while it shows
    std::vector<std::string> hostNotices;     // every "now the host" notice, in order
    bool infoVisible = false, loader = false, resultArrived = false, noInternet = false;
    int infoShown = 0, loaderShown = 0;
    std::vector<std::string> calls;
};

class FakeGameAnalytics : public IGameAnalytics {
public:
    void SendGameEnterEvent() override { events.push_back("Game Enter"); }
    void SendGameCompleteEvent() override { events.push_back("Game Complete"); }
    void SendGameExitEvent() override { events.push_back("Game Exit"); }
    std::vector<std::string> events;
};

class FakeSocketEmitter : public ISocketEmitter {
public:
    // Without params the entry is the bare event name; with them, a space and compact JSON follow,
    // as in {"a":1}. Keys keep insertion order, so expected strings must match it.
    void EmitDataOnRoot(EmitType eventName, const std::optional<nlohmann::ordered_json>& params) override {
        sent.push_back(std::string(ToEventName(eventName)) + (params ? " " + params->dump() : ""));
    }
    std::vector<std::string> sent;
};

class FakeQuestionTimer : public IQuestionTimer {
public:
    void ResetTimer() override { ++resets; }
    int resets = 0;
};
