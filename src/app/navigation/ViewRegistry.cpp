/*
 * Maps class names to factories and runs one on request, with the caller's fallback for a name
 * that yields no view.
 */
#include "app/navigation/ViewRegistry.h"

#include "app/core/CustomLog.h"

#include <map>

namespace {
std::map<std::string, ViewRegistry::Factory>& Factories() {
    // Created on first use, so registration works even from another file's static initialiser.
    static std::map<std::string, ViewRegistry::Factory> factories;
    return factories;
}
} // namespace

void ViewRegistry::Register(const std::string& className, Factory factory) {
    Factories()[className] = std::move(factory);
}

bool ViewRegistry::Has(const std::string& className) { return Factories().count(className) != 0; }

engine::Element* ViewRegistry::BuildOr(const std::string& className, engine::Element* canvas,
                                       const std::function<engine::Element*()>& fallback) {
    const auto it = Factories().find(className);
    if (it != Factories().end() && it->second) {
        if (engine::Element* view = it->second(canvas)) return view;
        CustomLog::LogError("[ViewRegistry]", className + ": its factory built nothing; using the placeholder");
    }
    // Reached for an unknown name, an empty factory or a null result; only the last is logged.
    return fallback();
}

void ViewRegistry::Clear() { Factories().clear(); }
