#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"
#include "play/HostContinue.h"
#include "engine/core/Vector2.h"

#include <string>

namespace engine {
class Element;
class Image;
class Text;
} // namespace engine
namespace platform { class ILocalization; }
class BusTimer;
class ExposedWhoVotedMe;
class PlayerVoteSystemExposed;

// The exposed question (type 2): everyone votes for one player of the room, and the result
// exposes the most-voted player's picture, their share and who voted for them.
//
// Life of one showing: OnEnable resets the screen and plays the opening (two figures and a
// lightning bolt, then the question card and the vote box); a tile press sends "answer";
// the timer's end closes voting on this phone; the server's "result" plays the result
// sequence; the host's Continue sends "changeQuestion". OnDisable drops the subscriptions.
class ExposedGameMode final : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[ExposedGameMode] ";

    // Positions of the opening and the result (anchored, canvas units).
    static constexpr engine::Vector2 BOLT_START{915, 6221};
    static constexpr engine::Vector2 BOLT_END{93, -379};
    static constexpr engine::Vector2 GIRL_OPENING{0, 126};
    static constexpr engine::Vector2 BOY_OPENING{346, -321};
    static constexpr engine::Vector2 GIRL_VOTING{-345, -865};
    static constexpr engine::Vector2 BOY_VOTING{345, 380};
    static constexpr double GIRL_RESULT_OUT_Y = -1683;
    static constexpr double GIRL_BOX_RESULT_OUT_Y = -1533;
    static constexpr double GIRL_BOX_RESULT_Y = 531;
    static constexpr double CONTINUE_REST_Y = -135;
    static constexpr double SELF_VOTE_GROWTH = 70;
    static constexpr double RESULT_DELAY = 0.25;

    // Builds the screen under `canvas` in a root named "ExposedGameMode", hidden.
    static ExposedGameMode* Create(engine::Element* canvas);

    // A tile of the vote grid was pressed.
    void OnVoteCasted(engine::Element* objVoter);
    void OnLocalTimerEnded();
    void DisplayResult();
    void ProcessAfterResultArrived();
    void OnContinueButtonClick();
    void OnCloseButtonClick();

    // ---- State (tests) ------------------------------------------------------------------------
    bool ResultArrived() const { return _resultArrived; }
    bool CanVote() const { return _canVote; }
    bool CanChangeQuestion() const { return _canChangeQuestion; }
    BusTimer* Timer() const { return busTimer; }
    PlayerVoteSystemExposed* VoteSystem() const { return playerVoteSystem; }
    ExposedWhoVotedMe* WhoVotedMe() const { return exposedWhoVotedMe; }
    double OriginalHeight() const { return originalHeight; }
    // The girl's box height for the result before the own-votes line grows it.
    double ResultHeight() const { return _resultHeight; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();
    void PlayOpening();
    void OnGirlEntered();
    void OnBoyEntered();
    void OnBoySettled();
    engine::Routine SettleFigures();
    engine::Routine RevealBoxes();
    engine::Routine ResultRoutine();
    engine::Routine ResultSequence();
    engine::Routine ContinueRoutine();
    void StartContinue();
    void WithdrawContinue();
    void ShowResultTexts();
    // Whose voters the result's panel shows: the single winner, else this phone's player, and
    // nobody when no vote was cast.
    std::string ResultVotersOf() const;
    platform::ILocalization* Localization() const;
    std::string Translate(const std::string& key, const std::vector<std::pair<std::string, std::string>>& params = {}) const;

    // ---- Fields, in the screen's order -----------------------------------------------------------
    engine::Element* rectTextTitle = nullptr;
    engine::Element* rectTextSubTitle = nullptr;
    BusTimer* busTimer = nullptr;
    engine::Element* rectImgGirl = nullptr;
    engine::Element* rectImgBoy = nullptr;
    engine::Element* rectImgLightningBolt = nullptr;
    engine::Vector2 vector2GirlOriginal{720, 720};
    engine::Vector2 vector2GirlFinal{220, 220};
    engine::Vector2 vector2BoyOriginal{520, 520};
    engine::Vector2 vector2BoyFinal{200, 200};
    engine::Element* rectTxtBoxBoy = nullptr;
    engine::Element* rectTxtBoxGirl = nullptr;
    engine::Text* txtQuestionNumber = nullptr;
    engine::Text* txtQuestion = nullptr;
    engine::Element* objGirlTxtBoxTitle = nullptr;
    engine::Element* objPlayerPlaceHolder = nullptr;
    engine::Element* objWinnerPlayer = nullptr;
    engine::Image* imageWinnerPlayer = nullptr;
    engine::Element* txtWinnerTextElement = nullptr;
    engine::Text* txtWinnerText = nullptr;
    engine::Element* txtSelfVoteElement = nullptr;
    engine::Text* txtSelfVote = nullptr;
    ExposedWhoVotedMe* exposedWhoVotedMe = nullptr;
    engine::Element* rectContinueButton = nullptr;
    engine::Element* rectCloseButton = nullptr;
    double originalHeight = 1080;
    PlayerVoteSystemExposed* playerVoteSystem = nullptr;
    bool _resultArrived = false;
    bool _canVote = false;
    bool _canChangeQuestion = false;
    // Set once the result event was taken: the opening's chained steps (tween callbacks that
    // would start new routines) stop there, so a late step cannot undo the result layout.
    bool _resultTaken = false;
    double _resultHeight = 0;

    engine::SubscriptionList _subscriptions;
    engine::RoutineHandle _continueRoutine;
    HostContinue _hostContinue{[this] { StartContinue(); }, [this] { WithdrawContinue(); }};
};
