#pragma once

#include "engine/design/Theme.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/InputField.h"
#include "engine/components/Text.h"
#include "engine/core/Element.h"

namespace design {

// Builders for the common parts of every screen, in the design system's look. Each returns
// the new element, named as given; its parts are children with fixed names ("txtLabel").
class UiKit {
public:
    // The screen background: a vertical gradient filling the parent.
    static engine::Element* Background(engine::Element* parent, const QString& name = QStringLiteral("imgBackground"));
    // An element filling the parent inside the safe area and the screen margins.
    static engine::Element* SafeFrame(engine::Element* parent, const QString& name, double margin = design::margin);

    static engine::Text* AddText(engine::Element* element, const QString& text, double fontSize, const QColor& color,
                                 engine::FontRole role = engine::FontRole::Body, bool bold = false);
    static engine::Element* Label(engine::Element* parent, const QString& name, const QString& text, double fontSize,
                                  const QColor& color, engine::FontRole role = engine::FontRole::Body, bool bold = false);
    static engine::Element* Title(engine::Element* parent, const QString& name, const QString& text);

    // A pill button: full width minus margins unless resized, 168 tall, label in "txtLabel".
    static engine::Element* MakeButton(engine::Element* parent, const QString& name, const QString& label,
                                       const ButtonStyle& style = PrimaryButton());
    static engine::Element* MakeCard(engine::Element* parent, const QString& name, const CardStyle& style = Card());
    // A round picture with a white ring (the own avatar's is accent); the picture is in the
    // element's Image, the ring in "imgRing".
    static engine::Element* MakeAvatar(engine::Element* parent, const QString& name, double size, bool own = false);
    // A rounded field with its text in "txtText" and the placeholder in "txtPlaceholder".
    static engine::Element* MakeInputField(engine::Element* parent, const QString& name, const QString& placeholder);
    static engine::Element* MakePill(engine::Element* parent, const QString& name, const QString& label,
                                     const PillStyle& style = Pill());

    static void StyleButton(engine::Button* button);
};

} // namespace design
