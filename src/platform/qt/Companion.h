#pragma once

#include <QString>

#include <string>

namespace platform {

// Where a file installed with the game (the media module, the gallery's picker program) is:
// the path in `envVariable` when it is set, else beside the executable when it is there (a
// build tree), else the install folder.
std::string CompanionPath(const char* envVariable, const QString& fileName);

} // namespace platform
