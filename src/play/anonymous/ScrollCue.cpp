/*
 * Draws a fade and a scroll bar over a list from the scroll view's current state. Refresh copies
 * the viewport's placement onto the cue, asks Compute what to show and applies the answer; Create
 * calls it once and LateUpdate repeats it, so no scroll events are needed.
 */
#include "play/anonymous/ScrollCue.h"

#include "engine/components/Image.h"
#include "engine/components/ScrollRect.h"
#include "engine/core/Element.h"
#include "engine/design/Theme.h"

#include <algorithm>

using namespace engine;

namespace {
// Below this many units of hidden content the list counts as fully shown.
constexpr double SLACK = 1;
// Keeps the thumb visible on very long lists, where its true share would be tiny.
constexpr double MIN_THUMB_SHARE = 0.12;

QColor Alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

Image* Fill(Element* e, const QColor& color) {
    auto* image = e->AddComponent<Image>();
    image->SetShape(ImageShape::Pill);
    image->SetColor(color);
    image->SetRaycastTarget(false);
    return image;
}
} // namespace

// For a viewport of 400 and content of 1000, the thumb takes 0.4 of the track. Its offset runs
// from 0 at the top to 0.6 at the bottom, where the fade goes but the bar stays.
ScrollCue::Look ScrollCue::Compute(double viewportHeight, double contentHeight, double normalizedPosition) {
    Look look;
    const double hidden = contentHeight - viewportHeight;
    if (viewportHeight <= 0 || hidden <= SLACK) return look;
    const double down = 1 - std::clamp(normalizedPosition, 0.0, 1.0); // share of `hidden` scrolled past
    look.bar = true;
    look.fade = hidden * (1 - down) > SLACK;
    look.thumbShare = std::max(MIN_THUMB_SHARE, viewportHeight / contentHeight);
    // Scaled by the free part of the track, so even a thumb held at the minimum share ends exactly
    // at the track's end.
    look.thumbOffset = (1 - look.thumbShare) * down;
    return look;
}

ScrollCue* ScrollCue::Create(Element* viewport, ScrollRect* scroll) {
    Element* root = viewport->Parent()->AddChild(viewport->Name() + QStringLiteral("Cue"));
    auto* cue = root->AddComponent<ScrollCue>();
    // Held weakly: once the viewport or the scroll view is gone, Refresh returns early.
    cue->_viewport = WeakRef<Element>(viewport);
    cue->_scroll = WeakRef<ScrollRect>(scroll);

    cue->_fade = root->AddChild(QStringLiteral("imgFade"));
    cue->_fade->SetAnchors({0, 0}, {1, 0});
    cue->_fade->SetPivot({0.5, 0});
    cue->_fade->SetSizeDelta({0, FADE_HEIGHT});
    auto* fade = cue->_fade->AddComponent<Image>();
    fade->SetGradient(ImageGradient{Alpha(design::bgBottom, 0), design::bgBottom});
    fade->SetRaycastTarget(false);

    cue->_bar = root->AddChild(QStringLiteral("imgScrollTrack"));
    cue->_bar->SetAnchors({1, 0}, {1, 1});
    cue->_bar->SetPivot({1, 0.5});
    cue->_bar->SetSizeDelta({BAR_WIDTH, -2 * BAR_INSET});
    cue->_bar->SetAnchoredPosition({-BAR_INSET, 0});
    Fill(cue->_bar, Alpha(design::inkOnDark, 0.12));
    cue->_thumb = cue->_bar->AddChild(QStringLiteral("imgScrollThumb"));
    cue->_thumb->SetAnchors({0, 1}, {1, 1});
    cue->_thumb->SetPivot({0.5, 1});
    Fill(cue->_thumb, Alpha(design::inkOnDark, 0.6));
    cue->Refresh();
    return cue;
}

void ScrollCue::Refresh() {
    Element* root = GetElement();
    Element* viewport = _viewport.Get();
    ScrollRect* scroll = _scroll.Get();
    Element* content = scroll ? scroll->Content() : nullptr;
    if (!viewport || !content) return;
    // Over the viewport exactly, wherever its insets put it.
    root->SetAnchors(viewport->AnchorMin(), viewport->AnchorMax());
    root->SetPivot(viewport->Pivot());
    root->SetSizeDelta(viewport->SizeDelta());
    root->SetAnchoredPosition(viewport->AnchoredPosition());

    // The cue is the viewport's sibling, so hiding the viewport does not hide it; fade and bar
    // have to be switched off here.
    const bool shown = viewport->ActiveInHierarchy();
    const Look look = Compute(viewport->Height(), content->Height(), scroll->VerticalNormalizedPosition());
    _fade->SetActive(shown && look.fade);
    _bar->SetActive(shown && look.bar);
    const double track = _bar->Height();
    _thumb->SetSizeDelta({0, track * look.thumbShare});
    // The thumb hangs from the track's top, so moving down is negative: a track of 500 with offset
    // 0.6 gives -300.
    _thumb->SetAnchoredPosition({0, -track * look.thumbOffset});
}

void ScrollCue::LateUpdate() { Refresh(); }
