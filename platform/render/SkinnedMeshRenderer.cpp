/*
 * Deforms a mesh by its bones: bind() stores matrices and boxes that tie the mesh to each bone,
 * and palette(), skinnedVertex() and bounds() combine them with where the bones stand now. The
 * per-bone lists share one index, the mesh's bone index, so a successful bind() fills them
 * together. Until then vertices and box follow the renderer's own transform.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace stomp {

bool SkinnedMeshRenderer::bind(std::vector<Transform*> bones) {
  if (bones.empty() || std::find(bones.begin(), bones.end(), nullptr) != bones.end()) {
    Log::error("skinned renderer on " + gameObject().name() + ": a bone is missing, drawn rigidly");
    // setBones() also drops the bind poses and skinned flag of an earlier bind, which is what
    // makes the fallback rigid.
    setBones(std::move(bones));
    return false;
  }
  if (static_cast<int>(bones.size()) > kMaxBones) {
    Log::error("skinned renderer on " + gameObject().name() + ": " + std::to_string(bones.size()) + " bones, the palette holds " +
               std::to_string(kMaxBones) + "; drawn rigidly");
    setBones(std::move(bones));
    return false;
  }
  const Mat4 toLocal = transform().worldToLocal();
  bindPoses_.clear();
  // The inverse takes mesh space to bone space. With the renderer at x = 2 and a bone at x = 5, a
  // vertex at mesh x = 4 becomes bone x = 1; once the bone moves to 6, it is drawn at 7.
  for (Transform* b : bones) bindPoses_.push_back(glm::inverse(toLocal * b->localToWorld()));
  bones_ = std::move(bones);
  carried_.assign(bones_.size(), Bounds());
  carries_.assign(bones_.size(), false);
  if (const Mesh* m = sharedMesh().get(); m && m->skinned()) {
    for (size_t v = 0; v < m->vertices().size(); ++v)
      for (int k = 0; k < 4; ++k) {
        const size_t b = m->boneIndices()[v][static_cast<size_t>(k)];
        // Slots without weight are skipped, or their index would stretch the box of a bone that
        // does not move the vertex.
        if (m->boneWeights()[v][k] <= 0.0f || b >= bones_.size()) continue;
        const Vec3 p(bindPoses_[b] * Vec4(m->vertices()[v], 1.0f));
        if (!carries_[b]) carried_[b] = Bounds(p, Vec3(0.0f));
        else carried_[b].encapsulate(p);
        carries_[b] = true;
      }
  }
  // Decided by the mesh held at this moment, so set the mesh before binding.
  setGpuSkinned(sharedMesh() && sharedMesh()->skinned());
  return true;
}

void SkinnedMeshRenderer::palette(std::vector<Mat4>& out) const {
  for (size_t i = 0; i < bones_.size() && i < bindPoses_.size(); ++i) out.push_back(bones_[i]->localToWorld() * bindPoses_[i]);
}

Vec3 SkinnedMeshRenderer::skinnedVertex(int vertex) const {
  const Mesh& m = *sharedMesh();
  const Vec4 p(m.vertices()[static_cast<size_t>(vertex)], 1.0f);
  if (!skinning()) return Vec3(transform().localToWorld() * p);
  const Mesh::BoneIndices& idx = m.boneIndices()[static_cast<size_t>(vertex)];
  const Vec4& w = m.boneWeights()[static_cast<size_t>(vertex)];
  Vec3 out(0.0f);
  for (int k = 0; k < 4; ++k)
    if (w[k] > 0.0f) out += w[k] * Vec3(bones_[idx[k]]->localToWorld() * bindPoses_[idx[k]] * p);
  return out;
}

Bounds SkinnedMeshRenderer::bounds() const {
  if (!skinning()) return Renderer::bounds();
  Vec3 lo(1e30f), hi(-1e30f);
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (!carries_[i]) continue;
    const Bounds b = carried_[i].transformed(bones_[i]->localToWorld());
    lo = glm::min(lo, b.min());
    hi = glm::max(hi, b.max());
  }
  // No bone carried a vertex: lo is still 1e30 and hi -1e30.
  if (lo.x > hi.x) return Renderer::bounds();
  return Bounds::fromMinMax(lo, hi);
}

}  // namespace stomp
