/*
 * Builds the floating flag button and the language popup in code, then carries a choice from
 * toggle to app to server. Any toggle change runs UpdateToggles, which records the selected index
 * and calls UpdateLanguage for the flag, the stored preference and the texts. Done locks the
 * controls, finds a push token and posts the registration; OnRegistrationAnswered ends each such
 * request, whether accepted or not. Codes, flag sprites and toggles live in three vectors that
 * share one index, so their order must stay the same. Services must be stored before Build,
 * because the texts take their localization while being built.
 */
#include "app/language/LanguageSelectorPopupView.h"

#include "app/access/ComfortToggles.h"
#include "app/core/CustomLog.h"
#include "app/core/PreferenceHelper.h"
#include "app/language/LanguageNames.h"
#include "app/language/LocalizedText.h"
#include "device/Extensions.h"
#include "device/VibrateOnClick.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/SoftMask.h"
#include "engine/components/Text.h"
#include "engine/components/Toggle.h"
#include "engine/components/ToggleGroup.h"
#include "engine/core/Screen.h"
#include "engine/design/UiKit.h"
#include "net/rest/ApiController.h"
#include "platform/IDevice.h"
#include "platform/ILocalization.h"
#include "platform/IPush.h"
#include "state/ports/IPopups.h"

#include <algorithm>

using namespace engine;
using design::UiKit;

namespace {

// The floating button: a white disc with the flag inside, at the top right of the safe area.
constexpr double BUTTON_SIZE = 150;
// Inside the 150 disc this leaves a white ring of (150 - 118) / 2 = 16 around the flag.
constexpr double FLAG_SIZE = 118;

// The popup card, top to bottom: title, two columns of toggles, Done.
constexpr double CARD_PADDING = 56;
constexpr double TITLE_TOP = 64;
constexpr double TITLE_HEIGHT = 130;
// 64 + 130 + 32 = 226, measured down from the card's top edge.
constexpr double GRID_TOP = TITLE_TOP + TITLE_HEIGHT + 32;
// BuildToggle shifts column 0 one way and any other column the opposite way, so its placement is
// written for exactly two columns.
constexpr int GRID_COLUMNS = 2;
constexpr double CELL_HEIGHT = 148;
constexpr double CELL_GAP = 20;
constexpr double GRID_TO_DONE = 48;
// In a cell 148 high this leaves (148 - 104) / 2 = 22 above and below, the same as CELL_INSET at
// the side.
constexpr double CELL_FLAG_SIZE = 104;
constexpr double CELL_INSET = 22;
constexpr double CHECK_SIZE = 64;
constexpr double DIM_ALPHA = 0.6;
constexpr double SELECTED_OUTLINE = 6;

// The colour comes in by value, so the shared design colours keep their own alpha.
QColor WithAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// The flags are 3:2 rectangles; shown round, a circle cut from their middle covers the disc.
constexpr double FLAG_ASPECT = 1.5;

// Makes `disc` a round window onto a flag; answers the flag's image (child "imgFlag").
Image* MakeRoundFlag(Element* disc, double size, const Sprite& flag) {
    auto* shape = disc->GetComponent<Image>();
    if (!shape) shape = disc->AddComponent<Image>();
    shape->SetShape(ImageShape::Circle);
    shape->SetColor(Qt::white);
    // The white circle only gives the mask its shape; with the mask graphic hidden it is not drawn
    // itself.
    disc->AddComponent<SoftMask>()->SetShowMaskGraphic(false);
    Element* picture = disc->AddChild(QStringLiteral("imgFlag"));
    // For the button's 118 disc the picture is 177 x 118, so 29.5 is cut off at each side and the
    // full height stays visible.
    picture->Place({0.5, 0.5}, {0, 0}, {size * FLAG_ASPECT, size});
    auto* image = picture->AddComponent<Image>();
    image->SetSprite(flag);
    image->SetRaycastTarget(false);
    return image;
}

} // namespace

// The position in this list is the index used for toggles, sprites and _selectedToggleIndex. A
// code added here also needs a sprite under flags/, and the card grows by itself when a new row is
// needed.
const std::vector<std::string>& LanguageSelectorPopupView::OfferedLanguages() {
    static const std::vector<std::string> codes = {"da", "de", "en", "es", "fi", "fr", "it", "nb", "nl", "pt", "sv"};
    return codes;
}

// All service pointers are null here. SetServices can supply them later, but the popup's texts are
// already attached by then and keep using LocalizedText's default localization.
LanguageSelectorPopupView* LanguageSelectorPopupView::Create(Element* canvas) { return Create(canvas, Services{}); }

LanguageSelectorPopupView* LanguageSelectorPopupView::Create(Element* canvas, const Services& services) {
    Element* root = canvas->AddChild(QStringLiteral("LanguageSelectorPopupView"));
    root->Stretch();
    root->SetActive(false);
    auto* view = root->AddComponent<LanguageSelectorPopupView>();
    // Must come before Build, which hands the localization to the title, the Done label and the
    // language names.
    view->_services = services;
    view->Build();
    // Set here as well as in Awake, so the pointer is valid when Create returns, whether or not
    // Awake has run by then.
    Instance = view;
    return view;
}

LanguageSelectorPopupView::~LanguageSelectorPopupView() {
    *_alive = false;
    // The comparison keeps an older view, destroyed late, from clearing the pointer of a newer
    // one.
    if (Instance == this) Instance = nullptr;
}

void LanguageSelectorPopupView::Awake() { Instance = this; }

void LanguageSelectorPopupView::OnDestroy() {
    *_alive = false;
    // The toggle handlers capture this, so they are dropped before the view goes away.
    _toggleSubscriptions.Clear();
    if (Instance == this) Instance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Building

void LanguageSelectorPopupView::Build() {
    // Codes and sprites have to be complete before BuildPopup, since BuildToggle reads both by
    // index.
    strLanguageCode = OfferedLanguages();
    for (const std::string& code : strLanguageCode)
        spritesLanguage.push_back(Sprite::Load(QStringLiteral("flags/") + QString::fromStdString(code)));
    // Drawing order: the popup's dim and card under the button, so the button stays on top.
    BuildPopup(GetElement());
    BuildButton(GetElement());
    // Index 0 matches the initial _selectedToggleIndex. This flag stays on the button until Start
    // finds the stored language among those offered, or until a toggle changes.
    if (!spritesLanguage.empty()) ShowOnButton(spritesLanguage[0]);
}

void LanguageSelectorPopupView::BuildButton(Element* root) {
    rectPopupButton = root->AddChild(QStringLiteral("rectPopupButton"));
    rectPopupButton->SetAnchor({1, 1});
    rectPopupButton->SetPivot({1, 1});
    rectPopupButton->SetSizeDelta({BUTTON_SIZE, BUTTON_SIZE});
    // Without an engine the inset counts as 0, and the button sits half a margin below the canvas
    // top.
    const double top = GetEngine() ? GetEngine()->SafeInsetsInCanvas().top() : 0;
    rectPopupButton->SetAnchoredPosition({BUTTON_X, -top - design::margin / 2});
    auto* disc = rectPopupButton->AddComponent<Image>();
    disc->SetShape(ImageShape::Circle);
    disc->SetColor(design::surface);
    disc->SetShadow(design::Shadow());
    // The outer disc lets touches through; the flag's own round element, which carries the Button,
    // is the one to receive them.
    disc->SetRaycastTarget(false);

    imgSelectedLanguage = rectPopupButton->AddChild(QStringLiteral("imgSelectedLanguage"));
    imgSelectedLanguage->Place({0.5, 0.5}, {0, 0}, {FLAG_SIZE, FLAG_SIZE});
    // The sprite is empty at this point; Build fills it through ShowOnButton once the button
    // exists.
    _buttonFlag = MakeRoundFlag(imgSelectedLanguage, FLAG_SIZE, Sprite());
    auto* button = imgSelectedLanguage->AddComponent<Button>();
    UiKit::StyleButton(button);
    button->OnClick.AddListener([this] { OnLanguagePopupButtonClick(); });
    VibrateOnClick::AttachTo(imgSelectedLanguage);
    // Sound and motion beside it: they come, go and slide with the button.
    _comfortToggles = ComfortToggles::Attach(rectPopupButton);
}

void LanguageSelectorPopupView::BuildPopup(Element* root) {
    imgPopupDim = root->AddChild(QStringLiteral("imgPopupDim"));
    imgPopupDim->Stretch();
    // The dim starts fully transparent, so the first opening has something to fade in from.
    imgPopupDim->AddComponent<Image>()->SetColor(WithAlpha(design::ink, 0));
    imgPopupDim->SetActive(false);

    languagePopup = root->AddChild(QStringLiteral("languagePopup"));
    languagePopup->Stretch();
    // Positive y points up, so the closed popup waits one canvas height above its open position
    // and slides down into view.
    languagePopup->SetAnchoredPosition({0, POPUP_CLOSED_Y});

    // Integer division rounded up: 11 languages in 2 columns give (11 + 2 - 1) / 2 = 6 rows, the
    // last holding a single toggle.
    const int rows = (int(strLanguageCode.size()) + GRID_COLUMNS - 1) / GRID_COLUMNS;
    // Six rows have five gaps between them: 6 * 148 + 5 * 20 = 988.
    const double gridHeight = rows * CELL_HEIGHT + (rows - 1) * CELL_GAP;
    // With the current list this is 226 + 988 + 48 + 56 = 1318 plus the height of the Done button.
    // The card follows the number of languages but has no upper limit and does not scroll.
    const double cardHeight = GRID_TOP + gridHeight + GRID_TO_DONE + design::buttonHeight + CARD_PADDING;

    rectLanguageCard = UiKit::MakeCard(languagePopup, QStringLiteral("rectLanguageCard"), design::Popup());
    // The anchors span the full width at half height, so the negative width below leaves one
    // margin free on either side and the card is centred vertically.
    rectLanguageCard->SetAnchors({0, 0.5}, {1, 0.5});
    rectLanguageCard->SetSizeDelta({-2 * design::margin, cardHeight});

    Element* title = UiKit::Label(rectLanguageCard, QStringLiteral("txtLanguageTitle"), QString(), design::type::title,
                                  design::ink, FontRole::Display, true);
    title->SetAnchors({0, 1}, {1, 1});
    title->SetPivot({0.5, 1});
    title->SetSizeDelta({-2 * CARD_PADDING, TITLE_HEIGHT});
    title->SetAnchoredPosition({0, -TITLE_TOP});
    // With wrapping off, a long translated title can shrink to 60% of its size to stay on its
    // single line.
    title->GetComponent<Text>()->SetMinFontSize(design::type::title * 0.6);
    title->GetComponent<Text>()->SetWrap(false);
    LocalizedText::Attach(title, "LANGUAGE_TITLE", {}, _services.localization);

    Element* grid = rectLanguageCard->AddChild(QStringLiteral("rectToggles"));
    grid->SetAnchors({0, 1}, {1, 1});
    grid->SetPivot({0.5, 1});
    grid->SetSizeDelta({-2 * CARD_PADDING, gridHeight});
    grid->SetAnchoredPosition({0, -GRID_TOP});
    // The group has to exist before the loop, because BuildToggle fetches it from the grid for
    // each toggle.
    grid->AddComponent<ToggleGroup>()->SetAllowSwitchOff(false);
    for (int i = 0; i < int(strLanguageCode.size()); ++i) {
        // Index 10, the eleventh language, lands in row 5, column 0, at y = -5 * (148 + 20) =
        // -840.
        const int row = i / GRID_COLUMNS, column = i % GRID_COLUMNS;
        BuildToggle(grid, i, column, -row * (CELL_HEIGHT + CELL_GAP), 0, CELL_HEIGHT);
    }

    btnDone = UiKit::MakeButton(rectLanguageCard, QStringLiteral("btnDone"), QString(), design::PrimaryButton());
    btnDone->SetAnchors({0, 0}, {1, 0});
    btnDone->SetPivot({0.5, 0});
    btnDone->SetSizeDelta({-2 * CARD_PADDING, design::buttonHeight});
    btnDone->SetAnchoredPosition({0, CARD_PADDING});
    LocalizedText::Attach(btnDone->Find(QStringLiteral("txtLabel")), "BTN_DONE", {}, _services.localization);
    btnDone->GetComponent<Button>()->OnClick.AddListener([this] { OnDoneButtonClick(); });
    VibrateOnClick::AttachTo(btnDone);

    // Hidden only after everything is built; LanguagePopupVisible(true) switches it on again
    // before sliding it in.
    languagePopup->SetActive(false);
}

// Builds one cell and appends its toggle to togglesLanguage, so it has to be called in index order
// for the vectors to stay aligned. The cell's width comes from its anchors, not from a parameter.
Element* LanguageSelectorPopupView::BuildToggle(Element* grid, int index, double column, double y, double /*width*/,
                                                double height) {
    const std::string& code = strLanguageCode[size_t(index)];
    // Two columns of equal width with one gap between them.
    Element* cell = grid->AddChild(QStringLiteral("toggle_") + QString::fromStdString(code));
    // The column arrives as a double on purpose: 1.0 / 2 gives 0.5, while whole numbers would give
    // 0 and put both columns at the left edge.
    cell->SetAnchors({column / GRID_COLUMNS, 1}, {(column + 1) / GRID_COLUMNS, 1});
    cell->SetPivot({0.5, 1});
    cell->SetSizeDelta({-CELL_GAP, height});
    // The narrowed cell would sit 10 in from each side of its half. Moving it outwards by 10 puts
    // its outer edge flush with the grid's edge, in line with the title and the Done button.
    cell->SetAnchoredPosition({column == 0 ? -CELL_GAP / 2 : CELL_GAP / 2, y});
    auto* background = cell->AddComponent<Image>();
    background->SetCornerRadius(design::radius::input);
    background->SetColor(WithAlpha(design::inkMuted, 0.1));

    Element* selected = cell->AddChild(QStringLiteral("imgSelected"));
    selected->Stretch();
    auto* highlight = selected->AddComponent<Image>();
    highlight->SetCornerRadius(design::radius::input);
    highlight->SetColor(WithAlpha(design::secondary, 0.18));
    highlight->SetOutline(SELECTED_OUTLINE, design::secondary);
    // The highlight, check mark, flag and label all opt out of raycasts, which leaves touches to
    // the cell's background and so to the Toggle on the same element.
    highlight->SetRaycastTarget(false);
    Element* check = selected->AddChild(QStringLiteral("imgCheck"));
    check->Place({1, 0.5}, {-CELL_INSET, 0}, {CHECK_SIZE, CHECK_SIZE});
    auto* checkImage = check->AddComponent<Image>();
    checkImage->SetSprite(Sprite::Load(QStringLiteral("ui/icon-check")));
    checkImage->SetColor(design::secondary);
    checkImage->SetRaycastTarget(false);

    Element* disc = cell->AddChild(QStringLiteral("rectFlag"));
    disc->Place({0, 0.5}, {CELL_INSET, 0}, {CELL_FLAG_SIZE, CELL_FLAG_SIZE});
    Image* flagImage = MakeRoundFlag(disc, CELL_FLAG_SIZE, spritesLanguage[size_t(index)]);
    disc->GetComponent<Image>()->SetRaycastTarget(false);

    // Each language is named in its own words, from its own table.
    const double labelLeft = CELL_INSET + CELL_FLAG_SIZE + 28;
    // Keeps room for the check mark even while it is hidden, so the name does not move when the
    // cell is selected.
    const double labelRight = CELL_INSET + CHECK_SIZE + 12;
    Element* label = UiKit::Label(cell, QStringLiteral("txtLanguageName"),
                                  QString::fromStdString(LanguageNames::NativeName(code, _services.localization)),
                                  design::type::body, design::ink, FontRole::Body, true);
    label->Stretch();
    // Left is 22 + 104 + 28 = 154 and right is 22 + 64 + 12 = 98. The label gets 252 narrower than
    // the cell, and the shift of (154 - 98) / 2 = 28 turns the even 126 per side into 154 and 98.
    label->SetSizeDelta({-(labelLeft + labelRight), 0});
    label->SetAnchoredPosition({(labelLeft - labelRight) / 2, 0});
    label->GetComponent<Text>()->SetAlignment(TextAnchor::MiddleLeft);
    label->GetComponent<Text>()->SetWrap(false);
    label->GetComponent<Text>()->SetMinFontSize(design::type::caption);
    label->GetComponent<Text>()->SetRaycastTarget(false);

    auto* toggle = cell->AddComponent<Toggle>();
    // The flag is the target graphic, so the on and off alpha set in Start and UpdateToggles dims
    // the flag and not the whole cell.
    toggle->SetTargetGraphic(flagImage);
    toggle->SetGraphicElement(selected);
    toggle->SetGroup(grid->GetComponent<ToggleGroup>());
    toggle->SetPressedScale(design::pressedScale);
    togglesLanguage.push_back(toggle);
    return cell;
}

// ---------------------------------------------------------------------------------------------
// First start

void LanguageSelectorPopupView::Start() {
    // Read before any toggle changes, because UpdateLanguage overwrites the stored preference.
    // This value is what a refused registration returns to.
    _currentLanguage = PreferenceHelper::GetInstance().GetLanguage();
    // Subscribed before the stored language's toggle is set, so a change raised by that call
    // already goes through UpdateToggles.
    for (Toggle* toggle : togglesLanguage)
        _toggleSubscriptions += toggle->OnValueChanged.Subscribe([this](bool) { UpdateToggles(); });
    UpdateToggleForSelectedCountry();
    // Toggles the stored language left alone still get their look.
    for (Toggle* toggle : togglesLanguage)
        if (Graphic* g = toggle->TargetGraphic()) g->SetAlpha(toggle->IsOn() ? TOGGLE_ON_ALPHA : TOGGLE_OFF_ALPHA);
}

// ---------------------------------------------------------------------------------------------
// Visibility

void LanguageSelectorPopupView::LanguageSelectorVisible(bool value) { GetElement()->SetActive(value); }

void LanguageSelectorPopupView::AnimatedEnable() {
    GetElement()->SetActive(true);
    Tweens& tweens = GetEngine()->TweenManager();
    // Ends a slide still running, so two tweens do not pull the button's x in different
    // directions.
    tweens.Kill(rectPopupButton);
    // The button hangs on the canvas's right edge, so a positive start x lies beyond that edge and
    // the button enters from the right.
    tweens.AnchorPosX(rectPopupButton, BUTTON_X, BUTTON_SLIDE_SECONDS)
        .From(double(Screen::Width() / 2))
        .SetEase(Ease::OutElastic);
}

// Covers the flag button and the comfort toggles beside it; the popup's own toggles and Done are
// handled by SetControlsInteractable.
void LanguageSelectorPopupView::LanguageSelectorInteractable(bool value) {
    imgSelectedLanguage->GetComponent<Button>()->SetInteractable(value);
    _comfortToggles->SetInteractable(value);
}

bool LanguageSelectorPopupView::IsVisible() const { return GetElement()->ActiveSelf(); }

bool LanguageSelectorPopupView::IsInteractable() const {
    return imgSelectedLanguage->GetComponent<Button>()->Interactable();
}

const Sprite& LanguageSelectorPopupView::SelectedFlag() const { return _buttonFlag->GetSprite(); }

void LanguageSelectorPopupView::ShowOnButton(const Sprite& flag) { _buttonFlag->SetSprite(flag); }

Toggle* LanguageSelectorPopupView::ToggleAt(int index) const {
    return index >= 0 && index < int(togglesLanguage.size()) ? togglesLanguage[size_t(index)] : nullptr;
}

// The match is exact: "en" is found at index 2, while "en-US" gives -1 like any code not on offer.
int LanguageSelectorPopupView::IndexOf(const std::string& code) const {
    for (size_t i = 0; i < strLanguageCode.size(); ++i)
        if (strLanguageCode[i] == code) return int(i);
    return -1;
}

void LanguageSelectorPopupView::LanguagePopupVisible(bool value) {
    Tweens& tweens = GetEngine()->TweenManager();
    auto* dim = imgPopupDim->GetComponent<Image>();
    // A closing tween left running would switch the popup off at its end, even if it had been
    // reopened in the meantime. The slide and the fade have different targets, so each is ended
    // separately.
    tweens.Kill(languagePopup);
    tweens.Kill(dim);
    // Changes at once and not at the end of the animation, so a second press during the slide
    // turns the popup round.
    _popupOpen = value;
    if (value) {
        imgPopupDim->SetActive(true);
        languagePopup->SetActive(true);
        tweens.Fade(dim, DIM_ALPHA, design::motion::fade);
        tweens.AnchorPos(languagePopup, {0, 0}, POPUP_SLIDE_SECONDS);
    } else {
        // Dim and popup are deactivated only when their own tweens complete; doing it earlier
        // would cut the closing animation short.
        tweens.Fade(dim, 0, design::motion::fade).OnComplete([this] { imgPopupDim->SetActive(false); });
        tweens.AnchorPos(languagePopup, {0, POPUP_CLOSED_Y}, POPUP_SLIDE_SECONDS).OnComplete([this] {
            languagePopup->SetActive(false);
        });
    }
}

void LanguageSelectorPopupView::OnLanguagePopupButtonClick() { LanguagePopupVisible(!_popupOpen); }

// ---------------------------------------------------------------------------------------------
// Switching

void LanguageSelectorPopupView::UpdateToggles() {
    // Goes through all toggles because the change event does not say which one fired. When none is
    // on, _selectedToggleIndex keeps its earlier value.
    for (size_t i = 0; i < togglesLanguage.size(); ++i) {
        Toggle* toggle = togglesLanguage[i];
        if (Graphic* g = toggle->TargetGraphic()) g->SetAlpha(toggle->IsOn() ? TOGGLE_ON_ALPHA : TOGGLE_OFF_ALPHA);
        if (toggle->IsOn()) _selectedToggleIndex = int(i);
    }
    // Runs on each notification, even if the index is the same as before, so UpdateLanguage must
    // bear being repeated for one language.
    UpdateLanguage(strLanguageCode[size_t(_selectedToggleIndex)]);
}

void LanguageSelectorPopupView::UpdateLanguage(const std::string& newLanguageCode) {
    // The flag follows _selectedToggleIndex, not the code passed in, so a caller has to bring the
    // index in line first, as UpdateToggles does.
    if (_selectedToggleIndex >= 0 && _selectedToggleIndex < int(spritesLanguage.size()))
        ShowOnButton(spritesLanguage[size_t(_selectedToggleIndex)]);
    // Saved before the check for translations, so the choice is kept even when the texts cannot
    // change.
    PreferenceHelper::GetInstance().SetLanguage(newLanguageCode);
    platform::ILocalization* localization = _services.localization;
    if (localization && localization->HasLanguage(newLanguageCode)) {
        localization->SetCurrentLanguage(newLanguageCode);
    } else {
        CustomLog::LogWarning(TAG, "No translations for \"" + newLanguageCode + "\": texts stay as they are");
    }
}

// Used at start and after a refusal. A language that is not on offer gives index -1, and then the
// toggles and the flag are left as they are.
void LanguageSelectorPopupView::UpdateToggleForSelectedCountry() {
    const int index = IndexOf(_currentLanguage);
    if (index < 0) return;
    togglesLanguage[size_t(index)]->SetIsOn(true);
    // Sets the flag directly, so the button is right even when the toggle was already on and its
    // value does not change.
    ShowOnButton(spritesLanguage[size_t(index)]);
}

// ---------------------------------------------------------------------------------------------
// Telling the server

void LanguageSelectorPopupView::OnDoneButtonClick() {
    if (_requestInFlight) return; // one registration at a time
    if (_selectedToggleIndex < 0 || _selectedToggleIndex >= int(strLanguageCode.size())) return;
    // With the stored language not on offer and nothing picked yet, no toggle is on: there is no
    // choice to tell the server (index 0 would register the first language the player never chose).
    const bool anyOn = std::any_of(togglesLanguage.begin(), togglesLanguage.end(), [](Toggle* t) { return t->IsOn(); });
    if (!anyOn) {
        LanguagePopupVisible(false);
        return;
    }
    UpdateLanguageToServer(strLanguageCode[size_t(_selectedToggleIndex)]);
}

// Locks what could alter the selection or send it twice. The flag button is not included, so this
// alone does not stop the popup from being opened or closed.
void LanguageSelectorPopupView::SetControlsInteractable(bool value) {
    for (Toggle* toggle : togglesLanguage) toggle->SetInteractable(value);
    btnDone->GetComponent<Button>()->SetInteractable(value);
}

// Starts a request that must end in OnRegistrationAnswered, the one place that clears the
// in-flight flag, unlocks the controls and hides the loader. A path that skipped it would leave
// the popup locked.
void LanguageSelectorPopupView::UpdateLanguageToServer(const std::string& languageCode) {
    _requestInFlight = true;
    // The selection stays put while the server decides, so the answer applies to what was sent.
    SetControlsInteractable(false);
    if (_services.popups) _services.popups->ShowLoader();

    const std::optional<std::string> stored = PreferenceHelper::GetInstance().GetPushToken();
    // A stored token is used without asking the push service. With no stored token and no push
    // service, the registration goes out with an empty one.
    if (!Extensions::IsNullOrEmpty(stored) || !_services.push) {
        SendRegistration(languageCode, stored.value_or(std::string()));
        return;
    }
    // The callback may come after the view is gone. The weak pointer expires with the view's
    // _alive member, so the check has to come before any member is used.
    std::weak_ptr<bool> alive = _alive;
    _services.push->GetToken([this, alive, languageCode, stored](std::optional<std::string> token) {
        if (alive.expired()) return;
        // This branch is reached only when the stored token is null or empty, so a failed token
        // request also sends an empty string and does not stop the language change.
        SendRegistration(languageCode, !Extensions::IsNullOrEmpty(token) ? *token : stored.value_or(std::string()));
    });
}

void LanguageSelectorPopupView::SendRegistration(const std::string& languageCode, const std::string& token) {
    if (!_services.device) {
        CustomLog::LogError(TAG, "No device information: the language change cannot be registered");
        // Reported as a refusal at once, so the controls and the loader are released in the same
        // way as after a server answer.
        OnRegistrationAnswered(languageCode, false);
        return;
    }
    const auto params = ApiController::DeviceDetailsParams(*_services.device, languageCode, token);
    std::weak_ptr<bool> alive = _alive;
    ApiController::GetInstance().Post(
        ApiController::END_POINT_UPDATE_DEVICE_DETAILS, params,
        [this, alive, languageCode](const platform::HttpResult& result) {
            if (alive.expired()) return;
            // Only status 200 counts. Another success code such as 204, or no response at all, is
            // treated as a refusal.
            const bool accepted = result.response && result.response->status == 200;
            if (!accepted)
                CustomLog::LogWarning(TAG, "Language " + languageCode + " not registered: " +
                                               (result.response ? "HTTP " + std::to_string(result.response->status)
                                                                : std::string(platform::ToString(result.state))));
            OnRegistrationAnswered(languageCode, accepted);
        });
}

// Shared end of all registrations. The in-flight flag and the controls are released first in both
// cases, and the loader is hidden last, after the language and the popup have been dealt with.
void LanguageSelectorPopupView::OnRegistrationAnswered(const std::string& languageCode, bool accepted) {
    _requestInFlight = false;
    SetControlsInteractable(true);
    if (accepted) {
        // The toggle already applied this language; repeating it makes the preference, the flag
        // and the texts agree with what the server accepted.
        UpdateLanguage(languageCode);
        // _currentLanguage stays the language stored when the control first started: a later
        // refusal returns there, even past a language the server accepted since.
        LanguagePopupVisible(false);
    } else {
        LanguagePopupVisible(false);
        UpdateToggleForSelectedCountry();
    }
    if (_services.popups) _services.popups->HideLoader();
}
