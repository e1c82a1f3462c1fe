/*
 * Floats a round flag button at the top right of the canvas. Create builds it hidden; it is then
 * shown either at once or with a slide, and activation runs OnEnable, which picks the flag from
 * the stored language. Visibility belongs to the root element, while taps belong to the Button on
 * imgSelectedLanguage, so the two are set independently.
 */
#include "app/placeholders/PlaceholderLanguageSelector.h"

#include "app/core/CustomLog.h"
#include "app/core/PreferenceHelper.h"
#include "engine/Engine.h"
#include "engine/core/Screen.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"

#include <QRegularExpression>

using namespace engine;

namespace {
constexpr double BUTTON_SIZE = 150;
constexpr double FLAG_SIZE = 118;
constexpr const char* TAG = "[LanguageSelector]";
} // namespace

PlaceholderLanguageSelector* PlaceholderLanguageSelector::Create(Element* canvas) {
    Element* root = canvas->AddChild(QStringLiteral("LanguageSelectorPopupView"));
    root->Stretch();
    // Inactive before the component is added, so OnEnable, which needs imgSelectedLanguage, does
    // not run ahead of Build().
    root->SetActive(false);
    auto* view = root->AddComponent<PlaceholderLanguageSelector>();
    view->Build();
    return view;
}

void PlaceholderLanguageSelector::Build() {
    rectPopupButton = GetElement()->AddChild(QStringLiteral("rectPopupButton"));
    rectPopupButton->SetAnchor({1, 1});
    rectPopupButton->SetPivot({1, 1});
    rectPopupButton->SetSizeDelta({BUTTON_SIZE, BUTTON_SIZE});
    const double top = GetEngine() ? GetEngine()->SafeInsetsInCanvas().top() : 0;
    // Anchor and pivot are the top right corner, so the offsets are negative: the right edge rests
    // 42 units in from the parent's edge, and the top edge clears the safe inset plus half a
    // margin.
    rectPopupButton->SetAnchoredPosition({BUTTON_X, -top - design::margin / 2});
    auto* disc = rectPopupButton->AddComponent<Image>();
    disc->SetShape(ImageShape::Circle);
    disc->SetColor(design::surface);
    disc->SetShadow(design::Shadow());

    imgSelectedLanguage = rectPopupButton->AddChild(QStringLiteral("imgSelectedLanguage"));
    imgSelectedLanguage->Place({0.5, 0.5}, {0, 0}, {FLAG_SIZE, FLAG_SIZE});
    auto* flag = imgSelectedLanguage->AddComponent<Image>();
    flag->SetShape(ImageShape::Circle);
    flag->SetPreserveAspect(true);
    auto* button = imgSelectedLanguage->AddComponent<Button>();
    design::UiKit::StyleButton(button);
    button->OnClick.AddListener([] { CustomLog::Log(TAG, "Language popup is not built yet"); });
}

void PlaceholderLanguageSelector::OnEnable() { ShowFlag(); }

void PlaceholderLanguageSelector::ShowFlag() {
    // Only plain codes reach the sprite loader: a stored value is outside input.
    static const QRegularExpression code(QStringLiteral("^[a-z]{2,3}$"));
    const QString lang = QString::fromStdString(PreferenceHelper::GetInstance().GetLanguage());
    Sprite sprite;
    // "de" loads flags/de; "en-US" or "DE" does not match and leaves the sprite null, which gives
    // the globe.
    if (code.match(lang).hasMatch()) sprite = Sprite::Load(QStringLiteral("flags/") + lang);
    auto* flag = imgSelectedLanguage->GetComponent<Image>();
    if (sprite.IsNull()) {
        flag->SetSprite(Sprite::Load(QStringLiteral("ui/icon-globe")));
        flag->SetColor(design::ink);
    } else {
        flag->SetSprite(sprite);
        // The same Image serves both cases, so the globe's ink tint has to be reset or it would
        // colour the flag.
        flag->SetColor(Qt::white);
    }
}

void PlaceholderLanguageSelector::AnimatedEnable() {
    ++_animatedEnables;
    GetElement()->SetActive(true);
    Tweens& tweens = GetEngine()->TweenManager();
    // A slide still running from an earlier call would compete for the same x. Because the end is
    // the constant BUTTON_X, cutting it short cannot shift the resting place.
    tweens.Kill(rectPopupButton);
    tweens.AnchorPosX(rectPopupButton, BUTTON_X, SLIDE_SECONDS).From(double(Screen::Width() / 2)).SetEase(Ease::OutElastic);
}

void PlaceholderLanguageSelector::LanguageSelectorVisible(bool value) { GetElement()->SetActive(value); }

void PlaceholderLanguageSelector::LanguageSelectorInteractable(bool value) {
    imgSelectedLanguage->GetComponent<Button>()->SetInteractable(value);
}

bool PlaceholderLanguageSelector::IsVisible() const { return GetElement()->ActiveSelf(); }
bool PlaceholderLanguageSelector::IsInteractable() const {
    return imgSelectedLanguage->GetComponent<Button>()->Interactable();
}
