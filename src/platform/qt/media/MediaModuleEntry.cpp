#include "platform/qt/QtSound.h"
#include "platform/qt/media/QtCamera.h"

// The module's two entries (MediaModule.h names them and gives their types).
extern "C" __attribute__((visibility("default"))) platform::ISound* whovote_media_create_sound(const char* folder) {
    return new platform::QtSound(folder ? folder : "");
}

extern "C" __attribute__((visibility("default"))) platform::ICameraBackend* whovote_media_create_camera() {
    return new platform::QtCamera();
}
