/*
 * Builds the back button and the title that a selector screen places at its top, both hung from
 * the top edge of the parent they are given. The button comes without a click handler; the screen
 * subscribes its own.
 */
#include "setup/entry/SelectorKit.h"

#include "app/language/LocalizedText.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"

using namespace engine;

namespace selectorkit {

Element* MakeBackButton(Element* parent, const QString& name) {
    Element* b = parent->AddChild(name);
    b->SetAnchor({0, 1});
    b->SetPivot({0, 1});
    b->SetSizeDelta({144, 144});
    b->SetAnchoredPosition({design::margin, -design::margin / 2});
    auto* disc = b->AddComponent<Image>();
    disc->SetShape(ImageShape::Circle);
    disc->SetColor(design::veil);
    design::UiKit::StyleButton(b->AddComponent<Button>());
    Element* icon = b->AddChild(QStringLiteral("imgIcon"));
    icon->SetSizeDelta({96, 96});
    auto* i = icon->AddComponent<Image>();
    i->SetSprite(Sprite::Load(QStringLiteral("ui/icon-back")));
    i->SetColor(design::inkOnDark);
    // The icon lets presses through to the disc behind it, which belongs to the button.
    i->SetRaycastTarget(false);
    return b;
}

Element* MakeTitle(Element* parent, const QString& name, const char* key, double y, double height) {
    Element* t = design::UiKit::Title(parent, name, QString());
    t->SetAnchors({0, 1}, {1, 1});
    t->SetPivot({0.5, 1});
    // The anchors span the parent's width, so the negative width is an inset: each side gives up
    // the margin, the 144 of the back button and two units. Taking it on both sides keeps the
    // title centred.
    t->SetSizeDelta({-2 * (design::margin + 144 + design::unit * 2), height});
    t->SetAnchoredPosition({0, y});
    t->GetComponent<Text>()->SetWrap(true);
    LocalizedText::Attach(t, key);
    return t;
}

} // namespace selectorkit
