/*
 * Edits one line of text held as UTF-16, with a caret index into it. Keys reach ProcessKey while
 * the field has focus, and typed or pasted text goes through Insert, which filters each code point
 * with Accepts and then applies the limit. SetText and SetTextWithoutNotify send a whole string
 * down the same path through Clean. After a change, the linked text and placeholder are refreshed
 * before listeners are told. LateUpdate draws the caret from the time since _blinkStart.
 */
#include "engine/components/InputField.h"

#include "engine/Engine.h"
#include "engine/components/Text.h"

#include <QTextBoundaryFinder>
#include <cmath>
#include <limits>

namespace engine {

namespace {

bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

InputField::~InputField() = default;

void InputField::SetCharacterLimit(int limit) {
    _characterLimit = std::max(0, limit);
    // Text already held is filtered again under the new limit; listeners hear of it only if that
    // changes it.
    SetText(_text);
}

void InputField::SetTextComponent(Text* text) {
    _textComponent = WeakRef<Text>(text);
    UpdateDisplay();
}

void InputField::SetPlaceholder(Element* placeholder) {
    _placeholder = WeakRef<Element>(placeholder);
    UpdateDisplay();
}

void InputField::SetCaretPosition(int position) { _caret = std::clamp(position, 0, int(_text.size())); }

// Checks one code point against the text as it stands so far, so a paste is judged character by
// character. On success `out` holds what to insert, which may differ from `c`; on refusal it is
// left untouched.
bool InputField::Accepts(const QString& current, int position, char32_t c, QString* out) const {
    if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029) return false; // one line, no controls
    bool ok = true;
    switch (_contentType) {
    case ContentType::Standard:
    case ContentType::Autocorrected:
    case ContentType::Password: break;
    case ContentType::IntegerNumber:
        ok = IsAsciiDigit(c) || (c == '-' && position == 0 && !current.startsWith(QLatin1Char('-')));
        break;
    case ContentType::DecimalNumber:
        ok = IsAsciiDigit(c) || (c == '-' && position == 0 && !current.startsWith(QLatin1Char('-'))) ||
             (c == '.' && !current.contains(QLatin1Char('.')));
        break;
    case ContentType::Pin: ok = IsAsciiDigit(c); break;
    case ContentType::Alphanumeric: ok = IsAsciiDigit(c) || IsAsciiLetter(c); break;
    case ContentType::Name: ok = QChar::isLetter(c) || c == ' ' || c == '\'' || c == '-'; break;
    case ContentType::EmailAddress:
        ok = IsAsciiDigit(c) || IsAsciiLetter(c) || QStringLiteral("!#$%&'*+-/=?^_`{|}~.@").contains(QChar(c));
        break;
    }
    if (!ok) return false;
    QString piece = QString::fromUcs4(&c, 1);
    if (_contentType == ContentType::Name && piece.size() == 1) {
        // Names start each word with a capital.
        const bool wordStart = position == 0 || current.at(position - 1) == QLatin1Char(' ');
        piece = wordStart ? piece.toUpper() : piece;
    }
    // The callback takes a single QChar, so it is asked only about a piece of one code unit, and
    // it sees the capital already applied.
    if (onValidateInput && piece.size() == 1) {
        const QChar v = onValidateInput(current, position, piece.at(0));
        if (v.isNull()) return false;
        piece = QString(v);
    }
    *out = piece;
    return true;
}

bool InputField::Insert(const QString& s) {
    QString text = _text;
    int caret = _caret;
    const auto codepoints = s.toUcs4();
    for (char32_t c : codepoints) {
        QString piece;
        // A refused character is skipped and the rest still go in: pasting "a", a line break and
        // "b" gives "ab".
        if (!Accepts(text, caret, c, &piece)) continue;
        text.insert(caret, piece);
        caret += int(piece.size());
    }
    // The excess comes off the end of the inserted part, and the text after the caret stays. With
    // limit 5, "abcd", caret 1 and "xyz" inserted, the text is "axyzbcd" and the caret 4; two too
    // many puts the cut at 2 and leaves "axbcd".
    if (_characterLimit > 0 && text.size() > _characterLimit) {
        // Over the limit: the insertion is cut back to whole characters as a reader sees them
        // (an emoji joined by zero-width joiners, a flag, a letter with its accent), so the
        // limit never leaves half a glyph. A character typed in pieces that cannot be whole
        // goes altogether.
        const int wanted = std::max(_caret, caret - int(text.size() - _characterLimit));
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        graphemes.setPosition(wanted);
        int cut = wanted;
        if (!graphemes.isAtBoundary()) cut = std::max(0, int(graphemes.toPreviousBoundary()));
        text.remove(cut, caret - cut);
        caret = cut;
    }
    if (text == _text) return false;
    _text = text;
    _caret = caret;
    return true;
}

// Filters a whole string as if typed into an empty field. The limit is set directly on the scratch
// field because SetCharacterLimit calls SetText, which would come back here without end.
QString InputField::Clean(const QString& s) const {
    InputField scratch;
    scratch._characterLimit = _characterLimit;
    scratch._contentType = _contentType;
    scratch.onValidateInput = onValidateInput;
    scratch.Insert(s);
    return scratch._text;
}

void InputField::SetText(const QString& text) {
    const QString clean = Clean(text);
    if (clean == _text) return;
    _text = clean;
    _caret = int(_text.size());
    Changed(true);
}

void InputField::SetTextWithoutNotify(const QString& text) {
    _text = Clean(text);
    _caret = int(_text.size());
    Changed(false);
}

void InputField::Changed(bool notify) {
    UpdateDisplay();
    if (notify) OnValueChanged.Invoke(_text);
}

void InputField::UpdateDisplay() {
    if (Text* t = _textComponent.Get()) {
        // One bullet per UTF-16 unit keeps the masked text as long as the real one, so _caret fits
        // both.
        const bool masked = _contentType == ContentType::Password || _contentType == ContentType::Pin;
        t->SetText(masked ? QString(_text.size(), QChar(0x2022)) : _text);
    }
    if (Element* p = _placeholder.Get()) p->SetActive(_text.isEmpty());
}

void InputField::ActivateInputField() {
    if (_focused || !IsInteractable()) return;
    _focused = true;
    _caret = int(_text.size());
    if (Engine* e = GetEngine()) {
        _blinkStart = e->Clock().UnscaledTime();
        e->Input().SetFocus(this);
    }
    OnSelect.Invoke(_text);
}

void InputField::DeactivateInputField() {
    if (!_focused) return;
    // Cleared first, so a listener that calls this again returns at the guard above.
    _focused = false;
    if (Engine* e = GetEngine()) e->Input().ClearFocus(this);
    if (Text* t = _textComponent.Get()) t->SetCaret(-1, false, _caretColor);
    // A copy, so both events carry the same text even if a listener of the first changes the
    // field.
    const QString text = _text;
    OnEndEdit.Invoke(text);
    OnDeselect.Invoke(text);
}

bool InputField::ProcessKey(const KeyInput& key) {
    if (!_focused) return false;
    if (!IsInteractable()) {
        DeactivateInputField();
        return false;
    }
    // Restarting the blink makes the caret visible right after a key.
    if (Engine* e = GetEngine()) _blinkStart = e->Clock().UnscaledTime();
    switch (key.key) {
    case KeyInput::Key::Text:
    case KeyInput::Key::Paste:
        if (Insert(key.text)) Changed(true);
        return true;
    case KeyInput::Key::Space:
        if (Insert(QStringLiteral(" "))) Changed(true);
        return true;
    case KeyInput::Key::Backspace:
        if (_caret > 0) {
            int n = 1;
            // A surrogate pair is one character in two units; removing one would leave a broken
            // half.
            if (_caret >= 2 && _text.at(_caret - 1).isLowSurrogate() && _text.at(_caret - 2).isHighSurrogate()) n = 2;
            _text.remove(_caret - n, n);
            _caret -= n;
            Changed(true);
        }
        return true;
    case KeyInput::Key::Delete:
        if (_caret < _text.size()) {
            int n = 1;
            if (_caret + 1 < _text.size() && _text.at(_caret).isHighSurrogate() && _text.at(_caret + 1).isLowSurrogate()) n = 2;
            _text.remove(_caret, n);
            Changed(true);
        }
        return true;
    case KeyInput::Key::Left:
        if (_caret > 0) _caret -= (_caret >= 2 && _text.at(_caret - 1).isLowSurrogate()) ? 2 : 1;
        return true;
    case KeyInput::Key::Right:
        if (_caret < _text.size()) _caret += (_text.at(_caret).isHighSurrogate() && _caret + 1 < _text.size()) ? 2 : 1;
        return true;
    case KeyInput::Key::Home: _caret = 0; return true;
    case KeyInput::Key::End: _caret = int(_text.size()); return true;
    case KeyInput::Key::Enter: {
        const QString text = _text;
        OnSubmit.Invoke(text);
        DeactivateInputField();
        return true;
    }
    case KeyInput::Key::Escape:
    case KeyInput::Key::Tab:
    case KeyInput::Key::BackTab: DeactivateInputField(); return true;
    case KeyInput::Key::Up:
    case KeyInput::Key::Down: return false;
    }
    return false;
}

void InputField::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) ActivateInputField();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateDisplay();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

double InputField::NextFrameIn() const {
    if (!_focused) return Selectable::NextFrameIn();
    const double since = GetEngine()->Clock().UnscaledTime() - _blinkStart;
    // Time left to the next turn: 0.7 s after the start, 0.17 s of the second half has passed, so
    // 0.36 s remain.
    return 0.53 - std::fmod(std::max(0.0, since), 0.53);
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    // Interactivity can be lost without a call here, for instance through a CanvasGroup, so it is
    // polled.
    if (_focused && !IsInteractable()) DeactivateInputField();
    Text* t = _textComponent.Get();
    if (!t) return;
    if (!_focused) {
        t->SetCaret(-1, false, _caretColor);
        return;
    }
    const double since = GetEngine()->Clock().UnscaledTime() - _blinkStart;
    // The cycle is 1.06 s, lit for its first half; NextFrameIn wakes at both turns and must use
    // the same 0.53.
    const bool on = std::fmod(since, 1.06) < 0.53;
    t->SetCaret(_caret, on, _caretColor);
}

// Focus, blink time and event listeners are not carried over. The two references still name the
// original's targets until RemapReferences.
std::unique_ptr<Component> InputField::Clone() const {
    auto c = std::make_unique<InputField>();
    CopySelectableTo(*c);
    c->_text = _text;
    c->_caret = int(_text.size());
    c->_characterLimit = _characterLimit;
    c->_contentType = _contentType;
    c->onValidateInput = onValidateInput;
    c->_textComponent = _textComponent;
    c->_placeholder = _placeholder;
    c->_caretColor = _caretColor;
    c->_hideSoftKeyboard = _hideSoftKeyboard;
    return c;
}

void InputField::RemapReferences(const ElementMap& map) {
    Selectable::RemapReferences(map);
    if (auto it = map.find(_placeholder.Get()); it != map.end()) _placeholder = WeakRef<Element>(it->second);
    // The map holds elements, so the copied text is found through its element; a text outside the
    // copied elements is left as it is.
    if (Text* t = _textComponent.Get())
        if (auto it = map.find(t->GetElement()); it != map.end()) _textComponent = WeakRef<Text>(it->second->GetComponent<Text>());
}

} // namespace engine
