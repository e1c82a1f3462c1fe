#pragma once

// A whole App on the fake platform with a hand-ticked clock: the navigator, the overlays and
// the game state wired as in the game.

#include "QtTestApp.h"
#include "app/App.h"
#include "app/navigation/ViewManager.h"
#include "app/popups/CommonView.h"
#include "app/popups/NetworkChecker.h"
#include "engine/Engine.h"
#include "engine/core/Screen.h"
#include "platform/fakes/FakePlatform.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

#include <gtest/gtest.h>
#include <memory>

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        fake.localization.SetTable("en", {{"NoInternet", "No internet"}, {"Close", "Close"}});
        fake.localization.SetTable("fi", {{"NoInternet", "Ei verkkoyhteyttä"}, {"Close", "Sulje"}});
    }
    void TearDown() override {
        app.reset();
        engine::Screen::Reset();
    }

    // Builds the App and runs its first frame (every component starts, the splash shows).
    void Build(CommandLineOptions options = {}, std::map<std::string, std::string> environment = {}) {
        options.headless = true;
        AppEnvironment env;
        env.platform = fake.Bundle();
        env.wallClock = std::make_unique<engine::ManualWallClock>();
        env.environment = std::move(environment);
        app = std::make_unique<App>(options, std::move(env));
        app->Boot();
    }

    void Advance(double seconds) { app->GetEngine().Advance(seconds); }
    ViewManager& Views() { return app->GetViewManager(); }
    const ViewManager::Views& Roots() { return Views().GetViews(); }
    engine::Element* Find(const char* path) { return app->GetEngine().Find(QString::fromLatin1(path)); }

    platform::FakePlatform fake; // outlives the App, which borrows its services
    std::unique_ptr<App> app;
};
