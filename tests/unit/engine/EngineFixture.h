#pragma once

#include "engine/Engine.h"
#include "engine/core/Screen.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <memory>

// One QGuiApplication for the whole test binary (fonts, images and SVG need it).
inline QGuiApplication& TestApp() {
    static int argc = 1;
    static char arg0[] = "engine_tests";
    static char* argv[] = {arg0, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

// A fresh engine at the default phone size with a hand-moved wall clock.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        engine::EngineOptions options;
        auto clock = std::make_unique<engine::ManualWallClock>();
        wallClock = clock.get();
        options.wallClock = std::move(clock);
        engine = std::make_unique<engine::Engine>(std::move(options));
    }
    void TearDown() override {
        engine.reset();
        engine::Screen::Reset();
    }

    engine::Element* Root() { return engine->Root(); }
    engine::Tweens& Tw() { return engine->TweenManager(); }
    // An element of a fixed size at an anchored position under `parent` (centre anchors).
    engine::Element* Box(engine::Element* parent, const char* name, engine::Vector2 pos, engine::Vector2 size) {
        engine::Element* e = parent->AddChild(QString::fromLatin1(name));
        e->SetSizeDelta(size);
        e->SetAnchoredPosition(pos);
        return e;
    }

    std::unique_ptr<engine::Engine> engine;
    engine::ManualWallClock* wallClock = nullptr;
};

#define EXPECT_VEC_NEAR(actual, ex, ey, eps)      \
    do {                                          \
        const auto _v = (actual);                 \
        EXPECT_NEAR(_v.x, (ex), (eps)) << "x";    \
        EXPECT_NEAR(_v.y, (ey), (eps)) << "y";    \
    } while (0)
