#pragma once

#include "platform/qt/MediaModule.h"

#include <QObject>

#include <memory>

namespace platform {

// QtMultimedia's cameras: one capture at a time, saved as JPEG.
class QtCamera : public ICameraBackend {
public:
    QtCamera();
    ~QtCamera() override;
    bool HasCamera() const override;
    void Capture(PreferredCamera camera, const std::string& file, int timeoutMs,
                 std::function<void(std::optional<std::string>)> done) override;

private:
    struct Job;
    std::unique_ptr<Job> _job;
    QObject _context;
};

} // namespace platform
