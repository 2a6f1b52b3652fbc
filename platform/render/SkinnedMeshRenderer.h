#pragma once
// Stands in for a skinned creature mesh. Creature models are built from rigid parts, so the
// "skin" is a mesh following its own object; the bone list only records which child
// transforms make up the skeleton for code that walks it.
#include <vector>

#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"

namespace stomp {

class SkinnedMeshRenderer : public Renderer {
  STOMP_COMPONENT(SkinnedMeshRenderer)
 public:
  SkinnedMeshRenderer() = default;
  SkinnedMeshRenderer(std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> materials) {
    setSharedMesh(std::move(mesh));
    setMaterials(std::move(materials));
  }
  const std::vector<Transform*>& bones() const { return bones_; }
  void setBones(std::vector<Transform*> b) { bones_ = std::move(b); }
  Transform* rootBone() const { return rootBone_; }
  void setRootBone(Transform* t) { rootBone_ = t; }

 private:
  std::vector<Transform*> bones_;
  Transform* rootBone_ = nullptr;
};

}  // namespace stomp
