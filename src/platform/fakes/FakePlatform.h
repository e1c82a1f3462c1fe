#pragma once

#include "platform/Platform.h"
#include "platform/fakes/FakeDevice.h"
#include "platform/fakes/FakeHttp.h"
#include "platform/fakes/FakeImages.h"
#include "platform/fakes/FakeLocalization.h"
#include "platform/fakes/FakeMediaPicker.h"
#include "platform/fakes/FakeOnlineServices.h"
#include "platform/fakes/FakePreferences.h"
#include "platform/fakes/FakePush.h"
#include "platform/fakes/FakeReachability.h"
#include "platform/fakes/FakeReview.h"
#include "platform/fakes/FakeShare.h"
#include "platform/fakes/FakeSimpleServices.h"

namespace platform {

// One of every fake, wired into a Platform bundle. The automatic answers are the happy path
// (push available, permission granted, a token; share done; review unavailable as on the
// desktop; services started); RunPending delivers them. Anything a test holds back it answers
// itself through the fake's pending calls.
//
//   platform::FakePlatform fake;
//   App app(fake.Bundle());
//   fake.http.RespondLast(200, "{}");
//   fake.RunPending();
class FakePlatform {
public:
    FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    Platform Bundle();
    // Delivers every automatic answer until nothing is left; returns how many were delivered.
    std::size_t RunPending();

    FakePreferences preferences;
    FakeDevice device;
    FakeReachability reachability;
    FakeHttp http;
    FakeImages images;
    FakeLocalization localization;
    FakeSound sound;
    FakeHaptics haptics;
    FakeShare share;
    FakePermissions permissions;
    FakeMediaPicker picker;
    FakePush push;
    FakeAnalytics analytics;
    FakeReview review;
    FakeStorePage store;
    FakeOnlineServices services;

    static constexpr const char* TOKEN = "fake-push-token";
};

} // namespace platform
