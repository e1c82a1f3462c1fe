#pragma once

#include "engine/core/Object.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/TweenCore.h"

#include <optional>
#include <vector>

namespace engine {

class Element;

// Moves an element's world position along a Catmull-Rom spline through world points, at
// constant speed. With `includeStart` the element's position when the tween starts is the
// first point (unless the first given point is already there).
class PathTween final : public TweenCore {
public:
    PathTween(Element* element, std::vector<Vector2> worldPoints, double duration, int subdivisions, bool includeStart);

    const std::optional<CatmullRomPath>& Path() const { return _path; }

protected:
    void Startup() override;
    void Apply(int loopIndex, double eased, double progress) override;

private:
    WeakRef<Element> _element;
    std::vector<Vector2> _points;
    int _subdivisions;
    bool _includeStart;
    std::optional<CatmullRomPath> _path;
};

} // namespace engine
