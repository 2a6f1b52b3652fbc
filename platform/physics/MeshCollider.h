#pragma once
// A static triangle mesh in the object's local space. It is independent of render meshes:
// scene builders hand it the triangles they want to collide with.
#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

namespace stomp {

/// A static triangle mesh collider, given the triangles to collide with.
class MeshCollider : public Collider {
  STOMP_COMPONENT(MeshCollider)
 public:
  MeshCollider() = default;
  /// A collider with this mesh.
  MeshCollider(std::vector<Vec3> vertices, std::vector<uint32_t> indices) { setMesh(std::move(vertices), std::move(indices)); }

  /// Three indices per triangle. A malformed mesh is logged and the previous one kept.
  bool setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
  /// Its vertices in the object's space.
  const std::vector<Vec3>& vertices() const { return vertices_; }
  /// Its triangle indices.
  const std::vector<uint32_t>& indices() const { return indices_; }
  /// Triangles in the mesh.
  int triangleCount() const { return static_cast<int>(indices_.size() / 3); }

  ShapeDesc shapeDesc(const Vec3& scale) const override;

 private:
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> indices_;
  uint64_t version_ = 0;
};

}  // namespace stomp
