#pragma once

#include <string>

namespace platform {

class ISound {
public:
    virtual ~ISound() = default;
    // Plays a WAV of the sound folder once ("wrong_pin.wav"); overlapping plays are fine.
    // Silent without an audio device.
    virtual void PlayOneShot(const std::string& name, float volume = 1.0f) = 0;
};

} // namespace platform
