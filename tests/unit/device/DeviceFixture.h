#pragma once

#include "app/core/CustomLog.h"
#include "app/core/PreferenceHelper.h"
#include "device/Extensions.h"
#include "engine/Engine.h"
#include "engine/core/Screen.h"
#include "platform/fakes/FakePlatform.h"
#include "state/DataManager.h"
#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Collects the CustomLog lines written while it lives (only when logs are compiled in).
class CustomLogCapture {
public:
    CustomLogCapture() {
        _previous = customlog::SetSink([this](LogSeverity, std::string_view line) { lines.emplace_back(line); });
    }
    ~CustomLogCapture() { customlog::SetSink(_previous); }
    bool Contains(const std::string& needle) const {
        for (const auto& line : lines)
            if (line.find(needle) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    customlog::Sink _previous;
};

// A fresh engine at the default phone size with a hand-moved wall clock, the fake platform, the
// game data store, and the preferences and avatar loader bound to the fakes.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        engine::EngineOptions options;
        options.wallClock = std::make_unique<engine::ManualWallClock>();
        engine = std::make_unique<engine::Engine>(std::move(options));
        PreferenceHelper::GetInstance().SetStore(&fake.preferences);
        data = std::make_unique<DataManager>(fake.device);
        Extensions::Bind(&fake.http, &fake.images);
    }
    void TearDown() override {
        Extensions::Bind(nullptr, nullptr);
        data.reset();
        PreferenceHelper::GetInstance().SetStore(nullptr);
        engine.reset();
        engine::Screen::Reset();
    }

    engine::Element* Root() { return engine->Root(); }
    // An element of a fixed size at an anchored position under `parent` (centre anchors and pivot).
    engine::Element* Box(engine::Element* parent, const char* name, engine::Vector2 pos, engine::Vector2 size) {
        engine::Element* e = parent->AddChild(QString::fromLatin1(name));
        e->SetSizeDelta(size);
        e->SetAnchoredPosition(pos);
        return e;
    }

    platform::FakePlatform fake;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<DataManager> data;
};

#define EXPECT_VEC_NEAR(actual, ex, ey, eps)   \
    do {                                       \
        const auto _v = (actual);              \
        EXPECT_NEAR(_v.x, (ex), (eps)) << "x"; \
        EXPECT_NEAR(_v.y, (ey), (eps)) << "y"; \
    } while (0)
