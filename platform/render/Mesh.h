#pragma once
// Triangle meshes and the low-poly primitives every model is built from. Primitives are
// flat-shaded: each triangle owns its three vertices and carries its face normal, so the
// renderer needs no smoothing and the faceted look comes for free. Triangles wind clockwise
// seen from the side their normal points to (the front face in our left-handed space).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace stomp {

/// Axis-aligned box as centre and half-size.
struct Bounds {
  /// The middle of the box.
  Vec3 center{0.0f};
  /// Half its size on each axis.
  Vec3 extents{0.0f};

  Bounds() = default;
  /// A box around `c` with half-size `e`.
  Bounds(const Vec3& c, const Vec3& e) : center(c), extents(e) {}
  /// The box from its two corners.
  static Bounds fromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }

  /// The corner with the smallest coordinates.
  Vec3 min() const { return center - extents; }
  /// The corner with the largest coordinates.
  Vec3 max() const { return center + extents; }
  /// Its size on each axis.
  Vec3 size() const { return extents * 2.0f; }
  /// p lies inside or on the box.
  bool contains(const Vec3& p) const;
  /// Grows the box to hold p.
  void encapsulate(const Vec3& p);
  /// Grows the box to hold b.
  void encapsulate(const Bounds& b);
  /// Bounds of this box after an affine transform (the box around the transformed box).
  Bounds transformed(const Mat4& m) const;
  /// The point of the box nearest to p; p itself when inside.
  Vec3 closestPoint(const Vec3& p) const;
};

/// Triangles with normals, uvs, submeshes and optional skin weights, shared by renderers.
class Mesh {
 public:
  Mesh() = default;
  /// An empty mesh named `name`.
  explicit Mesh(std::string name) : name_(std::move(name)) {}

  /// Its name, for logs and dumps.
  const std::string& name() const { return name_; }
  /// Renames it.
  void setName(std::string n) { name_ = std::move(n); }

  /// Vertex positions.
  const std::vector<Vec3>& vertices() const { return vertices_; }
  /// Vertex normals.
  const std::vector<Vec3>& normals() const { return normals_; }
  /// Vertex uvs.
  const std::vector<Vec2>& uvs() const { return uvs_; }
  /// Three indices per triangle.
  const std::vector<uint32_t>& indices() const { return indices_; }
  /// Vertices it holds.
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  /// Triangles it holds.
  int triangleCount() const { return static_cast<int>(indices_.size() / 3); }

  /// Replaces the geometry. Normals and uvs may be empty (normals are then computed per face,
  /// uvs are zero). Mismatched sizes or out-of-range indices are logged and change nothing.
  bool setGeometry(std::vector<Vec3> vertices, std::vector<uint32_t> indices, std::vector<Vec3> normals = {},
                   std::vector<Vec2> uvs = {});
  /// Adds another mesh's triangles, moved by m (used to build one model out of primitives),
  /// to the last submesh, or as a new submesh drawn with the next material.
  void append(const Mesh& other, const Mat4& m = Mat4(1.0f), bool newSubmesh = false);

  /// Index ranges drawn with one material each (material i draws submesh i). A mesh starts as
  /// one submesh over all its triangles.
  struct Submesh {
    /// First index of the range.
    uint32_t firstIndex = 0;
    /// Indices in the range.
    uint32_t indexCount = 0;
  };
  /// Its index ranges, one per material.
  const std::vector<Submesh>& submeshes() const { return submeshes_; }
  /// Submeshes it has.
  int submeshCount() const { return static_cast<int>(submeshes_.size()); }

  /// Splits the index list into submeshes (ranges in order, covering every index).
  bool setSubmeshes(std::vector<Submesh> subs);

  // [SECTION] skinning: up to four bones per vertex, indices into the skinned renderer's bone
  /// list, weights summing to 1. Empty on rigid meshes.
  using BoneIndices = std::array<uint8_t, 4>;
  /// Up to four bones per vertex.
  const std::vector<BoneIndices>& boneIndices() const { return boneIndices_; }
  /// Weights of those bones per vertex.
  const std::vector<Vec4>& boneWeights() const { return boneWeights_; }
  /// Has skin weights (drawn by a skinned renderer).
  bool skinned() const { return !boneWeights_.empty(); }
  /// One entry per vertex of the current geometry; a mismatch is logged and changes nothing.
  bool setSkin(std::vector<BoneIndices> indices, std::vector<Vec4> weights);

  /// Bounds of its vertices in its own space.
  const Bounds& bounds() const { return bounds_; }
  /// Recomputes bounds() from the vertices.
  void recalculateBounds();
  /// Bumped by every change, so GPU copies know when to refresh.
  uint64_t revision() const { return revision_; }

  // [SECTION] primitives, centred on the origin unless said otherwise
  /// Box of the given full size.
  static std::shared_ptr<Mesh> box(const Vec3& size = Vec3(1.0f));
  /// Upright cylinder along Y, `height` tall, with flat caps.
  static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 2.0f, int segments = 12);
  /// UV sphere of `segments` around and `rings` from pole to pole.
  static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 12, int rings = 8);
  /// Upright capsule along Y; `height` includes both hemispherical ends.
  static std::shared_ptr<Mesh> capsule(float radius = 0.5f, float height = 2.0f, int segments = 12, int rings = 4);
  /// Flat plane in XZ facing up (+Y), split into cells x cells quads.
  static std::shared_ptr<Mesh> plane(const Vec2& size = Vec2(10.0f), int cells = 1);

 private:
  void addTriangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc, const Vec3& outward);
  void addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward);
  void finish();

  std::string name_;
  std::vector<Vec3> vertices_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uvs_;
  std::vector<uint32_t> indices_;
  std::vector<Submesh> submeshes_;
  std::vector<BoneIndices> boneIndices_;
  std::vector<Vec4> boneWeights_;
  Bounds bounds_;
  uint64_t revision_ = 0;
};

}  // namespace stomp
