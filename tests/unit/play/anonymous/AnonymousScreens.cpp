// Renders the anonymous screen's states into PNGs to look at: voting, waiting with voters,
// the result (host), and a guest's result while the host is away or just handed over, in a tall
// and a short phone, in English, German and Finnish, with long and emoji names and the largest
// room.
//
//   anonymous_screens <output folder>
#include "AnonymousScene.h"

#include "play/anonymous/timer/BusTimer.h"
#include "state/ports/IPopups.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

namespace {

struct Shot {
    const char* name;
    int width, height;
    QMarginsF safe;
    const char* lang;
    int players;
    // 0 voting, 1 waiting, 2 result, 3 the ghost raising the card, 4 the vote press,
    // 5 a guest's result with the host away, 6 a guest's result with the new-host notice
    int stage;
};

// Twelve names, enough for the largest room drawn below; a smaller room takes them from the front.
// Index 1 is the host in the guests' shots.
const std::vector<std::string> NAMES = {"Alexandra Montgomery", "Ben 😎", "Chloé", "Dmitri",
                                        "Eeva-Liisa Kääriäinen", "Farah 🎉🔥", "Gus",
                                        "Hanna", "Ivo", "Jasmin", "Kai", "Lena"};

// Builds a fresh scene for each shot, so no state passes from one picture to the next, and plays
// its steps on the hand-ticked clock before drawing one frame. False means that the PNG could not
// be written.
bool Render(const Shot& shot, const QString& folder) {
    anontest::AnonymousScene scene;
    CommandLineOptions options;
    options.screenWidth = shot.width;
    options.screenHeight = shot.height;
    options.safeArea = shot.safe;
    options.language = QString::fromLatin1(shot.lang);
    scene.Build(options);
    scene.Seat(shot.players, NAMES);
    // The guests' shots: player 1 hosts.
    if (shot.stage >= 5) scene.Data().SetHostID(scene.Id(1));
    else scene.MakeHost(true);
    // Question 3 of 10 began 6 seconds ago, so with the scene's limit of 20 seconds the timer
    // joins partway. German has its own sentence; the Finnish shots use the English one.
    scene.Ask(3, 10,
              std::string(shot.lang) == "de" ? "Wer würde am ehesten eine Woche ohne Handy auf einer einsamen Insel überleben?"
                                             : "Who would survive longest on a desert island without a phone?",
              6);
    scene.Advance(2.0);
    if (shot.stage == 4) {
        scene.PressPill(1);
        scene.Advance(0.3);
    } else if (shot.stage == 3) {
        scene.VoteReported(2, 1);
        scene.PressPill(1);
        scene.Advance(2.75 + 1.3);
    } else if (shot.stage >= 1) {
        // Two votes come in before the own vote and one well after it, so the screen meets both
        // cases. The time limit is not reached by the end of this branch: 6 + 2 + 6 + 1.2 = 15.2
        // of 20 seconds.
        scene.VoteReported(2, 1);
        scene.VoteReported(1, 0);
        scene.PressPill(1);
        scene.Advance(6.0);
        scene.VoteReported(3, 1);
        scene.Advance(1.2);
    }
    if (shot.stage >= 2) {
        // From three players up the counts add up to the room size: 5 players give 2, 1 and 2, and
        // 12 players give 2, 1 and 9.
        std::vector<int> counts(size_t(shot.players), 0);
        counts[0] = 2;
        if (shot.players > 1) counts[1] = 1;
        if (shot.players > 2) counts[2] = std::max(0, shot.players - 3);
        scene.Result(counts, NAMES);
        scene.Advance(5.5);
    }
    IPopups& popups = scene.app->GetPopups();
    if (shot.stage == 5) popups.ShowHostWaiting(NAMES[1]);
    if (shot.stage == 6) popups.ShowHostChanged(NAMES[2]);
    // Gives the popup half a second to come in before the picture is taken.
    if (shot.stage >= 5) scene.Advance(0.5);
    // RGB32 carries no alpha, so the PNG comes out opaque.
    const QImage image = scene.Engine().RenderToImage().convertToFormat(QImage::Format_RGB32);
    const QString path = folder + QStringLiteral("/") + QString::fromLatin1(shot.name) + QStringLiteral(".png");
    if (!image.save(path)) {
        std::fprintf(stderr, "anonymous_screens: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Has to be set before the application object exists, since Qt picks its platform plugin while
    // constructing it. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qtApp(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // The result is not looked at: a folder that cannot be made shows up as failed saves.
    QDir().mkpath(folder);
    const QMarginsF none;
    // Margins run left, top, right, bottom: 96 at the top and 64 at the bottom.
    const QMarginsF shortSafe(0, 96, 0, 64);
    const Shot shots[] = {
        {"tall-en-vote-5", 1284, 2778, none, "en", 5, 0},
        {"tall-en-wait-5", 1284, 2778, none, "en", 5, 1},
        {"tall-en-result-5", 1284, 2778, none, "en", 5, 2},
        {"short-de-vote-8", 1080, 1920, shortSafe, "de", 8, 0},
        {"short-de-wait-8", 1080, 1920, shortSafe, "de", 8, 1},
        {"short-de-result-8", 1080, 1920, shortSafe, "de", 8, 2},
        {"tall-fi-vote-12", 1284, 2778, none, "fi", 12, 0},
        {"short-fi-result-12", 1080, 1920, shortSafe, "fi", 12, 2},
        {"tall-en-result-3", 1284, 2778, none, "en", 3, 2},
        {"tall-en-ghost-4", 1284, 2778, none, "en", 4, 3},
        {"short-fi-ghost-4", 1080, 1920, shortSafe, "fi", 4, 3},
        {"tall-en-press-5", 1284, 2778, none, "en", 5, 4},
        {"tall-en-host-away-5", 1284, 2778, none, "en", 5, 5},
        {"short-en-host-away-8", 1080, 1920, shortSafe, "en", 8, 5},
        {"tall-fi-host-away-5", 1284, 2778, none, "fi", 5, 5},
        {"short-fi-host-away-12", 1080, 1920, shortSafe, "fi", 12, 5},
        {"tall-en-new-host-5", 1284, 2778, none, "en", 5, 6},
        {"short-en-new-host-8", 1080, 1920, shortSafe, "en", 8, 6},
        {"tall-fi-new-host-5", 1284, 2778, none, "fi", 5, 6},
        {"short-fi-new-host-12", 1080, 1920, shortSafe, "fi", 12, 6},
    };
    bool ok = true;
    // Render stands before the &&, so a failed shot does not keep the later ones from being drawn,
    // yet still turns the exit code to 1.
    for (const Shot& shot : shots) ok = Render(shot, folder) && ok;
    return ok ? 0 : 1;
}
