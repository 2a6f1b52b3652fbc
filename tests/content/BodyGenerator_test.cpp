// The lofted bodies of every species: closed, weighted within their chains, with real triangle
// counts per level of detail; the loft's pieces on their own.
#include "content/BodyGenerator.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "content/SpeciesModels.h"
#include "creatures/CreatureFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/LODGroup.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"

using namespace stomp;
using stomp::test::CreatureWorld;

namespace {

bool descends(const Transform* t, const Transform* from) {
  for (; t; t = t->parent())
    if (t == from) return true;
  return false;
}

// Edges of a submesh's triangles by welded position, each with how many triangles use it.
std::map<std::pair<std::tuple<int, int, int>, std::tuple<int, int, int>>, int> edges(const Mesh& m, int submesh) {
  auto key = [&](uint32_t i) {
    const Vec3 p = m.vertices()[i] * 2000.0f;
    return std::make_tuple(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)), static_cast<int>(std::lround(p.z)));
  };
  std::map<std::pair<std::tuple<int, int, int>, std::tuple<int, int, int>>, int> out;
  const Mesh::Submesh& s = m.submeshes()[static_cast<size_t>(submesh)];
  for (uint32_t t = s.firstIndex; t < s.firstIndex + s.indexCount; t += 3) {
    const auto a = key(m.indices()[t]), b = key(m.indices()[t + 1]), c = key(m.indices()[t + 2]);
    if (a == b || b == c || a == c) continue;  // a sliver at a pointed tip
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) ++out[x < y ? std::pair{x, y} : std::pair{y, x}];
  }
  return out;
}

}  // namespace

TEST(BodyGenerator, EverySpeciesIsAClosedBodyWeightedAlongItsChainsWithThreeRealLevels) {
  for (const species::Row& row : species::rows()) {
    CreatureWorld w;
    Creature* c = w.make(row.className);
    auto* lod = c->gameObject().getComponent<LODGroup>();
    ASSERT_NE(lod, nullptr);
    ASSERT_EQ(lod->lodCount(), 3) << row.prefix;
    int last = 1 << 30;
    for (int l = 0; l < 3; ++l) {
      ASSERT_EQ(lod->levelRenderers(l).size(), 1u) << row.prefix;
      auto* r = static_cast<SkinnedMeshRenderer*>(lod->levelRenderers(l)[0]);
      ASSERT_TRUE(r->skinning()) << row.prefix << " " << l;
      const Mesh& m = *r->sharedMesh();
      const int tris = m.triangleCount();
      EXPECT_LT(tris, last) << row.prefix << " level " << l;
      last = tris;
      if (l == 0) {
        EXPECT_GE(tris, 2000) << row.prefix;
        EXPECT_LE(tris, 8500) << row.prefix;
      }
      if (l == 2) {
        EXPECT_LE(tris, 1100) << row.prefix;
      }
      ASSERT_EQ(m.submeshCount(), 2) << row.prefix << ": body and eyes";
      EXPECT_GT(m.submeshes()[1].indexCount, 0u);
      // Closed: every welded edge between two triangles (or an even number where pieces meet).
      int open = 0;
      for (int s = 0; s < 2; ++s)
        for (const auto& [e, n] : edges(m, s)) open += n % 2;
      EXPECT_EQ(open, 0) << row.prefix << " level " << l;
      // Weights: sum to one, and the bones of a vertex lie on one line of descent (a chain and
      // the bone it hangs from), never across the body.
      const auto& bones = r->bones();
      for (int v = 0; v < m.vertexCount(); ++v) {
        const Vec4& wt = m.boneWeights()[static_cast<size_t>(v)];
        ASSERT_NEAR(wt.x + wt.y + wt.z + wt.w, 1.0f, 1e-4f) << row.prefix << " vertex " << v;
        const auto& idx = m.boneIndices()[static_cast<size_t>(v)];
        for (int a = 0; a < 4; ++a)
          for (int b = a + 1; b < 4; ++b) {
            if (wt[a] <= 0.0f || wt[b] <= 0.0f) continue;
            Transform* x = bones[idx[static_cast<size_t>(a)]];
            Transform* y = bones[idx[static_cast<size_t>(b)]];
            ASSERT_TRUE(descends(x, y) || descends(y, x))
                << row.prefix << " vertex " << v << ": " << x->gameObject().name() << " with " << y->gameObject().name();
          }
      }
    }
    EXPECT_TRUE(w.warnings.empty()) << row.prefix << ": " << w.warnings[0];
  }
}

// The viewer's panel names the triangles of the level it shows.
TEST(BodyGenerator, ThePanelReadsTheNearestLevelsRealTriangleCountForEverySpecies) {
  for (const species::Row& row : species::rows()) {
    CreatureWorld w;
    w.rt.addSystem<RenderSystem>();
    GameObject* eye = w.rt.createObject("eye");
    eye->setTag("MainCamera");
    eye->addComponent<Camera>();
    Creature* c = w.make(row.className, true);
    eye->transform().setPosition(c->transform().position() + Vec3(0, 3, -12));
    eye->transform().lookAt(c->transform().position() + Vec3(0, 1.5f, 0));
    c->LodLevel = lodselect::Lod_0;
    w.frames(3, 0.02f);
    auto* near = c->gameObject().getComponent<LODGroup>()->levelRenderers(0)[0];
    EXPECT_TRUE(near->isVisible()) << row.prefix;
    ASSERT_FALSE(c->infos.empty()) << row.prefix;
    EXPECT_GE(std::atoi(c->infos.c_str()), 2000) << row.prefix << ": " << c->infos;
    EXPECT_EQ(c->infos, std::to_string(near->sharedMesh()->triangleCount()) + " triangles");
  }
}

TEST(BodyGenerator, AJointBlendsItsTwoBonesSmoothlyAndAPathRingBelongsToItsSegment) {
  // Three points in a line, owned by bones 4 and 7: far from the joint one bone, at it half each.
  const std::vector<body::PathPoint> pts = {{Vec3(0, 0, 0), 1, 1}, {Vec3(0, 0, 3), 1, 1}, {Vec3(0, 0, 6), 0.5f, 0.5f}};
  const auto st = body::sweepPath(pts, {4, 7}, 4.0f, 0.35f);
  ASSERT_GT(st.size(), 10u);
  float lastShare = -1.0f;
  for (const body::Station& s : st) {
    float w7 = 0.0f;
    for (int k = 0; k < 4; ++k) w7 += s.weights.bone[static_cast<size_t>(k)] == 7 ? s.weights.w[k] : 0.0f;
    if (s.centre.z < 3.0f - 0.35f * 3.0f - 1e-3f) {
      EXPECT_EQ(w7, 0.0f) << s.centre.z;
    }
    if (s.centre.z > 3.0f + 0.35f * 3.0f + 1e-3f) {
      EXPECT_EQ(w7, 1.0f) << s.centre.z;
    }
    if (std::abs(s.centre.z - 3.0f) < 1e-3f) {
      EXPECT_NEAR(w7, 0.5f, 1e-3f);
    }
    EXPECT_GE(w7, lastShare - 1e-5f) << "the share only grows along the path";
    lastShare = w7;
    EXPECT_GE(s.halfWidth, 0.5f - 1e-4f);
    EXPECT_LE(s.halfWidth, 1.0f + 1e-4f) << "radii never bulge past their points";
  }
}
