/*
 * Takes one picture through Qt Multimedia and reports its path, or nullopt on failure. Capture
 * builds a Job that holds the whole pipeline, and the camera's readiness signal triggers the shot.
 * Saved, error and timeout signals all end in the same finish step, which answers the caller once
 * and releases the Job afterwards.
 */
#include "platform/qt/media/QtCamera.h"

#include "platform/qt/Later.h"
#include "platform/qt/PlatformLog.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>

namespace platform {

// Members are destroyed in reverse order, so the session goes last, after the camera and the image
// capture that were attached to it.
struct QtCamera::Job {
    QMediaCaptureSession session;
    QCamera camera;
    QImageCapture imageCapture;
    QTimer timeout;
    std::function<void(std::optional<std::string>)> done;

    explicit Job(const QCameraDevice& device) : camera(device) {}
};

QtCamera::QtCamera() = default;
// Defined here because unique_ptr needs the complete Job to delete it. _context is declared after
// _job, so it dies first and its connections are gone before the Job is.
QtCamera::~QtCamera() = default;

bool QtCamera::HasCamera() const { return !QMediaDevices::videoInputs().isEmpty(); }

void QtCamera::Capture(PreferredCamera preferred, const std::string& fileName, int timeoutMs,
                       std::function<void(std::optional<std::string>)> done) {
    // The default device stays chosen when no camera reports the wanted face. With several matches
    // the last one in the list wins.
    QCameraDevice device = QMediaDevices::defaultVideoInput();
    for (const QCameraDevice& d : QMediaDevices::videoInputs()) {
        if ((preferred == PreferredCamera::Front && d.position() == QCameraDevice::FrontFace) ||
            (preferred == PreferredCamera::Rear && d.position() == QCameraDevice::BackFace))
            device = d;
    }
    _job = std::make_unique<Job>(device);
    Job* c = _job.get();
    c->done = std::move(done);
    c->session.setCamera(&c->camera);
    c->session.setImageCapture(&c->imageCapture);
    c->imageCapture.setFileFormat(QImageCapture::JPEG);

    // Ends the capture once; the job is released on a later turn (we may be inside one of its
    // signals).
    auto finish = [this](std::optional<std::string> path) {
        // The first ending takes done and leaves it null, so a later signal, such as an error
        // raised while the camera stops, returns here.
        if (!_job || !_job->done) return;
        auto cb = std::move(_job->done);
        _job->done = nullptr;
        _job->timeout.stop();
        _job->camera.stop();
        Later(&_context, [this] { _job.reset(); });
        cb(std::move(path));
    };
    const QString file = QString::fromStdString(fileName);
    // The camera needs time after start before it can shoot, so the picture is requested from this
    // signal and not straight after start.
    QObject::connect(&c->imageCapture, &QImageCapture::readyForCaptureChanged, &_context, [c, file](bool ready) {
        if (ready && c->done) c->imageCapture.captureToFile(file);
    });
    QObject::connect(&c->imageCapture, &QImageCapture::imageSaved, &_context,
                     [finish](int, const QString& saved) { finish(saved.toStdString()); });
    QObject::connect(&c->imageCapture, &QImageCapture::errorOccurred, &_context,
                     [finish](int, QImageCapture::Error, const QString& message) {
                         qCWarning(lcPicker) << "camera capture failed:" << message;
                         finish(std::nullopt);
                     });
    QObject::connect(&c->camera, &QCamera::errorOccurred, &_context, [finish](QCamera::Error, const QString& message) {
        qCWarning(lcPicker) << "camera failed:" << message;
        finish(std::nullopt);
    });
    c->timeout.setSingleShot(true);
    QObject::connect(&c->timeout, &QTimer::timeout, &_context, [finish] {
        qCWarning(lcPicker) << "camera gave no picture in time";
        finish(std::nullopt);
    });
    // Started before the camera, so the limit also covers the camera's own start-up.
    c->timeout.start(timeoutMs);
    c->camera.start();
}

} // namespace platform
