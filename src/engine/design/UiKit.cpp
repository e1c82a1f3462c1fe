/*
 * Builds styled interface parts by adding a child to the given parent, attaching components to it
 * and filling them from theme constants and style structs. Text passes through AddText, which
 * Label wraps in a new child element; the title, button, input field and pill builders sit on top
 * of Label. Nothing is remembered between calls, so a caller may freely resize or restyle what it
 * gets back. The parent must not be null, since it is used at once.
 */
#include "engine/design/UiKit.h"

#include "engine/Engine.h"
#include "engine/render/Sprite.h"

namespace design {

using namespace engine;

Element* UiKit::Background(Element* parent, const QString& name) {
    Element* e = parent->AddChild(name);
    e->Stretch();
    auto* img = e->AddComponent<Image>();
    img->SetGradient(ImageGradient{bgTop, bgBottom});
    // The gradient fills its parent, so as a raycast target it would be hit wherever nothing lies
    // above it.
    img->SetRaycastTarget(false);
    return e;
}

Element* UiKit::SafeFrame(Element* parent, const QString& name, double margin) {
    Element* e = parent->AddChild(name);
    e->Stretch();
    QMarginsF safe;
    // With no engine to ask, the insets stay zero and only the margin applies.
    if (Engine* engine = parent->GetEngine()) safe = engine->SafeInsetsInCanvas();
    // Anchors span the parent; the size delta takes the insets off each side.
    const double l = safe.left() + margin, r = safe.right() + margin, t = safe.top() + margin, b = safe.bottom() + margin;
    // With l = 40 and r = 60 the width shrinks by 100 and the centre moves by (40 - 60) / 2 = -10,
    // which leaves 40 free on the left and 60 on the right. Vertically it is b - t, because a
    // larger top inset must push the frame down.
    e->SetSizeDelta({-(l + r), -(t + b)});
    e->SetAnchoredPosition({(l - r) / 2, (b - t) / 2});
    return e;
}

Text* UiKit::AddText(Element* element, const QString& text, double fontSize, const QColor& color, FontRole role, bool bold) {
    auto* t = element->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    t->SetColor(color);
    t->SetFontRole(role);
    t->SetBold(bold);
    t->SetLineSpacing(type::lineHeight);
    return t;
}

Element* UiKit::Label(Element* parent, const QString& name, const QString& text, double fontSize, const QColor& color,
                      FontRole role, bool bold) {
    Element* e = parent->AddChild(name);
    AddText(e, text, fontSize, color, role, bold);
    return e;
}

Element* UiKit::Title(Element* parent, const QString& name, const QString& text) {
    Element* e = Label(parent, name, text, type::title, inkOnDark, FontRole::Display, true);
    e->GetComponent<Text>()->SetMinFontSize(type::title * 0.6);
    return e;
}

void UiKit::StyleButton(Button* button) {
    button->SetPressedScale(pressedScale);
    button->SetDisabledAlpha(disabledAlpha);
    // Starts from the default colours, so only the pressed state is changed here.
    Selectable::Colors colors;
    colors.pressed = QColor(235, 235, 235); // 8 % darker
    button->SetColors(colors);
}

Element* UiKit::MakeButton(Element* parent, const QString& name, const QString& label, const ButtonStyle& style) {
    Element* e = parent->AddChild(name);
    // The anchors span the parent's width at mid-height, so the size delta's x is relative to that
    // width (0 means full width) while its y is the height itself.
    e->SetAnchors({0, 0.5}, {1, 0.5});
    e->SetSizeDelta({0, style.height});
    auto* img = e->AddComponent<Image>();
    img->SetShape(ImageShape::Pill);
    img->SetColor(style.fill);
    StyleButton(e->AddComponent<Button>());
    Element* txt = Label(e, QStringLiteral("txtLabel"), label, style.fontSize, style.label, FontRole::Display, true);
    txt->Stretch();
    // Padding of 48 at each side and 16 above and below: a button 600 wide and 168 tall leaves 504
    // by 136 for the label.
    txt->SetSizeDelta({-2 * 48.0, -2 * 16.0});
    txt->GetComponent<Text>()->SetMinFontSize(style.fontSize * 0.7);
    txt->GetComponent<Text>()->SetWrap(false);
    return e;
}

// The card gets no size here; the caller sets it.
Element* UiKit::MakeCard(Element* parent, const QString& name, const CardStyle& style) {
    Element* e = parent->AddChild(name);
    auto* img = e->AddComponent<Image>();
    img->SetCornerRadius(style.radius);
    img->SetColor(style.fill);
    if (style.shadow) img->SetShadow(Shadow());
    return e;
}

Element* UiKit::MakeAvatar(Element* parent, const QString& name, double size, bool own) {
    Element* e = parent->AddChild(name);
    e->SetSizeDelta({size, size});
    auto* img = e->AddComponent<Image>();
    img->SetShape(ImageShape::Circle);
    img->SetSprite(Sprite::Load(QStringLiteral("ui/avatar-placeholder")));
    Element* ring = e->AddChild(QStringLiteral("imgRing"));
    ring->Stretch();
    auto* r = ring->AddComponent<Image>();
    r->SetShape(ImageShape::Circle);
    // The ring lies over the picture, so its fill must be transparent for the picture to show;
    // only the outline is seen.
    r->SetColor(QColor(0, 0, 0, 0));
    r->SetOutline(own ? avatarRingOwn : avatarRing, own ? accent : inkOnDark);
    r->SetRaycastTarget(false);
    return e;
}

Element* UiKit::MakeInputField(Element* parent, const QString& name, const QString& placeholder) {
    Element* e = parent->AddChild(name);
    e->SetAnchors({0, 0.5}, {1, 0.5});
    e->SetSizeDelta({0, 152});
    auto* img = e->AddComponent<Image>();
    img->SetCornerRadius(radius::input);
    img->SetColor(surface);
    auto* field = e->AddComponent<InputField>();
    field->SetCaretColor(ink);
    Element* ph = Label(e, QStringLiteral("txtPlaceholder"), placeholder, type::body, inkMuted);
    // Placeholder and text share the same inset and alignment, so typed text begins exactly where
    // the placeholder did.
    ph->Stretch();
    ph->SetSizeDelta({-2 * 40.0, 0});
    ph->GetComponent<Text>()->SetAlignment(TextAnchor::MiddleLeft);
    ph->GetComponent<Text>()->SetWrap(false);
    Element* txt = Label(e, QStringLiteral("txtText"), QString(), type::body, ink);
    txt->Stretch();
    txt->SetSizeDelta({-2 * 40.0, 0});
    txt->GetComponent<Text>()->SetAlignment(TextAnchor::MiddleLeft);
    txt->GetComponent<Text>()->SetWrap(false);
    // The field works on these two children, so they must exist before they are handed over.
    field->SetTextComponent(txt->GetComponent<Text>());
    field->SetPlaceholder(ph);
    return e;
}

Element* UiKit::MakePill(Element* parent, const QString& name, const QString& label, const PillStyle& style) {
    Element* e = parent->AddChild(name);
    e->SetSizeDelta({480, style.height});
    auto* img = e->AddComponent<Image>();
    img->SetShape(ImageShape::Pill);
    img->SetColor(style.fill);
    Element* txt = Label(e, QStringLiteral("txtLabel"), label, style.fontSize, style.label, FontRole::Body, true);
    txt->Stretch();
    // At the default width of 480 this leaves 400 for the label.
    txt->SetSizeDelta({-2 * 40.0, 0});
    txt->GetComponent<Text>()->SetWrap(false);
    txt->GetComponent<Text>()->SetMinFontSize(style.fontSize * 0.7);
    return e;
}

} // namespace design
