#pragma once

#include <QString>

namespace engine { class Element; }

// The end screens' column: the screen's width less the margins and the side safe insets, the
// whole height, centred as the screen is, so the motion tables' y values (from the centre) hold
// on every phone while the cards use the width as the other screens do.
class EndColumn {
public:
    static engine::Element* Create(engine::Element* root, const QString& name = QStringLiteral("rectColumn"));
    // Spans `e` across its parent's width (less `inset` each side), `height` high, its centre at `y`.
    static void SpanWidth(engine::Element* e, double y, double height, double inset = 0);
};
