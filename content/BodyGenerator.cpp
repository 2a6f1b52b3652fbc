/*
 * Sweeps rings of points along paths and joins them into closed, skinned tubes. sweepPath turns
 * points and their bone owners into stations; Loft::tube gives the stations axes, vertices and
 * caps; ellipsoid and cone build short station lists and hand them to the same tube. Each station
 * carries its bone weights to its vertices. Pieces pile up in the Loft's shared arrays until
 * finish moves them into one mesh, so body pieces must be added before beginEyes and eye pieces
 * after it.
 */
#include "content/BodyGenerator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace stomp::body {

namespace {

constexpr float kPi = 3.14159265358979f;

// Smoothstep: level at both ends, so a weight blend starts and stops without a kink. The clamp
// matters because the cubic leaves 0..1 outside that range. For example, 0.75 gives 0.84375.
float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// A vector shorter than 1e-6 has no dependable direction, and a zero one would divide to NaN, so
// the fallback is returned as given.
Vec3 safeNormalize(const Vec3& v, const Vec3& fallback) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : fallback;
}

// Any unit vector square to `t`, as close to `ref` as may be.
Vec3 squareTo(const Vec3& t, const Vec3& ref) {
  // Removes the part of ref that runs along t; this is exact only when t has unit length.
  Vec3 u = ref - t * glm::dot(ref, t);
  // Here ref is nearly parallel to t and leaves nothing to normalise. World up replaces it, or +z
  // when t is itself close to vertical.
  if (glm::length(u) < 1e-4f) {
    const Vec3 alt = std::abs(t.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    u = alt - t * glm::dot(alt, t);
  }
  return glm::normalize(u);
}

// Catmull-Rom: t = 0 gives p1 and t = 1 gives p2, while p0 and p3 only shape the slopes there, so
// neighbouring segments join smoothly.
float catmull(float p0, float p1, float p2, float p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * (2.0f * p1 + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 + (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

Vec3 catmull(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
  return {catmull(p0.x, p1.x, p2.x, p3.x, t), catmull(p0.y, p1.y, p2.y, p3.y, t), catmull(p0.z, p1.z, p2.z, p3.z, t)};
}

}  // namespace

// [SECTION] skeleton and weights

int Skeleton::find(std::string_view name) const {
  int first = -1;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) {
      // With duplicate names, a later bone that has a child wins over an earlier one that has
      // none.
      if (childOf(static_cast<int>(i)) >= 0) return static_cast<int>(i);
      if (first < 0) first = static_cast<int>(i);
    }
  return first;
}

int Skeleton::childOf(int bone) const {
  for (size_t i = 0; i < parent.size(); ++i)
    if (parent[i] == bone) return static_cast<int>(i);
  return -1;
}

// Climbs the parent links until -1, so a bone counts as its own ancestor. The links must not form
// a loop, or the climb may not end.
bool Skeleton::isAncestor(int ancestor, int bone) const {
  for (int b = bone; b >= 0; b = parent[static_cast<size_t>(b)])
    if (b == ancestor) return true;
  return false;
}

Weights Weights::mix(const Weights& a, const Weights& b, float t) {
  std::array<std::pair<int, float>, 8> all{};
  int n = 0;
  auto add = [&](int bone, float w) {
    // Empty slots are skipped, so the repeated indices that Weights::one leaves at weight 0 take
    // no entry. Two inputs of four slots can then never overflow the eight.
    if (w <= 0.0f) return;
    for (int i = 0; i < n; ++i)
      if (all[static_cast<size_t>(i)].first == bone) {
        all[static_cast<size_t>(i)].second += w;
        return;
      }
    all[static_cast<size_t>(n++)] = {bone, w};
  };
  for (int k = 0; k < 4; ++k) add(a.bone[static_cast<size_t>(k)], a.w[k] * (1.0f - t));
  for (int k = 0; k < 4; ++k) add(b.bone[static_cast<size_t>(k)], b.w[k] * t);
  for (int i = 1; i < n; ++i)  // largest first
    for (int j = i; j > 0 && all[static_cast<size_t>(j)].second > all[static_cast<size_t>(j - 1)].second; --j)
      std::swap(all[static_cast<size_t>(j)], all[static_cast<size_t>(j - 1)]);
  Weights out;
  float sum = 0.0f;
  for (int k = 0; k < 4; ++k) {
    const bool has = k < n;
    // Spare slots repeat the strongest bone at weight 0, which keeps their index valid. Mixing
    // one(2) and one(5) at t = 0.25 gives bones 2, 5, 2, 2 with weights 0.75, 0.25, 0, 0.
    out.bone[static_cast<size_t>(k)] = has ? all[static_cast<size_t>(k)].first : (n > 0 ? all[0].first : a.bone[0]);
    out.w[k] = has ? all[static_cast<size_t>(k)].second : 0.0f;
    sum += out.w[k];
  }
  if (sum <= 0.0f) return a;
  // Dropping a fifth or later bone loses weight, so the rest is scaled back to a sum of 1.
  out.w /= sum;
  return out;
}

// [SECTION] paths

std::vector<Station> sweepPath(const std::vector<PathPoint>& pts, const std::vector<int>& owners, float samples,
                               float blend, float vScale) {
  std::vector<Station> out;
  const int K = static_cast<int>(pts.size()) - 1;
  // K segments need K + 1 points and at least K owners; otherwise the path is empty, which tube in
  // turn ignores.
  if (K < 1 || static_cast<int>(owners.size()) < K) return out;
  std::vector<float> len(static_cast<size_t>(K));
  for (int a = 0; a < K; ++a) len[static_cast<size_t>(a)] = glm::length(pts[static_cast<size_t>(a + 1)].pos - pts[static_cast<size_t>(a)].pos);
  auto P = [&](int i) -> const PathPoint& { return pts[static_cast<size_t>(std::clamp(i, 0, K))]; };
  auto window = [&](int joint) {  // half-width of the blend round an inner point
    return blend * std::min(len[static_cast<size_t>(joint - 1)], len[static_cast<size_t>(joint)]);
  };
  float arc = 0.0f;
  for (int a = 0; a < K; ++a) {
    const float L = len[static_cast<size_t>(a)];
    // At least one ring per segment, even for zero length. A length of 0.5 at 5 samples per unit
    // rounds 2.5 up to 3.
    const int n = std::max(1, static_cast<int>(std::ceil(L * samples)));
    const int own = owners[static_cast<size_t>(a)];
    // A segment leaves out its end ring because the next one starts there; only the last segment
    // adds it.
    for (int i = 0; i < n + (a == K - 1 ? 1 : 0); ++i) {
      const float f = static_cast<float>(i) / static_cast<float>(n);
      Station s;
      const PathPoint &p0 = P(a - 1), &p1 = P(a), &p2 = P(a + 1), &p3 = P(a + 2);
      // The ends extrapolate straight, so the first and last segments do not overshoot.
      const Vec3 q0 = a == 0 ? p1.pos * 2.0f - p2.pos : p0.pos;
      const Vec3 q3 = a + 1 == K ? p2.pos * 2.0f - p1.pos : p3.pos;
      s.centre = catmull(q0, p1.pos, p2.pos, q3, f);
      auto radius = [&](float PathPoint::*m) {
        const float r0 = a == 0 ? p1.*m : p0.*m, r3 = a + 1 == K ? p2.*m : p3.*m;
        const float lo = std::min(p1.*m, p2.*m), hi = std::max(p1.*m, p2.*m);
        // Kept between its two points: a radius never bulges past either end.
        return std::clamp(catmull(r0, p1.*m, p2.*m, r3, f), lo, hi);
      };
      s.halfWidth = radius(&PathPoint::halfWidth);
      s.halfHeight = radius(&PathPoint::halfHeight);
      s.centre.y += radius(&PathPoint::lift);
      const float d0 = f * L, d1 = (1.0f - f) * L;
      s.weights = Weights::one(own);
      // Blends only where the owner changes. A zero window fails this test, so the division below
      // never sees it.
      if (a > 0 && owners[static_cast<size_t>(a - 1)] != own && d0 < window(a)) {
        // At the joint both bones get one half, and this segment's own bone reaches full weight at
        // the window's edge. Segments of 2 and 1 with blend 0.35 give a window of 0.35. The next
        // branch mirrors this at the far joint, so the weights meet.
        s.weights = Weights::mix(Weights::one(owners[static_cast<size_t>(a - 1)]), Weights::one(own),
                                 smooth(0.5f + 0.5f * d0 / window(a)));
      } else if (a + 1 < K && owners[static_cast<size_t>(a + 1)] != own && d1 < window(a + 1)) {
        s.weights = Weights::mix(Weights::one(owners[static_cast<size_t>(a + 1)]), Weights::one(own),
                                 smooth(0.5f + 0.5f * d1 / window(a + 1)));
      }
      // Measured along the straight segments, not the curve, so v grows evenly from ring to ring.
      s.v = (arc + d0) * vScale;
      out.push_back(s);
    }
    arc += L;
  }
  return out;
}

// [SECTION] loft

int Loft::vertex(const Vec3& p, const Vec3& n, const Vec2& uv, const Weights& w) {
  pos_.push_back(p);
  nrm_.push_back(n);
  uv_.push_back(uv);
  Mesh::BoneIndices idx{};
  // Bone indices are narrowed to a byte, so they must stay within 0..255.
  for (int k = 0; k < 4; ++k) idx[static_cast<size_t>(k)] = static_cast<uint8_t>(w.bone[static_cast<size_t>(k)]);
  bones_.push_back(idx);
  weights_.push_back(w.w);
  return static_cast<int>(pos_.size()) - 1;
}

void Loft::triangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& outward) {
  const Vec3 n = glm::cross(pos_[b] - pos_[a], pos_[c] - pos_[a]);
  if (glm::dot(n, n) < 1e-16f) {
    // A sliver at a pointed tip: keep it, wound by the vertices' normals.
    if (glm::dot(nrm_[a] + nrm_[b] + nrm_[c], glm::cross(pos_[b] - pos_[a], pos_[c] - pos_[a])) < 0.0f) std::swap(b, c);
    indices_.insert(indices_.end(), {a, b, c});
    return;
  }
  // Swapping two corners reverses the winding, so callers may pass corners in either order as long
  // as outward is right.
  if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
  indices_.insert(indices_.end(), {a, b, c});
}

// Works in passes: tangents, ring axes, ring points, vertices with normals, side triangles, caps.
// Five stations of 8 points make 5 * 9 + 2 = 47 vertices and 4 * 8 * 2 + 16 = 80 triangles.
void Loft::tube(std::vector<Station> st, const Vec3& reference, float square, float startTip, float endTip, bool keratin,
                int ringPointsOverride) {
  const int R = static_cast<int>(st.size());
  if (R < 2) return;
  const int N = std::max(3, ringPointsOverride > 0 ? ringPointsOverride : points_);
  // Frames: tangents from the neighbours, tops carried along from the reference.
  std::vector<Vec3> tan(static_cast<size_t>(R));
  for (int i = 0; i < R; ++i) {
    const Vec3 d = st[static_cast<size_t>(std::min(i + 1, R - 1))].centre - st[static_cast<size_t>(std::max(i - 1, 0))].centre;
    // Where neighbouring centres coincide, the previous ring's tangent is reused.
    tan[static_cast<size_t>(i)] = safeNormalize(d, i > 0 ? tan[static_cast<size_t>(i - 1)] : Vec3(0, 0, 1));
  }
  Vec3 up = squareTo(tan[0], reference);
  for (int i = 0; i < R; ++i) {
    Station& s = st[static_cast<size_t>(i)];
    if (glm::length(s.up) > 0.0f && glm::length(s.side) > 0.0f) {
      // A station with both axes set keeps them as given, so their lengths scale the ring. Its up
      // also becomes the start for later rings without axes.
      up = glm::normalize(s.up);
      continue;
    }
    // Projecting the previous up, rather than the reference again, keeps the tube from twisting
    // suddenly at bends.
    up = squareTo(tan[static_cast<size_t>(i)], up);
    s.up = up;
    s.side = glm::normalize(glm::cross(up, tan[static_cast<size_t>(i)]));
  }
  // Ring points, from the belly (k = 0) over the side to the back (k = N/2).
  std::vector<Vec3> grid(static_cast<size_t>(R * N));
  // An exponent of 2 gives e = 1, a true ellipse; 3 gives about 0.67 and boxier corners. The floor
  // of 0.5 caps e at 4.
  const float e = 2.0f / std::max(square, 0.5f);
  for (int i = 0; i < R; ++i) {
    const Station& s = st[static_cast<size_t>(i)];
    for (int k = 0; k < N; ++k) {
      const float th = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(N);
      const float sx = std::sin(th), cy = std::cos(th);
      // pow needs a non-negative base here, so the sign is taken off first and put back to keep
      // each point in its quadrant.
      const float x = std::copysign(std::pow(std::abs(sx), e), sx), y = std::copysign(std::pow(std::abs(cy), e), cy);
      grid[static_cast<size_t>(i * N + k)] = s.centre + s.side * (s.halfWidth * x) - s.up * (s.halfHeight * y);
    }
  }
  // Clamps the ring but wraps the point, so k = -1 reads the last point and end rings use a
  // one-sided difference.
  auto G = [&](int i, int k) -> const Vec3& { return grid[static_cast<size_t>(std::clamp(i, 0, R - 1) * N + ((k % N) + N) % N)]; };
  const uint32_t base = static_cast<uint32_t>(pos_.size());
  for (int i = 0; i < R; ++i) {
    const Station& s = st[static_cast<size_t>(i)];
    // One vertex more than N: the seam point is stored twice so that u can end at 0.9 instead of
    // running back to 0 across the last quad.
    for (int k = 0; k <= N; ++k) {
      const Vec3& p = G(i, k);
      const Vec3 around = G(i, k + 1) - G(i, k - 1);
      Vec3 along = G(i + 1, k) - G(i - 1, k);
      if (glm::length(along) < 1e-6f) along = tan[static_cast<size_t>(i)];
      Vec3 n = glm::cross(around, along);
      const Vec3 radial = p - s.centre;
      // A ring shrunk to a point has no usable cross product; the radial direction, then the
      // ring's up, takes over.
      if (glm::length(n) < 1e-8f) n = radial;
      n = safeNormalize(n, s.up);
      if (glm::dot(n, radial) < 0.0f) n = -n;
      const float u = keratin ? kKeratinU : kBodyU * static_cast<float>(k) / static_cast<float>(N);
      vertex(p, n, Vec2(u, s.v), s.weights);
    }
  }
  const uint32_t W = static_cast<uint32_t>(N + 1);
  for (int i = 0; i + 1 < R; ++i)
    for (int k = 0; k < N; ++k) {
      const uint32_t a = base + static_cast<uint32_t>(i) * W + static_cast<uint32_t>(k), b = a + 1, c = a + W, d = a + W + 1;
      // From the middle of the two ring centres to the middle of the quad, which points out of the
      // tube.
      const Vec3 out = (pos_[a] + pos_[b] + pos_[c] + pos_[d]) * 0.25f -
                       (st[static_cast<size_t>(i)].centre + st[static_cast<size_t>(i + 1)].centre) * 0.5f;
      triangle(a, b, d, out);
      triangle(a, d, c, out);
    }
  // Caps: a point past each end ring, or a flat fan on its centre.
  for (int end = 0; end < 2; ++end) {
    const int i = end == 0 ? 0 : R - 1;
    const Station& s = st[static_cast<size_t>(i)];
    const Vec3 dir = tan[static_cast<size_t>(i)] * (end == 0 ? -1.0f : 1.0f);
    const float reach = end == 0 ? startTip : endTip;
    // A negative reach counts as 0, which gives the flat fan.
    const Vec3 tip = s.centre + dir * std::max(reach, 0.0f);
    const float u = keratin ? kKeratinU : kBodyU * 0.45f;
    const uint32_t c = static_cast<uint32_t>(vertex(tip, dir, Vec2(u, s.v), s.weights));
    const uint32_t ring = base + static_cast<uint32_t>(i) * W;
    for (int k = 0; k < N; ++k) triangle(c, ring + static_cast<uint32_t>(k), ring + static_cast<uint32_t>(k + 1), dir);
  }
}

void Loft::ellipsoid(const Vec3& centre, const Vec3& side, const Vec3& up, const Vec3& forward, const Vec3& half,
                     const Weights& w, bool keratin, int rings) {
  // Rings stand only between the poles, so n = 3 leaves the two stations that tube needs.
  const int n = std::max(3, rings > 0 ? rings : points_ / 2);
  std::vector<Station> st;
  for (int i = 1; i < n; ++i) {
    const float phi = kPi * static_cast<float>(i) / static_cast<float>(n);
    Station s;
    s.centre = centre - forward * (half.z * std::cos(phi));
    s.halfWidth = half.x * std::sin(phi);
    s.halfHeight = half.y * std::sin(phi);
    s.weights = w;
    s.side = side;
    s.up = up;
    s.v = 0.0f;
    st.push_back(s);
  }
  // The gap from the outermost ring to the pole, so the caps end exactly on the ellipsoid. With n
  // = 4 it is about 0.29 of half.z.
  const float tip = half.z * (1.0f - std::cos(kPi / static_cast<float>(n)));
  tube(std::move(st), up, 2.0f, tip, tip, keratin);
}

void Loft::cone(const Vec3& base, const Vec3& tip, float radius, const Weights& w, bool keratin, const Vec3& reference) {
  const Vec3 d = tip - base;
  const float L = glm::length(d);
  if (L < 1e-5f) return;
  std::vector<Station> st;
  for (float f : {0.0f, 0.45f, 0.8f}) {
    Station s;
    s.centre = base + d * f;
    // Tapers slightly faster than a straight cone: about 0.53 of the radius at 0.45 and 0.21 at
    // 0.8. The end cap covers the remaining fifth of the length, up to the tip.
    s.halfWidth = s.halfHeight = radius * (1.0f - f * 0.95f) * (f == 0.0f ? 1.0f : 1.0f - 0.15f * f);
    s.weights = w;
    st.push_back(s);
  }
  tube(std::move(st), reference, 2.0f, 0.0f, L * 0.2f, keratin, std::max(3, points_ * 4 / 9));
}

void Loft::beginEyes() { eyesFrom_ = static_cast<uint32_t>(indices_.size()); }

std::shared_ptr<Mesh> Loft::finish(const std::string& name) {
  auto mesh = std::make_shared<Mesh>(name);
  // Without beginEyes the mark is the largest uint32_t, so it clamps to the total and no second
  // submesh is made. Both counts are read before the indices are moved away.
  const uint32_t split = std::min<uint32_t>(eyesFrom_, static_cast<uint32_t>(indices_.size()));
  const uint32_t total = static_cast<uint32_t>(indices_.size());
  mesh->setGeometry(std::move(pos_), std::move(indices_), std::move(nrm_), std::move(uv_));
  if (split < total) mesh->setSubmeshes({{0, split}, {split, total - split}});
  mesh->setSkin(std::move(bones_), std::move(weights_));
  // Moved-from vectors hold unspecified contents, so they are emptied explicitly.
  pos_.clear(), nrm_.clear(), uv_.clear(), bones_.clear(), weights_.clear(), indices_.clear();
  return mesh;
}

}  // namespace stomp::body
