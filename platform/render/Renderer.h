#pragma once
// What every drawn component shares: a mesh, a material list, the enabled flag (the
// component's) and the visible flag the renderer sets each frame (inside a camera's view and
// chosen by its LOD group).
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace stomp {

/// Trees and details of a terrain obey its vegetation settings (see Terrain).
enum class Vegetation { None, Tree, Detail };

/// Base of the components that draw a mesh with materials on their object.
class Renderer : public Component {
 public:
  ~Renderer() override;
  // Joins the renderer's list; a subclass that overrides awake must call this one.
  void awake() override;

  /// The mesh it draws, shared with others.
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  /// Sets the mesh it draws.
  void setSharedMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }

  /// Its materials, one per submesh.
  const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
  /// Sets its materials, one per submesh.
  void setMaterials(std::vector<std::shared_ptr<Material>> m) { materials_ = std::move(m); }
  /// First material, or null.
  Material* material() const { return materials_.empty() ? nullptr : materials_[0].get(); }
  /// Material at i; null (with a logged error) when there is none.
  Material* materialAt(int i) const;
  /// Uses `m` as its only material.
  void setMaterial(std::shared_ptr<Material> m);

  /// Drawn by some camera last frame. Headless this is still kept up to date by RenderSystem
  /// (asked of it on demand, when it keeps no flags).
  bool isVisible() const;
  /// Sets whether it counts as drawn (the render system does).
  void setVisible(bool v) { visible_ = v; }

  /// World-space box around the mesh; empty at the object's position without a mesh.
  virtual Bounds bounds() const;
  /// The mesh's box in the object's own space; empty without a mesh.
  Bounds localBounds() const { return mesh_ ? mesh_->bounds() : Bounds(); }

  /// Drawn into the sun's shadow map. Flat things on the ground (roads, pavements, the ground
  /// itself) shade nothing and only cost the map its fill, so their builders switch it off.
  bool castShadows = true;
  /// Thinned out where it stands between the chase camera and the dinosaur (roofs, trees,
  /// lamps), so the dinosaur stays in sight; see RenderSystem::setSightLine.
  bool fadeInSightLine = false;

  /// Bent by a bone palette in the vertex shader (a bound SkinnedMeshRenderer); its bounds()
  /// then follow the pose and its draws are never merged with others'.
  bool gpuSkinned() const { return gpuSkinned_; }

  /// Whether the terrain treats it as a tree or a detail.
  Vegetation vegetation() const { return vegetation_; }
  /// A detail's draw: it shows while this is below the terrain's detail density.
  float vegetationKeep() const { return keep_; }
  /// Makes it a tree or a detail (with its draw) of the terrain.
  void setVegetation(Vegetation v, float keep = 0.0f) {
    vegetation_ = v;
    keep_ = keep;
  }

 protected:
  void setGpuSkinned(bool on) { gpuSkinned_ = on; }

 private:
  friend class RenderSystem;
  // What the render system's cached depth of still shadow casters knows of this renderer.
  struct ShadowState {
    uint32_t cache = 0;    // the cached depth it is drawn in; 0 none
    uint32_t version = 0;  // its transform's world version when last compared
    uint32_t still = 0;    // frames it has kept its pose, mesh and casting submeshes
    const Mesh* mesh = nullptr;
    uint64_t meshRevision = 0;
    uint64_t casting = 0;  // a bit per submesh that casts
    Mat4 model{1.0f};
    Bounds bounds;  // in the world, at that pose
  };
  ShadowState shadow_;
  bool gpuSkinned_ = false;
  std::shared_ptr<Mesh> mesh_;
  std::vector<std::shared_ptr<Material>> materials_;
  bool visible_ = false;
  Vegetation vegetation_ = Vegetation::None;
  float keep_ = 0.0f;
};

}  // namespace stomp
