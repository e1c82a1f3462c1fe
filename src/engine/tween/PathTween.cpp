/*
 * Moves an element along a spline that is built when the tween starts, not when it is created,
 * because the element's position may become the first point. Apply does nothing until Startup has
 * built the path, or once the element is gone.
 */
#include "engine/tween/PathTween.h"

#include "engine/core/Element.h"

namespace engine {

PathTween::PathTween(Element* element, std::vector<Vector2> worldPoints, double duration, int subdivisions,
                     bool includeStart)
    : _element(element), _points(std::move(worldPoints)), _subdivisions(subdivisions), _includeStart(includeStart) {
    SetDuration(duration);
    SetTarget(element);
}

void PathTween::Startup() {
    std::vector<Vector2> points;
    Element* e = _element.Get();
    if (_includeStart && e) {
        const Vector2 here = e->Position();
        // A repeated first point would add a segment of no length and change how the curve leaves
        // the start.
        if (_points.empty() || Vector2::Distance(_points.front(), here) > 1e-6) points.push_back(here);
    }
    points.insert(points.end(), _points.begin(), _points.end());
    _path.emplace(std::move(points), _subdivisions);
}

void PathTween::Apply(int, double eased, double) {
    Element* e = _element.Get();
    if (!e || !_path || _path->Points().empty()) return;
    e->SetPosition(_path->PointAt(eased));
}

} // namespace engine
