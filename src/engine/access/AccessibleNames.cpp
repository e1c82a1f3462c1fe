/*
 * Builds a name in steps: the provider's label wins, then a field reads its placeholder, and any
 * other element joins the active texts of its subtree, parent before children.
 */
#include "engine/access/AccessibleNames.h"

#include "engine/components/InputField.h"
#include "engine/components/Text.h"
#include "engine/core/Element.h"

#include <QStringList>

namespace engine {

namespace {

AccessibleNames::LabelProvider& Provider() {
    static AccessibleNames::LabelProvider provider;
    return provider;
}

// The first active Text decides, even if it is empty. simplified() trims the ends and turns line
// breaks and runs of spaces into single spaces.
QString OwnText(const Element* e) {
    for (int i = 0; i < e->ComponentCount(); ++i)
        if (auto* t = dynamic_cast<const Text*>(e->ComponentAt(i)); t && t->IsActiveAndEnabled())
            return t->GetText().simplified();
    return {};
}

void TextsBelow(const Element* e, QStringList* out) {
    if (!e->ActiveInHierarchy()) return;
    const QString own = OwnText(e);
    if (!own.isEmpty()) out->push_back(own);
    for (int i = 0; i < e->ChildCount(); ++i) TextsBelow(e->Child(i), out);
}

} // namespace

void AccessibleNames::SetLabelProvider(LabelProvider provider) { Provider() = std::move(provider); }

QString AccessibleNames::LabelOf(const Element* element) {
    // Calling an empty std::function throws, so an unset provider is answered with an empty label.
    return element && Provider() ? Provider()(element) : QString();
}

QString AccessibleNames::NameOf(const Element* element) {
    if (!element) return {};
    if (QString label = LabelOf(element); !label.isEmpty()) return label;
    if (auto* field = element->GetComponent<InputField>()) {
        // The field's purpose: its placeholder (its typed text is the value, not the name).
        if (Element* p = field->Placeholder()) {
            // An inactive placeholder yields nothing from TextsBelow; its Text is then read
            // directly, so the field still has a name.
            QStringList texts;
            TextsBelow(p, &texts);
            if (texts.isEmpty())
                if (auto* t = p->GetComponent<Text>()) texts << t->GetText().simplified();
            if (!texts.isEmpty()) return texts.join(QStringLiteral(" "));
        }
        return {};
    }
    QStringList texts;
    TextsBelow(element, &texts);
    return texts.join(QStringLiteral(", "));
}

} // namespace engine
