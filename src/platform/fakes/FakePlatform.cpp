/*
 * Wires the fakes together, sets their default answers and delivers pending ones in rounds.
 */
#include "platform/fakes/FakePlatform.h"

namespace platform {

FakePlatform::FakePlatform() {
    // Points into this same object, so a permission set by a test also governs the picker. A copy
    // would still point at the original's table.
    picker.permissions = &permissions;
    push.dependency.SetAutoAnswer(PushDependencyStatus::Available);
    push.permission.SetAutoAnswer(true);
    push.token.SetAutoAnswer(std::optional<std::string>(TOKEN));
    share.pending.SetAutoAnswer(ShareResult::Done);
    review.flow.SetAutoAnswer(ReviewFlowAnswer{std::nullopt, "unavailable"});
    review.launch.SetAutoAnswer();
    services.pending.SetAutoAnswer(true, std::string{});
}

// The bundle holds plain pointers to the members, so this object must outlive its users.
Platform FakePlatform::Bundle() {
    Platform p;
    p.preferences = &preferences;
    p.device = &device;
    p.reachability = &reachability;
    p.http = &http;
    p.images = &images;
    p.localization = &localization;
    p.sound = &sound;
    p.haptics = &haptics;
    p.share = &share;
    p.permissions = &permissions;
    p.picker = &picker;
    p.push = &push;
    p.analytics = &analytics;
    p.review = &review;
    p.store = &store;
    p.services = &services;
    return p;
}

std::size_t FakePlatform::RunPending() {
    std::size_t total = 0;
    // A callback may start a call on a fake that has already run, so rounds repeat until one
    // delivers nothing. The cap of 100 ends the loop when callbacks keep starting new calls.
    for (int round = 0; round < 100; ++round) {
        const std::size_t n = http.RunPending() + picker.RunPending() + push.RunPending() + share.RunPending() +
                              review.RunPending() + services.RunPending();
        if (n == 0) break;
        total += n;
    }
    return total;
}

} // namespace platform
