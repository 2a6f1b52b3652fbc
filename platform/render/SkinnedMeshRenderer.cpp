#include "platform/render/SkinnedMeshRenderer.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace stomp {

bool SkinnedMeshRenderer::bind(std::vector<Transform*> bones) {
  if (bones.empty() || std::find(bones.begin(), bones.end(), nullptr) != bones.end()) {
    Log::error("skinned renderer on " + gameObject().name() + ": a bone is missing, drawn rigidly");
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
  for (Transform* b : bones) bindPoses_.push_back(glm::inverse(toLocal * b->localToWorld()));
  bones_ = std::move(bones);
  reach_.assign(bones_.size(), 0.0f);
  if (const Mesh* m = sharedMesh().get(); m && m->skinned()) {
    // A posed vertex is a blend of its bones' rigid copies of it, so it stays inside the
    // box of the balls round each bone that holds any of it.
    for (size_t v = 0; v < m->vertices().size(); ++v)
      for (int k = 0; k < 4; ++k) {
        const size_t b = m->boneIndices()[v][static_cast<size_t>(k)];
        if (m->boneWeights()[v][k] <= 0.0f || b >= bones_.size()) continue;
        const Vec3 at(glm::inverse(bindPoses_[b])[3]);
        reach_[b] = std::max(reach_[b], glm::length(m->vertices()[v] - at));
      }
  }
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
  const Mat4 m = transform().localToWorld();
  const float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
  Vec3 lo(1e30f), hi(-1e30f);
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (reach_[i] <= 0.0f) continue;
    const Vec3 p = bones_[i]->position();
    const Vec3 r(reach_[i] * scale);
    lo = glm::min(lo, p - r);
    hi = glm::max(hi, p + r);
  }
  if (lo.x > hi.x) return Renderer::bounds();
  return Bounds::fromMinMax(lo, hi);
}

}  // namespace stomp
