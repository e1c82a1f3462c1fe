#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

#include <QString>
#include <string>

namespace engine {
class Element;
class Text;
} // namespace engine

// The ghost that keeps a player company after the vote: it rises, raises the question card,
// waves, sinks away and leaves "waiting for the others" under the card.
class AnonymousShowGhostLoading final : public engine::Behaviour {
public:
    static constexpr double GHOST_START_Y = -1143;
    static constexpr double RISE_FROM_Y = -600;
    static constexpr double RISE_SECONDS = 0.35;
    static constexpr double HANDS_SECONDS = 0.35;
    static constexpr double CARD_WAIT_SECONDS = 0.35;
    static constexpr double WAVE_ANGLE = 20;
    static constexpr double WAVE_SECONDS = 0.75;
    static constexpr double SINK_Y = -700;
    static constexpr double SINK_SECONDS = 0.75;

    // Builds the loader (hidden) under `parent`, filling it.
    static AnonymousShowGhostLoading* Create(engine::Element* parent, const QString& name = QStringLiteral("loaderGhost"));

    // Fills the card and runs the ghost's sequence (the loader is shown by it).
    void BringLoadingGhost(const std::string& questionNumber, const std::string& question);

    engine::Element* rectGhostParent = nullptr;
    engine::Element* rectHandLeft = nullptr;
    engine::Element* rectHandRight = nullptr;
    engine::Element* rectTextLoading = nullptr;
    engine::Element* rectTextQuestionBox = nullptr;
    engine::Text* txtQuestionNumber = nullptr;
    engine::Text* txtQuestion = nullptr;

    bool IsCardRoutineRunning() const { return _cardRoutine.IsRunning(); }

protected:
    void OnEnable() override;

private:
    void Build();
    engine::Routine CardRoutine();

    engine::RoutineHandle _cardRoutine;
};
