/*
 * Keeps a drawn component enrolled in its runtime's renderer registry from awake() until
 * destruction, and answers for its visibility, materials and world box.
 */
#include "platform/render/Renderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Registry.h"
#include "platform/render/RenderSystem.h"

namespace stomp {

Renderer::~Renderer() { Registry<Renderer>::of(runtime()).remove(this); }

void Renderer::awake() { Registry<Renderer>::of(runtime()).add(this); }

bool Renderer::isVisible() const {
  // In on-demand mode the stored flag may be out of date, so the render system works the answer
  // out afresh.
  if (const RenderSystem* rs = runtime().system<RenderSystem>(); rs && rs->visibilityOnDemand()) return rs->visibleNow(*this);
  return visible_;
}

Material* Renderer::materialAt(int i) const {
  if (i < 0 || i >= static_cast<int>(materials_.size())) {
    Log::error("renderer on " + gameObject().name() + " has no material " + std::to_string(i) + " (it has " +
               std::to_string(materials_.size()) + ")");
    return nullptr;
  }
  return materials_[i].get();
}

void Renderer::setMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty()) materials_.push_back(std::move(m));
  else materials_[0] = std::move(m);
}

Bounds Renderer::bounds() const {
  const Mat4 m = gameObject().transform().localToWorld();
  // Column 3 of the matrix holds the object's world position, where the zero-size box sits.
  if (!mesh_) return Bounds(Vec3(m[3]), Vec3(0.0f));
  return mesh_->bounds().transformed(m);
}

}  // namespace stomp
