#include "app/placeholders/PlaceholderJoinGameView.h"

#include "app/core/PreferenceHelper.h"
#include "engine/Engine.h"
#include "engine/design/UiKit.h"

using namespace engine;

PlaceholderJoinGameView* PlaceholderJoinGameView::Create(Element* canvas) {
    Spec spec;
    spec.className = QStringLiteral("JoinGameView");
    spec.role = QStringLiteral("Room PIN");
    spec.icon = "ui/icon-lock";
    spec.gameState = GameState::Menu;
    spec.language = LanguageRequest::Hidden;
    spec.colorIndex = 2;
    return CreateAs<PlaceholderJoinGameView>(canvas, spec);
}

void PlaceholderJoinGameView::SetGeneratedPin(const std::string& pin) {
    _generatedPin = pin;
    PreferenceHelper::GetInstance().SetGamePin(pin);
}

void PlaceholderJoinGameView::Build() {
    PlaceholderScreen::Build();
    _txtPin = design::UiKit::Label(_rectCard, QStringLiteral("txtPin"), QString(), design::type::pin, design::accent,
                                   FontRole::Display, true);
    _txtPin->SetAnchors({0, 0}, {1, 0});
    _txtPin->SetPivot({0.5, 0});
    _txtPin->SetSizeDelta({-2 * design::margin, design::type::pin * 1.3});
    _txtPin->SetAnchoredPosition({0, 240});
    _txtPin->GetComponent<Text>()->SetWrap(false);
    // PIN characters on white need a darker shade of the accent to read.
    _txtPin->GetComponent<Text>()->SetColor(design::accent.darker(190));
}

void PlaceholderJoinGameView::OnEnable() {
    PlaceholderScreen::OnEnable();
    _txtPin->GetComponent<Text>()->SetText(createPin ? QString::fromStdString(_generatedPin) : QString());
    _txtDetail->GetComponent<Text>()->SetText(createPin ? QStringLiteral("Host mode: the room's PIN")
                                                        : QStringLiteral("Joining mode: type the host's PIN"));
}
