/*
 * Answers requests for a picture from the gallery or the camera. Each request checks its
 * permission first, then looks for a prepared answer, and only then turns to a dialog, the picker
 * program or the camera backend. The returned permission says whether the request was allowed,
 * while the picture's path, or nullopt for none, arrives through the callback. Prepared answers
 * and waiting requests sit in two queues, matched by source in order of arrival. Gallery and
 * prepared answers are posted through the context object, and a camera result is passed on from
 * the backend's own callback.
 */
#include "platform/qt/QtMediaPicker.h"

#include "platform/qt/Later.h"
#include "platform/qt/Companion.h"
#include "platform/qt/OwnerOnly.h"
#include "platform/qt/PlatformLog.h"

#include <QDateTime>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

QtMediaPicker::QtMediaPicker(Options options) : _options(std::move(options)) {}
QtMediaPicker::~QtMediaPicker() = default;

// The patterns in parentheses follow Qt's name filter format. An unlisted type falls back to all
// files, so the dialog still has something to show.
std::string QtMediaPicker::FilterFor(const std::string& mimeType) {
    if (mimeType.empty() || mimeType == "image/*") return "Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)";
    if (mimeType == "image/png") return "PNG images (*.png)";
    if (mimeType == "image/jpeg") return "JPEG images (*.jpg *.jpeg)";
    return "All files (*)";
}

void QtMediaPicker::Deliver(PickCallback done, std::optional<std::string> path) {
    qCInfo(lcPicker) << "answering the pick with a prepared" << (path ? "file" : "cancel");
    Later(&_context, [done = std::move(done), path = std::move(path)] { if (done) done(path); });
}

// Gives the path to the oldest waiting request that fits and tells whether there was one. A source
// of nullopt fits either kind.
bool QtMediaPicker::AnswerWaiting(std::optional<PickSource> source, const std::optional<std::string>& path) {
    for (auto it = _waiting.begin(); it != _waiting.end(); ++it) {
        if (source && it->first != *source) continue;
        // Moved out before the erase, which destroys the queue entry that holds it.
        PickCallback done = std::move(it->second);
        _waiting.erase(it);
        Deliver(std::move(done), path);
        return true;
    }
    return false;
}

// A request already waiting is served first, and the answer is stored only if none fits. The path
// is lent to AnswerWaiting by reference, so it is still intact when it moves into the queue.
void QtMediaPicker::QueueAnswer(PickSource source, std::optional<std::string> path) {
    if (AnswerWaiting(source, path)) return;
    _queued.emplace_back(source, std::move(path));
}

void QtMediaPicker::QueueAnswerAny(std::optional<std::string> path) {
    if (AnswerWaiting(std::nullopt, path)) return;
    _queued.emplace_back(std::nullopt, std::move(path));
}

// True means the request has been taken over and `done` moved away. On false `done` is untouched
// and the caller must still answer it.
bool QtMediaPicker::TakeQueued(PickSource source, PickCallback& done) {
    for (auto it = _queued.begin(); it != _queued.end(); ++it) {
        // Answers for the other source are passed over and stay queued. With a camera answer
        // followed by one for any source, a gallery pick takes the second and leaves the first.
        if (it->first && *it->first != source) continue;
        std::optional<std::string> path = std::move(it->second);
        _queued.erase(it);
        Deliver(std::move(done), std::move(path));
        return true;
    }
    // Automation shows nothing: the request waits for the driver's answer.
    if (!_options.allowDialogs) {
        qCInfo(lcPicker) << "no prepared answer yet: the pick waits for one";
        _waiting.emplace_back(source, std::move(done));
        return true;
    }
    return false;
}

// Any result other than Granted means the callback is dropped and will not be called.
Permission QtMediaPicker::PickImageFromGallery(PickCallback done, const std::string& title, const std::string& mimeType) {
    const Permission permission = _options.permissions->Check(PermissionKind::Photos);
    if (permission != Permission::Granted) {
        qCInfo(lcPicker) << "gallery permission" << ToString(permission);
        return permission;
    }
    if (TakeQueued(PickSource::Gallery, done)) return permission;
    auto answerNothing = [this, &done](const char* why) {
        qCInfo(lcPicker) << why;
        Later(&_context, [done = std::move(done)] { if (done) done(std::nullopt); });
    };
    if (!_options.allowDialogs) {
        answerNothing("no prepared answer for the gallery and dialogs are off: nothing picked");
        return permission;
    }
    if (_options.fileDialog) {
        // Whatever the dialog does, the answer comes on a later turn, as from the real one.
        _options.fileDialog(title, FilterFor(mimeType), [this, done = std::move(done)](std::optional<std::string> path) {
            Later(&_context, [done, path] { if (done) done(path); });
        });
        return permission;
    }
    RunPicker(title, FilterFor(mimeType), std::move(done));
    return permission;
}

std::string QtMediaPicker::DefaultPickerProgram() {
    return CompanionPath("WHOVOTE_PICKER", QStringLiteral("whovote-picker"));
}

// The program gets the title, the filter and the pictures folder as arguments. It reports a pick
// by exiting with code 0 after printing one UTF-8 path on standard output. Any other outcome
// counts as nothing picked.
void QtMediaPicker::RunPicker(const std::string& title, const std::string& filter, PickCallback done) {
    const QString program = QString::fromStdString(_options.pickerProgram.empty() ? DefaultPickerProgram()
                                                                                  : _options.pickerProgram);
    // Owned by the context object, so a process still running is killed when the picker is
    // destroyed.
    auto* process = new QProcess(&_context);
    // Only the error channel is forwarded, which keeps standard output free for the path.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto shared = std::make_shared<PickCallback>(std::move(done));
    // Shared because the answer lambda is copied into both signal handlers. Separate copies of the
    // flag would let each handler answer.
    auto answered = std::make_shared<bool>(false);
    // One answer per pick, on a later turn, whichever of the process's signals comes first.
    auto answer = [this, shared, answered, process](std::optional<std::string> path) {
        if (*answered) return;
        *answered = true;
        // This runs inside one of the process's own signals, so the object must not be deleted on
        // the spot.
        process->deleteLater();
        Later(&_context, [shared, path = std::move(path)] { if (*shared) (*shared)(path); });
    };
    QObject::connect(process, &QProcess::errorOccurred, &_context, [answer, process, program](QProcess::ProcessError e) {
        // QProcess does not emit finished for a program that failed to start, so that case is
        // answered here. After a crash finished does follow, and answers there.
        if (e != QProcess::FailedToStart) return;
        qCWarning(lcPicker) << "the gallery dialog" << program << "cannot start:" << process->errorString()
                            << "- nothing picked";
        answer(std::nullopt);
    });
    QObject::connect(process, &QProcess::finished, &_context, [answer, process](int code, QProcess::ExitStatus status) {
        QString file = QString::fromUtf8(process->readAllStandardOutput());
        if (file.endsWith(QLatin1Char('\n'))) file.chop(1);
        // Output "a.png\nb.png\n" still holds a line break after the final one is cut, so it is
        // not taken as a path.
        if (status != QProcess::NormalExit || code != 0 || file.isEmpty() || file.contains(QLatin1Char('\n'))) {
            // A crash, logged as -1, or a non-zero code is a warning. A normal exit without a
            // usable path is logged as an ordinary cancel.
            if (status != QProcess::NormalExit || code != 0)
                qCWarning(lcPicker) << "the gallery dialog ended with" << (status == QProcess::NormalExit ? code : -1)
                                    << "- nothing picked";
            else qCInfo(lcPicker) << "gallery dialog: nothing picked";
            answer(std::nullopt);
            return;
        }
        answer(file.toStdString());
    });
    // Started only after both handlers are connected, so an early failure to start is not missed.
    process->start(program, {QString::fromStdString(title), QString::fromStdString(filter),
                             QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)});
}

ICameraBackend* QtMediaPicker::Camera() const { return _options.camera ? _options.camera() : nullptr; }

bool QtMediaPicker::HasCamera() const {
    ICameraBackend* camera = Camera();
    return camera && camera->HasCamera();
}

// The saveAsJpeg argument has no effect, because the capture file is named as a JPEG either way.
Permission QtMediaPicker::TakePicture(PickCallback done, int maxSize, bool /*saveAsJpeg*/, PreferredCamera camera) {
    const Permission permission = _options.permissions->Check(PermissionKind::Camera);
    if (permission != Permission::Granted) {
        qCInfo(lcPicker) << "camera permission" << ToString(permission);
        return permission;
    }
    // Comes before the busy check, so a prepared answer is delivered even while a capture is
    // running.
    if (TakeQueued(PickSource::Camera, done)) return permission;
    if (_cameraBusy) {
        qCInfo(lcPicker) << "camera busy";
        return permission;
    }
    if (!_options.allowDialogs || !HasCamera()) {
        qCInfo(lcPicker) << (HasCamera() ? "camera off in automation: nothing taken" : "no camera");
        Later(&_context, [done = std::move(done)] { if (done) done(std::nullopt); });
        return permission;
    }
    StartCapture(std::move(done), camera, maxSize);
    return permission;
}

// Needs a camera backend to exist, which TakePicture has checked through HasCamera.
void QtMediaPicker::StartCapture(PickCallback done, PreferredCamera preferred, int maxSize) {
    // Set before Capture, so a callback that runs inside that call can clear it again.
    _cameraBusy = true;
    const std::string file = _options.cacheFolder + "/camera-" +
                             QDateTime::currentDateTimeUtc().toString("yyyyMMdd-hhmmss-zzz").toStdString() + ".jpg";
    Camera()->Capture(preferred, file, _options.captureTimeoutMs,
                      [this, done = std::move(done), maxSize](std::optional<std::string> saved) {
                          // Cleared before the callback runs, so the callback may ask for another
                          // picture.
                          _cameraBusy = false;
                          if (saved) {
                              const QString path = QString::fromStdString(*saved);
                              if (maxSize > 0) {
                                  QImage image(path);
                                  // The limit applies to the longer side: 4000x3000 with a limit
                                  // of 1024 becomes 1024x768, written over the same file. Smaller
                                  // pictures are not encoded again, and a limit of 0 or less turns
                                  // scaling off.
                                  if (!image.isNull() && std::max(image.width(), image.height()) > maxSize)
                                      image.scaled(maxSize, maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                          .save(path, "JPEG", 90);
                              }
                              // Done after any rescaling, since saving writes the file anew.
                              OwnerOnly::Restrict(path);
                          }
                          if (done) done(std::move(saved));
                      });
}

bool QtMediaPicker::OpenSettings() {
    if (!_options.opener) return false;
    const bool ok = _options.opener(QUrl::fromLocalFile(QString::fromStdString(_options.settingsFolder)));
    qCInfo(lcPicker) << "opening the settings folder" << (ok ? "worked" : "failed");
    return ok;
}

} // namespace platform
