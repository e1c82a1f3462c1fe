#include "engine/components/Trail.h"

#include "engine/Engine.h"
#include "engine/render/RenderContext.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

void Trail::CopyLookFrom(const Trail& other) {
    _time = other._time;
    _width = other._width;
    _widthMultiplier = other._widthMultiplier;
    _gradient = other._gradient;
    _minVertexDistance = other._minVertexDistance;
}

QRectF Trail::WorldPaintExtent() const {
    if (_points.size() < 2 || _time <= 0) return {};
    double minX = _points.front().position.x, maxX = minX, minY = _points.front().position.y, maxY = minY;
    for (const Point& p : _points) {
        minX = std::min(minX, p.position.x);
        maxX = std::max(maxX, p.position.x);
        minY = std::min(minY, p.position.y);
        maxY = std::max(maxY, p.position.y);
    }
    double width = 0;
    for (double t = 0; t <= 1.0001; t += 0.125) width = std::max(width, std::abs(_width.Evaluate(t)));
    const double pad = width * std::abs(_widthMultiplier) / 2 + 4;
    return QRectF(minX - pad, minY - pad, maxX - minX + 2 * pad, maxY - minY + 2 * pad);
}

double Trail::NextFrameIn() const { return _points.empty() ? std::numeric_limits<double>::infinity() : 0.0; }

void Trail::LateUpdate() {
    // The ribbon ages every frame while it has points.
    if (!_points.empty()) MarkDirty();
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
    if (ctx.snap) {
        // In the window the ribbon is filled in a few bands of segments, one polygon each, at
        // the colour of the band's middle: a polygon per segment (a dozen trails of dozens)
        // costs more in setting up than in pixels.
        constexpr double BANDS = 12;
        int i = 0;
        QPolygonF band;
        while (i + 1 < n) {
            const int bandNo = int(std::min(BANDS - 1, std::floor(age(i) * BANDS)));
            int j = i + 1;
            while (j + 1 < n && int(std::min(BANDS - 1, std::floor(age(j) * BANDS))) == bandNo) ++j;
            // Points i..j: one side forwards, the other back.
            band.clear();
            for (int k = i; k <= j; ++k)
                band << (_points[size_t(k)].position + normal(k) * (_width.Evaluate(age(k)) * _widthMultiplier / 2)).ToPointF();
            for (int k = j; k >= i; --k)
                band << (_points[size_t(k)].position - normal(k) * (_width.Evaluate(age(k)) * _widthMultiplier / 2)).ToPointF();
            QColor c = _gradient.Evaluate((age(i) + age(j)) / 2);
            c.setAlphaF(float(c.alphaF() * ctx.opacity));
            p.setBrush(c);
            p.drawPolygon(band, Qt::WindingFill);
            i = j;
        }
        p.restore();
        return;
    }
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
