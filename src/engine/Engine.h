#pragma once

#include "engine/core/Camera.h"
#include "engine/core/Element.h"
#include "engine/core/FrameClock.h"
#include "engine/core/FramePhase.h"
#include "engine/core/FrameStats.h"
#include "engine/core/IWallClock.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/input/InputSystem.h"
#include "engine/tween/Tweens.h"

#include <QImage>
#include <QMarginsF>
#include <QPainter>
#include <QRegion>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace engine {

struct EngineOptions {
    int screenWidth = 1284;
    int screenHeight = 2778;
    QMarginsF safeArea; // left, top, right, bottom insets in pixels
    // Null: the system clock. Tests pass a ManualWallClock, which Tick moves along.
    std::unique_ptr<IWallClock> wallClock;
};

// The engine: the canvas tree, the frame loop and its clocks, routines, tweens, input and
// rendering. One per app (or test); Current() is the one most recently made.
//
// Tick(dt) runs, in order: Start of new components, Update, routines due this frame, tweens,
// LateUpdate (trails, selectable looks), layout, end-of-frame routines, then works out what
// changed on the screen and asks the window (if any) to paint that, and nothing when nothing did.
class Engine {
public:
    // The canvas is designed at this size; other screens scale it by height.
    static constexpr double REFERENCE_WIDTH = 1284;
    static constexpr double REFERENCE_HEIGHT = 2778;

    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    // ---- Tree --------------------------------------------------------------------------------
    // The canvas: the root of every view, spanning the camera's viewport.
    Element* Root() const { return _root.get(); }
    // "LobbyView/btnContinue": see Element::Find. A path whose first step names a root that is
    // built on demand (see SetRootBuilder) builds it and is found in it.
    Element* Find(QStringView path) const;
    // Called with the first step of a path that finds nothing; answers whether it built a root
    // of that name under the canvas, so the path is looked up again. Empty: no such roots.
    void SetRootBuilder(std::function<bool(QStringView name)> build) { _rootBuilder = std::move(build); }

    // ---- Time --------------------------------------------------------------------------------
    void Tick(double deltaTime);
    // Ticks `seconds` in steps of `step` (the last one shorter if needed).
    void Advance(double seconds, double step = 1.0 / 60.0);
    FrameClock& Clock() { return _clock; }
    const FrameClock& Clock() const { return _clock; }
    IWallClock& WallClock() { return *_wallClock; }
    QDateTime NowUtc() const { return _wallClock->NowUtc(); }
    FramePhase Phase() const { return _phase; }
    // Seconds until a frame is needed: 0 while anything animates, polls or has changed; the
    // nearest timed wait of a routine or a component otherwise; infinity when the screen is
    // still. Lets the frame driver sleep.
    double NextFrameIn() const;
    // Ends a sleep of the frame clock (see FrameClock::Sleep): time is brought up to now.
    void WakeClock();
    // Work per frame and paints, for automation's `stats`.
    FrameStats& Stats() { return _stats; }
    // How much the frame walks: components registered (each frame visits all of them) and
    // how many of those are live, elements in the tree, tweens and routines running.
    struct Census {
        size_t components = 0;
        size_t activeComponents = 0;
        size_t elements = 0;
        int tweens = 0;
        size_t routines = 0;
    };
    Census Count() const;

    RoutineScheduler& Routines() { return _routines; }
    // A routine owned by no behaviour: it runs until it ends or is stopped by handle.
    RoutineHandle StartRoutine(Routine routine) { return _routines.Start(std::move(routine), nullptr); }
    Tweens& TweenManager() { return _tweens; }
    InputSystem& Input() { return _input; }
    Camera& MainCamera() { return _camera; }

    // ---- Screen and canvas -------------------------------------------------------------------
    void ConfigureScreen(int width, int height, QMarginsF safeArea = {});
    Vector2 CanvasSize() const;
    // Virtual screen pixels per canvas unit.
    double CanvasScale() const;
    // Virtual screen pixels (origin top-left) to world and back.
    Vector2 ScreenToWorld(QPointF screen) const;
    QPointF WorldToScreen(Vector2 world) const;
    // The part of the canvas the safe area leaves free, as insets in canvas units (a notch
    // or a home bar that overlaps the canvas).
    QMarginsF SafeInsetsInCanvas() const;
    // The centre of an element's rect on the screen: where automation taps it.
    QPointF ScreenPointOf(const Element* element) const;

    // ---- Rendering ---------------------------------------------------------------------------
    void UpdateLayout();
    // Draws the screen into `target`; with `screenClip` (virtual screen pixels) only what lies
    // there needs to be right, and elements drawn elsewhere are skipped.
    // With `snap` pictures may be placed at whole pixels (the window; screenshots stay exact).
    // Without `layout` the layout is taken as settled (UpdateLayout was called for this paint).
    // Without `background` the camera's colour is not filled in first (PrepareRender found it
    // covered).
    void Render(QPainter& painter, const QRectF& target, const QRegion* screenClip = nullptr, bool snap = false,
                bool layout = true, bool background = true);
    // What a Render with the same arguments needs the fonts for, made now (Renderer::Prepare).
    // True when an opaque image covers the whole target, so Render may leave the background out.
    bool PrepareRender(const QRectF& target, const QRegion* screenClip = nullptr, bool snap = false);
    QImage RenderToImage();
    // Called at the end of a frame that changed something on the screen; FrameDamage() is then
    // what changed, in virtual screen pixels.
    void SetRenderRequest(std::function<void()> request) { _renderRequest = std::move(request); }
    // Something drawn outside the element tree changed (the focus ring): the next frame works
    // out what to repaint, and the frame clock wakes for it.
    void RequestRender() { _dirtySeen = true; }
    const QRegion& FrameDamage() const { return _frameDamage; }
    // Lets the renderer's memory go (RenderMemory::Trim) if anything was drawn since the last
    // time: for quiet moments, such as the frame clock falling asleep. A frame also does it by
    // itself a second after most of the screen changed (a view came), once that view's
    // pictures are made.
    void TrimMemory();
    static constexpr int TRIM_FRAMES_AFTER_CHANGE = 60;

    // ---- Damage ------------------------------------------------------------------------------
    // Element::MarkDirty lands here: the element's last drawn area is damaged now, its new one
    // at the end of the frame.
    void MarkDirty(Element* element);
    // Everything is repainted (screen size, camera).
    void MarkAllDirty();
    // Whether anything was marked since the end of the last frame.
    bool HasPendingDamage() const { return _dirtySeen; }

    // ---- Used by elements, components and input ---------------------------------------------
    void RegisterComponent(Component* component);
    void SyncComponent(Component* component);
    void DestroyComponent(Component* component);
    void Bury(std::unique_ptr<Element> element);
    void Bury(std::unique_ptr<Component> component);
    // Frees destroyed elements when nothing of theirs can be on the stack.
    void FlushDestroyed();
    void BeginInput() { ++_inputDepth; }
    void EndInput();

private:
    void SetPhase(FramePhase phase);
    void UpdateCanvas();
    void RunComponents(FramePhase phase);
    void CompactRegistry();
    void AddDamage(const QRect& rect);
    void ComputeDamage();

    FrameClock _clock;
    std::unique_ptr<IWallClock> _wallClock;
    Camera _camera;
    RoutineScheduler _routines;
    Tweens _tweens;
    InputSystem _input;
    std::unique_ptr<Element> _root;
    std::function<bool(QStringView)> _rootBuilder;
    std::vector<Component*> _registry;
    std::vector<std::unique_ptr<Element>> _graveElements;
    std::vector<std::unique_ptr<Component>> _graveComponents;
    std::function<void()> _renderRequest;
    FrameStats _stats;
    // Damage: marks carry the current generation, so a new frame's marks start clean.
    std::uint64_t _damageGeneration = 1;
    bool _dirtySeen = true; // the first frame draws everything
    std::vector<QRect> _damage;
    QRegion _frameDamage;
    QSize _drawnScreen;
    Rect _drawnViewport;
    QColor _drawnBackground;
    QRect _drawnRing;
    bool _drawnSinceTrim = false;
    std::uint64_t _trimAtFrame = 0; // 0: none due
    FramePhase _phase = FramePhase::Idle;
    int _iterating = 0;
    int _inputDepth = 0;
    bool _registryHoles = false;
    bool _shuttingDown = false;
};

} // namespace engine
