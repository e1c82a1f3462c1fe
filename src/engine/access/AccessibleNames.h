#pragma once

#include <QString>
#include <functional>

namespace engine {

class Element;

// What a screen reader calls an element: the game's label for a picture-only button (asked of
// the label provider, which the game points at its translations, so the name follows the
// language), else the field's text or placeholder, else its own text, else the texts inside it.
class AccessibleNames {
public:
    // Answers a name for an element, or an empty string to fall back on its texts.
    using LabelProvider = std::function<QString(const Element*)>;

    static void SetLabelProvider(LabelProvider provider);
    static QString NameOf(const Element* element);
    // The label the provider gives, without the fall-backs.
    static QString LabelOf(const Element* element);
};

} // namespace engine
