/*
 * Draws a ghost out of plain pill and circle images and switches the masks on its hands.
 * BuildGhost places the parts through Shape and returns the three elements that callers animate:
 * the whole figure and its two arms. The SoftMask sits on the arm itself, so the element a caller
 * rotates is also the one to pass to SetHandMask.
 */
#include "play/anonymous/AnonymousLook.h"

#include "engine/components/Image.h"
#include "engine/components/SoftMask.h"
#include "engine/core/Element.h"
#include "engine/design/Theme.h"

using namespace engine;

namespace anonymouslook {

namespace {

// Anchors the shape to the middle of its parent, so `at` counts from there. Raycasts are off so
// that a touch on the drawing goes to what lies under it.
Element* Shape(Element* parent, const QString& name, Vector2 at, Vector2 size, ImageShape shape, const QColor& color) {
    Element* e = parent->AddChild(name);
    e->Place({0.5, 0.5}, at, size);
    auto* image = e->AddComponent<Image>();
    image->SetShape(shape);
    image->SetColor(color);
    image->SetRaycastTarget(false);
    return e;
}

// Works on a copy, so the theme colour passed in keeps its own alpha.
QColor Alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

} // namespace

GhostParts BuildGhost(Element* parent, const QString& name, double height) {
    // Positions, sizes and outlines below are all multiplied by s, which keeps the proportions: a
    // height of 400 gives s of about 0.909 and a width of about 327.
    const double s = height / 440.0; // drawn at 360 x 440, scaled to the asked height
    GhostParts parts;
    parts.ghost = parent->AddChild(name);
    parts.ghost->SetSizeDelta({360 * s, 440 * s});

    // Hands first: they sit behind the body. At rotation 0 the arms stretch out sideways; they
    // turn about the shoulder, so the tucked angle lets them hang down.
    auto hand = [&](const char* handName, double side, double rotation) {
        Element* h = parts.ghost->AddChild(QString::fromLatin1(handName));
        h->SetAnchor({0.5, 0.5});
        // The pivot is the shoulder: the left arm turns about its right edge at x -120, the right
        // arm about its left edge at 120, so opposite angles give mirrored poses.
        h->SetPivot({side < 0 ? 1.0 : 0.0, 0.5});
        h->SetAnchoredPosition({side * 120 * s, -30 * s});
        h->SetSizeDelta({190 * s, 84 * s});
        h->SetRotationZ(rotation);
        auto* arm = h->AddComponent<Image>();
        arm->SetShape(ImageShape::Pill);
        arm->SetColor(design::inkOnDark);
        arm->SetRaycastTarget(false);
        // The palm's centre lies 80 out from the arm's centre and its radius is 50, so it reaches
        // 130 while the arm ends at 95; the 35 beyond (times s) are what the mask hides.
        h->AddComponent<SoftMask>();
        // The palm pokes out of the arm's end; the mask trims it while the hand is tucked in.
        Element* palm = Shape(h, QStringLiteral("imgPalm"), {side * 80 * s, 0}, {100 * s, 100 * s}, ImageShape::Circle,
                              design::inkOnDark);
        palm->GetComponent<Image>()->SetOutline(6 * s, design::silver);
        return h;
    };
    parts.handLeft = hand("rectHandLeft", -1, HAND_TUCKED_ANGLE);
    parts.handRight = hand("rectHandRight", 1, -HAND_TUCKED_ANGLE);

    Element* body = Shape(parts.ghost, QStringLiteral("imgBody"), {0, 0}, {360 * s, 440 * s}, ImageShape::Pill,
                          design::inkOnDark);
    body->GetComponent<Image>()->SetOutline(8 * s, design::silver);
    // The wavy hem: three bumps along the bottom.
    for (int i = 0; i < 3; ++i)
        Shape(body, QStringLiteral("imgHem%1").arg(i), {(-110 + 110 * i) * s, -200 * s}, {130 * s, 90 * s},
              ImageShape::Circle, design::inkOnDark);
    Shape(body, QStringLiteral("imgEyeLeft"), {-62 * s, 60 * s}, {54 * s, 72 * s}, ImageShape::Circle, design::ink);
    Shape(body, QStringLiteral("imgEyeRight"), {62 * s, 60 * s}, {54 * s, 72 * s}, ImageShape::Circle, design::ink);
    // Added after the eyes so that they lie on top. Both shines sit 10 right of and 16 above their
    // eye's centre; they are shifted the same way, not mirrored.
    Shape(body, QStringLiteral("imgShineLeft"), {-52 * s, 76 * s}, {16 * s, 16 * s}, ImageShape::Circle, design::inkOnDark);
    Shape(body, QStringLiteral("imgShineRight"), {72 * s, 76 * s}, {16 * s, 16 * s}, ImageShape::Circle, design::inkOnDark);
    Shape(body, QStringLiteral("imgMouth"), {0, -6 * s}, {56 * s, 40 * s}, ImageShape::Circle, design::ink);
    Shape(body, QStringLiteral("imgCheekLeft"), {-112 * s, 4 * s}, {60 * s, 34 * s}, ImageShape::Circle,
          Alpha(design::primary, 0.45));
    Shape(body, QStringLiteral("imgCheekRight"), {112 * s, 4 * s}, {60 * s, 34 * s}, ImageShape::Circle,
          Alpha(design::primary, 0.45));
    return parts;
}

// A null hand, or one without a SoftMask, is left alone.
void SetHandMask(Element* hand, bool on) {
    if (!hand) return;
    if (auto* mask = hand->GetComponent<SoftMask>()) mask->SetEnabled(on);
}

} // namespace anonymouslook
