/*
 * Runs the frame loop over a canvas tree and a flat registry of components, and tracks what must
 * be repainted. Tick moves the clocks, walks the registry phase by phase with routines and tweens
 * in between, settles the layout and turns the damage marked so far into a region for the window.
 * A destroyed component leaves a null slot in the registry, and buried objects wait in the graves
 * until no frame, input or walk is under way. NextFrameIn reads the same state to tell how long
 * the frame driver may sleep.
 */
#include "engine/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Screen.h"
#include "engine/render/FocusRing.h"
#include "engine/render/RenderMemory.h"
#include "engine/render/Renderer.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcEngine, "whovote.engine")

namespace engine {

namespace {
Engine* g_current = nullptr;
} // namespace

Engine::Engine(EngineOptions options)
    : _wallClock(options.wallClock ? std::move(options.wallClock) : std::make_unique<SystemWallClock>()),
      _routines(_clock), _tweens(_clock), _input(*this) {
    Screen::Configure(options.screenWidth, options.screenHeight, options.safeArea);
    _root = std::unique_ptr<Element>(new Element(this, nullptr, QStringLiteral("Canvas")));
    // The canvas has no parent to take its active state from, and components wake only under an
    // active element.
    _root->_activeInHierarchy = true;
    UpdateCanvas();
    g_current = this;
}

Engine::~Engine() {
    _shuttingDown = true;
    // Tweens go quietly: their callbacks would reach into a world being torn down.
    _tweens.KillAllSilently();
    // The tree goes while the scheduler and the registry still work, since destroying a component
    // calls back into both. Routines left over are stopped next, and the graves are emptied before
    // the root itself is freed.
    _root->DestroyChildren();
    _root->DestroyComponents();
    _routines.StopEverything();
    FlushDestroyed();
    _root.reset();
    // An older engine that goes must not clear a newer one.
    if (g_current == this) g_current = nullptr;
}

Engine* Engine::Current() { return g_current; }

// ---- Frame loop ------------------------------------------------------------------------------

void Engine::SetPhase(FramePhase phase) {
    _phase = phase;
    _routines.SetPhase(phase);
}

void Engine::Tick(double deltaTime) {
    if (_phase != FramePhase::Idle) {
        qCWarning(lcEngine) << "Tick called from inside a frame; ignored";
        return;
    }
    // Written as a negation so that NaN, which fails every comparison, becomes 0 just as a
    // negative step does.
    if (!(deltaTime >= 0)) deltaTime = 0;
    _stats.BeginFrame();
    QElapsedTimer work;
    work.start();
    UpdateCanvas();
    _clock.BeginFrame(deltaTime);
    _wallClock->Advance(deltaTime);
    _input.Update(); // a press held through this frame may have become a long press

    SetPhase(FramePhase::Start);
    RunComponents(FramePhase::Start);
    SetPhase(FramePhase::Update);
    RunComponents(FramePhase::Update);
    SetPhase(FramePhase::Routines);
    _routines.RunPhase(FramePhase::Routines);
    SetPhase(FramePhase::Tweens);
    _tweens.Update(_clock.DeltaTime(), _clock.UnscaledDeltaTime());
    SetPhase(FramePhase::LateUpdate);
    RunComponents(FramePhase::LateUpdate);
    // Settled before the end-of-frame routines, so a screenshot taken there sees final positions.
    UpdateLayout();
    SetPhase(FramePhase::EndOfFrame);
    _routines.RunPhase(FramePhase::EndOfFrame);
    SetPhase(FramePhase::Render);
    // Comes after those routines, so what they change is still painted in this frame.
    ComputeDamage();
    if (!_frameDamage.isEmpty()) {
        _drawnSinceTrim = true;
        qint64 area = 0;
        // The rectangles of a QRegion do not overlap, so their areas add up. On a 1284 by 2778
        // screen the trim is scheduled from 1,783,476 changed pixels on, and another such change
        // puts it off again.
        for (const QRect& r : _frameDamage) area += qint64(r.width()) * r.height();
        if (2 * area >= qint64(Screen::Width()) * Screen::Height())
            _trimAtFrame = _clock.FrameCount() + TRIM_FRAMES_AFTER_CHANGE;
        if (_renderRequest) _renderRequest();
    }
    SetPhase(FramePhase::Idle);
    // FlushDestroyed does nothing in any phase but Idle, so it has to follow the switch.
    FlushDestroyed();
    CompactRegistry();
    if (_trimAtFrame != 0 && _clock.FrameCount() >= _trimAtFrame) TrimMemory();
    _stats.AddWork(work.nsecsElapsed() / 1e6);
}

double Engine::NextFrameIn() const {
    constexpr double NEVER = std::numeric_limits<double>::infinity();
    if (_dirtySeen || _tweens.ActiveCount() > 0) return 0;
    double next = std::min(_routines.NextDueIn(), _input.NextFrameIn());
    for (const Component* c : _registry) {
        if (next <= 0) return 0;
        if (!c || !c->IsActiveAndEnabled()) continue;
        // Its Start is still due.
        if (!c->_started) return 0;
        const double d = c->NextFrameIn();
        // A wait that is already over may be negative and counts as 0.
        if (d < next) next = std::max(0.0, d);
    }
    return next < NEVER ? next : NEVER;
}

Engine::Census Engine::Count() const {
    Census census;
    for (const Component* c : _registry) {
        if (!c) continue;
        ++census.components;
        if (c->IsActiveAndEnabled()) ++census.activeComponents;
    }
    // Walks the tree with its own stack, so deep nesting needs no recursion; the root counts as an
    // element.
    std::vector<const Element*> open{_root.get()};
    while (!open.empty()) {
        const Element* e = open.back();
        open.pop_back();
        ++census.elements;
        for (int i = 0; i < e->ChildCount(); ++i) open.push_back(e->Child(i));
    }
    census.tweens = _tweens.ActiveCount();
    census.routines = _routines.RunningCount();
    return census;
}

void Engine::TrimMemory() {
    // Cleared even when there is nothing to trim, or Tick would call this again on each later
    // frame.
    _trimAtFrame = 0;
    if (!_drawnSinceTrim) return;
    _drawnSinceTrim = false;
    RenderMemory::Trim();
}

void Engine::WakeClock() {
    if (!_clock.Sleeping()) return;
    _wallClock->Advance(_clock.Wake());
}

// ---- Damage ----------------------------------------------------------------------------------

void Engine::MarkDirty(Element* element) {
    // An element is entered once per generation. Marked in generation 7, it carries 7 and further
    // marks return here; once ComputeDamage has moved on to 8, the next mark gets through.
    if (_shuttingDown || element->_dirtyMark == _damageGeneration) return;
    element->_dirtyMark = _damageGeneration;
    _dirtySeen = true;
    AddDamage(element->_drawnBounds);
}

void Engine::MarkAllDirty() {
    _dirtySeen = true;
    AddDamage(QRect(0, 0, Screen::Width(), Screen::Height()));
}

void Engine::AddDamage(const QRect& rect) {
    if (rect.isEmpty()) return;
    // A few rectangles, merged where they touch: a list of hundreds (a view appearing marks
    // every element in it) would cost more to clip with than it saves.
    for (QRect& r : _damage) {
        if (r.contains(rect)) return;
        if (r.intersects(rect)) {
            // The grown rectangle may now overlap others in the list. That costs nothing in
            // correctness, because the region they end up in unites them.
            r = r.united(rect);
            return;
        }
    }
    constexpr size_t MAX_RECTS = 24;
    // A full list collapses into one rectangle around everything, the new one included: more is
    // repainted, but the list stays short.
    if (_damage.size() >= MAX_RECTS) {
        QRect all = rect;
        for (const QRect& r : _damage) all = all.united(r);
        _damage.assign(1, all);
        return;
    }
    _damage.push_back(rect);
}

void Engine::ComputeDamage() {
    _frameDamage = QRegion();
    const QSize screen(Screen::Width(), Screen::Height());
    if (screen != _drawnScreen || _camera.Viewport() != _drawnViewport || _camera.BackgroundColor() != _drawnBackground) {
        _drawnScreen = screen;
        _drawnViewport = _camera.Viewport();
        _drawnBackground = _camera.BackgroundColor();
        MarkAllDirty();
    }
    // The focus ring is drawn over the tree: where it was and where it is now.
    const QRect ring = FocusRing::ScreenBounds(*this);
    if (ring != _drawnRing) {
        // Either rectangle may be empty, when no ring was or is shown; AddDamage drops those.
        AddDamage(_drawnRing);
        AddDamage(ring);
        _drawnRing = ring;
        _dirtySeen = true;
    }
    if (!_dirtySeen) return;
    // Must run before the list is read and the generation raised: it reports areas into the list
    // and is given the current generation.
    Renderer::UpdateBounds(*this, _damageGeneration, [this](const QRect& r) { AddDamage(r); });
    const QRect whole(QPoint(0, 0), screen);
    for (const QRect& r : _damage) _frameDamage += r.intersected(whole);
    _damage.clear();
    ++_damageGeneration;
    _dirtySeen = false;
}

void Engine::Advance(double seconds, double step) {
    if (step <= 0) step = 1.0 / 60.0;
    double remaining = seconds;
    while (remaining > 1e-9) {
        double dt = std::min(step, remaining);
        // Takes the exact remainder for the last tick, so rounding cannot leave a sliver for one
        // more. 0.04 seconds in steps of 0.016 gives ticks of 0.016, 0.016 and 0.008.
        if (remaining - dt < 1e-9) dt = remaining;
        Tick(dt);
        remaining -= dt;
    }
}

Element* Engine::Find(QStringView path) const {
    if (Element* found = _root->Find(path)) return found;
    if (!_rootBuilder) return nullptr;
    QStringView first = path;
    while (first.startsWith(u'/')) first = first.mid(1);
    // Only the first step names a root: "/LobbyView/btnContinue" asks the builder for "LobbyView".
    // An empty path builds nothing.
    if (const qsizetype slash = first.indexOf(u'/'); slash >= 0) first = first.left(slash);
    if (first.isEmpty() || !_rootBuilder(first)) return nullptr;
    return _root->Find(path);
}

void Engine::RunComponents(FramePhase phase) {
    ++_iterating;
    // Components added during the walk land behind this count and are left for a later one. The
    // walk goes by index because adding may move the vector's storage, and _iterating keeps the
    // slots from being compacted meanwhile.
    const size_t count = _registry.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _registry[i];
        if (!c || !c->IsActiveAndEnabled()) continue;
        switch (phase) {
        case FramePhase::Start:
            if (!c->_started) {
                c->_started = true;
                c->Start();
            }
            break;
        case FramePhase::Update:
            if (c->_started) c->Update();
            break;
        case FramePhase::LateUpdate:
            if (c->_started) c->LateUpdate();
            break;
        default: break;
        }
    }
    --_iterating;
}

void Engine::UpdateLayout() {
    // Parents before children: the registry is in creation order, which is how views are built;
    // a layout inside a layout is settled by a second pass when the first changed anything.
    for (int pass = 0; pass < 2; ++pass) {
        ++_iterating;
        const size_t count = _registry.size();
        for (size_t i = 0; i < count; ++i) {
            Component* c = _registry[i];
            if (c && c->IsActiveAndEnabled()) c->OnLayout();
        }
        --_iterating;
    }
}

// ---- Components ------------------------------------------------------------------------------

void Engine::RegisterComponent(Component* component) { _registry.push_back(component); }

// Brings a component in line with its flags and the tree: Awake once, then OnEnable and OnDisable
// in turn. With nothing changed it calls nothing. Each flag is set before its callback, so a
// nested sync does not repeat the call.
void Engine::SyncComponent(Component* c) {
    if (c->_destroyed && !c->_enabledNotified) return;
    Element* e = c->_element;
    if (!c->_destroyed && e->ActiveInHierarchy() && !c->_awoken) {
        c->_awoken = true;
        c->Awake();
    }
    // Worked out after Awake, which may itself have disabled or destroyed the component.
    const bool want = !c->_destroyed && c->_enabled && e->ActiveInHierarchy();
    if (want && !c->_enabledNotified) {
        c->_enabledNotified = true;
        c->OnEnable();
    } else if (!want && c->_enabledNotified) {
        c->_enabledNotified = false;
        _routines.StopAll(c);
        c->OnDisable();
    }
}

void Engine::DestroyComponent(Component* c) {
    if (c->_destroyed) return;
    // Set first: it turns a second destroy away and makes the sync below call OnDisable ahead of
    // OnDestroy.
    c->_destroyed = true;
    SyncComponent(c);
    _routines.StopAll(c);
    if (c->_awoken) c->OnDestroy();
    // Once more, for routines that OnDestroy started.
    _routines.StopAll(c);
    c->ReleaseLife();
    auto it = std::find(_registry.begin(), _registry.end(), c);
    // The slot is emptied and not erased, since erasing would shift the rest and make a running
    // walk skip a component.
    if (it != _registry.end()) {
        *it = nullptr;
        _registryHoles = true;
    }
}

void Engine::CompactRegistry() {
    if (!_registryHoles || _iterating > 0) return;
    std::erase(_registry, nullptr);
    _registryHoles = false;
}

void Engine::Bury(std::unique_ptr<Element> element) {
    if (element) _graveElements.push_back(std::move(element));
}

void Engine::Bury(std::unique_ptr<Component> component) {
    if (component) _graveComponents.push_back(std::move(component));
}

void Engine::FlushDestroyed() {
    // A callback may destroy the very object it was called from, so nothing is freed until the
    // frame, the input and the walks are done.
    if (_phase != FramePhase::Idle || _inputDepth > 0 || _iterating > 0) return;
    // Freeing may run destructors that destroy more; loop until quiet.
    while (!_graveElements.empty() || !_graveComponents.empty()) {
        // Moved out first, because a destructor may bury more while these are being freed.
        // Components go before the elements they point to.
        auto elements = std::move(_graveElements);
        auto components = std::move(_graveComponents);
        _graveElements.clear();
        _graveComponents.clear();
        components.clear();
        elements.clear();
    }
    CompactRegistry();
}

void Engine::EndInput() {
    // Only the outermost input frees; inside a frame that is left to the end of Tick.
    if (--_inputDepth == 0 && _phase == FramePhase::Idle) FlushDestroyed();
}

// ---- Screen and canvas -----------------------------------------------------------------------

void Engine::ConfigureScreen(int width, int height, QMarginsF safeArea) {
    Screen::Configure(width, height, safeArea);
    UpdateCanvas();
}

double Engine::CanvasScale() const {
    const Rect vp = _camera.PixelViewport(Screen::Width(), Screen::Height());
    // A viewport 1389 pixels high gives 0.5. One without height gives 1, which keeps the divisions
    // by the scale defined.
    return vp.height > 0 ? vp.height / REFERENCE_HEIGHT : 1.0;
}

Vector2 Engine::CanvasSize() const {
    const Rect vp = _camera.PixelViewport(Screen::Width(), Screen::Height());
    const double s = CanvasScale();
    // The height comes out as 2778 and the width follows the viewport's shape: 1080 by 1920 pixels
    // give a width of about 1562.6.
    return {vp.width / s, vp.height / s};
}

void Engine::UpdateCanvas() {
    const Vector2 size = CanvasSize();
    _root->SetAnchors({0.5, 0.5}, {0.5, 0.5});
    _root->SetPivot({0.5, 0.5});
    _root->SetAnchoredPosition({0, 0});
    _root->SetSizeDelta(size);
}

Vector2 Engine::ScreenToWorld(QPointF screen) const {
    const Rect vp = _camera.PixelViewport(Screen::Width(), Screen::Height());
    const double s = CanvasScale();
    // Screen y counts down from the top while the viewport and the world count up. With a viewport
    // filling a 1284 by 2778 screen, the top left corner becomes (-642, 1389).
    const double yUp = Screen::Height() - screen.y();
    return {(screen.x() - (vp.x + vp.width / 2)) / s, (yUp - (vp.y + vp.height / 2)) / s};
}

QPointF Engine::WorldToScreen(Vector2 world) const {
    const Rect vp = _camera.PixelViewport(Screen::Width(), Screen::Height());
    const double s = CanvasScale();
    const double x = vp.x + vp.width / 2 + world.x * s;
    const double yUp = vp.y + vp.height / 2 + world.y * s;
    return {x, Screen::Height() - yUp};
}

QMarginsF Engine::SafeInsetsInCanvas() const {
    const Rect vp = _camera.PixelViewport(Screen::Width(), Screen::Height());
    const Rect safe = Screen::SafeArea();
    const double s = CanvasScale();
    // A safe edge outside the viewport gives a negative inset, which counts as 0. A 120 pixel
    // notch at scale 0.5 takes 240 canvas units.
    auto inset = [s](double v) { return std::max(0.0, v) / s; };
    return QMarginsF(inset(safe.XMin() - vp.XMin()), inset(vp.YMax() - safe.YMax()), inset(vp.XMax() - safe.XMax()),
                     inset(safe.YMin() - vp.YMin()));
}

QPointF Engine::ScreenPointOf(const Element* element) const {
    if (!element) return {};
    const Rect r = element->GetRect();
    return WorldToScreen(element->TransformPoint(r.Center()));
}

// ---- Rendering -------------------------------------------------------------------------------

void Engine::Render(QPainter& painter, const QRectF& target, const QRegion* screenClip, bool snap, bool layout,
                    bool background) {
    // Skipping by drawn bounds is only safe while they are those of the last bounds pass.
    Renderer::Render(*this, painter, target, _dirtySeen ? nullptr : screenClip, snap, layout, background);
}

bool Engine::PrepareRender(const QRectF& target, const QRegion* screenClip, bool snap) {
    // Drops the clip under the same condition as Render, so what is prepared matches what will be
    // drawn.
    return Renderer::Prepare(*this, target, _dirtySeen ? nullptr : screenClip, snap);
}

QImage Engine::RenderToImage() { return Renderer::RenderToImage(*this); }

} // namespace engine
