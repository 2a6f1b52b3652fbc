#pragma once
// Builds low-poly models face by face: flat-shaded triangles, quads and boxes gathered into
// one mesh, one submesh per part, so a whole facade or a whole street's markings is a single
// renderer (one draw per material).
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace stomp {

class ModelKit {
 public:
  // Fronts face `outward`, whichever order the corners come in.
  void tri(Vec3 a, Vec3 b, Vec3 c, const Vec3& outward) {
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, n) < 1e-12f) return;
    if (glm::dot(n, outward) < 0.0f) {
      std::swap(b, c);
      n = -n;
    }
    n = glm::normalize(n);
    const auto base = static_cast<uint32_t>(v_.size());
    v_.insert(v_.end(), {a, b, c});
    n_.insert(n_.end(), {n, n, n});
    i_.insert(i_.end(), {base, base + 1, base + 2});
  }
  void quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward) {
    tri(a, b, c, outward);
    tri(a, c, d, outward);
  }
  // A flat rectangle centred at c, facing n (a unit axis or any unit vector), `size` wide
  // along `right` and tall along n × right.
  void panel(const Vec3& c, const Vec3& n, const Vec3& right, const Vec2& size) {
    const Vec3 up = glm::normalize(glm::cross(n, right));
    const Vec3 r = right * (size.x * 0.5f), u = up * (size.y * 0.5f);
    quad(c - r - u, c + r - u, c + r + u, c - r + u, n);
  }
  // Axis-aligned box, centre and full size; the bottom face is left out when `bottom` is false.
  void box(const Vec3& c, const Vec3& size, bool bottom = false) {
    const Vec3 h = size * 0.5f;
    auto p = [&](float x, float y, float z) { return c + Vec3(x * h.x, y * h.y, z * h.z); };
    quad(p(-1, 1, -1), p(1, 1, -1), p(1, 1, 1), p(-1, 1, 1), Vec3(0, 1, 0));
    if (bottom) quad(p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), Vec3(0, -1, 0));
    quad(p(-1, -1, -1), p(1, -1, -1), p(1, 1, -1), p(-1, 1, -1), Vec3(0, 0, -1));
    quad(p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), Vec3(0, 0, 1));
    quad(p(-1, -1, -1), p(-1, 1, -1), p(-1, 1, 1), p(-1, -1, 1), Vec3(-1, 0, 0));
    quad(p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), Vec3(1, 0, 0));
  }
  // Upright cylinder (a prism of `segments` sides) standing on its base centre.
  void column(const Vec3& base, float radius, float height, int segments = 6) {
    for (int s = 0; s < segments; ++s) {
      const float a0 = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
      const float a1 = 6.2831853f * static_cast<float>(s + 1) / static_cast<float>(segments);
      const Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
      const Vec3 b0 = base + d0 * radius, b1 = base + d1 * radius, up(0, height, 0);
      quad(b0, b1, b1 + up, b0 + up, glm::normalize(d0 + d1));
      tri(base + up, b0 + up, b1 + up, Vec3(0, 1, 0));
    }
  }
  bool empty() const { return i_.empty(); }
  int triangles() const { return static_cast<int>(i_.size() / 3); }

  std::shared_ptr<Mesh> mesh(const std::string& name) const {
    auto m = std::make_shared<Mesh>(name);
    if (!i_.empty()) m->setGeometry(v_, i_, n_);
    return m;
  }

 private:
  std::vector<Vec3> v_;
  std::vector<uint32_t> i_;
  std::vector<Vec3> n_;
};

// Several kits as one mesh, kit i as submesh i (drawn with material i). Empty kits keep their
// place as empty submeshes so materials stay matched.
inline std::shared_ptr<Mesh> combineKits(const std::string& name, const std::vector<const ModelKit*>& kits) {
  auto out = std::make_shared<Mesh>(name);
  for (const ModelKit* k : kits) out->append(*k->mesh(name), Mat4(1.0f), true);
  return out;
}

}  // namespace stomp
