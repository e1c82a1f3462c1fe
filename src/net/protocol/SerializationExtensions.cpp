/*
 * Copies vectors and quaternions between the engine or Qt types and the plain float records, one
 * component at a time; the array functions convert element by element and keep length and order.
 */
#include "net/protocol/SerializationExtensions.h"

namespace SerializationExtensions {

Vector2Data SerizalizeInNetwork(engine::Vector2 vector) {
    // The engine's doubles need the explicit casts, since brace initialisation rejects narrowing.
    return {static_cast<float>(vector.x), static_cast<float>(vector.y)};
}

Vector3Data SerizalizeInNetwork(const QVector3D& vector) {
    return {vector.x(), vector.y(), vector.z()};
}

QuaternionData SerizalizeInNetwork(const QQuaternion& quaternion) {
    // The record is filled in member order, so scalar() goes last to land in w.
    return {quaternion.x(), quaternion.y(), quaternion.z(), quaternion.scalar()};
}

std::vector<Vector3Data> SerizalizeInNetwork(const std::vector<QVector3D>& vectors) {
    std::vector<Vector3Data> out;
    out.reserve(vectors.size());
    for (const auto& v : vectors) out.push_back(SerizalizeInNetwork(v));
    return out;
}

std::vector<QVector3D> ToVector3Array(const std::vector<Vector3Data>& vectors) {
    std::vector<QVector3D> out;
    out.reserve(vectors.size());
    for (const auto& v : vectors) out.push_back(v.ToVector3());
    return out;
}

} // namespace SerializationExtensions
