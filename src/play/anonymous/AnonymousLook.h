#pragma once

#include "engine/core/Vector2.h"

#include <QColor>
#include <QString>

namespace engine { class Element; }

// Sizes and places of the anonymous screen that its motion tables do not fix, in canvas units
// at 1284 x 2778. The tables' own numbers (838, 238, 186, 774, -135 ...) stay in the classes
// that run them.
namespace anonymouslook {

// The most players a room can seat (the reference server's default room size): the screen
// builds this many pills, voter slots and result rows.
inline constexpr int MAX_PLAYERS = 12;

// The question card (ui/question-card.svg, 1156 x 620) drawn at 90 %.
inline constexpr double CARD_SCALE = 0.9;
inline constexpr double CARD_WIDTH = 1156 * CARD_SCALE;
inline constexpr double CARD_HEIGHT = 620 * CARD_SCALE;

// The vote panel: pills in one column up to this many players, in two columns beyond.
inline constexpr int ONE_COLUMN_MAX = 6;
inline constexpr double PILL_GAP = 24;
// Room kept free between the question card's bottom and the vote panel's top.
inline constexpr double VOTE_PANEL_TOP_ROOM = 900;

// Voter slots of the waiting panel.
inline constexpr double SLOT_SIZE = 200;
inline constexpr double SLOT_GAP = 40;
inline constexpr int SLOTS_PER_ROW = 4;

// Result rows.
inline constexpr double ROW_PITCH = 200;
inline constexpr double ROW_HEIGHT = 172;
inline constexpr double RESULT_PANEL_TOP = 810; // from the top of the scrolling content
inline constexpr double RESULT_ROWS_TOP = 110;  // first row, from the panel's top

// A ghost figure drawn from shapes: body, face and two hands. Each hand carries a SoftMask
// (switched off and on by the ghost sequences) over its palm.
struct GhostParts {
    engine::Element* ghost = nullptr;
    engine::Element* handLeft = nullptr;
    engine::Element* handRight = nullptr;
};
// Where the hands rest before a ghost spreads them (left; the right one mirrors it).
inline constexpr double HAND_TUCKED_ANGLE = 60;
GhostParts BuildGhost(engine::Element* parent, const QString& name, double height);

// Turns a hand's mask on or off.
void SetHandMask(engine::Element* hand, bool on);

} // namespace anonymouslook
