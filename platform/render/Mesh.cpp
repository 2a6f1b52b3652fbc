/*
 * Holds triangle geometry, checks it on the way in, joins meshes together and builds the
 * flat-shaded primitives. Builders feed corners through addQuad and addTriangle, which append to
 * the vertex, normal, uv and index arrays in step, and then call finish. setGeometry validates,
 * replaces those arrays at once and also ends in finish, which resets the submeshes and bounds.
 * Skin and custom submeshes therefore have to be set after the geometry. Changes to geometry,
 * submeshes or skin bump revision_, while recalculateBounds alone does not.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace stomp {

// [SECTION] bounds

bool Bounds::contains(const Vec3& p) const {
  // Measuring from the centre folds both sides of the box into one comparison per axis; a point
  // exactly on a face counts as inside.
  const Vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

// Works on corners because centre and half-size cannot grow on one side alone. A default box is
// the point at the origin, so growing it to (2, 0, 0) gives centre (1, 0, 0) and extents (1, 0,
// 0), origin included.
void Bounds::encapsulate(const Vec3& p) { *this = fromMinMax(glm::min(min(), p), glm::max(max(), p)); }

void Bounds::encapsulate(const Bounds& b) { *this = fromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }

// The centre moves as a point, while the extents go through the matrix with its entries made
// positive, so that rotated axes add up instead of cancelling. Extents (1, 1, 1) turned 45° about
// Y become about 1.41 on x and z.
Bounds Bounds::transformed(const Mat4& m) const {
  const Vec3 c = Vec3(m * Vec4(center, 1.0f));
  const glm::mat3 a(glm::abs(Vec3(m[0])), glm::abs(Vec3(m[1])), glm::abs(Vec3(m[2])));
  return {c, a * extents};
}

Vec3 Bounds::closestPoint(const Vec3& p) const { return glm::clamp(p, min(), max()); }

// [SECTION] geometry

bool Mesh::setGeometry(std::vector<Vec3> vertices, std::vector<uint32_t> indices, std::vector<Vec3> normals,
                       std::vector<Vec2> uvs) {
  // Every check runs before the first member is written, so a refused call leaves the old geometry
  // whole.
  if (indices.size() % 3 != 0) {
    Log::error("mesh " + name_ + ": index count " + std::to_string(indices.size()) + " is not a multiple of 3");
    return false;
  }
  if ((!normals.empty() && normals.size() != vertices.size()) || (!uvs.empty() && uvs.size() != vertices.size())) {
    Log::error("mesh " + name_ + ": normals and uvs need one entry per vertex");
    return false;
  }
  // The normal computation below reads vertices by index without checking, so it relies on this
  // loop.
  for (uint32_t i : indices)
    if (i >= vertices.size()) {
      Log::error("mesh " + name_ + ": index " + std::to_string(i) + " is past the " +
                 std::to_string(vertices.size()) + " vertices");
      return false;
    }
  // The cross product's length is twice the triangle's area, so a vertex shared by several
  // triangles gets their area-weighted average, and an unshared one its plain face normal.
  // Vertices whose sum is zero, such as unused ones, point up instead of being divided by zero.
  if (normals.empty()) {
    normals.assign(vertices.size(), Vec3(0.0f));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      const Vec3 n = glm::cross(vertices[indices[t + 1]] - vertices[indices[t]],
                                vertices[indices[t + 2]] - vertices[indices[t]]);
      for (int k = 0; k < 3; ++k) normals[indices[t + k]] += n;
    }
    for (Vec3& n : normals) n = glm::length(n) > 0.0f ? glm::normalize(n) : Vec3(0, 1, 0);
  }
  if (uvs.empty()) uvs.assign(vertices.size(), Vec2(0.0f));
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  normals_ = std::move(normals);
  uvs_ = std::move(uvs);
  // Skin entries belong to the old vertices, so they go with them; call setSkin again after new
  // geometry.
  boneIndices_.clear();
  boneWeights_.clear();
  finish();
  return true;
}

void Mesh::append(const Mesh& other, const Mat4& m, bool newSubmesh) {
  // Appending a mesh to itself would read from the vectors being grown, and the loop's end would
  // move with each push, so it works from a copy.
  if (&other == this) {
    const Mesh copy = other;
    append(copy, m, newSubmesh);
    return;
  }
  // The inverse transpose keeps normals perpendicular to their faces under uneven scale, which m
  // itself would not. It needs the 3x3 part of m to be invertible.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  // A mirroring transform flips the winding; swap two corners to keep fronts outside.
  const bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
  // Taken before any vertex is added: appended to a mesh of 36 vertices, the other's index 0
  // becomes 36.
  const auto base = static_cast<uint32_t>(vertices_.size());
  for (size_t i = 0; i < other.vertices_.size(); ++i) {
    vertices_.push_back(Vec3(m * Vec4(other.vertices_[i], 1.0f)));
    normals_.push_back(glm::normalize(nm * other.normals_[i]));
    uvs_.push_back(other.uvs_[i]);
  }
  for (size_t t = 0; t + 2 < other.indices_.size(); t += 3) {
    indices_.push_back(base + other.indices_[t]);
    indices_.push_back(base + other.indices_[t + (mirrored ? 2 : 1)]);
    indices_.push_back(base + other.indices_[t + (mirrored ? 1 : 2)]);
  }
  // Skins join when both sides have one; rigid parts added to a skinned mesh unskin it.
  if (skinned() && other.skinned() && boneWeights_.size() + other.vertices_.size() == vertices_.size()) {
    // vertices_ has already grown here but boneWeights_ has not, so the sizes add up when the old
    // skin covered all the old vertices. Bone indices are copied unshifted, so both meshes must
    // refer to the same bone list.
    boneIndices_.insert(boneIndices_.end(), other.boneIndices_.begin(), other.boneIndices_.end());
    boneWeights_.insert(boneWeights_.end(), other.boneWeights_.begin(), other.boneWeights_.end());
  } else {
    boneIndices_.clear();
    boneWeights_.clear();
  }
  const auto added = static_cast<uint32_t>(other.indices_.size());
  // indices_ already includes the new ones, so the range starts `added` before its end: 36 indices
  // joined by 36 more give {36, 36}. Extending the last range otherwise keeps the ranges gapless.
  if (newSubmesh || submeshes_.empty()) submeshes_.push_back({static_cast<uint32_t>(indices_.size()) - added, added});
  else submeshes_.back().indexCount += added;
  ++revision_;
  recalculateBounds();
}

// `at` is where the next range must begin. With 36 indices, {0, 12} and {12, 24} pass, while {0,
// 12} and {18, 18} fail at the second. A range of zero indices is accepted, an empty list is not.
bool Mesh::setSubmeshes(std::vector<Submesh> subs) {
  uint32_t at = 0;
  for (const Submesh& s : subs) {
    if (s.firstIndex != at || s.indexCount % 3 != 0) {
      Log::error("mesh " + name_ + ": submeshes must cover the indices in order, whole triangles each");
      return false;
    }
    at += s.indexCount;
  }
  if (at != indices_.size() || subs.empty()) {
    Log::error("mesh " + name_ + ": submeshes cover " + std::to_string(at) + " of " + std::to_string(indices_.size()) +
               " indices");
    return false;
  }
  submeshes_ = std::move(subs);
  ++revision_;
  return true;
}

// Checks the entry counts alone; bone numbers and weights are stored as given, so the caller must
// supply weights that sum to 1.
bool Mesh::setSkin(std::vector<BoneIndices> indices, std::vector<Vec4> weights) {
  if (indices.size() != vertices_.size() || weights.size() != vertices_.size()) {
    Log::error("mesh " + name_ + ": skin needs one entry per vertex");
    return false;
  }
  boneIndices_ = std::move(indices);
  boneWeights_ = std::move(weights);
  ++revision_;
  return true;
}

void Mesh::recalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box of a mesh that
  // lies away from it.
  Vec3 lo = vertices_[0], hi = vertices_[0];
  for (const Vec3& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_ = Bounds::fromMinMax(lo, hi);
}

// Must run after the last addTriangle of a builder, since that updates neither submeshes, bounds
// nor revision.
void Mesh::finish() {
  // Builders and setGeometry make a single submesh over everything.
  submeshes_ = {{0, static_cast<uint32_t>(indices_.size())}};
  recalculateBounds();
  ++revision_;
}

// `outward` just picks the side and need not be unit length; the stored normal comes from the
// corners. Corners are swapped together with their uvs, so the texture stays in place when the
// winding is turned.
void Mesh::addTriangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc, const Vec3& outward) {
  Vec3 n = glm::cross(b - a, c - a);
  // Compares the squared length of the cross product: a right triangle with legs of 0.001 gives
  // 1e-12 and stays, one with legs of 0.0001 gives 1e-16 and is dropped.
  if (glm::dot(n, n) < 1e-14f) return;  // pole slivers of revolved shapes
  if (glm::dot(n, outward) < 0.0f) {
    std::swap(b, c);
    std::swap(ub, uc);
    n = -n;
  }
  n = glm::normalize(n);
  const auto base = static_cast<uint32_t>(vertices_.size());
  for (const auto& [p, uv] : {std::pair{a, ua}, std::pair{b, ub}, std::pair{c, uc}}) {
    vertices_.push_back(p);
    normals_.push_back(n);
    uvs_.push_back(uv);
  }
  indices_.insert(indices_.end(), {base, base + 1, base + 2});
}

// Corners must run round the quad, which is split along a–c. If two neighbouring corners coincide,
// as at a sphere's pole, addTriangle drops one half and the other remains.
void Mesh::addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward) {
  addTriangle(a, b, c, {0, 0}, {1, 0}, {1, 1}, outward);
  addTriangle(a, c, d, {0, 0}, {1, 1}, {0, 1}, outward);
}

// [SECTION] primitives

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

std::shared_ptr<Mesh> Mesh::box(const Vec3& size) {
  auto m = std::make_shared<Mesh>("Box");
  const Vec3 h = glm::abs(size) * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.0f, -1.0f}) {
      Vec3 n(0.0f);
      n[axis] = sign;
      // The two other axes in cyclic order: for axis 1 (y), u is 2 (z) and v is 0 (x).
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      Vec3 corner[4];
      const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        corner[k][axis] = sign * h[axis];
        corner[k][u] = su[k] * h[u];
        corner[k][v] = sv[k] * h[v];
      }
      m->addQuad(corner[0], corner[1], corner[2], corner[3], n);
    }
  }
  m->finish();
  return m;
}

std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  auto m = std::make_shared<Mesh>("Cylinder");
  const float h = height * 0.5f;
  // (radius, height) from the top centre round the rim to the bottom centre.
  const std::vector<Vec2> profile = {{0, h}, {radius, h}, {radius, -h}, {0, -h}};
  const int n = static_cast<int>(profile.size());
  // Band 0 is the top cap, 1 the side and 2 the bottom cap. Cap quads collapse at the centre to
  // one triangle, so 12 segments give 12 + 24 + 12 = 48 triangles.
  for (int k = 0; k + 1 < n; ++k) {
    for (int j = 0; j < segments; ++j) {
      const float a0 = 2 * kPi * j / segments, a1 = 2 * kPi * (j + 1) / segments;
      auto at = [&](int pk, float a) { return Vec3(profile[pk].x * std::cos(a), profile[pk].y, profile[pk].x * std::sin(a)); };
      const Vec3 p00 = at(k, a0), p01 = at(k, a1), p10 = at(k + 1, a0), p11 = at(k + 1, a1);
      const Vec3 centroid = (p00 + p01 + p10 + p11) * 0.25f;
      // Caps point straight up or down, the side straight out.
      Vec3 out = profile[k].y == profile[k + 1].y ? Vec3(0, profile[k].y > 0 ? 1.0f : -1.0f, 0)
                                                   : Vec3(centroid.x, 0, centroid.z);
      m->addQuad(p00, p01, p11, p10, out);
    }
  }
  m->finish();
  return m;
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  auto m = std::make_shared<Mesh>("Sphere");
  for (int i = 0; i < rings; ++i) {
    const float t0 = kPi * i / rings, t1 = kPi * (i + 1) / rings;
    for (int j = 0; j < segments; ++j) {
      const float a0 = 2 * kPi * j / segments, a1 = 2 * kPi * (j + 1) / segments;
      auto at = [&](float t, float a) {
        return radius * Vec3(std::sin(t) * std::cos(a), std::cos(t), std::sin(t) * std::sin(a));
      };
      const Vec3 p00 = at(t0, a0), p01 = at(t0, a1), p10 = at(t1, a0), p11 = at(t1, a1);
      // The sphere is centred on the origin, so a quad's centroid already points outward.
      m->addQuad(p00, p01, p11, p10, (p00 + p01 + p10 + p11) * 0.25f);
    }
  }
  m->finish();
  return m;
}

std::shared_ptr<Mesh> Mesh::capsule(float radius, float height, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 1);
  auto m = std::make_shared<Mesh>("Capsule");
  // With the defaults this is 1 - 0.5 = 0.5. A height below the diameter leaves no straight part,
  // and the result is a sphere of the full radius, taller than asked.
  const float half = std::max(height * 0.5f - radius, 0.0f);  // half the straight part
  // Latitude bands: `rings` for each end cap plus the straight band between them.
  std::vector<std::pair<float, float>> lat;  // (polar angle, y offset of the cap centre)
  for (int i = 0; i <= rings; ++i) lat.push_back({kPi * 0.5f * i / rings, half});
  // The equator is listed twice, at +half and -half, and that pair forms the straight band. When
  // half is 0 the band has no area and addTriangle drops it.
  for (int i = 0; i <= rings; ++i) lat.push_back({kPi * 0.5f + kPi * 0.5f * i / rings, -half});
  for (size_t i = 0; i + 1 < lat.size(); ++i) {
    for (int j = 0; j < segments; ++j) {
      const float a0 = 2 * kPi * j / segments, a1 = 2 * kPi * (j + 1) / segments;
      auto at = [&](const std::pair<float, float>& l, float a) {
        return Vec3(radius * std::sin(l.first) * std::cos(a), radius * std::cos(l.first) + l.second,
                    radius * std::sin(l.first) * std::sin(a));
      };
      const Vec3 p00 = at(lat[i], a0), p01 = at(lat[i], a1), p10 = at(lat[i + 1], a0), p11 = at(lat[i + 1], a1);
      const Vec3 centroid = (p00 + p01 + p10 + p11) * 0.25f;
      // Cap bands look outward from their own cap's centre, the straight band from the capsule's
      // middle.
      const float capY = lat[i].second == lat[i + 1].second ? lat[i].second : 0.0f;
      m->addQuad(p00, p01, p11, p10, centroid - Vec3(0, capY, 0));
    }
  }
  m->finish();
  return m;
}

std::shared_ptr<Mesh> Mesh::plane(const Vec2& size, int cells) {
  cells = std::max(cells, 1);
  auto m = std::make_shared<Mesh>("Plane");
  const Vec2 lo = -size * 0.5f;
  const Vec2 step = size / static_cast<float>(cells);
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j) {
      const float x0 = lo.x + step.x * i, x1 = x0 + step.x, z0 = lo.y + step.y * j, z1 = z0 + step.y;
      // The uvs span the whole plane once, not each cell, which is why addQuad is not used: with 2
      // cells a side, cell (1, 0) covers u 0.5 to 1 and v 0 to 0.5.
      const Vec2 u0 = Vec2(float(i), float(j)) / float(cells), u1 = Vec2(float(i + 1), float(j + 1)) / float(cells);
      m->addTriangle({x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, u0, {u1.x, u0.y}, u1, {0, 1, 0});
      m->addTriangle({x0, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, u0, u1, {u0.x, u1.y}, {0, 1, 0});
    }
  m->finish();
  return m;
}

}  // namespace stomp
