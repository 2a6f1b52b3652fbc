/*
 * Checks mesh building by comparing triangles, bounds, normals and submesh ranges with values
 * worked out by hand. One shared table of primitives feeds two tests, the first on counts and
 * bounds, the second on winding and normals. The other mesh tests pass small vertex lists or
 * transformed boxes through setGeometry and append, and the last test covers the bounds arithmetic
 * by itself.
 */
#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"

using namespace stomp;

namespace {

// The extents are half sizes, measured from the centre, so a box of 2 by 4 by 6 expects 1, 2, 3.
struct PrimitiveCase {
  const char* name;
  std::function<std::shared_ptr<Mesh>()> build;
  int triangles;
  Vec3 extents;
};

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

const std::vector<PrimitiveCase>& primitives() {
  static const std::vector<PrimitiveCase> cases = {
      {"box", [] { return Mesh::box({2, 4, 6}); }, 12, {1, 2, 3}},
      // Two caps of 12 plus 12 side quads.
      {"cylinder", [] { return Mesh::cylinder(0.5f, 2.0f, 12); }, 48, {0.5f, 1.0f, 0.5f}},
      // Triangle fans at both poles, quads between.
      {"sphere", [] { return Mesh::sphere(0.5f, 12, 8); }, 12 * 2 + 12 * 2 * 6, {0.5f, 0.5f, 0.5f}},
      // Two caps of 4 bands (fan + 3 quad bands) and the straight band.
      {"capsule", [] { return Mesh::capsule(0.5f, 2.0f, 12, 4); }, 2 * (12 + 3 * 24) + 24, {0.5f, 1.0f, 0.5f}},
      {"plane", [] { return Mesh::plane({10, 4}, 2); }, 8, {5, 0, 2}},
  };
  return cases;
}

}  // namespace

TEST(Mesh, PrimitivesHaveTheExpectedTriangleCountsAndBounds) {
  for (const auto& c : primitives()) {
    SCOPED_TRACE(c.name);
    auto m = c.build();
    EXPECT_EQ(m->triangleCount(), c.triangles);
    EXPECT_EQ(m->indices().size(), static_cast<size_t>(c.triangles) * 3);
    expectNear(m->bounds().center, Vec3(0.0f));
    expectNear(m->bounds().extents, c.extents);
    // Must stop here on a mismatch, since the next line reads submesh 0.
    ASSERT_EQ(m->submeshCount(), 1);
    EXPECT_EQ(m->submeshes()[0].indexCount, m->indices().size());
  }
}

TEST(Mesh, PrimitiveTrianglesFaceOutwardWithFlatNormals) {
  for (const auto& c : primitives()) {
    SCOPED_TRACE(c.name);
    auto m = c.build();
    const auto& v = m->vertices();
    const auto& n = m->normals();
    const auto& idx = m->indices();
    for (size_t t = 0; t < idx.size(); t += 3) {
      const Vec3 a = v[idx[t]], b = v[idx[t + 1]], cc = v[idx[t + 2]];
      const Vec3 face = glm::normalize(glm::cross(b - a, cc - a));
      // Winding and stored normal agree, every corner carries the face normal.
      for (int k = 0; k < 3; ++k) ASSERT_GT(glm::dot(n[idx[t + k]], face), 0.999f) << "triangle " << t / 3;
      // Convex shapes centred on the origin: the front side looks away from the centre.
      if (std::string(c.name) != "plane") ASSERT_GT(glm::dot(face, (a + b + cc) / 3.0f), 0.0f) << "triangle " << t / 3;
      else ASSERT_GT(face.y, 0.999f);
    }
  }
}

TEST(Mesh, BadGeometryIsRefusedAndLeavesTheMeshAsItWas) {
  auto m = Mesh::box();
  const int before = m->triangleCount();
  LogCapture log;
  // Index 3 is out of range for three vertices, two indices make no whole triangle, and one entry
  // in the third list cannot serve three vertices.
  EXPECT_FALSE(m->setGeometry({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 3}));
  EXPECT_FALSE(m->setGeometry({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1}));
  EXPECT_FALSE(m->setGeometry({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {{0, 1, 0}}));
  EXPECT_EQ(log.count("mesh"), 3);
  EXPECT_EQ(m->triangleCount(), before);
  expectNear(m->bounds().extents, Vec3(0.5f));
}

TEST(Mesh, SetGeometryComputesBoundsAndNormals) {
  Mesh m("tri");
  const uint64_t rev = m.revision();
  ASSERT_TRUE(m.setGeometry({{0, 0, 0}, {0, 2, 0}, {4, 0, 0}}, {0, 1, 2}));
  EXPECT_GT(m.revision(), rev);
  EXPECT_EQ(m.triangleCount(), 1);
  expectNear(m.bounds().min(), {0, 0, 0});
  expectNear(m.bounds().max(), {4, 2, 0});
  // From the first corner the edges are (0, 2, 0) and (4, 0, 0), whose cross product is (0, 0,
  // -8), so the computed normal points to -Z.
  expectNear(m.normals()[0], {0, 0, -1});
}

TEST(Mesh, AppendingPartsMovesThemAndKeepsFrontsOutside) {
  Mesh model("house");
  // The first box spans y from 0 to 2 and the second sits on it from 2 to 3. The final true starts
  // a second submesh, whose first index is 12 triangles times 3 = 36.
  model.append(*Mesh::box({2, 2, 2}), glm::translate(Mat4(1.0f), Vec3(0, 1, 0)));
  model.append(*Mesh::box({1, 1, 1}), glm::translate(Mat4(1.0f), Vec3(0, 2.5f, 0)), true);
  EXPECT_EQ(model.triangleCount(), 24);
  expectNear(model.bounds().min(), {-1, 0, -1});
  expectNear(model.bounds().max(), {1, 3, 1});
  ASSERT_EQ(model.submeshCount(), 2);
  EXPECT_EQ(model.submeshes()[0].firstIndex, 0u);
  EXPECT_EQ(model.submeshes()[1].firstIndex, 36u);
  EXPECT_EQ(model.submeshes()[1].indexCount, 36u);

  // A mirrored part still has its triangles winding towards their outward normals.
  Mesh mirrored;
  // A scale with one negative axis reverses the corner order, so append has to turn the triangles
  // back for both dot products to stay positive.
  mirrored.append(*Mesh::box(), glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)));
  for (size_t t = 0; t < mirrored.indices().size(); t += 3) {
    const Vec3 a = mirrored.vertices()[mirrored.indices()[t]];
    const Vec3 b = mirrored.vertices()[mirrored.indices()[t + 1]];
    const Vec3 c = mirrored.vertices()[mirrored.indices()[t + 2]];
    const Vec3 face = glm::cross(b - a, c - a);
    ASSERT_GT(glm::dot(face, (a + b + c) / 3.0f), 0.0f);
    ASSERT_GT(glm::dot(face, mirrored.normals()[mirrored.indices()[t]]), 0.0f);
  }
}

TEST(Bounds, TransformedBoxEnclosesTheRotatedAndScaledBox) {
  const Bounds b({1, 0, 0}, {1, 2, 3});
  // Read right to left: scaling makes the extents (2, 4, 6), the quarter turn about Y swaps X and
  // Z to give (6, 4, 2), and the translation moves only the centre.
  const Mat4 m = glm::translate(Mat4(1.0f), Vec3(10, 0, 0)) * glm::mat4_cast(angleAxis(90.0f, {0, 1, 0})) *
                 glm::scale(Mat4(1.0f), Vec3(2.0f));
  const Bounds t = b.transformed(m);
  expectNear(t.extents, {6, 4, 2});
  expectNear(t.center, Vec3(m * Vec4(1, 0, 0, 1)));
  EXPECT_TRUE(b.contains({2, 2, 3}));
  EXPECT_FALSE(b.contains({2.1f, 0, 0}));
  expectNear(b.closestPoint({5, -5, 0}), {2, -2, 0});
}
