#pragma once

#include "automation/IPickAnswers.h"

namespace platform { class IMediaPicker; }

namespace automation {

// "pick" answers through the app's own picker, which keeps prepared answers per source
// (IMediaPicker::QueueAnswer) and, under automation, shows nothing: a request with nothing
// prepared is answered as cancelled at once. An answer for any source is prepared for both,
// so whichever the screen asks first gets it; the copy left for the other source is taken by
// that source's next request (see README, "pick").
class PickQueue : public IPickAnswers {
public:
    explicit PickQueue(platform::IMediaPicker* picker) : _picker(picker) {}

    void AnswerNextPick(std::optional<std::string> path, Source source) override;

private:
    platform::IMediaPicker* _picker;
};

} // namespace automation
