#pragma once
// A mesh bent by bones on the GPU. The mesh's vertices carry up to four bone indices (into this
// renderer's bone list) and weights; bind() records each bone's pose at that moment relative to
// the renderer, and each frame the palette (bone now × bind pose) moves every vertex by its
// weights in the vertex shader, the shadow pass included. A mesh without skin data, or a
// renderer never bound, is drawn rigidly with its own object, as a MeshRenderer would.
#include <vector>

#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"

namespace stomp {

/// Draws a skinned mesh deformed by its bones' transforms (on the GPU once bound).
class SkinnedMeshRenderer : public Renderer {
  STOMP_COMPONENT(SkinnedMeshRenderer)
 public:
  /// The palette the shaders hold; a skeleton with more bones is drawn rigidly.
  static constexpr int kMaxBones = 96;

  SkinnedMeshRenderer() = default;
  /// A renderer of `mesh` with these materials.
  SkinnedMeshRenderer(std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> materials) {
    setSharedMesh(std::move(mesh));
    setMaterials(std::move(materials));
  }
  /// The bones, indexed as the mesh's bone indices.
  const std::vector<Transform*>& bones() const { return bones_; }
  /// Bones without bind poses: the renderer draws rigidly until bind().
  void setBones(std::vector<Transform*> b) {
    bones_ = std::move(b);
    bindPoses_.clear();
    setGpuSkinned(false);
  }
  /// The first bone of the skeleton, as the model builder set it (the renderer does not read it).
  Transform* rootBone() const { return rootBone_; }
  /// Records the skeleton's first bone.
  void setRootBone(Transform* t) { rootBone_ = t; }

  /// Takes the bones' present pose as the mesh's rest pose: bind pose i = (renderer⁻¹ × bone i)⁻¹,
  /// and the box, in each bone's own space, of the vertices it carries any of, for the culling
  /// box. Null bones are refused.
  bool bind(std::vector<Transform*> bones);
  /// Each bone's world-to-bone matrix at bind time.
  const std::vector<Mat4>& bindPoses() const { return bindPoses_; }
  /// True when the mesh is bent by the bones on the GPU.
  bool skinning() const { return gpuSkinned(); }

  /// Bone now × bind pose, for every bone: mesh space to world space. Appended to `out`.
  void palette(std::vector<Mat4>& out) const;
  /// Where a vertex of the mesh is drawn now (the CPU twin of the vertex shader, for tests).
  Vec3 skinnedVertex(int vertex) const;

  // Posed: the box round every bone's carried box as the bone stands now (a blended vertex lies
  // between its bones' rigid copies of it); unbound: the mesh's box on the object.
  Bounds bounds() const override;

 private:
  std::vector<Transform*> bones_;
  std::vector<Mat4> bindPoses_;
  Transform* rootBone_ = nullptr;
  std::vector<Bounds> carried_;  // per bone, in its own space; empty extents: carries nothing
  std::vector<bool> carries_;
};

}  // namespace stomp
