#pragma once

#include "engine/components/AnimationCurve.h"
#include "engine/components/ColorGradient.h"
#include "engine/core/Behaviour.h"

#include <deque>

namespace engine {

// A fading ribbon behind a moving element: its world position is recorded every frame
// (after the tweens moved it), points older than Time() drop off, and the ribbon is drawn
// behind the element with the width curve and colour gradient from head (0) to tail (1).
class Trail : public Behaviour {
public:
    double Time() const { return _time; }
    void SetTime(double seconds) { _time = seconds; }
    const AnimationCurve& WidthCurve() const { return _width; }
    void SetWidthCurve(const AnimationCurve& curve) { _width = curve; }
    double WidthMultiplier() const { return _widthMultiplier; }
    void SetWidthMultiplier(double m) { _widthMultiplier = m; }
    const ColorGradient& Gradient() const { return _gradient; }
    void SetGradient(const ColorGradient& gradient) { _gradient = gradient; }
    double MinVertexDistance() const { return _minVertexDistance; }
    void SetMinVertexDistance(double d) { _minVertexDistance = d; }
    // Switched off, no new points are added; the existing ones still fade away.
    bool Emitting() const { return _emitting; }
    void SetEmitting(bool emitting) { _emitting = emitting; }
    void Clear() {
        if (!_points.empty()) MarkDirty();
        _points.clear();
    }
    size_t PointCount() const { return _points.size(); }
    // Copies the look (not the points) from a template trail.
    void CopyLookFrom(const Trail& other);

    void PaintBehind(RenderContext& context) const override;
    QRectF WorldPaintExtent() const override;
    // A ribbon with points fades every frame until they have all dropped off.
    double NextFrameIn() const override;

protected:
    void OnEnable() override { _points.clear(); }
    void LateUpdate() override;
    std::unique_ptr<Component> Clone() const override;

private:
    struct Point {
        Vector2 position;
        double time;
    };
    double _time = 0.5;
    AnimationCurve _width = AnimationCurve::Linear(1, 0);
    double _widthMultiplier = 40;
    ColorGradient _gradient = ColorGradient::Fade(Qt::white, 1, 0);
    double _minVertexDistance = 4;
    bool _emitting = true;
    std::deque<Point> _points; // oldest first
    double _now = 0;
};

} // namespace engine
