/*
 * Exercises the order and timing of lifecycle calls, routines and destruction on an engine moved
 * by explicit Tick and Advance calls. Recorder turns each call into a string in a shared log, so a
 * test can compare whole sequences; Looper shows by its counter whether its routine is still
 * resumed. The tests change an element or behaviour, check the immediate effect, and then mostly
 * run frames to see what follows or fails to follow.
 */
#include "EngineFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Waits.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// Records every lifecycle call as "name:Call".
class Recorder : public Behaviour {
public:
    Recorder(std::vector<std::string>* log, std::string name) : _log(log), _name(std::move(name)) {}
    std::function<void()> onEnable;

protected:
    void Awake() override { Add("Awake"); }
    void OnEnable() override {
        // Logged before the hook runs, so whatever the hook triggers comes after this entry.
        Add("OnEnable");
        if (onEnable) onEnable();
    }
    void Start() override { Add("Start"); }
    void Update() override { Add("Update"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }

private:
    void Add(const char* what) { _log->push_back(_name + ":" + what); }
    std::vector<std::string>* _log;
    std::string _name;
};

class Looper : public Behaviour {
public:
    int ticks = 0;
    bool finished = false;
    Routine Loop() {
        while (true) {
            // Counts before the wait, so starting the routine already gives 1 and each resume adds
            // one more.
            ++ticks;
            co_await NextFrame();
        }
    }
    Routine Once(double seconds) {
        co_await WaitForSeconds(seconds);
        // Reached only if the routine is still alive when the wait ends; one stopped early leaves
        // this false.
        finished = true;
    }
};

// The log outlives the engine: behaviours still report OnDisable when it shuts down.
class LifecycleTest : public EngineTest {
protected:
    std::vector<std::string> log;
};

} // namespace

TEST_F(LifecycleTest, ActivationCallsOnEnableParentFirstAndOnlyForWhatBecomesActive) {
    Element* view = Root()->AddChild("view");
    view->SetActive(false);
    view->AddComponent<Recorder>(&log, "view");
    Element* child = view->AddChild("child");
    child->AddComponent<Recorder>(&log, "child");
    Element* grandchild = child->AddChild("grandchild");
    grandchild->AddComponent<Recorder>(&log, "grandchild");
    Element* hidden = view->AddChild("hidden");
    // Its own flag stays false when view is shown, so none of the lists below contain it, not even
    // the one for OnDestroy.
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>(&log, "hidden");
    // Adding a component under an inactive element calls nothing, not even Awake, which waits for
    // the first activation.
    EXPECT_TRUE(log.empty());

    view->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"view:Awake", "view:OnEnable", "child:Awake", "child:OnEnable",
                                             "grandchild:Awake", "grandchild:OnEnable"}));
    log.clear();
    engine->Tick(0.016);
    // The frame runs all pending Starts before the first Update, rather than both calls behaviour
    // by behaviour.
    EXPECT_EQ(log, (std::vector<std::string>{"view:Start", "child:Start", "grandchild:Start", "view:Update",
                                             "child:Update", "grandchild:Update"}));
    log.clear();

    view->SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"view:OnDisable", "child:OnDisable", "grandchild:OnDisable"}));
    log.clear();
    engine->Tick(0.016);
    EXPECT_TRUE(log.empty()) << "inactive behaviours get no Update";

    // Awake and Start happen once; OnEnable every showing.
    view->SetActive(true);
    engine->Tick(0.016);
    EXPECT_EQ(log, (std::vector<std::string>{"view:OnEnable", "child:OnEnable", "grandchild:OnEnable", "view:Update",
                                             "child:Update", "grandchild:Update"}));
    log.clear();

    view->Destroy();
    // Destroy reports before it returns, without a tick: the whole subtree is disabled first and
    // only then gets OnDestroy, parent first in both passes.
    EXPECT_EQ(log, (std::vector<std::string>{"view:OnDisable", "child:OnDisable", "grandchild:OnDisable",
                                             "view:OnDestroy", "child:OnDestroy", "grandchild:OnDestroy"}));
    EXPECT_EQ(engine->Find(u"view"), nullptr);
}

TEST_F(LifecycleTest, AViewHidingAChildInItsOwnOnEnableLeavesThatChildDisabled) {
    Element* view = Root()->AddChild("view");
    view->SetActive(false);
    auto* v = view->AddComponent<Recorder>(&log, "view");
    Element* child = view->AddChild("child");
    child->AddComponent<Recorder>(&log, "child");
    // Runs when the activation walk has handled view but not yet child. The walk has to look at
    // child's state on reaching it; one working from a list gathered beforehand would still wake
    // child and add its entries to the log.
    v->onEnable = [child] { child->SetActive(false); };
    view->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"view:Awake", "view:OnEnable"}));
    EXPECT_FALSE(child->ActiveInHierarchy());
}

TEST_F(EngineTest, DeactivatingStopsRoutinesAndReactivatingDoesNotResumeThem) {
    Element* e = Root()->AddChild("e");
    auto* looper = e->AddComponent<Looper>();
    RoutineHandle loop = looper->StartRoutine(looper->Loop());
    RoutineHandle once = looper->StartRoutine(looper->Once(0.5));
    EXPECT_EQ(looper->ticks, 1) << "runs at once up to its first wait";
    engine->Advance(0.1);
    const int ticksBefore = looper->ticks;
    EXPECT_GT(ticksBefore, 1);

    e->SetActive(false);
    EXPECT_FALSE(loop.IsRunning());
    EXPECT_FALSE(once.IsRunning());
    // Once had about 0.4 seconds left, so this second, or the one after reactivation, would set
    // finished if its wait were merely paused.
    engine->Advance(1.0);
    e->SetActive(true);
    engine->Advance(1.0);
    EXPECT_EQ(looper->ticks, ticksBefore);
    EXPECT_FALSE(looper->finished);

    // Hidden, it refuses to start one.
    e->SetActive(false);
    // StartRoutine still returns a handle that can be queried; it just reports that nothing is
    // running.
    EXPECT_FALSE(looper->StartRoutine(looper->Loop()).IsRunning());
}

TEST_F(EngineTest, DisablingOneBehaviourStopsOnlyItsRoutines) {
    Element* e = Root()->AddChild("e");
    auto* a = e->AddComponent<Looper>();
    auto* b = e->AddComponent<Looper>();
    a->StartRoutine(a->Loop());
    RoutineHandle hb = b->StartRoutine(b->Loop());
    a->SetEnabled(false);
    engine->Advance(0.05);
    // The 1 comes from the start itself, which ran up to the first wait before a was disabled.
    EXPECT_EQ(a->ticks, 1);
    EXPECT_GT(b->ticks, 1);
    EXPECT_TRUE(hb.IsRunning());
}

TEST_F(EngineTest, DestroyingAnElementTurnsWeakReferencesNullAtOnce) {
    Element* e = Root()->AddChild("e");
    auto* looper = e->AddComponent<Looper>();
    WeakRef<Element> weakElement(e);
    WeakRef<Looper> weakLooper(looper);
    RoutineHandle h = looper->StartRoutine(looper->Loop());
    e->Destroy();
    EXPECT_EQ(weakElement.Get(), nullptr);
    EXPECT_EQ(weakLooper.Get(), nullptr);
    // A handle can be asked after its behaviour is gone, and then answers false.
    EXPECT_FALSE(h.IsRunning());
    engine->Advance(0.1);
    // The child count is read only after frames have run, whereas the weak references above must
    // be null before any frame.
    EXPECT_EQ(Root()->ChildCount(), 0);
}

TEST_F(EngineTest, ABehaviourMayDestroyItsOwnElementFromItsRoutine) {
    struct SelfDestruct : Behaviour {
        bool after = false;
        Routine Run() {
            co_await WaitForSeconds(0.1);
            // The element goes while this coroutine is still executing. Control comes back here
            // and runs on to the next co_await, where it is left for good, so the coroutine's own
            // frame has to outlast the Destroy call.
            GetElement()->Destroy();
            co_await NextFrame();
            after = true; // never: the routine stopped with its behaviour
        }
    };
    Element* e = Root()->AddChild("e");
    auto* s = e->AddComponent<SelfDestruct>();
    WeakRef<SelfDestruct> weak(s);
    s->StartRoutine(s->Run());
    engine->Advance(0.5);
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(engine->Routines().RunningCount(), 0u);
}

// What automation reports of the frame's walk: a hidden view's components stay registered but
// are not live; a destroyed element leaves the registry and the tree once the frame is over.
TEST_F(EngineTest, TheCensusCountsRegisteredAndLiveComponentsAndLeavesTheDestroyedOut) {
    // Later component and element counts are taken as differences from this, so whatever the
    // fixture itself puts into the engine does not matter.
    const Engine::Census empty = engine->Count();
    Element* view = Root()->AddChild("view");
    Element* row = view->AddChild("row");
    view->AddComponent<Looper>();
    auto* looper = row->AddComponent<Looper>();
    Element* gone = Root()->AddChild("gone");
    gone->AddComponent<Looper>();
    looper->StartRoutine(looper->Loop());
    engine->Tick(1.0 / 60);
    Engine::Census c = engine->Count();
    EXPECT_EQ(c.components - empty.components, 3u);
    EXPECT_EQ(c.activeComponents - empty.activeComponents, 3u);
    EXPECT_EQ(c.elements - empty.elements, 3u);
    EXPECT_EQ(c.routines, 1u);

    view->SetActive(false);
    gone->Destroy();
    engine->Tick(1.0 / 60);
    // row is inactive only through its parent, yet it drops out of the live count as view does;
    // gone has left both counts after the tick.
    c = engine->Count();
    EXPECT_EQ(c.components - empty.components, 2u) << "the hidden view's two stay registered";
    EXPECT_EQ(c.activeComponents, empty.activeComponents) << "none of them live";
    EXPECT_EQ(c.elements - empty.elements, 2u);
    EXPECT_EQ(c.routines, 0u) << "hiding stopped the routine";
}
