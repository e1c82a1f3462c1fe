#pragma once

// A whole App with every real screen, on the fake platform with the hand-ticked clock, and the
// real translation tables, for what every screen has from the engine: reduced motion, keyboard
// focus and the screen reader's tree.

#include "QtTestApp.h"
#include "app/App.h"
#include "app/navigation/ViewManager.h"
#include "app/navigation/ViewRegistry.h"
#include "end/EndViews.h"
#include "engine/Engine.h"
#include "engine/core/Screen.h"
#include "platform/fakes/FakePlatform.h"
#include "play/PlayViews.h"
#include "setup/SetupViews.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

class AccessFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        ViewRegistry::Clear();
        RegisterSetupViews();
        RegisterPlayViews();
        RegisterEndViews();
        fake.preferences.DeleteAll(); // a table of cases rebuilds the App on the same fakes
        fake.sound.played.clear();
        for (const char* code : {"en", "fi"}) fake.localization.SetTable(code, Table(code));
        fake.preferences.SetString("PREF_LANG_APP", "en");
        fake.reachability.SetReachable(true);
    }
    void TearDown() override {
        app.reset();
        ViewRegistry::Clear();
        engine::Screen::Reset();
    }

    static std::map<std::string, std::string> Table(const std::string& code) {
        QFile file(QStringLiteral(WHOVOTE_ASSETS_DIR "/translations/") + QString::fromStdString(code) + ".json");
        std::map<std::string, std::string> table;
        if (!file.open(QIODevice::ReadOnly)) return table;
        const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
        if (json.is_object())
            for (const auto& [key, value] : json.items())
                if (value.is_string()) table[key] = value.get<std::string>();
        return table;
    }

    void Build(CommandLineOptions options = {}) {
        options.headless = true;
        AppEnvironment env;
        env.platform = fake.Bundle();
        env.wallClock = std::make_unique<engine::ManualWallClock>();
        env.environment = std::map<std::string, std::string>{};
        app = std::make_unique<App>(options, std::move(env));
        app->Boot();
    }

    void Advance(double seconds) { app->GetEngine().Advance(seconds); }
    engine::Engine& Engine() { return app->GetEngine(); }
    engine::Element* Find(const char* path) { return app->GetEngine().Find(QString::fromLatin1(path)); }

    platform::FakePlatform fake;
    std::unique_ptr<App> app;
};
