#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"
#include "play/HostContinue.h"
#include "engine/core/Vector2.h"
#include "net/protocol/SerializationExtensions.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class CanvasGroup;
class Element;
class Text;
} // namespace engine
class BusTimer;
class OnlyPlayerProfile;
class SelectRandomTwoPlayer;
class Voters;

enum class TitleSet { titleMain = 0, titleVoteNow = 1, titleResult = 2, none = 3 };

// The battle question (type 3): the server draws two players and everyone votes between them
// by tapping one of their pictures.
//
// Life of one showing: OnEnable resets the stage and plays the pair draw (every player in a
// grid, locks over all but the pair, then the pair's pictures take the fighters' places and the
// voter panel opens); taps and other players' votes fly voter tiles onto the pictures; the
// server's "result" makes sure every counted vote has flown, then shows each side's share; the
// host's Continue sends "changeQuestion". OnDisable drops the subscription and the copies.
class BattleGameMode final : public engine::Behaviour {
public:
    static constexpr const char* TAG = "BattleGameMode";

    // Stage positions (anchored, canvas units).
    static constexpr double CLOSE_Y = -70;
    static constexpr double BOY_X = -261;
    static constexpr double GIRL_X = 255;
    static constexpr double WIRE_DRAW_Y = 654;
    static constexpr double GRID_Y = 150;
    static constexpr engine::Vector2 QUESTION_BOX_DRAW{693, 2128};
    static constexpr double CANDIDATE_VOTE_Y = 354;
    static constexpr double WIRE_VOTE_Y = 1194;
    static constexpr double QUESTION_BOX_VOTE_Y = 1226;
    static constexpr double QUESTION_BOX_RESULT_Y = 776;
    static constexpr double CANDIDATE_RESULT_Y = -96;
    static constexpr double WIRE_RESULT_Y = 744;
    static constexpr double CONTINUE_REST_Y = -135;
    static constexpr double AFTER_DRAW_WAIT = 3.0;
    static constexpr double RESULT_DELAY = 0.5;

    static BattleGameMode* Create(engine::Element* canvas);

    void ActiveTitle(TitleSet set);
    void DisableAllVoters();
    void OnResultArrived();
    void ProcessOnResultArrived();
    void OnContinueButtonClick();
    void OnCloseButtonClick();

    // The share shown on a candidate: count / total × 100 in single precision, cut toward zero;
    // 0 when nobody voted.
    static int SharePercent(int voteCount, int totalVotes);

    // ---- State (tests) ------------------------------------------------------------------------
    bool ResultArrived() const { return _resultArrived; }
    bool CanChangeQuestion() const { return _canChangeQuestion; }
    Voters* GetVoters() const { return voters; }
    SelectRandomTwoPlayer* PairDraw() const { return selectTwoPlayer; }
    OnlyPlayerProfile* Candidate(int index) const { return index == 0 ? profilePlayer1 : profilePlayer2; }
    BusTimer* Timer() const { return busTimer; }
    const std::vector<engine::Element*>& ListVoters() const { return listVoters; }
    // The holder of candidate `index`'s name and share, drawn over the landed voters' faces.
    engine::Element* CandidateLabels(int index) const { return index == 0 ? _labelsPlayer1 : _labelsPlayer2; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Build();
    void FollowCandidates();
    void PlayEntry();
    void OnGridEntered();
    void OnQuestionBoxTurned();
    engine::Routine AfterDrawSequence();
    void OnBoyLeft(engine::Vector2 p1);
    void OnGirlLeft(engine::Vector2 p2);
    void OnCandidatesPlaced();
    engine::Routine ResultDelay();
    engine::Routine ResultSequence();
    engine::Routine ContinueSequence(double wait);
    void StartContinue();
    void WithdrawContinue();
    // Step 7 of the result: timer away, the result titles, the shares when there are any, and
    // the host's Continue in every case.
    void FinishResult(bool showShares);
    static bool IsInRoom(const std::string& id);
    void Fly(OnlyPlayerProfile* candidate, const std::string& userId, const std::optional<Vector2Data>& location);
    std::string Translate(const std::string& key, const std::vector<std::pair<std::string, std::string>>& params = {}) const;

    // ---- Fields, in the screen's order -----------------------------------------------------------
    engine::CanvasGroup* canvasGroupParentObject = nullptr;
    BusTimer* busTimer = nullptr;
    engine::Element* rectContinueButton = nullptr;
    engine::Element* rectCloseButton = nullptr;
    engine::Element* rectTitle = nullptr;
    engine::Element* rectSubTitle = nullptr;
    engine::Element* rectTitleVote = nullptr;
    engine::Element* rectSubTitleVote = nullptr;
    engine::Element* rectTitleResult = nullptr;
    engine::Element* rectSubTitleBattleOver = nullptr;
    engine::Element* rectVoteOfPlayer1 = nullptr;
    engine::Element* rectVoteOfPlayer2 = nullptr;
    OnlyPlayerProfile* profilePlayer1 = nullptr;
    OnlyPlayerProfile* profilePlayer2 = nullptr;
    engine::Element* rectBattleBoy = nullptr;
    engine::Element* rectBattleGirl = nullptr;
    engine::Element* rectBarbedWire = nullptr;
    engine::Element* rectQuestionBox = nullptr;
    engine::Text* txtQuestionNumber = nullptr;
    engine::Text* txtQuestion = nullptr;
    engine::Element* rectSelectTwoPlayer = nullptr;
    SelectRandomTwoPlayer* selectTwoPlayer = nullptr;
    Voters* voters = nullptr;
    std::vector<engine::Element*> listVoters;
    bool _resultArrived = false;
    bool _canChangeQuestion = false;
    std::string _selectedPlayer1;
    std::string _selectedPlayer2;
    // Set once the result event was taken: the draw's chained steps (tween callbacks) stop
    // there, so a late step cannot undo the result layout.
    bool _resultTaken = false;
    engine::Element* _labelsPlayer1 = nullptr;
    engine::Element* _labelsPlayer2 = nullptr;

    engine::SubscriptionList _subscriptions;
    engine::RoutineHandle _continueRoutine;
    HostContinue _hostContinue{[this] { StartContinue(); }, [this] { WithdrawContinue(); }};
};
