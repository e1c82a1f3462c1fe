#pragma once

// The three game analytics events (AnalyticsTracker implements it).
class IGameAnalytics {
public:
    virtual ~IGameAnalytics() = default;
    virtual void SendGameEnterEvent() = 0;
    virtual void SendGameCompleteEvent() = 0;
    virtual void SendGameExitEvent() = 0;
};
