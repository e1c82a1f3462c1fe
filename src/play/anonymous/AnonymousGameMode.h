#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "engine/core/SubscriptionList.h"

#include <string>
#include <vector>

namespace engine {
class Element;
class Text;
} // namespace engine
class AnonymousResult;
class AnonymousShowGhostLoading;
class BusTimer;
class PlayerVoteSystemAnonymous;
class ScrollCue;
class WhoCompletedVoting;

// The anonymous question (type 1): every player votes for one player of the room, themselves
// included, and the votes stay secret. After the vote the player sees who has voted, never for
// whom; the server's result swaps the question for the tally (AnonymousResult).
//
// One showing is one question: open -> voted or timed out -> result. Showing the screen again
// (a reconnection into the same question) starts it over from the opening.
class AnonymousGameMode final : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[Anonymous] ";
    static constexpr double ENTRY_SECONDS = 0.75;
    static constexpr double VOTE_PANEL_Y = 238;
    static constexpr double QUESTION_BOX_Y = 828;
    static constexpr double CLOSE_BUTTON_Y = -165;
    static constexpr double PRESS_SCALE = 1.5;
    static constexpr double PRESS_SECONDS = 0.5;
    static constexpr double RELEASE_SECONDS = 0.5;
    static constexpr double SLIDE_OUT_SECONDS = 0.5;
    static constexpr double AFTER_VOTE_WAIT = 1.0;
    static constexpr double TITLES_SECONDS = 0.75;
    static constexpr double WAITING_PANEL_Y = 186;
    static constexpr double WAITING_PANEL_SECONDS = 0.5;
    static constexpr double RESULT_DELAY = 0.5;

    // Builds the screen under `canvas` in a root named "AnonymousGameMode", hidden.
    static AnonymousGameMode* Create(engine::Element* canvas);

    void OnVoteCasted(engine::Element* objVoteButton);
    void SomeoneCastedVote(const std::string& voter, const std::string& candidate);
    void OnLocalTimerEnd();
    void OnResultArrived();
    void ShowResults();
    void ShowWhoCompletedVoting();
    void OnCloseButtonClick();

    engine::Text* txtTitle = nullptr;
    engine::Text* txtSubTitle = nullptr;
    engine::Element* rectQuestionBox = nullptr;
    engine::Text* txtQuestionNumber = nullptr;
    engine::Text* txtQuestion = nullptr;
    engine::Element* rectVoteSystem = nullptr;
    PlayerVoteSystemAnonymous* playerVoteSystem = nullptr;
    WhoCompletedVoting* whoCompletedVoting = nullptr;
    AnonymousResult* anonymousResult = nullptr;
    BusTimer* busTimer = nullptr;
    engine::Element* rectCloseButton = nullptr;
    std::vector<std::string> whoCastedTheirVote;
    bool _resultArrived = false;
    bool _canVote = false;

    // ---- Parts (tests, screenshots) --------------------------------------------------------
    AnonymousShowGhostLoading* LoaderGhost() const { return _loaderGhost; }
    engine::Element* ContinueButton() const { return _rectContinueButton; }
    // How far the result list's bottom edge stays above the screen's safe bottom: clear of the
    // host's Continue, nothing on other phones.
    static double ResultListBottomInset(bool host);
    ScrollCue* ResultCue() const { return _resultCue; }
    bool IsResultPanelVisible() const;
    bool IsAfterVoteRoutineRunning() const { return _afterVote.IsRunning(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();
    void FitToScreen();
    void SetResultPanelVisible(bool visible);
    engine::Routine AfterVote(unsigned showing);
    engine::Routine ShowResultsLater();
    bool IsShowing(unsigned showing) const { return showing == _showing && IsActiveAndEnabled(); }

    engine::Element* _rectSafeArea = nullptr;
    engine::Element* _rectResultScroll = nullptr;
    ScrollCue* _resultCue = nullptr;
    engine::Element* _rectLoaderArea = nullptr;
    engine::Element* _rectContinueButton = nullptr;
    AnonymousShowGhostLoading* _loaderGhost = nullptr;
    engine::RoutineHandle _afterVote;
    engine::SubscriptionList _subscriptions;
    // Bumped at every opening: a vote animation of an earlier showing leaves this one alone.
    unsigned _showing = 0;
};
