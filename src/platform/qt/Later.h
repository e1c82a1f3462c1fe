#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace platform {

// Runs f on a later turn of the event loop of context's thread, unless context is gone by then.
// The asynchronous services answer this way, so no callback runs inside the call that asked.
inline void Later(QObject* context, std::function<void()> f) {
    QTimer::singleShot(0, context, [f = std::move(f)] { f(); });
}

} // namespace platform
