// Renders the onboarding steps to PNG files, to look at them.
//   picker_screenshots OUT_DIR [LANG] [WIDTHxHEIGHT] [TOP,BOTTOM safe area]
#include "QtTestApp.h"
#include "device/OnboardingView.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/core/Screen.h"
#include "platform/fakes/FakeLocalization.h"
#include "setup/pickers/MoodOfTheDayView.h"
#include "setup/pickers/OnboardingScreen.h"
#include "setup/pickers/PickOneQuestionView.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

// Returns an empty table when the file cannot be opened or holds no JSON object. A value that is
// not a string becomes an empty text.
std::map<std::string, std::string> LoadTable(const QString& code) {
    QFile file(qEnvironmentVariable("WHOVOTE_ASSETS_DIR") + QStringLiteral("/translations/") + code + QStringLiteral(".json"));
    std::map<std::string, std::string> table;
    if (!file.open(QIODevice::ReadOnly)) return table;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        table[it.key().toStdString()] = it.value().toString().toStdString();
    return table;
}

// Converting to RGB32 drops the alpha channel, so the picture is opaque. The result is false when
// the file cannot be written.
bool Save(engine::Engine& engine, const QString& path) {
    return engine.RenderToImage().convertToFormat(QImage::Format_RGB32).save(path, "PNG");
}

} // namespace

// Exits with 2 when no output directory is given, 1 when a picture could not be saved and 0
// otherwise.
int main(int argc, char** argv) {
    testsupport::EnsureQtApp();
    if (argc < 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString lang = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("en");
    int width = 1284, height = 2778, top = 0, bottom = 0;
    // Values that sscanf cannot read keep their defaults: "800" alone changes the width and leaves
    // the height at 2778.
    if (argc > 3) std::sscanf(argv[3], "%dx%d", &width, &height);
    if (argc > 4) std::sscanf(argv[4], "%d,%d", &top, &bottom);
    QDir().mkpath(out);

    // Declared before the engine, and so destroyed after it, because the screen is given a pointer
    // to it.
    platform::FakeLocalization localization;
    localization.SetTable(lang.toStdString(), LoadTable(lang));
    localization.SetCurrentLanguage(lang.toStdString());
    engine::EngineOptions options;
    options.screenWidth = width;
    options.screenHeight = height;
    options.safeArea = QMarginsF(0, top, 0, bottom);
    options.wallClock = std::make_unique<engine::ManualWallClock>();
    engine::Engine engine(std::move(options));
    // Navigation stays unset, which works because the run ends before Continue is pressed on the
    // question step.
    PickerServices services;
    services.localization = &localization;
    OnboardingScreen screen = OnboardingScreen::Create(engine.Root(), services);
    screen.onboarding->GetElement()->SetActive(true);
    engine.Advance(0.5);

    // With the defaults the first picture is called mood-en-1284x2778.png.
    const QString suffix = QStringLiteral("-%1-%2x%3.png").arg(lang).arg(width).arg(height);
    bool ok = Save(engine, out + QStringLiteral("/mood") + suffix);
    screen.mood->moodButtons[1]->GetComponent<engine::Button>()->Press();
    engine.Advance(0.5);
    // Save stands to the left of &&, so later pictures are still written after one has failed.
    ok = Save(engine, out + QStringLiteral("/mood-chosen") + suffix) && ok;
    screen.mood->btnContinue->GetComponent<engine::Button>()->Press();
    // One second is enough for the question cards to finish sliding in.
    engine.Advance(1.0);
    ok = Save(engine, out + QStringLiteral("/question") + suffix) && ok;
    screen.question->rectTransformsQuestions[0]->GetComponent<engine::Button>()->Press();
    engine.Advance(0.5);
    ok = Save(engine, out + QStringLiteral("/question-chosen") + suffix) && ok;
    return ok ? 0 : 1;
}
