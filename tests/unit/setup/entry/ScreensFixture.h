#pragma once

// A whole App on the fake platform with a hand-ticked clock and the real entry, level and theme
// screens registered, started on the player-entry screen.

#include "QtTestApp.h"
#include "app/App.h"
#include "app/core/PreferenceHelper.h"
#include "app/navigation/ViewManager.h"
#include "app/navigation/ViewRegistry.h"
#include "app/popups/CommonView.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Text.h"
#include "engine/core/Screen.h"
#include "platform/fakes/FakePlatform.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <memory>

void RegisterEntryViews();

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        ViewRegistry::Clear();
        RegisterEntryViews();
    }
    void TearDown() override {
        app.reset();
        ViewRegistry::Clear();
        engine::Screen::Reset();
    }

    // Builds the App (socket address on a closed port, so nothing connects) and opens the
    // player entry with its animations played out.
    void Build() {
        CommandLineOptions options;
        options.headless = true;
        AppEnvironment env;
        env.platform = fake.Bundle();
        env.wallClock = std::make_unique<engine::ManualWallClock>();
        env.environment = std::map<std::string, std::string>{{"WHOVOTE_SOCKET_URL", "http://127.0.0.1:9"}};
        app = std::make_unique<App>(options, std::move(env));
        app->Boot();
        Views().ShowEnterPlayerView();
        Advance(1.0);
    }

    void Advance(double seconds) { app->GetEngine().Advance(seconds); }
    ViewManager& Views() { return app->GetViewManager(); }
    CommonView& Popups() { return app->GetCommonView(); }
    DataManager& Data() { return app->GetDataManager(); }
    GameManager& Game() { return app->GetGameManager(); }
    engine::Element* Find(const char* path) { return app->GetEngine().Find(QString::fromLatin1(path)); }
    bool Click(const char* path) {
        engine::Element* e = Find(path);
        if (!e || !e->ActiveInHierarchy()) return false;
        app->GetEngine().Input().Click(app->GetEngine().ScreenPointOf(e));
        app->GetEngine().Tick(1.0 / 60);
        return true;
    }
    QString InfoText() {
        auto* t = Popups().GetParts().txtInformation->GetComponent<engine::Text>();
        return t ? t->GetText() : QString();
    }
    QString CommonTitle() {
        auto* t = Popups().GetParts().txtErrorMessage->GetComponent<engine::Text>();
        return t ? t->GetText() : QString();
    }
    // A picture file the gallery can hand over.
    std::string PictureFile(const char* name = "pick.png") {
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString path = dir.filePath(QString::fromLatin1(name));
        image.save(path);
        return path.toStdString();
    }
    // Requests to one endpoint, newest last.
    std::vector<std::size_t> RequestsTo(const std::string& endpoint) {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < fake.http.Count(); ++i)
            if (fake.http.At(i).request.url.find(endpoint) != std::string::npos) out.push_back(i);
        return out;
    }

    QTemporaryDir dir;
    platform::FakePlatform fake; // outlives the App, which borrows its services
    std::unique_ptr<App> app;
};
