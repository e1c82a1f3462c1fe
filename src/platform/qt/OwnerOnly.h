#pragma once

#include <QString>

namespace platform {

// What the game keeps in a profile (device id, seat secret, push token, preferences, analytics,
// pictures) is the player's alone: folders 0700, files 0600, whatever the umask says.
struct OwnerOnly {
    // Creates the folder and its parents when missing and makes the folder itself owner-only.
    static bool MakeFolder(const QString& path);
    // Makes an existing file owner-only; false (with a log line) when that fails.
    static bool Restrict(const QString& file);
};

} // namespace platform
