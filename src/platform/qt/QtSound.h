#pragma once

#include "platform/ISound.h"

#include <QObject>

#include <map>
#include <memory>
#include <vector>

class QSoundEffect;

namespace platform {

// One-shot WAVs from the sound folder through QSoundEffect. Each name keeps a few effects so
// quick repeats overlap. Without an audio output device every play is silent (logged once).
class QtSound : public ISound {
public:
    static constexpr std::size_t VOICES_PER_SOUND = 4;

    explicit QtSound(const std::string& folder);
    ~QtSound() override;

    void PlayOneShot(const std::string& name, float volume = 1.0f) override;

private:
    std::string _folder;
    QObject _context;
    std::map<std::string, std::vector<std::unique_ptr<QSoundEffect>>> _voices;
    bool _reportedSilent = false;
};

} // namespace platform
