/*
 * Draws the text of an InputField as one character per stripe, with a blinking caret over the next
 * free stripe. Build creates the elements once; from then on LateUpdate compares the field's text
 * and focus with the copies in _shown and _wasFocused, refills the slots when the text differs and
 * places the caret. NextFrameIn reads the same copies to tell how soon another frame is needed, so
 * both methods have to agree on what counts as a change.
 */
#include "setup/room/PinFieldDisplay.h"

#include "engine/Engine.h"
#include "engine/components/Image.h"
#include "engine/components/InputField.h"
#include "engine/components/Text.h"
#include "engine/design/Theme.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"

#include <cmath>
#include <limits>

using namespace engine;

namespace {
constexpr double SLOT_WIDTH = 160;
constexpr double SLOT_HEIGHT = 170;
constexpr double SLOT_Y = 22;
constexpr double STRIPES_Y = -86;
constexpr double CARET_WIDTH = 10;
constexpr double CARET_HEIGHT = 120;
constexpr double CARET_BLINK_SECONDS = 1.06;

// Centre of a stripe, measured from the middle of the field: half a 120-wide bar in from the left
// end, then one pitch per index. Index 0 gives -500 + 60 = -440 and index 5 gives -440 + 5 * 176 =
// 440, so the row is symmetric.
double SlotX(int index) {
    return -PinFieldDisplay::STRIPES_WIDTH / 2 + 60 + index * PinFieldDisplay::SLOT_PITCH;
}
} // namespace

PinFieldDisplay* PinFieldDisplay::Build(Element* parent, const QString& name) {
    Element* e = parent->AddChild(name);
    e->SetSizeDelta({FIELD_WIDTH, FIELD_HEIGHT});
    auto* card = e->AddComponent<Image>();
    card->SetCornerRadius(design::radius::card);
    card->SetShadow(design::Shadow());
    card->SetOutline(4, roomlook::WithAlpha(design::inkOnDark, 0.12));
    auto* field = e->AddComponent<InputField>();
    // Alpha 0 hides the field's own caret; imgCaret takes its place.
    field->SetCaretColor(QColor(0, 0, 0, 0));
    // The field's own text stays hidden: the slots below draw each character on its stripe.
    Element* hidden = e->AddChild(QStringLiteral("txtText"));
    hidden->AddComponent<Text>()->SetRaycastTarget(false);
    hidden->SetActive(false);
    field->SetTextComponent(hidden->GetComponent<Text>());

    auto* view = e->AddComponent<PinFieldDisplay>();
    view->_field = field;
    view->_background = card;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        Element* slot = design::UiKit::Label(e, QStringLiteral("txtPinChar%1").arg(i + 1), QString(), design::type::pin,
                                             design::accent, FontRole::Display, true);
        slot->SetSizeDelta({SLOT_WIDTH, SLOT_HEIGHT});
        slot->SetAnchoredPosition({SlotX(i), SLOT_Y});
        auto* text = slot->GetComponent<Text>();
        text->SetWrap(false);
        text->SetMinFontSize(design::type::pin * 0.6);
        text->SetRaycastTarget(false);
        view->_slots[size_t(i)] = text;
    }
    view->_stripes = e->AddChild(QStringLiteral("imgPlaceStrips"));
    view->_stripes->SetSizeDelta({STRIPES_WIDTH, STRIPES_HEIGHT});
    view->_stripes->SetAnchoredPosition({0, STRIPES_Y});
    auto* stripes = view->_stripes->AddComponent<Image>();
    stripes->SetSprite(Sprite::Load(QStringLiteral("ui/pin-stripes")));
    stripes->SetRaycastTarget(false);

    view->_caret = e->AddChild(QStringLiteral("imgCaret"));
    view->_caret->SetSizeDelta({CARET_WIDTH, CARET_HEIGHT});
    auto* caret = view->_caret->AddComponent<Image>();
    caret->SetShape(ImageShape::Pill);
    caret->SetRaycastTarget(false);
    view->_caret->SetActive(false);

    // Has to follow the creation of the card, slots, stripes and caret, because SetColors
    // dereferences all of them.
    view->SetColors(roomlook::Normal());
    return view;
}

void PinFieldDisplay::SetColors(const roomlook::PinColors& colors) {
    _colors = colors;
    _background->SetColor(colors.background);
    _stripes->GetComponent<Image>()->SetColor(colors.stripes);
    _caret->GetComponent<Image>()->SetColor(colors.text);
    for (Text* slot : _slots) slot->SetColor(colors.text);
}

QString PinFieldDisplay::SlotText(int index) const {
    if (index < 0 || index >= SLOT_COUNT) return {};
    return _slots[size_t(index)]->GetText();
}

void PinFieldDisplay::Refresh() {
    _shown = _field->GetText();
    // One character (code point) per slot; anything past the sixth is not drawn.
    const auto codepoints = _shown.toUcs4();
    // Slots past the end of the text get an empty string, so deleted characters disappear: for
    // "12", slots 0 and 1 are filled and 2 to 5 cleared.
    for (int i = 0; i < SLOT_COUNT; ++i)
        _slots[size_t(i)]->SetText(i < codepoints.size() ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&codepoints[i]), 1)
                                                         : QString());
}

void PinFieldDisplay::OnEnable() {
    Refresh();
    _caret->SetActive(false);
    // Focus the field already has then counts as newly gained, and the next LateUpdate restarts
    // the blink.
    _wasFocused = false;
}

// Zero asks for a frame at once, for a change LateUpdate has not yet taken over; infinity means no
// caret is blinking. Otherwise it is the time left in the current half period: 0.7 s after the
// blink started, with halves of 0.53 s, that is 0.53 - 0.17 = 0.36 s.
double PinFieldDisplay::NextFrameIn() const {
    const bool focused = _field->IsFocused() && _field->IsInteractable();
    if (focused != _wasFocused || _field->GetText() != _shown) return 0;
    if (!focused || int(_shown.toUcs4().size()) >= SLOT_COUNT) return std::numeric_limits<double>::infinity();
    const double half = CARET_BLINK_SECONDS / 2;
    const double since = GetEngine()->Clock().UnscaledTime() - _blinkStart;
    return half - std::fmod(std::max(0.0, since), half);
}

void PinFieldDisplay::LateUpdate() {
    const bool focused = _field->IsFocused() && _field->IsInteractable();
    // The caret shows at once after each key and when the field gains focus.
    if (_field->GetText() != _shown || (focused && !_wasFocused)) _blinkStart = GetEngine()->Clock().UnscaledTime();
    // Must stay below the blink restart: Refresh copies the text into _shown, after which the
    // comparison no longer sees a change.
    if (_field->GetText() != _shown) Refresh();
    const int next = int(_shown.toUcs4().size());
    _wasFocused = focused;
    // With six characters there is no free stripe; SlotX(6) would be 616, beyond the card's edge
    // at 560.
    if (!focused || next >= SLOT_COUNT) {
        _caret->SetActive(false);
        return;
    }
    const double since = GetEngine()->Clock().UnscaledTime() - _blinkStart;
    // Visible for the first half of each period: shown from 0 to 0.53 s, hidden until 1.06 s.
    _caret->SetActive(std::fmod(since, CARET_BLINK_SECONDS) < CARET_BLINK_SECONDS / 2);
    _caret->SetAnchoredPosition({SlotX(next), SLOT_Y});
}
