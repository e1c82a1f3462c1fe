/*
 * Drops a play silently when there is no inner player or sound is off.
 */
#include "app/access/SoundGate.h"

#include "app/access/ComfortSettings.h"

void SoundGate::PlayOneShot(const std::string& name, float volume) {
    if (_inner && _settings.SoundOn()) _inner->PlayOneShot(name, volume);
}
