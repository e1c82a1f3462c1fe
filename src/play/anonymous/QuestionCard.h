#pragma once

#include <QString>

namespace engine {
class Element;
class Text;
} // namespace engine

// The question card (ui/question-card.svg): "3/10" in the accent tab, the question below it.
// The anonymous screen's question box and the ghost's card are both one of these.
struct QuestionCard {
    engine::Element* box = nullptr;
    engine::Text* number = nullptr;
    engine::Text* question = nullptr;

    // Built centred in `parent` at `scale` of the sprite's 1156 x 620.
    static QuestionCard Build(engine::Element* parent, const QString& name, double scale);
};
