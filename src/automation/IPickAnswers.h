#pragma once

#include <optional>
#include <string>

namespace automation {

// Answers the app's gallery and camera requests for automation (see PickQueue).
class IPickAnswers {
public:
    enum class Source { Any, Gallery, Camera };
    virtual ~IPickAnswers() = default;
    // The next request from that source gets this file (nullopt: the person cancels). Kept until
    // a request comes.
    virtual void AnswerNextPick(std::optional<std::string> path, Source source) = 0;
};

} // namespace automation
