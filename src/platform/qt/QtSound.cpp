/*
 * Plays short named sounds from one folder, keeping a small pool of loaded effects for each name
 * so that a sound can overlap itself. A call checks the name, the output device and the file, then
 * picks an idle voice, a new one or a busy one. A voice that has not loaded yet is marked
 * "pending", and its status handler starts it once it is ready.
 */
#include "platform/qt/QtSound.h"

#include "platform/qt/PlatformLog.h"

#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

QtSound::QtSound(const std::string& folder) : _folder(folder) {}
QtSound::~QtSound() = default;

void QtSound::PlayOneShot(const std::string& name, float volume) {
    // A plain file name only: nothing outside the sound folder can be reached.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name[0] == '.') {
        qCWarning(lcSound) << "not a sound name:" << QString::fromStdString(name);
        return;
    }
    if (QMediaDevices::audioOutputs().isEmpty()) {
        // Logged once per object, since every later sound would repeat it.
        if (!_reportedSilent) qCInfo(lcSound) << "no audio output device; sounds are silent";
        _reportedSilent = true;
        return;
    }
    const QString path = QString::fromStdString(_folder + "/" + name);
    if (!QFileInfo::exists(path)) {
        qCWarning(lcSound) << "missing sound" << path;
        return;
    }
    // Creates the pool on first use. Coming after the checks, it adds no entry for a bad or
    // missing name.
    auto& voices = _voices[name];
    QSoundEffect* effect = nullptr;
    for (auto& v : voices)
        if (!v->isPlaying()) {
            effect = v.get();
            break;
        }
    if (!effect) {
        if (voices.size() >= VOICES_PER_SOUND) effect = voices.front().get(); // restart the oldest
        else {
            voices.push_back(std::make_unique<QSoundEffect>());
            effect = voices.back().get();
            // Built-in sounds are resources, which QSoundEffect reads as qrc: addresses.
            effect->setSource(path.startsWith(QLatin1String(":/")) ? QUrl(QStringLiteral("qrc") + path)
                                                                    : QUrl::fromLocalFile(path));
            QObject::connect(effect, &QSoundEffect::statusChanged, &_context, [effect, path] {
                if (effect->status() == QSoundEffect::Error) qCWarning(lcSound) << "cannot play" << path;
                else if (effect->status() == QSoundEffect::Ready && effect->property("pending").toBool()) {
                    // Cleared before playing, so a later change to Ready does not start the sound
                    // again.
                    effect->setProperty("pending", false);
                    effect->play();
                }
            });
        }
    }
    // Set before the status check, so a delayed start uses it too. Out-of-range values are
    // clamped: 1.5 plays at 1.
    effect->setVolume(qBound(0.0f, volume, 1.0f));
    if (effect->status() == QSoundEffect::Ready) effect->play();
    else effect->setProperty("pending", true); // plays as soon as it has loaded
}

} // namespace platform
