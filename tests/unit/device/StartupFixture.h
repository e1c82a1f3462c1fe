/*
 * Lets a test play the server by hand. Each test gets a new ApiController that sends through the
 * fake platform's HTTP, where a request stays pending until Answer or FailPending ends it.
 * RequestsTo and Body show what was sent, while the recording members collect calls meant for the
 * popups, the navigator and the language control.
 */
#pragma once

// The start-up screen and the language control on the fake platform, with recording stand-ins
// for the overlays, the navigator and the language button, and the hand-ticked clock.

#include "DeviceFixture.h"

#include "app/navigation/ILanguageSelector.h"
#include "net/rest/ApiController.h"
#include "../state/GameFakes.h"

#include <nlohmann/json.hpp>

// The recording port fakes are shared with the state and dispatch tests.
using RecordingPopups = FakePopups;
using RecordingNavigation = FakeNavigation;

class RecordingLanguageSelector : public ILanguageSelector {
public:
    void AnimatedEnable() override { calls.push_back("AnimatedEnable"); }
    void LanguageSelectorVisible(bool value) override { calls.push_back(value ? "Visible(true)" : "Visible(false)"); }
    void LanguageSelectorInteractable(bool value) override {
        calls.push_back(value ? "Interactable(true)" : "Interactable(false)");
    }
    std::vector<std::string> calls;
};

class StartupTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The controller is a singleton, so one left over from an earlier test has to go before
        // this test's HTTP is set.
        ApiController::DestroyInstance();
        ApiController::GetInstance().SetHttp(&fake.http);
    }
    void TearDown() override {
        // Goes before the base teardown because the controller was given a pointer to fake.http.
        ApiController::DestroyInstance();
        DeviceTest::TearDown();
    }

    // Requests to one endpoint, oldest first.
    std::vector<const platform::FakeHttp::Recorded*> RequestsTo(const std::string& endpoint) const {
        // Matches the end of the URL, so an endpoint followed by a query string is not found here,
        // though Answer, which searches the whole URL, finds it.
        std::vector<const platform::FakeHttp::Recorded*> out;
        for (const auto& r : fake.http.Requests())
            if (r.request.url.size() >= endpoint.size() &&
                r.request.url.compare(r.request.url.size() - endpoint.size(), endpoint.size(), endpoint) == 0)
                out.push_back(&r);
        return out;
    }
    // Answers the latest pending request to `endpoint`.
    void Answer(const std::string& endpoint, int status, const std::string& body = "{}") {
        const auto& all = fake.http.Requests();
        // Counts down without the unsigned index wrapping: three requests give 2, 1, 0, and an
        // empty list skips the loop.
        for (std::size_t i = all.size(); i-- > 0;) {
            if (all[i].Pending() && all[i].request.url.find(endpoint) != std::string::npos) {
                fake.http.Respond(i, status, body);
                return;
            }
        }
        ADD_FAILURE() << "no pending request to " << endpoint;
    }
    void FailPending(const std::string& endpoint, platform::HttpState state = platform::HttpState::Error) {
        const auto& all = fake.http.Requests();
        for (std::size_t i = all.size(); i-- > 0;) {
            if (all[i].Pending() && all[i].request.url.find(endpoint) != std::string::npos) {
                fake.http.Fail(i, state);
                return;
            }
        }
        ADD_FAILURE() << "no pending request to " << endpoint;
    }
    // ordered_json keeps the keys in the order they were sent; a body that is not JSON throws.
    static nlohmann::ordered_json Body(const platform::FakeHttp::Recorded* r) {
        return nlohmann::ordered_json::parse(r->Body());
    }

    RecordingPopups popups;
    RecordingNavigation navigation;
    RecordingLanguageSelector languageSelector;
};
