#pragma once

#include "platform/ISound.h"

class ComfortSettings;

// Every sound the game plays goes through here: it asks the player's sound setting at each play,
// so a toggle takes effect on the next sound, whichever screen plays it.
class SoundGate : public platform::ISound {
public:
    SoundGate(platform::ISound* inner, const ComfortSettings& settings) : _inner(inner), _settings(settings) {}

    void PlayOneShot(const std::string& name, float volume = 1.0f) override;

private:
    platform::ISound* _inner;
    const ComfortSettings& _settings;
};
