/*
 * Builds each game event from the current state, logs its name and hands it to the analytics
 * service. Level, theme and question number are looked up anew for each event, and a missing
 * source gives empty text or 0 instead of holding the event back. Without a service the event is
 * logged but not sent.
 */
#include "device/AnalyticsTracker.h"

#include "app/core/CustomLog.h"
#include "platform/IAnalytics.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

#include <algorithm>
#include <charconv>

AnalyticsTracker::AnalyticsTracker(platform::IAnalytics* analytics, const GameManager* game, const DataManager* data)
    : _analytics(analytics), _game(game), _data(data) {
    Instance = this;
}

AnalyticsTracker::~AnalyticsTracker() {
    // A tracker built later takes Instance over; destroying the older one must not clear the newer
    // one's registration.
    if (Instance == this) Instance = nullptr;
}

const GameManager* AnalyticsTracker::Game() const { return _game ? _game : GameManager::Instance; }
const DataManager* AnalyticsTracker::Data() const { return _data ? _data : DataManager::Instance; }

int AnalyticsTracker::QuestionsPlayed(const DataManager* data) {
    if (!data) return 0;
    const std::string text = data->GetQuestionNumber();
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text has to parse: "7" gives 6 questions played, while "7a", " 7" and the empty
    // text are refused and count as 0.
    if (error != std::errc() || end != text.data() + text.size()) {
        CustomLog::LogWarning(TAG, "Question number \"" + text + "\" is not a number: 0 questions played");
        return 0;
    }
    // Before the first question the number is 0; a count of questions played is never negative.
    return std::max(0, number - 1);
}

namespace {
std::string LevelOf(const GameManager* game) { return game ? game->GetLevelID() : std::string(); }
std::string ThemeOf(const GameManager* game) { return game ? game->GetThemeID() : std::string(); }
} // namespace

void AnalyticsTracker::SendGameEnterEvent() {
    platform::AnalyticsEvent event(EVENT_GAME_ENTER);
    event.AddText(KEY_ENTER_LEVEL, LevelOf(Game())).AddText(KEY_THEME, ThemeOf(Game()));
    CustomLog::Log(TAG, event.name);
    if (_analytics) _analytics->Send(event);
}

void AnalyticsTracker::SendGameCompleteEvent() {
    platform::AnalyticsEvent event(EVENT_GAME_COMPLETE);
    event.AddText(KEY_LEVEL, LevelOf(Game())).AddText(KEY_THEME, ThemeOf(Game()));
    CustomLog::Log(TAG, event.name);
    if (_analytics) _analytics->Send(event);
}

// The question number is read during this call, so a caller that resets the store must do so
// afterwards.
void AnalyticsTracker::SendGameExitEvent() {
    platform::AnalyticsEvent event(EVENT_GAME_EXIT);
    event.AddText(KEY_LEVEL, LevelOf(Game()))
        .AddText(KEY_THEME, ThemeOf(Game()))
        .AddNumber(KEY_QUESTIONS_PLAYED, QuestionsPlayed(Data()));
    CustomLog::Log(TAG, event.name);
    if (_analytics) _analytics->Send(event);
}
