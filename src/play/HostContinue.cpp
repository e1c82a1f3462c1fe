/*
 * Calls start when this phone is host of a settled result, and withdraw when it stops hosting.
 * Settle and HostChanged share one check, so repeated calls change nothing.
 */
#include "play/HostContinue.h"

#include "state/DataManager.h"

namespace {
bool IsHost() { return DataManager::Instance && DataManager::Instance->IsHost(); }
} // namespace

void HostContinue::Settle() {
    _settled = true;
    HostChanged();
}

void HostContinue::HostChanged() {
    if (!_settled) return; // the result settles later and asks then
    const bool host = IsHost();
    if (host && !_started) {
        _started = true;
        if (_start) _start();
    } else if (!host && _started) {
        _started = false;
        if (_withdraw) _withdraw();
    }
}
