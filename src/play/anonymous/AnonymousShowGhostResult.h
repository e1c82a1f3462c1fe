#pragma once

#include "engine/core/Component.h"

#include <QString>

namespace engine { class Element; }

// The ghost that rises under the result rows and spreads its hands.
class AnonymousShowGhostResult final : public engine::Component {
public:
    static constexpr double RISE_FROM_Y = -600;
    static constexpr double RISE_SECONDS = 0.35;
    static constexpr double HANDS_SECONDS = 0.35;

    // Builds the ghost (hidden) inside `parent`, which clips it while it is below.
    static AnonymousShowGhostResult* Create(engine::Element* parent, const QString& name = QStringLiteral("anonymousGhost"));

    void ShowGhostForResults();

    engine::Element* rectGhostParent = nullptr;
    engine::Element* rectHandLeft = nullptr;
    engine::Element* rectHandRight = nullptr;
};
