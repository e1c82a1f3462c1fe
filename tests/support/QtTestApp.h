#pragma once

#include <functional>

namespace testsupport {

// Makes the one QGuiApplication of a test binary (offscreen unless QT_QPA_PLATFORM says
// otherwise) the first time it is called; later calls do nothing. Tests that need an event loop
// call it in SetUp or SetUpTestSuite.
void EnsureQtApp();

// Runs the event loop until pred() holds or timeoutMs passed; returns pred().
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 10000);

} // namespace testsupport
