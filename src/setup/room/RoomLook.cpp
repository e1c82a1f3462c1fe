/*
 * Supplies the colours, the layout column and the icon button that the room screens share, as free
 * functions that keep no state. MakeColumn creates an element and passes it to FitColumn, which
 * may run again at any time because it overwrites each layout value it is responsible for.
 */
#include "setup/room/RoomLook.h"

#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/design/Theme.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"

#include <algorithm>

using namespace engine;

namespace roomlook {

namespace {
constexpr double ICON_SIZE = 80;
} // namespace

QColor WithAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

PinColors Normal() { return {design::accent, design::ink, WithAlpha(design::accent, 0.45)}; }
PinColors Valid() { return {design::ink, design::secondary, WithAlpha(design::ink, 0.55)}; }
PinColors Invalid() { return {design::inkOnDark, design::danger, WithAlpha(design::inkOnDark, 0.7)}; }

Element* MakeColumn(Element* parent, const QString& name) {
    Element* column = parent->AddChild(name);
    FitColumn(column);
    return column;
}

void FitColumn(Element* column) {
    Engine* engine = column->GetEngine();
    QMarginsF safe;
    double canvasWidth = COLUMN_WIDTH;
    // Without an engine the insets stay zero and the column takes its full COLUMN_WIDTH.
    if (engine) {
        safe = engine->SafeInsetsInCanvas();
        canvasWidth = engine->CanvasSize().x - safe.left() - safe.right();
    }
    column->SetAnchors({0.5, 0}, {0.5, 1});
    column->SetPivot({0.5, 0.5});
    // The anchors stretch the column over the whole canvas height, so the height here is what to
    // take off: insets of 100 at the top and 40 at the bottom give -140, and the offset (40 - 100)
    // / 2 = -30 centres it in the rest.
    column->SetSizeDelta({std::min(COLUMN_WIDTH, canvasWidth), -(safe.top() + safe.bottom())});
    column->SetAnchoredPosition({(safe.left() - safe.right()) / 2, (safe.bottom() - safe.top()) / 2});
}

// Sets both width and colour in either case, so an avatar can change from own to other and back.
void MarkOwnAvatar(Element* avatar, bool own) {
    if (!avatar) return;
    if (Element* ring = avatar->Find(u"imgRing"))
        if (auto* image = ring->GetComponent<Image>()) image->SetOutline(own ? design::avatarRingOwn : design::avatarRing, own ? design::accent : design::inkOnDark);
}

Element* MakeIconButton(Element* parent, const QString& name, const char* icon) {
    Element* e = parent->AddChild(name);
    e->SetSizeDelta({ICON_BUTTON_SIZE, ICON_BUTTON_SIZE});
    auto* disc = e->AddComponent<Image>();
    disc->SetShape(ImageShape::Circle);
    disc->SetColor(design::veil);
    design::UiKit::StyleButton(e->AddComponent<Button>());
    Element* glyph = e->AddChild(QStringLiteral("imgIcon"));
    glyph->SetSizeDelta({ICON_SIZE, ICON_SIZE});
    auto* image = glyph->AddComponent<Image>();
    image->SetSprite(Sprite::Load(QString::fromLatin1(icon)));
    image->SetPreserveAspect(true);
    image->SetColor(design::inkOnDark);
    // The glyph lies over the disc; it lets presses through to the disc, which carries the Button.
    image->SetRaycastTarget(false);
    return e;
}

} // namespace roomlook
