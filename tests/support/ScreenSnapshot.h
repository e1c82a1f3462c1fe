#pragma once

// What a screen looks like at rest, element by element, to compare two runs of it (reduced
// motion against full motion): for each active element its place, size and text when drawn.

#include "engine/Engine.h"
#include "engine/components/Text.h"
#include "engine/input/ElementVisibility.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// "path#n" (the n-th element of that path) → its look.
using ScreenSnapshot = std::map<std::string, std::string>;

// What loops for ever (an idle bob, a glow's pulse) has no end state: with full motion it is
// caught mid-loop, with reduced motion it holds still. Those parts are left out.
inline void TakeSnapshot(engine::Engine& engine, const engine::Element* e, ScreenSnapshot* out) {
    if (!e->ActiveInHierarchy() || engine.TweenManager().IsLoopingForever(e)) return;
    const bool drawn = engine::ElementVisibility::IsDrawn(engine, e);
    std::string look = drawn ? "drawn " : "hidden ";
    if (drawn) {
        const QRectF r = engine::ElementVisibility::ScreenRect(engine, e);
        auto round = [](double v) { return std::to_string(int(std::lround(v))); };
        look += round(r.x()) + "," + round(r.y()) + " " + round(r.width()) + "x" + round(r.height());
        if (auto* t = e->GetComponent<engine::Text>()) look += " \"" + t->GetText().toStdString() + "\"";
    }
    const std::string path = e->Path().toStdString();
    int n = 0;
    while (out->count(path + "#" + std::to_string(n))) ++n;
    (*out)[path + "#" + std::to_string(n)] = look;
    for (int i = 0; i < e->ChildCount(); ++i) TakeSnapshot(engine, e->Child(i), out);
}

inline ScreenSnapshot TakeSnapshot(engine::Engine& engine) {
    engine.UpdateLayout();
    ScreenSnapshot s;
    TakeSnapshot(engine, engine.Root(), &s);
    return s;
}

// The differences, one line each ("" when the two agree), at most `limit` of them.
inline std::vector<std::string> Differences(const ScreenSnapshot& a, const ScreenSnapshot& b, size_t limit = 8) {
    std::vector<std::string> out;
    for (const auto& [path, look] : a) {
        auto it = b.find(path);
        const std::string other = it == b.end() ? "(not active)" : it->second;
        if (other != look && out.size() < limit) out.push_back(path + ": " + look + " / " + other);
    }
    for (const auto& [path, look] : b)
        if (!a.count(path) && out.size() < limit) out.push_back(path + ": (not active) / " + look);
    return out;
}

} // namespace testsupport
