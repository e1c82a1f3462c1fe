// Every screen, shown as the game shows it, settles in the same end state with reduced motion
// as with full motion: same elements shown, same places, sizes and texts.
#include "AccessFixture.h"
#include "ScreenSnapshot.h"

#include "app/DebugScenes.h"

class ReducedMotionScreensTest : public AccessFixture {
protected:
    testsupport::ScreenSnapshot Settle(const QString& view, bool reduced) {
        TearDown();
        SetUp();
        CommandLineOptions options;
        options.reducedMotion = reduced;
        Build(options);
        Engine().TweenManager().SeedRandom(7);
        EXPECT_TRUE(DebugScenes::Show(*app, view));
        Advance(12);
        return testsupport::TakeSnapshot(Engine());
    }
};

TEST_F(ReducedMotionScreensTest, EveryScreenSettlesAsWithFullMotion) {
    for (const QString& view : DebugScenes::ViewNames()) {
        SCOPED_TRACE(view.toStdString());
        const auto full = Settle(view, false);
        const auto reduced = Settle(view, true);
        ASSERT_FALSE(full.empty());
        for (const std::string& d : testsupport::Differences(full, reduced)) ADD_FAILURE() << "full / reduced: " << d;
    }
}
