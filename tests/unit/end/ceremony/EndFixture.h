/*
 * Builds and tears down an App for each test of the end screens, and offers short helpers to reach
 * its views, texts and buttons. SetUp prepares the folders, the fake device and the view registry;
 * the App itself comes only from Build, so a test can change the fake first, and a helper that
 * goes through app needs Build to have run. The view registry and the engine's Screen are shared
 * between tests, so TearDown puts both back.
 */
#pragma once

// A whole App on the fake platform with a hand-ticked clock and the real end screens in place
// of their placeholders; a game that just ended is put in the store.

#include "QtTestApp.h"
#include "app/App.h"
#include "app/navigation/ViewManager.h"
#include "app/navigation/ViewRegistry.h"
#include "app/popups/CommonView.h"
#include "end/ceremony/CeremonyView.h"
#include "end/ceremony/GameOverView.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Text.h"
#include "engine/core/Screen.h"
#include "platform/fakes/FakePlatform.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

void RegisterCeremonyViews();

class EndFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        ASSERT_TRUE(folder.isValid());
        fake.device.cachePath = folder.filePath(QStringLiteral("cache")).toStdString();
        fake.device.dataPath = folder.filePath(QStringLiteral("data")).toStdString();
        fake.device.configPath = folder.filePath(QStringLiteral("config")).toStdString();
        QDir().mkpath(QString::fromStdString(fake.device.cachePath));
        QDir().mkpath(QString::fromStdString(fake.device.dataPath));
        ViewRegistry::Clear();
        RegisterCeremonyViews();
    }
    void TearDown() override {
        // The App is destroyed before the registry and the screen state it ran on are cleared.
        app.reset();
        ViewRegistry::Clear();
        engine::Screen::Reset();
    }

    void Build(int width = 1284, int height = 2778, QMarginsF safeArea = {}) {
        CommandLineOptions options;
        options.headless = true;
        options.screenWidth = width;
        options.screenHeight = height;
        options.safeArea = safeArea;
        AppEnvironment env;
        env.platform = fake.Bundle();
        env.wallClock = std::make_unique<engine::ManualWallClock>();
        // The App is handed an empty set of environment variables rather than the shell's.
        env.environment = std::map<std::string, std::string>{};
        app = std::make_unique<App>(options, std::move(env));
        app->Boot();
    }

    static SocketModels::CeremonyDataObject Award(const std::string& userId, int position, int userVotes,
                                                  int totalVotes, const std::string& question) {
        SocketModels::CeremonyDataObject award;
        award.que.Set("en", question);
        award.userId = userId;
        award.position = position;
        award.userVotes = userVotes;
        award.totalVotes = totalVotes;
        return award;
    }

    // Three players and the awards of a finished game.
    void PutFinishedGame() {
        DataManager& data = app->GetDataManager();
        data.AddPlayer("p1", "Alex", "");
        data.AddPlayer("p2", "Bea", "");
        data.AddPlayer("p3", "Chris", "");
        // The ids match the players added above. The numbers are position, own votes and total, so
        // p1 comes first with 3 of 4 votes.
        data.SetCeremonyData({Award("p1", 1, 3, 4, "Who sings in the shower?"),
                              Award("p2", 2, 2, 3, "Who is always late?"),
                              Award("p3", 3, 1, 3, "Who tells the best stories?")});
    }

    void Advance(double seconds) { app->GetEngine().Advance(seconds); }
    ViewManager& Views() { return app->GetViewManager(); }
    engine::Element* Find(const char* path) { return app->GetEngine().Find(QString::fromUtf8(path)); }
    QString TextAt(const char* path) {
        engine::Element* e = Find(path);
        return e && e->GetComponent<engine::Text>() ? e->GetComponent<engine::Text>()->GetText() : QStringLiteral("<none>");
    }
    // The asserts return from Press alone, so after a failure the calling test still runs on. A
    // button that refuses the press is a failure too.
    static void Press(engine::Element* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->GetComponent<engine::Button>()->Press());
    }
    // What Find returns is dereferenced at once, so the view must already be in the tree.
    CeremonyView* Ceremony() { return Find("CeremonyView")->GetComponent<CeremonyView>(); }
    GameOverView* GameOver() { return Find("GameOverView")->GetComponent<GameOverView>(); }
    // Put together on each call, so it follows a test that changes cachePath.
    std::string ScreenshotPath() const { return fake.device.cachePath + "/" + DataManager::SCREENSHOT_FILE_NAME; }

    // Declared first and so destroyed last, after the App and the fake that hold paths into it.
    QTemporaryDir folder;
    platform::FakePlatform fake; // outlives the App, which borrows its services
    std::unique_ptr<App> app;
};
