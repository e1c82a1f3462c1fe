#pragma once

#include "state/ports/IGameAnalytics.h"

namespace platform { class IAnalytics; }
class DataManager;
class GameManager;

// Sends the three game events to the analytics service: a game entered, completed and left.
// Fire and forget: nothing is awaited, no answer read. The level and theme are the game
// controller's, the question number the store's, read at the moment of sending.
class AnalyticsTracker : public IGameAnalytics {
public:
    static constexpr const char* TAG = "[AnalyticsTracker] ";
    static constexpr const char* EVENT_GAME_ENTER = "Game Enter";
    static constexpr const char* EVENT_GAME_COMPLETE = "Game Complete";
    static constexpr const char* EVENT_GAME_EXIT = "Game Exit";
    // "Game Enter" spells its level key with a blank; the other two events do not.
    static constexpr const char* KEY_ENTER_LEVEL = "Game Level";
    static constexpr const char* KEY_LEVEL = "GameLevel";
    static constexpr const char* KEY_THEME = "GameTheme";
    static constexpr const char* KEY_QUESTIONS_PLAYED = "NumberOfQuestionsPlayed";

    static inline AnalyticsTracker* Instance = nullptr;

    // Null game or data: the singletons' Instance at the moment of sending.
    explicit AnalyticsTracker(platform::IAnalytics* analytics, const GameManager* game = nullptr,
                              const DataManager* data = nullptr);
    ~AnalyticsTracker() override;
    AnalyticsTracker(const AnalyticsTracker&) = delete;
    AnalyticsTracker& operator=(const AnalyticsTracker&) = delete;

    void SendGameEnterEvent() override;
    void SendGameCompleteEvent() override;
    void SendGameExitEvent() override;

    // The questions played before leaving: the current question number (as the store gives it,
    // in text) minus one, never below 0.
    static int QuestionsPlayed(const DataManager* data);

private:
    const GameManager* Game() const;
    const DataManager* Data() const;

    platform::IAnalytics* _analytics = nullptr;
    const GameManager* _game = nullptr;
    const DataManager* _data = nullptr;
};
