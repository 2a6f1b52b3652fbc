/*
 * Checks and stores a triangle mesh, and describes it to the physics world by pointer and version.
 */
#include "platform/physics/MeshCollider.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsSystem.h"

namespace stomp {

bool MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
  const auto reject = [](const std::string& why) {
    Log::error("MeshCollider: " + why + "; the previous mesh is kept");
    return false;
  };
  if (indices.empty() || indices.size() % 3 != 0)
    return reject("needs three indices per triangle, got " + std::to_string(indices.size()));
  for (uint32_t i : indices)
    if (i >= vertices.size())
      return reject("index " + std::to_string(i) + " is past the " + std::to_string(vertices.size()) + " vertices");
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  // The descriptor points at the same two vectors after they are refilled, so comparing pointers
  // would show no change. The new version makes the descriptors differ, and the next syncEntry
  // rebuilds the body.
  ++version_;
  return true;
}

ShapeDesc MeshCollider::shapeDesc(const Vec3& scale) const {
  ShapeDesc d;
  d.type = ShapeDesc::Type::Mesh;
  d.meshScale = scale;
  d.vertices = &vertices_;
  d.indices = &indices_;
  d.meshVersion = version_;
  return d;
}

}  // namespace stomp
