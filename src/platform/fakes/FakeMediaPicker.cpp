/*
 * Logs each pick, asks the permission table, and holds the callback only if the answer is Granted;
 * otherwise it is dropped and the caller has just the returned permission. RunPending then matches
 * held picks with queued answers, those for a named source before those for either.
 */
#include "platform/fakes/FakeMediaPicker.h"

namespace platform {

Permission FakeMediaPicker::PickImageFromGallery(PickCallback done, const std::string& title,
                                                 const std::string& mimeType) {
    picks.push_back({PickSource::Gallery, title, mimeType});
    const Permission answer = permissions->Check(PermissionKind::Photos);
    if (answer == Permission::Granted) galleryPending.Add(std::move(done));
    return answer;
}

Permission FakeMediaPicker::TakePicture(PickCallback done, int maxSize, bool saveAsJpeg, PreferredCamera) {
    picks.push_back({PickSource::Camera, {}, saveAsJpeg ? "image/jpeg" : "image/png", maxSize, saveAsJpeg});
    const Permission answer = permissions->Check(PermissionKind::Camera);
    if (answer != Permission::Granted) return answer;
    // The empty answer is only queued, so the callback still runs later, from RunPending, and not
    // inside this call.
    if (!hasCamera) {
        // Same as the real one: the answer comes, empty.
        queued.emplace_back(PickSource::Camera, std::nullopt);
    }
    cameraPending.Add(std::move(done));
    return answer;
}

std::size_t FakeMediaPicker::RunPending() {
    std::size_t answered = 0;
    for (auto it = queued.begin(); it != queued.end();) {
        auto& pending = it->first == PickSource::Gallery ? galleryPending : cameraPending;
        // An answer whose source has no held pick waits in the queue. With a camera answer before
        // a gallery one and only a gallery pick held, the second is delivered and the first stays.
        if (pending.Empty()) {
            ++it;
            continue;
        }
        // Path and entry are taken out before the callback runs, because changes it makes to the
        // queue can invalidate the iterator.
        auto path = std::move(it->second);
        it = queued.erase(it);
        pending.Answer(std::move(path));
        ++answered;
        it = queued.begin(); // the callback may have queued or picked again
    }
    // Answers for either source go to a held gallery pick first, then a camera one.
    while (!queuedAny.empty() && (!galleryPending.Empty() || !cameraPending.Empty())) {
        auto path = std::move(queuedAny.front());
        queuedAny.pop_front();
        (galleryPending.Empty() ? cameraPending : galleryPending).Answer(std::move(path));
        ++answered;
    }
    return answered;
}

} // namespace platform
