#pragma once

#include "end/ceremony/EndServices.h"
#include "end/ceremony/ShareApp.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
#include "net/protocol/SocketModels.h"
#include "state/PlayerDataClass.h"

#include <map>

#include <optional>
#include <string>
#include <vector>

namespace engine { class Element; }
class OnlyPlayerProfile;

// The podium after the last question: the winner with picture, name and the question that made
// them win, two honourable mentions with picture, question and their share of its votes. It
// closes the game server connection as it opens, plays its entry (ending in the six trumpets
// swaying), and offers sharing a screenshot to two apps and playing again.
class CeremonyView : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[CeremonyView]";
    static constexpr const char* SHARE_BUTTON_TEXT = "GENERAL SHARE";

    // Where the entry brings each part (anchored positions in the canvas's units).
    static constexpr double WINNER_Y = 537;
    static constexpr double RUNNER_UP_1_Y = -363.5;
    static constexpr double RUNNER_UP_2_Y = -705.5;
    static constexpr double RESTART_Y = -1132.5;
    static constexpr double SNAPCHAT_X = -414;
    static constexpr double INSTAGRAM_X = 433.5;
    static constexpr engine::Vector2 STAR_LEFT_TO{-380, -60};
    static constexpr engine::Vector2 STAR_MIDDLE_TO{0, 19.5};
    static constexpr engine::Vector2 STAR_RIGHT_TO{380, -60};
    static constexpr double STAR_ELASTIC_AMPLITUDE = 1.15;
    // The trumpets' sway.
    static constexpr double SWAY_START_WAIT = 0.01;
    static constexpr double SWAY_LEG_SECONDS = 0.75;
    static constexpr double SWAY_DELAY_MIN = 0.25;
    static constexpr double SWAY_DELAY_MAX = 0.75;
    static constexpr double SWAY_OFFSET = 30;

    // Builds the screen under `canvas` in a root named "CeremonyView", hidden.
    static CeremonyView* Create(engine::Element* canvas, EndServices services = {});

    void OnSnapchatButtonClick();
    void OnInstagramButtonClick();
    // Asks for the store review, then opens player entry (without waiting for the review).
    void OnRestartButtonClick();
    // Captures the screen and shares it to `app`, or offers the general share when that app is
    // missing.
    void StartShare(ShareApp app);

    // ---- State (tests, automation) -----------------------------------------------------------
    const std::optional<SocketModels::CeremonyDataObject>& WinnerData() const { return _dataWinner; }
    const std::optional<SocketModels::CeremonyDataObject>& RunnerUp1Data() const { return _dataRunnerUp1; }
    const std::optional<SocketModels::CeremonyDataObject>& RunnerUp2Data() const { return _dataRunnerUp2; }
    // The share of an award's question votes as shown ("66%"): cut toward zero, 0 of 0 is 0.
    static int VotePercentage(const SocketModels::CeremonyDataObject& data);
    // The award's question in `language`; English, then any text when that one is missing.
    static std::string QuestionText(const SocketModels::CeremonyDataObject& data, const std::string& language);
    void SetServices(EndServices services) { _services = std::move(services); }

    // The parts, named as their elements.
    engine::Element* rectStarLeft = nullptr;
    engine::Element* rectStarRight = nullptr;
    engine::Element* rectStarMiddle = nullptr;
    engine::Vector2 posStarLeftOriginal;
    engine::Vector2 posStarMiddleOriginal;
    engine::Vector2 posStarRightOriginal;
    engine::Sprite spriteGrayPlaceholder;
    engine::Element* rectWinnerParent = nullptr;
    engine::Element* txtWinnerName = nullptr;
    engine::Element* txtWinnerQuestion = nullptr;
    engine::Element* imgWinnerPFP = nullptr;
    engine::Element* rectHonorableMentionsTitle = nullptr;
    engine::Element* imgRunnerUp1 = nullptr;
    engine::Element* rectRunnerUp1 = nullptr;
    OnlyPlayerProfile* runnerUp1 = nullptr;       // on imgRunnerUp1
    engine::Element* txtNameRunnerUp1 = nullptr; // ours: who the mention is
    engine::Element* txtQuestionRunnerUp1 = nullptr;
    engine::Element* txtPercentageVotesRunnerUp1 = nullptr;
    engine::Element* imgRunnerUp2 = nullptr;
    engine::Element* rectRunnerUp2 = nullptr;
    OnlyPlayerProfile* runnerUp2 = nullptr;
    engine::Element* txtNameRunnerUp2 = nullptr;
    engine::Element* txtQuestionRunnerUp2 = nullptr;
    engine::Element* txtPercentageVotesRunnerUp2 = nullptr;
    engine::Element* rectTLT = nullptr;
    engine::Element* rectTLM = nullptr;
    engine::Element* rectTLB = nullptr;
    engine::Element* rectTRT = nullptr;
    engine::Element* rectTRM = nullptr;
    engine::Element* rectTRB = nullptr;
    engine::Vector2 posOriTLT, posOriTLM, posOriTLB, posOriTRT, posOriTRM, posOriTRB;
    engine::Element* rectSnapchat = nullptr;
    engine::Element* rectRestart = nullptr;
    engine::Element* rectInstagram = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Trumpet {
        engine::Element* rect;
        engine::Vector2 rest;
        engine::Vector2 offset;
    };

    void Build();
    void BuildWinner(engine::Element* root);
    engine::Element* BuildRunnerUp(engine::Element* root, int position, double y, OnlyPlayerProfile** profile,
                                   engine::Element** img,
                                   engine::Element** name, engine::Element** question, engine::Element** percentage);
    void BuildTrumpets(engine::Element* root);
    void BuildButtons(engine::Element* root);

    // The roster's entry, or the one a showing before the connection closed found.
    PlayerPtr FindPlayer(const std::string& playerID);
    void FillWinner(const std::string& language);
    void FillRunnerUp(const std::optional<SocketModels::CeremonyDataObject>& data, const std::string& language,
                      OnlyPlayerProfile* profile, engine::Element* name, engine::Element* question,
                      engine::Element* percentage);
    void PlaceRunnerUpQuestion(engine::Element* name, engine::Element* question);
    void ResetTrumpets();
    void PlayEntryAnimation();
    void StopEntryAnimation();
    engine::Routine TrumpetSway();
    engine::Routine ShareRoutine(ShareApp app);
    void OpenShareSheet(const std::string& file, const std::string& targetPackage);
    std::vector<Trumpet> Trumpets() const;

    EndServices _services;
    std::optional<SocketModels::CeremonyDataObject> _dataWinner;
    std::optional<SocketModels::CeremonyDataObject> _dataRunnerUp1;
    std::optional<SocketModels::CeremonyDataObject> _dataRunnerUp2;
    // Bumped when the screen is hidden: an entry step that completes later starts nothing.
    unsigned _generation = 0;
    std::map<std::string, PlayerPtr> _knownPlayers;
    engine::SubscriptionList _subscriptions;
};
