#pragma once

#include "AnonymousScene.h"
#include "QtTestApp.h"

#include <gtest/gtest.h>

// Each test gets a fresh App with the anonymous screen; the scene's helpers put the room,
// question, votes and result in as the socket connection would.
class AnonymousFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        scene = std::make_unique<anontest::AnonymousScene>();
        scene->Build();
    }
    void TearDown() override { scene.reset(); }

    AnonymousGameMode* View() { return scene->View(); }
    void Advance(double seconds) { scene->Advance(seconds); }
    bool Active(engine::Element* e) const { return e && e->ActiveInHierarchy(); }

    std::unique_ptr<anontest::AnonymousScene> scene;
};
