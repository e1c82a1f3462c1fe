// Every screen, shown as the game shows it, settles in the same end state with reduced motion
// as with full motion: same elements shown, same places, sizes, opacity and texts.
#include "AccessFixture.h"

#include "app/DebugScenes.h"
#include "engine/components/Text.h"
#include "engine/input/ElementVisibility.h"

#include <cmath>
#include <map>
#include <string>

namespace {

// Element path → what it looks like at rest.
using Snapshot = std::map<std::string, std::string>;

// What loops for ever (an idle bob, a glow's pulse) has no end state: with full motion it is
// caught mid-loop, with reduced motion it holds still. Those parts are left out.
void Take(engine::Engine& engine, const engine::Element* e, Snapshot* out) {
    if (!e->ActiveInHierarchy()) return;
    if (engine.TweenManager().IsLoopingForever(e)) return;
    const QRectF r = engine::ElementVisibility::ScreenRect(engine, e);
    const bool drawn = engine::ElementVisibility::IsDrawn(engine, e);
    std::string look = drawn ? "drawn " : "hidden ";
    if (drawn) {
        auto round = [](double v) { return std::to_string(int(std::lround(v))); };
        look += round(r.x()) + "," + round(r.y()) + " " + round(r.width()) + "x" + round(r.height());
        if (auto* t = e->GetComponent<engine::Text>()) look += " \"" + t->GetText().toStdString() + "\"";
    }
    // Siblings may share a name: the n-th element of a path.
    std::string key = e->Path().toStdString();
    int n = 0;
    while (out->count(key + "#" + std::to_string(n))) ++n;
    (*out)[key + "#" + std::to_string(n)] = look;
    for (int i = 0; i < e->ChildCount(); ++i) Take(engine, e->Child(i), out);
}

} // namespace

class ReducedMotionScreensTest : public AccessFixture {
protected:
    Snapshot Settle(const QString& view, bool reduced) {
        TearDown();
        SetUp();
        CommandLineOptions options;
        options.reducedMotion = reduced;
        Build(options);
        Engine().TweenManager().SeedRandom(7);
        EXPECT_TRUE(DebugScenes::Show(*app, view));
        Advance(12);
        Snapshot s;
        Take(Engine(), Engine().Root(), &s);
        return s;
    }
};

TEST_F(ReducedMotionScreensTest, EveryScreenSettlesAsWithFullMotion) {
    for (const QString& view : DebugScenes::ViewNames()) {
        SCOPED_TRACE(view.toStdString());
        const Snapshot full = Settle(view, false);
        const Snapshot reduced = Settle(view, true);
        ASSERT_FALSE(full.empty());
        int differences = 0;
        for (const auto& [path, look] : full) {
            auto it = reduced.find(path);
            const std::string other = it == reduced.end() ? "(not active)" : it->second;
            if (other != look && ++differences <= 8) ADD_FAILURE() << path << ": " << look << " / reduced: " << other;
        }
        for (const auto& [path, look] : reduced)
            if (!full.count(path) && ++differences <= 8) ADD_FAILURE() << path << ": only with reduced motion: " << look;
    }
}
