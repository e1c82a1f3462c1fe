#pragma once

#include "app/core/CustomLog.h"
#include "state/ports/IGameAnalytics.h"

// Where the game controller and the socket dispatcher send the three game analytics events.
// It forwards to the tracker once one is plugged in (App::SetGameAnalytics); until then the
// events are logged and dropped.
class GameAnalyticsHook : public IGameAnalytics {
public:
    void SetTarget(IGameAnalytics* target) { _target = target; }
    IGameAnalytics* Target() const { return _target; }

    void SendGameEnterEvent() override {
        if (_target) _target->SendGameEnterEvent();
        else CustomLog::Log(TAG, "Game Enter (no analytics tracker)");
    }
    void SendGameCompleteEvent() override {
        if (_target) _target->SendGameCompleteEvent();
        else CustomLog::Log(TAG, "Game Complete (no analytics tracker)");
    }
    void SendGameExitEvent() override {
        if (_target) _target->SendGameExitEvent();
        else CustomLog::Log(TAG, "Game Exit (no analytics tracker)");
    }

private:
    static constexpr const char* TAG = "[Analytics]";
    IGameAnalytics* _target = nullptr;
};
