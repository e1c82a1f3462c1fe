/*
 * Answers the sound and motion settings from the stored preferences with the run's overrides on
 * top, and passes motion on to the tween manager. A setter drops its override, stores the choice
 * and then raises OnChanged.
 */
#include "app/access/ComfortSettings.h"

#include "app/core/CustomLog.h"
#include "app/core/PreferenceHelper.h"
#include "engine/tween/Tweens.h"

namespace {
constexpr const char* TAG = "[Comfort] ";
}

ComfortSettings::ComfortSettings(engine::Tweens& tweens, Overrides overrides) : _tweens(tweens), _overrides(overrides) {
    if (_overrides.mute) CustomLog::Log(TAG, "Sound off for this run");
    if (_overrides.reducedMotion) CustomLog::Log(TAG, "Reduced motion for this run");
    ApplyMotion();
    Instance = this;
}

ComfortSettings::~ComfortSettings() {
    // An instance that has since been replaced must not clear its successor.
    if (Instance == this) Instance = nullptr;
}

bool ComfortSettings::SoundOn() const { return !_overrides.mute && PreferenceHelper::GetInstance().IsSoundOn(); }

void ComfortSettings::SetSoundOn(bool on) {
    // Dropped before OnChanged, so listeners that read SoundOn() again get the new choice.
    _overrides.mute = false;
    PreferenceHelper::GetInstance().SetSoundOn(on);
    OnChanged.Invoke();
}

bool ComfortSettings::ReducedMotion() const {
    return _overrides.reducedMotion || PreferenceHelper::GetInstance().IsReducedMotion();
}

void ComfortSettings::SetReducedMotion(bool reduced) {
    _overrides.reducedMotion = false;
    PreferenceHelper::GetInstance().SetReducedMotion(reduced);
    ApplyMotion();
    OnChanged.Invoke();
}

void ComfortSettings::ApplyMotion() { _tweens.SetReducedMotion(ReducedMotion()); }
