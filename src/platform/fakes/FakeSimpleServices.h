/*
 * These fakes answer at once, with no held callbacks. What a test wants to inspect or steer is in
 * public members: lists and counters to read afterwards, and settings such as enabled, answers and
 * result that decide the outcome beforehand.
 */
#pragma once

// The fakes of the small fire-and-forget services: each records what it was asked.

#include "platform/IAnalytics.h"
#include "platform/IHaptics.h"
#include "platform/IPermissions.h"
#include "platform/ISound.h"
#include "platform/IStorePage.h"

#include <map>
#include <string>
#include <vector>

namespace platform {

class FakeSound : public ISound {
public:
    void PlayOneShot(const std::string& name, float volume = 1.0f) override {
        // played[i] belongs to volumes[i], so the two lists must grow together.
        played.push_back(name);
        volumes.push_back(volume);
    }
    std::vector<std::string> played;
    std::vector<float> volumes;
};

class FakeHaptics : public IHaptics {
public:
    // Calls made while disabled leave no trace: a count of 0 does not prove that nobody called.
    void Vibrate() override { if (enabled) ++vibrations; }
    void Pop() override { if (enabled) ++pops; }
    void SetEnabled(bool on) override { enabled = on; }
    bool IsEnabled() const override { return enabled; }
    bool enabled = true;
    int vibrations = 0;
    int pops = 0;
};

class FakePermissions : public IPermissions {
public:
    Permission Check(PermissionKind kind) const override {
        auto it = answers.find(kind);
        return it == answers.end() ? Permission::Granted : it->second;
    }
    void SetAnswer(PermissionKind kind, Permission answer) override { answers[kind] = answer; }
    std::map<PermissionKind, Permission> answers; // missing: Granted
};

class FakeAnalytics : public IAnalytics {
public:
    void Send(const AnalyticsEvent& event) override { events.push_back(event); }
    // The values of the last event of that name as text ("3" for a number 3), for short checks.
    const AnalyticsEvent* LastNamed(const std::string& name) const {
        // Searches from the newest event back. The pointer leads into the vector, so a later Send
        // may leave it dangling; use it before sending more.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
    std::vector<AnalyticsEvent> events;
};

class FakeStorePage : public IStorePage {
public:
    bool OpenStorePage(const std::string& url) override {
        // Recorded even when result is false, so a refused opening still shows up.
        opened.push_back(url);
        return result;
    }
    bool result = true;
    std::vector<std::string> opened;
};

} // namespace platform
