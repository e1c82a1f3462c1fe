#pragma once

#include "platform/qt/MediaModule.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <thread>

class QLibrary;

namespace platform {

// Loads the media module (MediaModule.h): off the UI thread once Preload() is called (the app
// does after its first frame), or on the spot when a backend is asked for before that. Without
// the module there is no sound and no camera, logged once.
class QtMediaModule {
public:
    // `file` empty: WHOVOTE_MEDIA_MODULE from the environment, else the module beside the
    // executable, else the one in the installed library folder.
    explicit QtMediaModule(std::string file = {});
    ~QtMediaModule();
    QtMediaModule(const QtMediaModule&) = delete;
    QtMediaModule& operator=(const QtMediaModule&) = delete;

    // Starts mapping the module on a worker thread; calling it again does nothing.
    void Preload();
    // The entry of that name, waiting for (or doing) the load; null when the module is missing.
    void* Resolve(const char* entry);
    bool IsLoaded() const { return _finished && !_failed; }
    bool HasFailed() const { return _failed; }

    static std::string DefaultFile();

private:
    void Finish();

    std::string _file;
    std::unique_ptr<QLibrary> _library;
    std::thread _worker;
    bool _started = false;
    bool _finished = false;
    bool _failed = false;
};

// Sounds through the module's backend, made the first time a sound plays.
class QtModuleSound : public ISound {
public:
    QtModuleSound(QtMediaModule& module, std::string folder);
    ~QtModuleSound() override;
    void PlayOneShot(const std::string& name, float volume = 1.0f) override;

private:
    QtMediaModule& _module;
    std::string _folder;
    std::unique_ptr<ISound> _backend;
    bool _tried = false;
};

} // namespace platform
