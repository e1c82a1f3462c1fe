#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// A custom event: a name and named text or number values, in the order they were added.
struct AnalyticsEvent {
    using Value = std::variant<std::string, double>;

    std::string name;
    std::vector<std::pair<std::string, Value>> values;

    explicit AnalyticsEvent(std::string eventName) : name(std::move(eventName)) {}
    AnalyticsEvent& AddText(std::string key, std::string value) {
        values.emplace_back(std::move(key), Value(std::move(value)));
        return *this;
    }
    AnalyticsEvent& AddNumber(std::string key, double value) {
        values.emplace_back(std::move(key), Value(value));
        return *this;
    }
};

// The install-attribution and analytics service. Sending is fire and forget.
class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    virtual void Send(const AnalyticsEvent& event) = 0;
};

} // namespace platform
