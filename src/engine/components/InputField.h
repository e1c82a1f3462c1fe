#pragma once

#include "engine/components/Selectable.h"
#include "engine/core/Event.h"
#include "engine/input/KeyInput.h"

#include <QColor>
#include <functional>

namespace engine {

class Text;

// A one-line text field. A click focuses it (while interactable); keys then go to it. The
// character limit counts UTF-16 code units and never splits a surrogate pair; the content type
// decides which characters are accepted. Losing focus (Enter, Escape, a press elsewhere)
// ends the edit.
class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType { Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };

    ~InputField() override;

    const QString& GetText() const { return _text; }
    // Applies the content type and the limit, then notifies when the text changed.
    void SetText(const QString& text);
    void SetTextWithoutNotify(const QString& text);
    int CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit); // 0: no limit
    ContentType GetContentType() const { return _contentType; }
    void SetContentType(ContentType type) { _contentType = type; }
    // Gets the text so far, the insert position and the character; answers the character to
    // insert, or a null QChar to refuse it. Runs after the content type's own check.
    std::function<QChar(const QString& text, int position, QChar c)> onValidateInput;

    Text* TextComponent() const { return _textComponent.Get(); }
    void SetTextComponent(Text* text);
    Element* Placeholder() const { return _placeholder.Get(); }
    void SetPlaceholder(Element* placeholder);
    QColor CaretColor() const { return _caretColor; }
    void SetCaretColor(QColor c) { _caretColor = c; }
    int CaretPosition() const { return _caret; }
    void SetCaretPosition(int position);
    // A phone would show no on-screen keyboard for this field; the desktop has none to show.
    bool ShouldHideSoftKeyboard() const { return _hideSoftKeyboard; }
    void SetShouldHideSoftKeyboard(bool hide) { _hideSoftKeyboard = hide; }

    bool IsFocused() const { return _focused; }
    void ActivateInputField();
    void DeactivateInputField();

    // Handles one key while focused; answers whether it was taken.
    bool ProcessKey(const KeyInput& key);

    Event<const QString&> OnValueChanged;
    Event<const QString&> OnEndEdit;
    Event<const QString&> OnSubmit;
    Event<const QString&> OnSelect;
    Event<const QString&> OnDeselect;

    void OnPointerClick(const PointerEventData& event) override;
    bool TakesClicks() const override { return IsInteractable(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    // While focused: the next turn of the caret's blink.
    double NextFrameIn() const override;
    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const ElementMap& map) override;

private:
    // Inserts as much of `s` at the caret as the type and the limit allow.
    bool Insert(const QString& s);
    bool Accepts(const QString& current, int position, char32_t c, QString* out) const;
    QString Clean(const QString& s) const;
    void Changed(bool notify);
    void UpdateDisplay();

    QString _text;
    int _characterLimit = 0;
    ContentType _contentType = ContentType::Standard;
    WeakRef<Text> _textComponent;
    WeakRef<Element> _placeholder;
    QColor _caretColor{0x1E, 0x15, 0x37};
    int _caret = 0;
    bool _focused = false;
    bool _hideSoftKeyboard = false;
    double _blinkStart = 0;
};

} // namespace engine
