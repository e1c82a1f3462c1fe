#pragma once

#include "engine/core/Event.h"

namespace engine { class Tweens; }

// The player's sound and motion settings, kept per profile (PREF_SOUND, PREF_REDUCED_MOTION).
// `--mute` and `--reduced-motion` stand over the stored values for one run without writing
// them; once the player flips a toggle, that choice is stored and the run's override for it
// ends. Reduced motion is handed to the engine's tween manager, the one switch every screen's
// animations go through.
class ComfortSettings {
public:
    struct Overrides {
        bool mute = false;
        bool reducedMotion = false;
    };

    static inline ComfortSettings* Instance = nullptr;

    ComfortSettings(engine::Tweens& tweens, Overrides overrides);
    ~ComfortSettings();
    ComfortSettings(const ComfortSettings&) = delete;
    ComfortSettings& operator=(const ComfortSettings&) = delete;

    bool SoundOn() const;
    void SetSoundOn(bool on);
    bool ReducedMotion() const;
    void SetReducedMotion(bool reduced);

    // Raised after either setting changed.
    engine::Event<> OnChanged;

private:
    void ApplyMotion();

    engine::Tweens& _tweens;
    Overrides _overrides;
};
