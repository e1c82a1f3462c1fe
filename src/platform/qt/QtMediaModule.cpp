#include "platform/qt/QtMediaModule.h"

#include "platform/qt/Companion.h"
#include "platform/qt/PlatformLog.h"

#include <QLibrary>

namespace platform {

std::string QtMediaModule::DefaultFile() {
    return CompanionPath("WHOVOTE_MEDIA_MODULE", QLatin1String(MEDIA_MODULE_NAME) + QStringLiteral(".so"));
}

QtMediaModule::QtMediaModule(std::string file) : _file(std::move(file)) {}

QtMediaModule::~QtMediaModule() {
    // The module stays mapped: Qt keeps a loaded library until the process ends, so objects
    // made by it may outlive this.
    if (_worker.joinable()) _worker.join();
}

void QtMediaModule::Preload() {
    if (_started) return;
    _started = true;
    if (_file.empty()) _file = DefaultFile();
    _library = std::make_unique<QLibrary>(QString::fromStdString(_file));
    // Mapping and relocating the libraries is the slow part, and needs no UI thread. Nothing
    // else touches _library until Finish() has joined.
    _worker = std::thread([library = _library.get()] { library->load(); });
}

void QtMediaModule::Finish() {
    if (_finished) return;
    Preload();
    if (_worker.joinable()) _worker.join();
    _finished = true;
    if (!_library->isLoaded()) {
        _failed = true;
        qCWarning(lcSound) << "no media module (" << _library->errorString() << "): no sound, no camera";
    }
}

void* QtMediaModule::Resolve(const char* entry) {
    Finish();
    if (_failed) return nullptr;
    void* found = reinterpret_cast<void*>(_library->resolve(entry));
    if (!found) qCWarning(lcSound) << "the media module has no" << entry;
    return found;
}

QtModuleSound::QtModuleSound(QtMediaModule& module, std::string folder) : _module(module), _folder(std::move(folder)) {}
QtModuleSound::~QtModuleSound() = default;

void QtModuleSound::PlayOneShot(const std::string& name, float volume) {
    if (!_tried) {
        _tried = true;
        if (auto create = reinterpret_cast<CreateSoundFunction>(_module.Resolve(MEDIA_MODULE_SOUND_ENTRY)))
            _backend.reset(create(_folder.c_str()));
        if (!_backend) qCWarning(lcSound) << "sounds are silent (no sound backend)";
    }
    if (_backend) _backend->PlayOneShot(name, volume);
}

} // namespace platform
