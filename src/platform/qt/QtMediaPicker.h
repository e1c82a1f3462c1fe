#pragma once

#include "platform/IMediaPicker.h"
#include "platform/qt/MediaModule.h"
#include "platform/qt/UrlOpener.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

// Gallery: a file dialog for images, shown by the picker program (whovote-picker, beside the
// executable or in the module folder; its own process, so the game never loads Qt Widgets);
// a picker that cannot start answers nothing, logged. Camera: the media module's (QtMultimedia's default camera),
// one still saved as JPEG into the cache folder; "no camera" when the system lists none or the
// module is missing. App settings: opens the
// folder of the settings file. Queued answers (automation) replace the dialog and the camera.
class QtMediaPicker : public IMediaPicker {
public:
    // Shows a file dialog and answers with the chosen file or nullopt; the default runs the
    // picker program.
    using FileDialog = std::function<void(const std::string& title, const std::string& filter, PickCallback done)>;

    struct Options {
        IPermissions* permissions = nullptr; // required
        std::string cacheFolder;             // camera pictures go here
        std::string settingsFolder;          // opened by OpenSettings
        UrlOpener opener;
        FileDialog fileDialog;               // empty: the picker program
        std::string pickerProgram;           // empty: DefaultPickerProgram()
        bool allowDialogs = true;            // false (automation): only queued answers pick
        int captureTimeoutMs = 15000;
        // The camera backend, asked for when a camera is needed (it may load the media module);
        // empty or null: no camera.
        std::function<ICameraBackend*()> camera;
    };

    explicit QtMediaPicker(Options options);
    ~QtMediaPicker() override;

    Permission PickImageFromGallery(PickCallback done, const std::string& title, const std::string& mimeType) override;
    bool HasCamera() const override;
    bool IsCameraBusy() const override { return _cameraBusy; }
    Permission TakePicture(PickCallback done, int maxSize, bool saveAsJpeg, PreferredCamera camera) override;
    bool CanOpenSettings() const override { return static_cast<bool>(_options.opener); }
    bool OpenSettings() override;
    void QueueAnswer(PickSource source, std::optional<std::string> path) override;
    void QueueAnswerAny(std::optional<std::string> path) override;

    // "image/*" → "Images (*.png *.jpg ...)", for the dialog.
    static std::string FilterFor(const std::string& mimeType);
    // WHOVOTE_PICKER if set, else whovote-picker beside the executable, else in the module folder.
    static std::string DefaultPickerProgram();

private:
    bool TakeQueued(PickSource source, PickCallback& done);
    void StartCapture(PickCallback done, PreferredCamera camera, int maxSize);
    void RunPicker(const std::string& title, const std::string& filter, PickCallback done);

    Options _options;
    QObject _context;
    // Prepared answers; a source of nullopt answers either kind of pick.
    std::deque<std::pair<std::optional<PickSource>, std::optional<std::string>>> _queued;
    // Under automation a pick with no prepared answer waits here for one.
    std::deque<std::pair<PickSource, PickCallback>> _waiting;
    void Deliver(PickCallback done, std::optional<std::string> path);
    bool AnswerWaiting(std::optional<PickSource> source, const std::optional<std::string>& path);
    ICameraBackend* Camera() const;
    bool _cameraBusy = false;
};

} // namespace platform
