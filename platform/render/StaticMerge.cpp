/*
 * Bakes many small meshes into one per material. A first pass gathers the enabled renderers with
 * one material and one submesh, a second appends their geometry to the mesh of their material and
 * disables them, and a third hangs each finished mesh under the root as a new object.
 */
#include "platform/render/StaticMerge.h"

#include <map>
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace stomp {

StaticMergeResult mergeStatic(Runtime& rt, GameObject& root, const std::vector<GameObject*>& objects) {
  StaticMergeResult result;
  std::vector<MeshRenderer*> found;
  for (GameObject* o : objects)
    if (o)
      for (MeshRenderer* r : o->getComponentsInChildren<MeshRenderer>())
        if (r->enabled() && r->sharedMesh() && r->materials().size() == 1 && r->sharedMesh()->submeshCount() == 1)
          found.push_back(r);

  // Ordered by first appearance so a town merges the same way every run.
  std::vector<std::shared_ptr<Material>> order;
  // Keyed by address, so iterating this map could change order between runs; the order list drives
  // the final loop instead.
  std::map<const Material*, std::shared_ptr<Mesh>> merged;
  const Mat4 toRoot = root.transform().worldToLocal();
  for (MeshRenderer* r : found) {
    const std::shared_ptr<Material>& m = r->materials()[0];
    auto [it, fresh] = merged.try_emplace(m.get(), nullptr);
    if (fresh) {
      it->second = std::make_shared<Mesh>("Combined " + m->name());
      order.push_back(m);
    }
    // Vertices go into root space because the piece becomes the root's child: with an unrotated,
    // unscaled root at x = 10, a mesh at x = 12 lands at x = 2.
    it->second->append(*r->sharedMesh(), toRoot * r->transform().localToWorld());
    r->setEnabled(false);
    ++result.renderersMerged;
  }
  for (const std::shared_ptr<Material>& m : order) {
    std::shared_ptr<Mesh> mesh = merged[m.get()];
    mesh->recalculateBounds();
    GameObject* piece = rt.createObject(mesh->name(), &root);
    piece->addComponent<MeshRenderer>(mesh, m);
    ++result.meshesMade;
  }
  return result;
}

}  // namespace stomp
