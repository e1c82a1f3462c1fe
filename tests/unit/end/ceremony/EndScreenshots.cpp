// Renders the end screens to PNG files, to look at them: the ceremony (settled, with a long
// name and a name with emoji; also with only one and two awards) and the game-over screen, in the language and screen size given.
//   end_screenshots OUT_DIR [LANG] [WIDTHxHEIGHT] [TOP,BOTTOM safe area]
#include "QtTestApp.h"
#include "app/App.h"
#include "app/navigation/ViewRegistry.h"
#include "app/navigation/ViewManager.h"
#include "app/popups/CommonView.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "platform/fakes/FakePlatform.h"
#include "state/DataManager.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <cstdio>

void RegisterCeremonyViews();

namespace {

// Reads one language's flat JSON object of texts into a map. A file that cannot be opened or
// parsed gives an empty table rather than an error, and a value that is not a string becomes an
// empty text.
std::map<std::string, std::string> LoadTable(const QString& code) {
    QFile file(qEnvironmentVariable("WHOVOTE_ASSETS_DIR") + QStringLiteral("/translations/") + code + QStringLiteral(".json"));
    std::map<std::string, std::string> table;
    if (!file.open(QIODevice::ReadOnly)) return table;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        table[it.key().toStdString()] = it.value().toString().toStdString();
    return table;
}

// Draws a simple portrait on a plain ground. The lower ellipse is centred at y 260 with a
// half-height of 90, so it runs from 170 to 350 and the 256-pixel image cuts it off, which leaves
// shoulders below a head that ends at 156.
QImage Face(QColor colour) {
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setBrush(colour.lighter(150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(128, 100), 56, 56);
    p.drawEllipse(QPointF(128, 260), 110, 90);
    return image;
}

// Sets the question in English and German only, so a run in another language has no question text
// of its own.
SocketModels::CeremonyDataObject Award(const std::string& id, int position, int votes, int total, const std::string& en,
                                       const std::string& de) {
    SocketModels::CeremonyDataObject a;
    a.que.Set("en", en);
    a.que.Set("de", de);
    a.userId = id;
    a.position = position;
    a.userVotes = votes;
    a.totalVotes = total;
    return a;
}

} // namespace

// Exits with 0 when each picture was saved, 1 when at least one failed, and 2 when no output
// folder is given.
int main(int argc, char** argv) {
    testsupport::EnsureQtApp();
    if (argc < 2) {
        std::fprintf(stderr, "usage: end_screenshots OUT_DIR [LANG] [WxH] [TOP,BOTTOM]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString lang = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("en");
    int width = 1284, height = 2778, top = 0, bottom = 0;
    // sscanf leaves a number it cannot read at its default: "800" alone gives a width of 800 and
    // still a height of 2778.
    if (argc > 3) std::sscanf(argv[3], "%dx%d", &width, &height);
    if (argc > 4) std::sscanf(argv[4], "%d,%d", &top, &bottom);
    QDir().mkpath(out);

    platform::FakePlatform fake;
    fake.device.cachePath = QDir::tempPath().toStdString() + "/whovote-end-shots";
    QDir().mkpath(QString::fromStdString(fake.device.cachePath));
    fake.device.screenWidth = width;
    fake.device.screenHeight = height;
    // This rect starts at the bottom inset, so its y counts up from the lower edge, while the
    // margins in the options give the same insets by side. For 1284x2778 with insets 100,60 it is
    // 0, 60, 1284, 2618.
    fake.device.safeArea = {0, float(bottom), float(width), float(height - top - bottom)};
    fake.localization.SetTable(lang.toStdString(), LoadTable(lang));
    fake.localization.SetCurrentLanguage(lang.toStdString());

    ViewRegistry::Clear();
    RegisterCeremonyViews();
    CommandLineOptions options;
    options.headless = true;
    options.screenWidth = width;
    options.screenHeight = height;
    options.safeArea = QMarginsF(0, top, 0, bottom);
    options.language = lang;
    AppEnvironment env;
    env.platform = fake.Bundle();
    env.wallClock = std::make_unique<engine::ManualWallClock>();
    env.environment = std::map<std::string, std::string>{};
    App app(options, std::move(env));
    app.Boot();

    DataManager& data = app.GetDataManager();
    const char* names[] = {"Maximilian Alexandra", "Zoë 🦄🎉", "Chris"};
    const QColor colours[] = {QColor(0xFF, 0x8A, 0x3D), QColor(0x4D, 0xA3, 0xFF), QColor(0x2E, 0xC4, 0xB6)};
    for (int i = 0; i < 3; ++i) {
        // The ids run from p1 to p3, the same ones the awards below carry; they tie each award to
        // its name and face.
        const std::string id = "p" + std::to_string(i + 1);
        data.AddPlayer(id, names[i], "https://example.com/" + id + ".png");
        data.AddPlayerPFPToDictionary(id, Face(colours[i]));
    }
    data.SetCeremonyData(
        {Award("p1", 1, 5, 6, "Who would survive longest on a desert island without any snacks?",
               "Wer würde am längsten auf einer einsamen Insel ohne Snacks überleben?"),
         Award("p2", 2, 2, 3, "Who is always running late?", "Wer kommt immer zu spät?"),
         Award("p3", 3, 1, 3, "Who tells the best stories at family dinners?",
               "Wer erzählt beim Familienessen die besten Geschichten?")});

    // For English at the default size this gives -en-1284x2778, so runs in several languages and
    // sizes can share one folder without overwriting each other.
    const QString suffix = QStringLiteral("-%1-%2x%3").arg(lang).arg(width).arg(height);
    app.GetViewManager().ShowCeremonyView();
    app.GetEngine().Advance(3.0);
    app.GetCommonView().HideInfoPopup();
    bool ok = app.SaveScreenshot(out + QStringLiteral("/ceremony") + suffix + QStringLiteral(".png"), 0.5);

    app.GetEngine().Advance(0.3);
    // Shown afresh and caught after 1.4 s instead of 3, for a picture taken part-way through.
    app.GetViewManager().ShowCeremonyView();
    app.GetEngine().Advance(1.4);
    // The save stands to the left of &&, so it runs even when an earlier picture failed; ok then
    // stays false.
    ok = app.SaveScreenshot(out + QStringLiteral("/ceremony-mid") + suffix + QStringLiteral(".png"), 0.0) && ok;

    // The general-share offer when the app is missing.
    app.GetViewManager().ShowCeremonyView();
    app.GetEngine().Advance(3.0);
    app.GetCommonView().HideInfoPopup();
    // This program names no installed app to the fake share service, so the press should bring up
    // the popup. It stays open after the picture is taken.
    app.GetEngine().Find(u"CeremonyView/rectSnapchat")->GetComponent<engine::Button>()->Press();
    ok = app.SaveScreenshot(out + QStringLiteral("/ceremony-popup") + suffix + QStringLiteral(".png"), 1.0) && ok;

    // Short games: one and two awards.
    const auto all = data.GetCeremonyData();
    // The list in all is a copy, so replacing the stored awards in the first round does not
    // shorten the source of the second.
    for (size_t awards : {size_t(1), size_t(2)}) {
        // In the first round this closes the popup left open by the press above.
        app.GetCommonView().HideInfoPopup();
        // An iterator range over the leading awards: p1 alone, then p1 and p2. The three players
        // stay in the store.
        data.SetCeremonyData({all.begin(), all.begin() + long(awards)});
        app.GetViewManager().ShowCeremonyView();
        app.GetEngine().Advance(3.0);
        ok = app.SaveScreenshot(out + QStringLiteral("/ceremony-%1award").arg(awards) + suffix + QStringLiteral(".png"), 0.5) && ok;
    }

    app.GetCommonView().HideInfoPopup();
    app.GetViewManager().ShowGameOverView();
    ok = app.SaveScreenshot(out + QStringLiteral("/gameover") + suffix + QStringLiteral(".png"), 1.5) && ok;
    return ok ? 0 : 1;
}
