#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform { class IReview; }

// Asks the store's in-app review facility for its rating prompt (the ceremony's play-again
// button). Whether the prompt shows is the store's decision; the app neither knows nor cares.
class IARManager {
public:
    static constexpr const char* TAG = "[IARManager] ";
    static inline IARManager* Instance = nullptr;

    explicit IARManager(platform::IReview* review);
    ~IARManager();
    IARManager(const IARManager&) = delete;
    IARManager& operator=(const IARManager&) = delete;

    // Starts the review sequence and returns at once: ask for a review flow, launch it with the
    // ticket it gives, forget the ticket. A refused flow request ends it quietly.
    void RequestReview();

    // The ticket of the request under way, none between requests.
    const std::optional<std::string>& ReviewInfo() const { return _playReviewInfo; }
    bool IsRequestRunning() const { return _reviewManager != nullptr; }

private:
    platform::IReview* _review = nullptr;
    // The review client of the request under way (the one service the platform has); cleared
    // when the request ends.
    platform::IReview* _reviewManager = nullptr;
    std::optional<std::string> _playReviewInfo;
    unsigned _request = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
