#pragma once

#include "automation/IPickAnswers.h"

namespace platform { class IMediaPicker; }

namespace automation {

// "pick" answers through the app's own picker, which under automation shows nothing: a
// prepared answer is kept until a request comes, and a request with nothing prepared waits
// for the next answer. An answer without a source goes to whichever kind of pick comes first,
// once (see README, "pick").
class PickQueue : public IPickAnswers {
public:
    explicit PickQueue(platform::IMediaPicker* picker) : _picker(picker) {}

    void AnswerNextPick(std::optional<std::string> path, Source source) override;

private:
    platform::IMediaPicker* _picker;
};

} // namespace automation
