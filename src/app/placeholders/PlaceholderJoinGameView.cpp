/*
 * Adds a PIN chip to the common placeholder card and fills it each time the screen is shown. The
 * setters leave the labels alone, so they must be called before activation, as
 * ViewManager::ShowJoinGameView does; OnEnable then turns the stored mode and PIN into text.
 */
#include "app/placeholders/PlaceholderJoinGameView.h"

#include "app/core/PreferenceHelper.h"
#include "engine/Engine.h"
#include "engine/design/UiKit.h"

using namespace engine;

namespace {
constexpr double PIN_CHIP_WIDTH = 760;
} // namespace

PlaceholderJoinGameView* PlaceholderJoinGameView::Create(Element* canvas) {
    Look look;
    look.className = QStringLiteral("JoinGameView");
    look.role = QStringLiteral("Room PIN");
    look.icon = "ui/icon-lock";
    look.gameState = GameState::Menu;
    look.language = LanguageRequest::Hidden;
    look.colorIndex = 2;
    return CreateAs<PlaceholderJoinGameView>(canvas, look);
}

void PlaceholderJoinGameView::SetGeneratedPin(const std::string& pin) {
    _generatedPin = pin;
    // Also kept in the preferences, apart from the copy this screen displays.
    PreferenceHelper::GetInstance().SetGamePin(pin);
}

void PlaceholderJoinGameView::Build() {
    // The base builds _rectCard, the chip's parent, so it has to run first.
    PlaceholderScreen::Build();
    // The PIN in accent characters on an ink chip: accent reads on dark, never on white.
    _rectPinChip = _rectCard->AddChild(QStringLiteral("rectPinChip"));
    _rectPinChip->Place({0.5, 0}, {0, 150}, {PIN_CHIP_WIDTH, design::type::pin * 1.4});
    auto* chip = _rectPinChip->AddComponent<Image>();
    chip->SetShape(ImageShape::Pill);
    chip->SetColor(design::ink);
    chip->SetRaycastTarget(false);
    _txtPin = design::UiKit::Label(_rectPinChip, QStringLiteral("txtPin"), QString(), design::type::pin, design::accent,
                                   FontRole::Display, true);
    _txtPin->Stretch();
    // On a stretched label a negative width delta leaves one margin free on either side; a long
    // PIN then shrinks towards the title size rather than wrapping.
    _txtPin->SetSizeDelta({-2 * design::margin, 0});
    _txtPin->GetComponent<Text>()->SetWrap(false);
    _txtPin->GetComponent<Text>()->SetMinFontSize(design::type::title);
    _rectPinChip->SetActive(false);
}

void PlaceholderJoinGameView::OnEnable() {
    PlaceholderScreen::OnEnable();
    _txtPin->GetComponent<Text>()->SetText(createPin ? QString::fromStdString(_generatedPin) : QString());
    // Joining mode hides the chip, though a PIN from an earlier host mode stays in _generatedPin.
    _rectPinChip->SetActive(createPin);
    _txtDetail->GetComponent<Text>()->SetText(createPin ? QStringLiteral("Host mode: the room's PIN")
                                                        : QStringLiteral("Joining mode: type the host's PIN"));
}
