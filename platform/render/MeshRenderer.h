#pragma once
#include "platform/render/Renderer.h"

namespace stomp {

/// A static mesh drawn with its materials (one draw per material over the whole mesh).
class MeshRenderer : public Renderer {
  STOMP_COMPONENT(MeshRenderer)
 public:
  MeshRenderer() = default;
  /// Draws `mesh` with one material.
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
    setSharedMesh(std::move(mesh));
    if (material) setMaterial(std::move(material));
  }
};

}  // namespace stomp
