#include "automation/PickQueue.h"

#include "platform/IMediaPicker.h"

namespace automation {

void PickQueue::AnswerNextPick(std::optional<std::string> path, Source source) {
    if (!_picker) return;
    if (source != Source::Camera) _picker->QueueAnswer(platform::PickSource::Gallery, path);
    if (source != Source::Gallery) _picker->QueueAnswer(platform::PickSource::Camera, path);
}

} // namespace automation
