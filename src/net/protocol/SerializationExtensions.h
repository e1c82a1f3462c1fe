#pragma once

#include "engine/core/Vector2.h"

#include <QQuaternion>
#include <QVector3D>

#include <vector>

// Plain float records for vectors that travel in JSON. Only Vector2Data crosses the wire (the
// battle tap point); the others complete the set.
struct Vector2Data {
    float x = 0;
    float y = 0;

    engine::Vector2 ToVector2() const { return {x, y}; }
    bool operator==(const Vector2Data&) const = default;
};

struct Vector3Data {
    float x = 0;
    float y = 0;
    float z = 0;

    QVector3D ToVector3() const { return {x, y, z}; }
    bool operator==(const Vector3Data&) const = default;
};

struct QuaternionData {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    // QQuaternion takes the scalar (w) first.
    QQuaternion ToQuaternion() const { return {w, x, y, z}; }
    bool operator==(const QuaternionData&) const = default;
};

namespace SerializationExtensions {

// World positions are doubles in the engine; the wire carries 32-bit floats.
Vector2Data SerizalizeInNetwork(engine::Vector2 vector);
Vector3Data SerizalizeInNetwork(const QVector3D& vector);
QuaternionData SerizalizeInNetwork(const QQuaternion& quaternion);
std::vector<Vector3Data> SerizalizeInNetwork(const std::vector<QVector3D>& vectors);
std::vector<QVector3D> ToVector3Array(const std::vector<Vector3Data>& vectors);

} // namespace SerializationExtensions
