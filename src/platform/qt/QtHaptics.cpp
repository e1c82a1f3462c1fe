/*
 * Turns a pulse, while enabled, into a log line and a call of the hook.
 */
#include "platform/qt/QtHaptics.h"

#include "platform/qt/PlatformLog.h"

namespace platform {

void QtHaptics::Pulse(HapticKind kind) {
    if (!_enabled) return;
    qCInfo(lcHaptics) << (kind == HapticKind::Vibration ? "vibrate" : "haptic pop");
    if (_hook) _hook(kind);
}

} // namespace platform
