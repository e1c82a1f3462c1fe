#pragma once

#include "app/core/PreferenceHelper.h"
#include "device/Extensions.h"
#include "engine/Engine.h"
#include "engine/core/Screen.h"
#include "engine/design/Theme.h"
#include "platform/fakes/FakePlatform.h"
#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <memory>

// A fresh engine at the default phone size with a hand-moved wall clock, and the avatar loader
// bound to the fake platform.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        engine::EngineOptions options;
        options.wallClock = std::make_unique<engine::ManualWallClock>();
        engine = std::make_unique<engine::Engine>(std::move(options));
        PreferenceHelper::GetInstance().SetStore(&fake.preferences);
        Extensions::Bind(&fake.http, &fake.images);
    }
    void TearDown() override {
        Extensions::Bind(nullptr, nullptr);
        PreferenceHelper::GetInstance().SetStore(nullptr);
        engine.reset();
        engine::Screen::Reset();
    }
    engine::Element* Root() { return engine->Root(); }

    platform::FakePlatform fake;
    std::unique_ptr<engine::Engine> engine;
};
