// The anonymous question with reduced motion, through a whole round on the hand-ticked clock:
// voting, the ghost raising the card, the result with its bars; the same end state as with full
// motion, and the host's Continue after the same wait.
#include "AnonymousFixture.h"
#include "ScreenSnapshot.h"

#include "play/anonymous/AnonymousResult.h"

namespace {

struct Round {
    testsupport::ScreenSnapshot voted, result;
    double continueAt = -1; // seconds after the result, when the host's Continue shows
};

Round PlayRound(bool reduced) {
    anontest::AnonymousScene scene;
    CommandLineOptions options;
    options.reducedMotion = reduced;
    scene.Build(options);
    scene.Engine().TweenManager().SeedRandom(3);
    scene.Seat(5);
    scene.MakeHost(true);
    scene.Ask(2, 6, "Who is the best cook?");
    scene.Advance(2.0);
    scene.PressPill(1);
    scene.VoteReported(2, 1);
    scene.VoteReported(3, 0);
    scene.Advance(6.0);
    Round round;
    round.voted = testsupport::TakeSnapshot(scene.Engine());
    scene.Result({2, 1, 0, 1, 0});
    engine::Element* button = scene.View()->anonymousResult->rectContinueButton;
    for (int frame = 1; frame <= 60 * 12; ++frame) {
        scene.Advance(1.0 / 60);
        if (round.continueAt < 0 && button->ActiveInHierarchy()) round.continueAt = frame / 60.0;
    }
    round.result = testsupport::TakeSnapshot(scene.Engine());
    return round;
}

} // namespace

TEST(AnonymousReducedMotionTest, ARoundEndsAsWithFullMotionAndTheHostWaitsAsLongForContinue) {
    testsupport::EnsureQtApp();
    const Round full = PlayRound(false);
    const Round reduced = PlayRound(true);
    // While voting the timer runs: its fill steps once a second from when it came in, and with
    // reduced motion it comes in at once, so its steps fall at other moments. Its time is the
    // server's either way; the rest of the screen must agree.
    auto voted = [](testsupport::ScreenSnapshot s) {
        std::erase_if(s, [](const auto& kv) { return kv.first.find("busTimer/_sliderBusTimer/rectFillArea") != std::string::npos; });
        return s;
    };
    for (const std::string& d : testsupport::Differences(voted(full.voted), voted(reduced.voted)))
        ADD_FAILURE() << "voted, full / reduced: " << d;
    for (const std::string& d : testsupport::Differences(full.result, reduced.result))
        ADD_FAILURE() << "result, full / reduced: " << d;
    ASSERT_GT(full.continueAt, 0) << "the host's Continue shows";
    EXPECT_NEAR(reduced.continueAt, full.continueAt, 1.5 / 60) << "the wait before Continue is kept";
}
