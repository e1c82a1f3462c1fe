/*
 * Builds the card's image and its two labels from measurements in the sprite's own units, each
 * multiplied by `scale`. Both texts start empty, and the caller fills them through the returned
 * pointers.
 */
#include "play/anonymous/QuestionCard.h"

#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/design/UiKit.h"

using namespace engine;

namespace {
// The sprite's own geometry: tab x 418-738, y 0-96; text area x 72-1084, y 130-500.
constexpr double W = 1156, H = 620;
// Measured from the sprite's top left corner with y downwards; Build turns these into offsets from
// the box's anchors.
constexpr double TAB_LEFT = 418, TAB_RIGHT = 738, TAB_BOTTOM = 96;
constexpr double TEXT_LEFT = 72, TEXT_RIGHT = 1084, TEXT_TOP = 130, TEXT_BOTTOM = 500;
} // namespace

QuestionCard QuestionCard::Build(Element* parent, const QString& name, double scale) {
    QuestionCard card;
    card.box = parent->AddChild(name);
    card.box->SetSizeDelta({W * scale, H * scale});
    auto* image = card.box->AddComponent<Image>();
    image->SetSprite(Sprite::Load(QStringLiteral("ui/question-card")));
    image->SetRaycastTarget(false);

    Element* number = design::UiKit::Label(card.box, QStringLiteral("txtQuestionNumber"), QString(),
                                           design::type::body * scale, design::ink, FontRole::Display, true);
    number->SetAnchors({0.5, 1}, {0.5, 1});
    number->SetPivot({0.5, 1});
    number->SetSizeDelta({(TAB_RIGHT - TAB_LEFT) * scale, TAB_BOTTOM * scale});
    // The tab's middle against the card's: (418 + 738) / 2 - 1156 / 2 = 0, so the number is
    // centred for this sprite.
    number->SetAnchoredPosition({((TAB_LEFT + TAB_RIGHT) / 2 - W / 2) * scale, 0});
    card.number = number->GetComponent<Text>();
    card.number->SetWrap(false);
    card.number->SetRaycastTarget(false);

    Element* question = design::UiKit::Label(card.box, QStringLiteral("txtQuestion"), QString(),
                                             design::type::question * scale, design::ink, FontRole::Display, true);
    question->SetAnchors({0, 0}, {1, 1});
    question->SetPivot({0.5, 0.5});
    // The label stretches with the box, so its size is what the margins take away: 72 + 72 = 144
    // across and 130 + 120 = 250 down. The unequal top and bottom margins then move its centre
    // down by 5, before scaling.
    question->SetSizeDelta({-(TEXT_LEFT + (W - TEXT_RIGHT)) * scale, -(TEXT_TOP + (H - TEXT_BOTTOM)) * scale});
    question->SetAnchoredPosition({(TEXT_LEFT - (W - TEXT_RIGHT)) / 2 * scale, -(TEXT_TOP - (H - TEXT_BOTTOM)) / 2 * scale});
    card.question = question->GetComponent<Text>();
    card.question->SetMinFontSize(design::type::questionMin * scale);
    card.question->SetRaycastTarget(false);
    return card;
}
