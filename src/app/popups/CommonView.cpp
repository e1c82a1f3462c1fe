/*
 * Builds a set of overlays once, all of them hidden, then shows each by activating its elements,
 * filling in translated texts and starting tweens. Create makes the root element and runs Build,
 * which stores the element pointers in _parts; the Show and Hide methods use those pointers
 * unchecked, so they need a built view. The info popup swaps its content in place, while the error
 * card runs in stages: ShowCommonPopup slides it in, OnCommonPopupArrived reveals texts and
 * buttons, HideCommonPopup lifts it away and OnCommonPopupGone resets it. The host notice is timed
 * by a coroutine, and the wheels turn until they are stopped.
 */
#include "app/popups/CommonView.h"

#include "app/core/CustomLog.h"
#include "engine/Engine.h"
#include "engine/components/CanvasGroup.h"
#include "engine/core/Screen.h"
#include "engine/core/Waits.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"
#include "platform/ILocalization.h"
#include "state/DataManager.h"

#include <algorithm>

using namespace engine;
using design::UiKit;

// Points at the view that woke last, and is null before the first one wakes or after that one is
// destroyed.
CommonView* CommonView::Instance = nullptr;

namespace {

// ---- Look ----------------------------------------------------------------------------------
// Everything below is placed in canvas units of the 1284-wide reference; cards that span the
// screen take its width minus the margins.
constexpr double DIM_ALPHA = 0.68;
constexpr double LOADER_DIM_ALPHA = 0.45;

// Info popup card: a badge over the top edge, the message, then one or two stacked buttons.
constexpr double INFO_BADGE_SIZE = 240;
// The vertical measures here add up to the card height in LayoutInfoPopup, so a change to one of
// them resizes the card: 170 + 380 + 56 + 64 = 670 units plus the buttons.
constexpr double INFO_TEXT_TOP = 170;
constexpr double INFO_TEXT_HEIGHT = 380;
constexpr double INFO_PADDING = 64;
constexpr double INFO_TEXT_TO_BUTTONS = 56;
constexpr double INFO_BUTTON_GAP = 32;

// The error card's artwork (error-card.svg, 1284 × 1140): the white card is x 128–1156,
// y 216–916; title and explanation stay inside x 190–1094, y 340–860.
constexpr double CARD_ART_WIDTH = 1284;
constexpr double CARD_ART_HEIGHT = 1140;
constexpr double FACE_SIZE = 360;
constexpr double FACE_CENTRE_Y = 190;
// The text box and the rows below are in the art's own pixels, measured down from its top edge.
// PlaceInArt turns them into canvas positions.
constexpr double CARD_TEXT_LEFT = 190;
constexpr double CARD_TEXT_WIDTH = 1094 - 190;
constexpr double TITLE_TOP = 380, TITLE_HEIGHT = 130;
constexpr double REASON_TOP = 515, REASON_HEIGHT = 190;
// The button spans x 262 to 1022. The reason text ends at 515 + 190 = 705, which leaves 11 units
// above the button, so a taller reason box would run into it.
constexpr double ACTION_TOP = 716, ACTION_WIDTH = 760;
// Moves title and reason down when there is no button below them: the title starts at 460 and the
// reason ends at 595 + 190 = 785, still inside the text area's lower limit of 860.
constexpr double NO_ACTION_TEXT_SHIFT = 80;
constexpr double CLOSE_SIZE = 128;
constexpr double CLOSE_CENTRE_X = 1086, CLOSE_CENTRE_Y = 292;

constexpr double WHEEL_SIZE = 256;
constexpr double LOADER_DISC_SIZE = 380;
constexpr double RESULT_CARD_HEIGHT = 660;

// The host notes: pills above the bottom edge that leave the screen usable (on a guest's result
// nothing else lives there; the host's Continue would, but the host sees neither note).
constexpr double HOST_NOTE_HEIGHT = 128;
constexpr double HOST_NOTE_BOTTOM = 48;
constexpr double HOST_NOTE_SLIDE = 160;

QColor WithAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// A full-screen veil that also takes every press meant for what lies under the overlay.
Element* AddDim(Element* parent, const QString& name, double alpha) {
    Element* dim = parent->AddChild(name);
    dim->Stretch();
    dim->AddComponent<Image>()->SetColor(WithAlpha(design::ink, alpha));
    return dim;
}

// Places a child of the error-card art by its top-left corner in the art's y-down pixels.
void PlaceInArt(Element* e, double left, double top, double width, double height) {
    // Anchor and pivot both sit at the top-left corner, so the offset is simply the art coordinate
    // with y negated, as canvas y grows upwards: left 190, top 380 becomes (190, -380). This holds
    // only while the parent is exactly as large as the art.
    e->SetAnchor({0, 1});
    e->SetPivot({0, 1});
    e->SetSizeDelta({width, height});
    e->SetAnchoredPosition({left, -top});
}

// The sprites are decoration, so they take no presses; otherwise the icon on the close button or
// the wheel on its disc could catch a press meant for what lies behind it. The box is square, and
// preserving the aspect keeps a sprite that is not square from being distorted.
Element* AddSprite(Element* parent, const QString& name, const char* sprite, double size) {
    Element* e = parent->AddChild(name);
    e->SetSizeDelta({size, size});
    auto* img = e->AddComponent<Image>();
    img->SetSprite(Sprite::Load(QString::fromLatin1(sprite)));
    img->SetPreserveAspect(true);
    img->SetRaycastTarget(false);
    return e;
}

design::ButtonStyle QuietButton() { return {design::silver, design::ink}; }

} // namespace

// ---- Life ------------------------------------------------------------------------------------

CommonView* CommonView::Create(Element* canvas, platform::ILocalization* localization) {
    // The view lives on its own stretched root, so the element tree holds it and the caller gets a
    // plain pointer. The localization is kept as a raw pointer and used on each translation, so it
    // has to outlive the view or be replaced through SetLocalization.
    Element* root = canvas->AddChild(QStringLiteral("CommonView"));
    root->Stretch();
    auto* view = root->AddComponent<CommonView>();
    view->_localization = localization;
    view->Build();
    return view;
}

void CommonView::Awake() { Instance = this; }

void CommonView::OnDestroy() {
    // A newer view may have taken over Instance by now; clearing it without the check would drop
    // the pointer to a view that is still alive.
    if (Instance == this) Instance = nullptr;
}

QString CommonView::Tr(const std::string& key) const {
    // Without a localization the key itself is shown, so the overlays still work and display their
    // raw term names.
    return QString::fromStdString(_localization ? _localization->Translate(key) : key);
}

QString CommonView::Tr(const std::string& key, const platform::TermParams& params) const {
    // The fallback still fills the placeholders, but in the key rather than in a translated text.
    return QString::fromStdString(_localization ? _localization->Translate(key, params)
                                                : platform::ReplacePlaceholders(key, params));
}

void CommonView::Build() {
    // Nothing is translated while building: labels start empty and get their text on each show, so
    // a changed language takes effect the next time an overlay is raised.
    Element* root = GetElement();
    // Lowest to highest: the host notes, the result-arrived overlay, the loader, the info popup
    // and the error card. A popup that needs an answer is never under the loader, which takes
    // every tap.
    BuildHostNotes(root);
    BuildResultArrived(root);
    BuildLoader(root);
    BuildInfoPopup(root);
    BuildCommonPopup(root);
}

void CommonView::BuildInfoPopup(Element* root) {
    Element* popup = root->AddChild(QStringLiteral("infoPopup"));
    popup->Stretch();
    AddDim(popup, QStringLiteral("imgDim"), DIM_ALPHA);

    Element* card = UiKit::MakeCard(popup, QStringLiteral("rectInfoCard"), design::Popup());
    // Anchored to both side edges at mid-height, so the width follows the screen and the size
    // delta set in LayoutInfoPopup only takes the margins off. With the pivot in the centre, the
    // card grows equally up and down when a second button is added.
    card->SetAnchors({0, 0.5}, {1, 0.5});
    card->SetPivot({0.5, 0.5});

    Element* badge = AddSprite(card, QStringLiteral("imgBadge"), "ui/logo", INFO_BADGE_SIZE);
    badge->SetAnchor({0.5, 1});
    badge->SetAnchoredPosition({0, 10});

    Element* message = UiKit::Label(card, QStringLiteral("txtInformation"), QString(), design::type::question,
                                    design::ink, FontRole::Display, true);
    message->SetAnchors({0, 1}, {1, 1});
    message->SetPivot({0.5, 1});
    // The negative width is relative to the stretched anchors: the label is narrower than the card
    // by the padding plus one unit on each side. Its height is fixed, so a long message has to
    // shrink, down to the caption size at the least.
    message->SetSizeDelta({-2 * (INFO_PADDING + design::unit), INFO_TEXT_HEIGHT});
    message->SetAnchoredPosition({0, -INFO_TEXT_TOP});
    message->GetComponent<Text>()->SetMinFontSize(design::type::caption);

    // Wraps each button in a parent that carries position and visibility, while the button merely
    // fills it. The label is renamed from the kit's txtLabel so that each button's text has its
    // own name, which the lookups for _parts below depend on. The parent takes its height from the
    // style, but LayoutInfoPopup counts with design::buttonHeight, so both styles need that height
    // for the card to fit.
    auto holder = [&](const QString& name, const QString& button, const QString& label,
                      const design::ButtonStyle& style) {
        Element* parent = card->AddChild(name);
        parent->SetAnchors({0, 0}, {1, 0});
        parent->SetPivot({0.5, 0});
        parent->SetSizeDelta({-2 * INFO_PADDING, style.height});
        Element* btn = UiKit::MakeButton(parent, button, QString(), style);
        btn->Stretch();
        Element* txt = btn->Find(QStringLiteral("txtLabel"));
        txt->SetName(label);
        return std::pair{parent, btn};
    };
    auto [negParent, negButton] = holder(QStringLiteral("objNegativeButtonParent"), QStringLiteral("btnInfoNegative"),
                                         QStringLiteral("txtBtn2"), QuietButton());
    auto [posParent, posButton] = holder(QStringLiteral("objPositiveButtonParent"), QStringLiteral("btnInfoPositive"),
                                         QStringLiteral("txtBtn1"), design::PrimaryButton());

    _parts.infoPopup = popup;
    _parts.rectInfoCard = card;
    _parts.txtInformation = message;
    _parts.objPositiveButtonParent = posParent;
    _parts.objNegativeButtonParent = negParent;
    _parts.btnInfoPositive = posButton;
    _parts.btnInfoNegative = negButton;
    _parts.txtBtn1 = posButton->Find(QStringLiteral("txtBtn1"));
    _parts.txtBtn2 = negButton->Find(QStringLiteral("txtBtn2"));
    negParent->SetActive(false);
    // Has to follow the assignments above, because it reads the card and both button parents from
    // _parts.
    LayoutInfoPopup(false);
    popup->SetActive(false);
}

void CommonView::LayoutInfoPopup(bool twoButtons) {
    // With one button the card is 670 + buttonHeight high; with two it is 670 + 32 + 2 *
    // buttonHeight. The text block hangs from the top edge and the buttons stand on the bottom
    // one, so the extra height opens up exactly the room the second button needs.
    const double buttons = design::buttonHeight + (twoButtons ? INFO_BUTTON_GAP + design::buttonHeight : 0);
    const double height = INFO_TEXT_TOP + INFO_TEXT_HEIGHT + INFO_TEXT_TO_BUTTONS + buttons + INFO_PADDING;
    _parts.rectInfoCard->SetSizeDelta({-2 * design::margin, height});
    // The first button sits above the second, the second at the bottom.
    _parts.objNegativeButtonParent->SetAnchoredPosition({0, INFO_PADDING});
    // With two buttons the first one moves up by a button and a gap, to 64 + buttonHeight + 32
    // above the card's bottom edge. Alone, it takes the hidden second button's place at 64.
    _parts.objPositiveButtonParent->SetAnchoredPosition(
        {0, INFO_PADDING + (twoButtons ? design::buttonHeight + INFO_BUTTON_GAP : 0)});
}

void CommonView::BuildCommonPopup(Element* root) {
    Element* screen = root->AddChild(QStringLiteral("objCommonErrorScreen"));
    screen->Stretch();
    // Lets HideCommonPopup fade the veil, the card and its contents together through a single
    // alpha.
    screen->AddComponent<CanvasGroup>();
    Element* dim = AddDim(screen, QStringLiteral("imgCommonDim"), DIM_ALPHA);

    Element* card = screen->AddChild(QStringLiteral("imgPaintSpill"));
    // Anchored to the bottom edge with the pivot at the card's own bottom, so the anchored y is
    // the height of its lower edge above the screen's. ShowCommonPopup slides along that value,
    // and HideCommonPopup swaps these anchors for others.
    card->SetAnchors({0, 0}, {1, 0});
    card->SetPivot({0.5, 0});
    card->SetSizeDelta({0, CARD_ART_HEIGHT});
    card->SetAnchoredPosition({0, COMMON_POPUP_SHOWN_Y});
    auto* art = card->AddComponent<Image>();
    art->SetSprite(Sprite::Load(QStringLiteral("ui/error-card")));
    // The splat keeps its shape on wider screens; the card's content box stays centred.
    art->SetPreserveAspect(true);

    Element* content = card->AddChild(QStringLiteral("rectContent"));
    // A box of exactly the art's size, centred in the card, so one art pixel equals one canvas
    // unit for everything placed by PlaceInArt. Placing the parts in the card itself would push
    // them off the artwork as soon as the card is wider than 1284.
    content->Place({0.5, 0.5}, {0, 0}, {CARD_ART_WIDTH, CARD_ART_HEIGHT});

    Element* face = AddSprite(content, QStringLiteral("imgFaintedFace"), "ui/fainted-face", FACE_SIZE);
    // Turns the centre into a top-left corner: x = (1284 - 360) / 2 = 462 and y = 190 - 180 = 10.
    PlaceInArt(face, (CARD_ART_WIDTH - FACE_SIZE) / 2, FACE_CENTRE_Y - FACE_SIZE / 2, FACE_SIZE, FACE_SIZE);

    Element* title = UiKit::Label(content, QStringLiteral("txtErrorMessage"), QString(), design::type::question,
                                  design::ink, FontRole::Display, true);
    PlaceInArt(title, CARD_TEXT_LEFT, TITLE_TOP, CARD_TEXT_WIDTH, TITLE_HEIGHT);
    title->GetComponent<Text>()->SetMinFontSize(design::type::questionMin);

    Element* reason = UiKit::Label(content, QStringLiteral("txtErrorReason"), QString(), design::type::body,
                                   design::inkMuted);
    PlaceInArt(reason, CARD_TEXT_LEFT, REASON_TOP, CARD_TEXT_WIDTH, REASON_HEIGHT);
    reason->GetComponent<Text>()->SetMinFontSize(design::type::caption);

    Element* general = UiKit::MakeButton(content, QStringLiteral("btnGeneral"), QString(), design::DangerButton());
    PlaceInArt(general, (CARD_ART_WIDTH - ACTION_WIDTH) / 2, ACTION_TOP, ACTION_WIDTH, design::buttonHeight);
    Element* generalLabel = general->Find(QStringLiteral("txtLabel"));
    generalLabel->SetName(QStringLiteral("txtGeneralButton"));

    Element* close = content->AddChild(QStringLiteral("btnClose"));
    PlaceInArt(close, CLOSE_CENTRE_X - CLOSE_SIZE / 2, CLOSE_CENTRE_Y - CLOSE_SIZE / 2, CLOSE_SIZE, CLOSE_SIZE);
    auto* disc = close->AddComponent<Image>();
    disc->SetShape(ImageShape::Circle);
    disc->SetColor(design::silver);
    UiKit::StyleButton(close->AddComponent<Button>());
    Element* cross = AddSprite(close, QStringLiteral("imgIcon"), "ui/icon-close", CLOSE_SIZE * 0.6);
    cross->GetComponent<Image>()->SetColor(design::ink);
    // Attached once here, since closing does the same thing each time. The action button instead
    // gets a new listener on each show, in OnCommonPopupArrived.
    close->GetComponent<Button>()->OnClick.AddListener([this] { OnCloseButtonClick(); });

    _parts.objCommonErrorScreen = screen;
    _parts.imgCommonDim = dim;
    _parts.imgPaintSpill = card;
    _parts.imgFaintedFace = face;
    _parts.txtErrorMessage = title;
    _parts.txtErrorReason = reason;
    _parts.btnGeneral = general;
    _parts.txtGeneralButton = generalLabel;
    _parts.btnClose = close;
    // These stay hidden while the empty card slides in. The face must start inactive, because
    // ShowCommonPopup takes an active face to mean that the card has arrived and would ignore its
    // first call.
    for (Element* e : {face, title, reason, general, close}) e->SetActive(false);
    screen->SetActive(false);
}

void CommonView::BuildLoader(Element* root) {
    Element* panel = root->AddChild(QStringLiteral("LoaderPanel"));
    panel->Stretch();
    // A lighter veil than the popups use, so the screen below stays more visible during a request
    // while presses are still held back.
    AddDim(panel, QStringLiteral("imgLoaderDim"), LOADER_DIM_ALPHA);
    // The wheel turns on a dark disc of its own, so it reads over any screen.
    Element* disc = panel->AddChild(QStringLiteral("imgLoaderDisc"));
    disc->Place({0.5, 0.5}, {0, 0}, {LOADER_DISC_SIZE, LOADER_DISC_SIZE});
    auto* discImage = disc->AddComponent<Image>();
    discImage->SetShape(ImageShape::Circle);
    discImage->SetColor(WithAlpha(design::ink, 0.92));
    discImage->SetShadow(design::Shadow());
    discImage->SetRaycastTarget(false);
    Element* wheel = AddSprite(disc, QStringLiteral("imgLoader"), "ui/loader-wheel", WHEEL_SIZE);
    wheel->SetAnchor({0.5, 0.5});
    _parts.LoaderPanel = panel;
    _parts.imgLoader = wheel;
    panel->SetActive(false);
}

void CommonView::BuildResultArrived(Element* root) {
    Element* panel = root->AddChild(QStringLiteral("resultArrivedPanel"));
    panel->Stretch();
    AddDim(panel, QStringLiteral("imgDim"), DIM_ALPHA);
    Element* card = UiKit::MakeCard(panel, QStringLiteral("rectCard"), design::Popup());
    card->SetAnchors({0, 0.5}, {1, 0.5});
    // As the card has a fixed height, the wheel and the text below are fitted into it by hand.
    card->SetSizeDelta({-2 * design::margin, RESULT_CARD_HEIGHT});
    Element* wheel = AddSprite(card, QStringLiteral("rectLoadingImage"), "ui/result-wheel", WHEEL_SIZE * 1.1);
    wheel->SetAnchor({0.5, 1});
    wheel->SetPivot({0.5, 0.5});
    // The wheel is 256 * 1.1 = 281.6 units across, so its centre lies 64 + 140.8 = 204.8 below the
    // card's top edge, which leaves the padding of 64 above it.
    wheel->SetAnchoredPosition({0, -INFO_PADDING - WHEEL_SIZE * 0.55});
    Element* text = UiKit::Label(card, QStringLiteral("txtResultArrived"), QString(), design::type::button,
                                 design::ink, FontRole::Display, true);
    text->SetAnchors({0, 0}, {1, 0});
    text->SetPivot({0.5, 0});
    // The height is what remains between the paddings below the wheel: 660 - 128 - 281.6 - 32 =
    // 218.4, where the 32 is the gap between wheel and text. The scale 1.1 and its half, 0.55,
    // appear in three places here and have to change together.
    text->SetSizeDelta({-2 * (INFO_PADDING + design::unit), RESULT_CARD_HEIGHT - 2 * INFO_PADDING - WHEEL_SIZE * 1.1 - 32});
    text->SetAnchoredPosition({0, INFO_PADDING});
    text->GetComponent<Text>()->SetMinFontSize(design::type::caption);
    _parts.resultArrivedPanel = panel;
    _parts.rectLoadingImage = wheel;
    _parts.txtResultArrived = text;
    panel->SetActive(false);
}

void CommonView::BuildHostNotes(Element* root) {
    // Stays at zero margins when the root has no engine yet. The banner keeps the inset read here,
    // whereas HostNoticeRoutine reads it again for each notice.
    QMarginsF safe;
    if (Engine* engine = root->GetEngine()) safe = engine->SafeInsetsInCanvas();
    auto note = [&](const QString& name, const QString& label, const design::PillStyle& style) {
        Element* pill = UiKit::MakePill(root, name, QString(), style);
        pill->SetAnchors({0, 0}, {1, 0});
        pill->SetSizeDelta({-2 * design::margin, HOST_NOTE_HEIGHT});
        auto* image = pill->GetComponent<Image>();
        image->SetShadow(design::Shadow());
        // Pill and label both let presses through, so the screen beneath a note can still be used.
        image->SetRaycastTarget(false);
        Element* text = pill->Find(QStringLiteral("txtLabel"));
        text->SetName(label);
        text->GetComponent<Text>()->SetRaycastTarget(false);
        pill->SetActive(false);
        return pill;
    };
    const design::PillStyle waiting{design::surface, design::ink, HOST_NOTE_HEIGHT, design::type::body};
    Element* banner = note(QStringLiteral("rectHostWaiting"), QStringLiteral("txtHostWaiting"), waiting);
    banner->SetPivot({0.5, 0});
    banner->SetAnchoredPosition({0, safe.bottom() + HOST_NOTE_BOTTOM});

    const design::PillStyle notice{design::secondary, design::ink, HOST_NOTE_HEIGHT, design::type::body};
    // Rests in the same place as the banner but is added after it, so a new-host notice covers the
    // waiting banner while both are up.
    Element* toast = note(QStringLiteral("rectHostNotice"), QStringLiteral("txtHostNotice"), notice);
    toast->SetPivot({0.5, 0});
    toast->SetAnchoredPosition({0, safe.bottom() + HOST_NOTE_BOTTOM});

    _parts.rectHostWaiting = banner;
    _parts.txtHostWaiting = banner->Find(QStringLiteral("txtHostWaiting"));
    _parts.rectHostNotice = toast;
    _parts.txtHostNotice = toast->Find(QStringLiteral("txtHostNotice"));
}

// ---- Host notes ------------------------------------------------------------------------------

void CommonView::ShowHostWaiting(const std::string& hostName) {
    // The text is set before the early return, so a call with another host name updates a banner
    // that is already up without fading it in again or logging it twice.
    _parts.txtHostWaiting->GetComponent<Text>()->SetText(Tr("HOST_WAITING", {{"HostName", hostName}}));
    if (_parts.rectHostWaiting->ActiveSelf()) return;
    _parts.rectHostWaiting->SetActive(true);
    CustomLog::Log(TAG, "Host waiting banner: " + hostName);
    auto* image = _parts.rectHostWaiting->GetComponent<Image>();
    Tweens& tweens = GetEngine()->TweenManager();
    tweens.Kill(image);
    tweens.Fade(image, 1, design::motion::fade).From(0.0);
}

void CommonView::HideHostWaiting() {
    if (!_parts.rectHostWaiting->ActiveSelf()) return;
    GetEngine()->TweenManager().Kill(_parts.rectHostWaiting->GetComponent<Image>(), true);
    _parts.rectHostWaiting->SetActive(false);
}

void CommonView::ShowHostChanged(const std::string& hostName) {
    _parts.txtHostNotice->GetComponent<Text>()->SetText(Tr("HOST_CHANGED", {{"HostName", hostName}}));
    CustomLog::Log(TAG, "New host notice: " + hostName);
    // The earlier routine has to be stopped first: left running, it would reach its own
    // SetActive(false) and hide the new notice early. For example, a second notice two seconds
    // after the first would vanish after one second instead of three.
    StopRoutine(_hostNotice);
    _hostNotice = StartRoutine(HostNoticeRoutine());
}

Routine CommonView::HostNoticeRoutine() {
    Element* toast = _parts.rectHostNotice;
    Tweens& tweens = GetEngine()->TweenManager();
    tweens.Kill(toast);
    // With no bottom inset the pill rests at 48 and starts its slide at 48 - 160 = -112.
    const double restY = GetEngine()->SafeInsetsInCanvas().bottom() + HOST_NOTE_BOTTOM;
    toast->SetActive(true);
    tweens.AnchorPosY(toast, restY, design::motion::pop).From(restY - HOST_NOTE_SLIDE).SetEase(Ease::OutBack);
    // The slide is not awaited, so the three seconds include it.
    co_await WaitForSeconds(HOST_NOTICE_SECONDS);
    toast->SetAnchoredPositionY(restY);
    toast->SetActive(false);
}

// ---- Info popup ------------------------------------------------------------------------------

void CommonView::ShowInfoPopup(const std::string& infoText, const std::string& button1Text, Callback onButton1Click,
                               const std::optional<std::string>& button2Text, Callback onButton2Click,
                               const std::optional<std::string>& additionalText) {
    QString message = Tr(infoText);
    // Appended with no separator; any space or line break has to be part of the additional text.
    if (additionalText) message += QString::fromStdString(*additionalText);
    ShowInfoMessage(message, infoText, button1Text, std::move(onButton1Click), button2Text, std::move(onButton2Click));
}

void CommonView::ShowInfoPopup(const std::string& infoText, const platform::TermParams& params,
                               const std::string& button1Text, Callback onButton1Click,
                               const std::optional<std::string>& button2Text, Callback onButton2Click) {
    // The untranslated key goes along for the log, which therefore reads the same in each
    // language.
    ShowInfoMessage(Tr(infoText, params), infoText, button1Text, std::move(onButton1Click), button2Text,
                    std::move(onButton2Click));
}

void CommonView::ShowInfoMessage(const QString& message, const std::string& infoText, const std::string& button1Text,
                                 Callback onButton1Click, const std::optional<std::string>& button2Text,
                                 Callback onButton2Click) {
    _parts.txtInformation->GetComponent<Text>()->SetText(message);

    // Has to be read before the popup is activated. It keeps the arrival animation to a real
    // opening, so replacing the content of an open popup does not make it pop again.
    const bool wasVisible = _parts.infoPopup->ActiveSelf();
    _parts.infoPopup->SetActive(true);
    _parts.objNegativeButtonParent->SetActive(false);

    // An empty first label hides the label only: the button stays and can still be pressed.
    _parts.txtBtn1->SetActive(!DataManager::IsBlank(button1Text));
    _parts.txtBtn1->GetComponent<Text>()->SetText(Tr(button1Text));
    auto& first = _parts.btnInfoPositive->GetComponent<Button>()->OnClick;
    // Listeners add up, so without this a press would also run the handlers of earlier messages.
    first.RemoveAllListeners();
    first.AddListener([this, onButton1Click] {
        // The callback decides whether the popup closes.
        if (onButton1Click) onButton1Click();
        else HideInfoPopup();
    });

    // All three are needed: a label that is not blank, its text and a callback. If one is missing,
    // the popup falls back to the layout with one button, and the second button stays hidden by
    // the SetActive(false) above.
    const bool twoButtons = button2Text && !DataManager::IsBlank(*button2Text) && onButton2Click;
    if (twoButtons) {
        _parts.objNegativeButtonParent->SetActive(true);
        _parts.txtBtn2->GetComponent<Text>()->SetText(Tr(*button2Text));
        auto& second = _parts.btnInfoNegative->GetComponent<Button>()->OnClick;
        second.RemoveAllListeners();
        // Runs the callback and nothing else, so the popup stays open after the second button
        // unless the callback hides it. No null check is needed, as twoButtons already requires a
        // callback.
        second.AddListener([onButton2Click] { onButton2Click(); });
    }
    LayoutInfoPopup(twoButtons);
    CustomLog::Log(TAG, "Info popup: " + infoText);

    if (!wasVisible) {
        // Arrival: the veil fades in, the card pops.
        Tweens& tweens = GetEngine()->TweenManager();
        auto* dim = _parts.infoPopup->Find(QStringLiteral("imgDim"))->GetComponent<Image>();
        tweens.Kill(dim);
        tweens.Fade(dim, DIM_ALPHA, design::motion::fade).From(0.0);
        tweens.Kill(_parts.rectInfoCard);
        tweens.Scale(_parts.rectInfoCard, 1, design::motion::pop).From(Vector2{0.8, 0.8}).SetEase(Ease::OutBack);
    }
}

void CommonView::HideInfoPopup() {
    // The popup goes at once, with no exit animation. Text and handlers stay in place until the
    // next ShowInfoMessage replaces them.
    if (!_parts.infoPopup->ActiveSelf()) return;
    GetEngine()->TweenManager().Kill(_parts.rectInfoCard, true);
    _parts.infoPopup->SetActive(false);
}

// ---- Common popup ----------------------------------------------------------------------------

void CommonView::ShowCommonPopup(const std::string& errorMessage, const std::string& errorReason,
                                 const std::optional<std::string>& buttonText, Callback onButtonClick) {
    // The face is active from the card's arrival until OnCommonPopupGone, so a call is also
    // dropped while an arrived card is still sliding away. A caller that wants to raise another
    // error has to wait for the closing to end.
    if (_parts.imgFaintedFace->ActiveSelf()) {
        CustomLog::Log(TAG, "Common popup already shown; ignored: " + errorMessage);
        return;
    }
    Tweens& tweens = GetEngine()->TweenManager();
    animator.ResetTrigger(CLOSE_POPUP_TRIGGER);
    // Both buttons stay away during the slide, and OnCommonPopupArrived picks the one to show.
    // Hiding the action button here also clears the one left active by the previous popup.
    _parts.btnClose->SetActive(false);
    _parts.btnGeneral->SetActive(false);
    _parts.objCommonErrorScreen->SetActive(true);

    // A call during the slide starts it again with the new texts.
    Element* card = _parts.imgPaintSpill;
    tweens.Kill(card);
    // A close that interrupted the slide may have left the group partly faded and the card
    // anchored to the top edge. Alpha, pivot and anchors are all put back, because the slide below
    // counts from the bottom edge.
    auto* group = _parts.objCommonErrorScreen->GetComponent<CanvasGroup>();
    tweens.Kill(group);
    group->SetAlpha(1);
    card->SetScale(1);
    card->SetPivot({0.5, 0});
    card->SetAnchors({0, 0}, {1, 0});
    // From the screen's height, so the card starts above the top edge; on a screen shorter
    // than the canvas the canvas height is the higher of the two and keeps it out of sight.
    const double from = std::max<double>(engine::Screen::Height(), GetEngine()->CanvasSize().y);
    tweens.AnchorPosY(card, COMMON_POPUP_SHOWN_Y, COMMON_POPUP_SHOW_SECONDS)
        .From(from)
        .OnComplete([this, buttonText, onButtonClick] { OnCommonPopupArrived(buttonText, onButtonClick); });

    _parts.txtErrorMessage->GetComponent<Text>()->SetText(Tr(errorMessage));
    _parts.txtErrorReason->GetComponent<Text>()->SetText(Tr(errorReason));
    // Without an action button the texts sit in the middle of the card.
    const bool withAction = buttonText && !DataManager::IsBlank(*buttonText);
    const double shift = withAction ? 0 : NO_ACTION_TEXT_SHIFT;
    _parts.txtErrorMessage->SetAnchoredPositionY(-(TITLE_TOP + shift));
    _parts.txtErrorReason->SetAnchoredPositionY(-(REASON_TOP + shift));

    auto* dim = _parts.imgCommonDim->GetComponent<Image>();
    tweens.Kill(dim);
    tweens.Fade(dim, DIM_ALPHA, design::motion::fade).From(0.0);
    CustomLog::Log(TAG, "Common popup: " + errorMessage);
}

void CommonView::OnCommonPopupArrived(const std::optional<std::string>& buttonText, Callback onButtonClick) {
    for (Element* e : {_parts.imgFaintedFace, _parts.txtErrorReason, _parts.txtErrorMessage, _parts.btnClose})
        e->SetActive(true);
    if (buttonText && !DataManager::IsBlank(*buttonText)) {
        // The loop above turned the close button on. With an action button it goes off again, so
        // the action is the only button on the card.
        _parts.btnClose->SetActive(false);
        _parts.btnGeneral->SetActive(true);
        _parts.txtGeneralButton->GetComponent<Text>()->SetText(Tr(*buttonText));
        auto& click = _parts.btnGeneral->GetComponent<Button>()->OnClick;
        click.RemoveAllListeners();
        // A press only runs the callback. The card stays up until something calls HideCommonPopup,
        // so a callback meant to dismiss it has to do that itself.
        click.AddListener([onButtonClick] {
            if (onButtonClick) onButtonClick();
        });
    }
    // The face lands with a little bounce.
    GetEngine()->TweenManager().Scale(_parts.imgFaintedFace, 1, design::motion::pop).From(Vector2{0.6, 0.6}).SetEase(Ease::OutBack);
}

void CommonView::HideCommonPopup() {
    Tweens& tweens = GetEngine()->TweenManager();
    Element* card = _parts.imgPaintSpill;
    tweens.Kill(card);
    // Re-anchored to the top edge where it stands, then lifted to it while it fades.
    const double height = card->Height();
    const double parentHeight = card->Parent()->Height();
    const Vector2 anchorBefore = card->AnchorMin();
    const Vector2 pivotBefore = card->Pivot();
    // The card's lower edge above the parent's bottom, worked out from whatever anchor and pivot
    // are in use, so it also holds in the middle of a slide. At rest it is 150 + 0 - 0 = 150.
    const double bottom = card->AnchoredPosition().y + anchorBefore.y * parentHeight - pivotBefore.y * height;
    card->SetPivot({0.5, 1});
    card->SetAnchors({0, 1}, {1, 1});
    // The same place measured from the top edge: with a parent 2778 high, a resting card gets 150
    // + 1140 - 2778 = -1488. Without this step the card would jump when its anchors change. On a
    // second call during the close the sum gives back the current y, so the card carries on from
    // where it is.
    card->SetAnchoredPositionY(bottom + height - parentHeight);
    tweens.AnchorPosY(card, 0, COMMON_POPUP_HIDE_SECONDS).OnComplete([this] { OnCommonPopupGone(); });
    if (_parts.objCommonErrorScreen->ActiveSelf()) {
        auto* group = _parts.objCommonErrorScreen->GetComponent<CanvasGroup>();
        tweens.Kill(group);
        // Runs as long as the slide, so the card has faded out by the time its top edge reaches
        // the screen's.
        tweens.Fade(group, 0, COMMON_POPUP_HIDE_SECONDS);
    }
}

void CommonView::OnCommonPopupGone() {
    // Hiding the face is what allows ShowCommonPopup to run again. The action button is not in
    // this list: it disappears with its parent screen and is switched off at the next show.
    for (Element* e : {_parts.objCommonErrorScreen, _parts.btnClose, _parts.imgFaintedFace, _parts.txtErrorReason,
                       _parts.txtErrorMessage})
        e->SetActive(false);
    // Undoes the fade, so the screen is opaque again when it is next activated.
    _parts.objCommonErrorScreen->GetComponent<CanvasGroup>()->SetAlpha(1);
    // Set only once the card is gone, and cleared again at the start of the next ShowCommonPopup.
    animator.SetTrigger(CLOSE_POPUP_TRIGGER);
}

void CommonView::OnCloseButtonClick() { HideCommonPopup(); }

// ---- Wheels ----------------------------------------------------------------------------------

void CommonView::SpinWheel(Element* wheel) {
    Tweens& tweens = GetEngine()->TweenManager();
    // Ends a turn already in progress, so showing an overlay twice does not put two rotations on
    // the same wheel.
    tweens.Kill(wheel);
    // A whole turn from where it stands, not the shortest way; every loop starts over.
    tweens.Rotate(wheel, WHEEL_TURN_DEGREES, WHEEL_TURN_SECONDS, RotateMode::Relative)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart);
}

void CommonView::StopWheel(Element* wheel) { GetEngine()->TweenManager().Kill(wheel, false); }

void CommonView::ShowLoader() {
    // Calls are not counted: a single HideLoader takes the loader away however many times it was
    // shown. Requests that overlap have to agree among themselves on when to hide it.
    _parts.LoaderPanel->SetActive(true);
    SpinWheel(_parts.imgLoader);
}

void CommonView::HideLoader() {
    StopWheel(_parts.imgLoader);
    _parts.LoaderPanel->SetActive(false);
}

void CommonView::ShowResultArrived() {
    _parts.txtResultArrived->GetComponent<Text>()->SetText(Tr("RESULT_ARRIVED_WAITING"));
    _parts.resultArrivedPanel->SetActive(true);
    SpinWheel(_parts.rectLoadingImage);
}

void CommonView::HideResultArrived() {
    StopWheel(_parts.rectLoadingImage);
    _parts.resultArrivedPanel->SetActive(false);
}

// ---- State -----------------------------------------------------------------------------------

bool CommonView::IsInfoPopupVisible() const { return _parts.infoPopup && _parts.infoPopup->ActiveSelf(); }
// True from the start of the slide until the closing animation has ended, unlike
// IsCommonPopupFullyShown, which turns true only on arrival. Like the other state queries it
// checks the pointer first, so it answers false on a view that has not been built.
bool CommonView::IsCommonPopupVisible() const {
    return _parts.objCommonErrorScreen && _parts.objCommonErrorScreen->ActiveSelf();
}
bool CommonView::IsCommonPopupFullyShown() const {
    return _parts.imgFaintedFace && _parts.imgFaintedFace->ActiveSelf();
}
bool CommonView::IsLoaderVisible() const { return _parts.LoaderPanel && _parts.LoaderPanel->ActiveSelf(); }
bool CommonView::IsResultArrivedVisible() const {
    return _parts.resultArrivedPanel && _parts.resultArrivedPanel->ActiveSelf();
}
bool CommonView::IsHostWaitingVisible() const {
    return _parts.rectHostWaiting && _parts.rectHostWaiting->ActiveSelf();
}
bool CommonView::IsHostNoticeVisible() const {
    return _parts.rectHostNotice && _parts.rectHostNotice->ActiveSelf();
}
