// Renders the entry, level and theme screens and the player widgets in the states a person
// sees, for looking at them: the game's own options (--screen, --safe-area, --lang, --profile)
// pass through; WHOVOTE_SHOT_OUT names the PNG, WHOVOTE_SHOT_SCENE the state (entry, choice,
// upload, cropper, level, theme, widgets) and WHOVOTE_SHOT_NAME the typed name.
#include "app/App.h"
#include "app/CommandLine.h"
#include "app/core/PreferenceHelper.h"
#include "app/navigation/ViewManager.h"
#include "engine/Engine.h"
#include "engine/components/Image.h"
#include "engine/components/InputField.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"
#include "setup/entry/EnterPlayerView.h"
#include "setup/entry/ImageCropper.h"
#include "setup/entry/widgets/CustomGridLayout.h"
#include "setup/entry/widgets/OnlyPlayerProfile.h"
#include "setup/entry/widgets/PlayerPillData.h"

#include <QGuiApplication>
#include <QPainter>
#include <cstdio>

void RegisterEntryViews();

namespace {

// A stand-in photo: a warm gradient with a face, wider than tall like most camera pictures.
QImage SamplePhoto() {
    QImage image(1200, 900, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1200, 900);
    g.setColorAt(0, QColor(0xFF, 0xC9, 0x3C));
    g.setColorAt(1, QColor(0xFF, 0x5A, 0x7A));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(0xF6, 0xD5, 0xB8));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(600, 420), 230, 270);
    p.setBrush(QColor(0x1E, 0x15, 0x37));
    p.drawEllipse(QPointF(520, 380), 28, 34);
    p.drawEllipse(QPointF(680, 380), 28, 34);
    p.end();
    return image;
}

void WidgetsScene(engine::Element* canvas, const QString& name) {
    engine::Element* root = canvas->AddChild(QStringLiteral("WidgetsScene"));
    root->Stretch();
    design::UiKit::Background(root);
    const char* names[] = {"Ann", "Bo", "Lotta", "Maximilian-Alexander", "Zoë 🎉"};
    for (int i = 0; i < 5; ++i) {
        auto* pill = PlayerPillData::Create(root, QStringLiteral("pill%1").arg(i));
        pill->GetElement()->SetAnchoredPosition({0, 1100 - i * 220.0});
        pill->SetPlayerDetails(i == 3 && !name.isEmpty() ? name.toStdString() : names[i], "p" + std::to_string(i), "");
    }
    auto* grid = CustomGridLayout::Create(root, QStringLiteral("grid"), {220, 220});
    grid->GetElement()->SetActive(false);
    grid->GetElement()->SetAnchoredPosition({0, -100});
    for (int i = 0; i < 7; ++i) {
        auto* p = OnlyPlayerProfile::Create(grid->Row1(), QStringLiteral("profile%1").arg(i), 220, i == 0);
        p->SetPlayerDetails("P", "q" + std::to_string(i), "");
    }
    grid->GetElement()->SetActive(true);
}

} // namespace

int main(int argc, char** argv) {
    if (!CommandLine::PrepareEnvironment(argc, argv)) return 1;
    QGuiApplication qtApp(argc, argv);
    const QString out = qEnvironmentVariable("WHOVOTE_SHOT_OUT");
    const QString scene = qEnvironmentVariable("WHOVOTE_SHOT_SCENE", QStringLiteral("entry"));
    const QString name = qEnvironmentVariable("WHOVOTE_SHOT_NAME");
    if (out.isEmpty()) {
        std::fprintf(stderr, "entry_screens: set WHOVOTE_SHOT_OUT\n");
        return 2;
    }
    RegisterEntryViews();
    CommandLine commandLine;
    QStringList arguments = QGuiApplication::arguments();
    if (!arguments.contains(QStringLiteral("--headless"))) arguments << QStringLiteral("--headless");
    const auto options = commandLine.Parse(arguments);
    if (!options) return 2;
    App app(*options);
    app.Boot();
    engine::Engine& engine = app.GetEngine();
    ViewManager& views = app.GetViewManager();

    // A filled-in player: the stored picture address stands in for an upload (it is never
    // fetched: the sample photo is shown instead).
    if (!name.isEmpty()) {
        PreferenceHelper::GetInstance().SetPlayerName(name.toStdString());
        PreferenceHelper::GetInstance().SetPlayerPFPURL("local-sample");
    }
    views.ShowEnterPlayerView();
    engine.Advance(1.0);
    EnterPlayerView* entry = EnterPlayerView::Instance;
    if (!name.isEmpty()) {
        entry->imgPlayerProfile->SetSprite(engine::Sprite::FromImage(SamplePhoto().copy(150, 0, 900, 900)));
        entry->txtPhotoHint->SetActive(false);
    }
    if (scene == QStringLiteral("choice")) entry->OnPlayerInputSubmit();
    if (scene == QStringLiteral("upload")) entry->OnUploadImageClick();
    if (scene == QStringLiteral("cropper")) entry->Cropper()->Open(SamplePhoto(), {}, nullptr);
    if (scene == QStringLiteral("level")) views.ShowLevelSelectorView();
    if (scene == QStringLiteral("theme")) views.ShowThemeSelectorView();
    if (scene == QStringLiteral("widgets")) WidgetsScene(engine.Root(), name);
    engine.Advance(3.0);
    return engine.RenderToImage().save(out) ? 0 : 1;
}
