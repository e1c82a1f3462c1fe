#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "state/ports/IQuestionTimer.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class Element;
class Slider;
} // namespace engine

// The question timer: a bar near the top of a question screen that fills from empty to full
// over the question's time limit and then announces, on this phone only, that time is up.
// The countdown is measured from the server's start time of the question against the engine's
// wall clock, so a late joiner or a screen re-shown after a reconnection sees where the
// question really stands, and every phone of a room runs out at about the same moment.
//
// Every question screen owns one (field `busTimer`):
//
//   busTimer = BusTimer::Create(rootOrSafeFrame);   // hangs from the parent's top edge, hidden
//   // opening:   busTimer->ResetTimer(); busTimer->BringBusTimer(true);
//   //   or:      busTimer->BringBusTimer(false); ... later busTimer->StartBusTimer(startedAt);
//   // result:    busTimer->ResetTimer(); busTimer->GetElement()->SetActive(false);
//   // leaving:   GameManager::LeaveBattle(busTimer)  (it is an IQuestionTimer)
//   _subscriptions += BusTimer::OnLocalTimerEnded.Subscribe([this] { _canVote = false; });
//
// The announcement only closes voting on this phone; the server's result ends the question.
// A countdown ends in exactly three ways: the announcement, ResetTimer(), or hiding the timer
// (its element inactive: the countdown routine stops with it, silently).
class BusTimer final : public engine::Behaviour, public IQuestionTimer {
public:
    static constexpr const char* TAG = "[BusTimer] ";

    // Resting place below the parent's top edge; it slides in from just above the edge.
    static constexpr double REST_Y = -160;
    static constexpr double BRING_DURATION = 0.75;
    // One countdown step: the bar eases to where the clock says, then the next step a second later.
    static constexpr double STEP_TWEEN_DURATION = 0.8;
    static constexpr double STEP_INTERVAL = 1.0;

    // Fired once when a countdown has filled the bar. Shared by every timer.
    static inline engine::Event<> OnLocalTimerEnded;

    // Where a countdown reads its two values when it starts. Unset ones read the game
    // controller's time limit per question and the store's question start time.
    struct Sources {
        std::function<int()> timeLimitPerQuestion; // whole seconds
        std::function<std::string()> questionStartedAt;
    };

    // Builds the timer as a child of `parent` (named `name`), anchored to its top centre and
    // hidden: track, fill area and fill, in the design system's look.
    static BusTimer* Create(engine::Element* parent, const QString& name = QStringLiteral("busTimer"),
                            Sources sources = {});

    void SetSources(Sources sources) { _sources = std::move(sources); }

    // Stops the running countdown, kills the bar's tweens and empties the bar. Leaves the timer's
    // visibility and a bring-in slide under way alone.
    void ResetTimer() override;
    // Shows the timer and slides it in (y from +its height to REST_Y, out-elastic). With
    // startOnBring the countdown starts from the store's question start time when the slide ends.
    void BringBusTimer(bool startOnBring);
    // Starts a countdown from this start time (Unix milliseconds in decimal), replacing one
    // that runs. On a hidden timer nothing runs.
    void StartBusTimer(const std::string& startedAt);

    // ---- State (screens, tests) ---------------------------------------------------------------
    engine::Slider* SliderBusTimer() const { return _sliderBusTimer; }
    engine::Element* RectBusTimer() const { return _rectBusTimer; }
    bool IsCounting() const { return _countdown.IsRunning(); }
    double Value() const;

    // The whole seconds from t0 to now, cut toward zero (negative while now is before t0).
    static std::int64_t ElapsedWholeSeconds(std::int64_t t0Ms, std::int64_t nowMs);
    // The start time text as milliseconds since the epoch; none when it is not a decimal number.
    static std::optional<std::int64_t> ParseStartedAt(const std::string& startedAt);

private:
    engine::Routine Countdown(int timeLimit, std::int64_t t0Ms);
    void Build();
    int ReadTimeLimit() const;
    std::string ReadStartedAt() const;
    std::int64_t NowMs() const;

    engine::Slider* _sliderBusTimer = nullptr;
    engine::Element* _rectBusTimer = nullptr;
    engine::RoutineHandle _countdown;
    Sources _sources;
};
