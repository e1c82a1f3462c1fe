/*
 * Passes each prepared answer straight to the app's picker under the matching source; nothing is
 * stored here, and without a picker the answer is dropped.
 */
#include "automation/PickQueue.h"

#include "platform/IMediaPicker.h"

namespace automation {

void PickQueue::AnswerNextPick(std::optional<std::string> path, Source source) {
    if (!_picker) return;
    switch (source) {
    case Source::Gallery: _picker->QueueAnswer(platform::PickSource::Gallery, std::move(path)); break;
    case Source::Camera: _picker->QueueAnswer(platform::PickSource::Camera, std::move(path)); break;
    default: _picker->QueueAnswerAny(std::move(path)); break;
    }
}

} // namespace automation
