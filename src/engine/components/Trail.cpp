#include "engine/components/Trail.h"

#include "engine/Engine.h"
#include "engine/render/RenderContext.h"

#include <QPolygonF>
#include <cmath>

namespace engine {

void Trail::CopyLookFrom(const Trail& other) {
    _time = other._time;
    _width = other._width;
    _widthMultiplier = other._widthMultiplier;
    _gradient = other._gradient;
    _minVertexDistance = other._minVertexDistance;
}

void Trail::LateUpdate() {
    _now = GetEngine()->Clock().Time();
    while (!_points.empty() && _now - _points.front().time > _time) _points.pop_front();
    // With reduced motion things jump instead of flying: a ribbon would only streak the jump.
    if (GetEngine()->TweenManager().ReducedMotion()) {
        _points.clear();
        return;
    }
    if (!_emitting) return;
    const Vector2 here = GetElement()->Position();
    if (_points.empty() || Vector2::Distance(_points.back().position, here) >= _minVertexDistance)
        _points.push_back({here, _now});
    else
        _points.back().time = _now; // the head stays fresh while the element rests
}

void Trail::PaintBehind(RenderContext& ctx) const {
    if (_points.size() < 2 || _time <= 0) return;
    QPainter& p = *ctx.painter;
    p.save();
    p.setTransform(ctx.worldToDevice);
    p.setPen(Qt::NoPen);
    // Head is the newest point. Each segment is a quad whose ends take the width and colour
    // at their age along the trail.
    const int n = int(_points.size());
    auto age = [&](int i) { return std::clamp((_now - _points[size_t(i)].time) / _time, 0.0, 1.0); };
    auto normal = [&](int i) {
        const Vector2 a = _points[size_t(std::max(0, i - 1))].position;
        const Vector2 b = _points[size_t(std::min(n - 1, i + 1))].position;
        Vector2 d = b - a;
        const double len = d.Length();
        if (len < 1e-9) return Vector2{0, 0};
        return Vector2{-d.y / len, d.x / len};
    };
    for (int i = 0; i + 1 < n; ++i) {
        const double t0 = age(i), t1 = age(i + 1);
        const double w0 = _width.Evaluate(t0) * _widthMultiplier / 2;
        const double w1 = _width.Evaluate(t1) * _widthMultiplier / 2;
        const Vector2 n0 = normal(i), n1 = normal(i + 1);
        const Vector2 a = _points[size_t(i)].position, b = _points[size_t(i + 1)].position;
        QPolygonF quad;
        quad << (a + n0 * w0).ToPointF() << (b + n1 * w1).ToPointF() << (b - n1 * w1).ToPointF()
             << (a - n0 * w0).ToPointF();
        QColor c = _gradient.Evaluate((t0 + t1) / 2);
        c.setAlphaF(float(c.alphaF() * ctx.opacity));
        p.setBrush(c);
        p.drawPolygon(quad);
    }
    p.restore();
}

std::unique_ptr<Component> Trail::Clone() const {
    auto c = std::make_unique<Trail>();
    c->CopyLookFrom(*this);
    c->_emitting = _emitting;
    return c;
}

} // namespace engine
