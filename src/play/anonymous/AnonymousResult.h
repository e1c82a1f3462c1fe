#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "engine/core/SubscriptionList.h"
#include "play/HostContinue.h"

#include <QString>
#include <vector>

namespace engine {
class Element;
class Slider;
class Text;
} // namespace engine
class AnonymousResultPlayerItem;
class AnonymousShowGhostResult;

// The tally of an anonymous question without who voted for whom: one row per player with a
// bar and the share of the votes, the ghost below, and on the host's phone a Continue that sends
// "changeQuestion" once per showing (also on a phone that becomes the host while it shows). It
// reads only the store's result.
class AnonymousResult final : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[AnonymousResult] ";
    static constexpr double RESET_HEIGHT = 1830;
    static constexpr double SIZE_SECONDS = 0.5;
    static constexpr double STUB = 0.3; // every bar starts at 30 % of its length
    static constexpr double VALUE_X = -60;
    static constexpr double BOX_WAIT = 1.0;
    static constexpr double BOX_Y = 774;
    static constexpr double BOX_SECONDS = 0.5;
    static constexpr double BAR_SECONDS = 0.5;
    static constexpr double CONTINUE_Y = -135;
    static constexpr double CONTINUE_SECONDS = 0.5;

    struct Layout {
        double panelHeight;
        double ghostBlockY;
    };
    // The panel's height and the ghost block's y for a number of rows.
    static Layout LayoutFor(int numberOfPlayers);
    // count / total x 100 in single precision, cut toward zero; 0 without votes.
    static int DisplayPercentage(int voteCount, int totalVotes);

    // Builds the panel (hidden) inside the scrolling `content`; the ghost block goes there too.
    // `questionBox` is the screen's own question box; `continueButton` the host's button.
    static AnonymousResult* Create(engine::Element* content, engine::Element* questionBox,
                                   engine::Element* continueButton);

    void ResetResultScreen();
    void SetPositionAndHeight(int numberOfPlayers);
    void OnContinueButtonClicked();

    AnonymousShowGhostResult* anonymousGhost = nullptr;
    engine::Element* rectGhostModuleParent = nullptr;
    engine::Element* rectQuestionBox = nullptr;
    std::vector<AnonymousResultPlayerItem*> listPlayers;
    std::vector<engine::Slider*> listVoteSlider;
    std::vector<engine::Text*> listVoteValue;
    engine::Element* rectContinueButton = nullptr;
    int _totalPlayers = 0;
    bool _canChangeQuestion = false;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build(engine::Element* content);
    engine::Routine SetVoteValues(int rows);
    engine::Routine ShowContinueAfterWait();
    void WithdrawContinue();
    void FitContent(const Layout& layout);

    int _rows = 0;
    engine::SubscriptionList _subscriptions; // while visible
    engine::RoutineHandle _continueRoutine;
    HostContinue _hostContinue{[this] { _continueRoutine = StartRoutine(ShowContinueAfterWait()); },
                               [this] { WithdrawContinue(); }};
};
