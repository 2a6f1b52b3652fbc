/*
 * Checks the dinosaur bodies, calls and remains built from the species data. Three of the tests
 * build models by roster index in a fresh CreatureWorld and read meshes, bones or materials back
 * from the components, stepping the runtime by hand where motion matters. The sound test needs no
 * world, as it only compares tables. The remains test uses a built model as its reference and
 * expects both to draw the very same mesh.
 */
#include "content/SpeciesModels.h"

#include <gtest/gtest.h>

#include <cmath>

#include "content/Content.h"
#include "content/Sounds.h"
#include "multiplayer/DinoRagdoll.h"
#include "platform/render/MeshRenderer.h"
#include "creatures/CreatureFixture.h"
#include "platform/render/LODGroup.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "vocabulary/Roster.h"

using namespace stomp;
using stomp::test::animOf;
using stomp::test::CreatureWorld;

namespace {
// The dot of two unit quaternions is the cosine of half the angle between them: a 90 degree turn
// gives 0.707, acos 45, doubled 90. The absolute value makes q and -q, which are one rotation, 0
// apart, and the min keeps a dot rounded above 1 from making acos return NaN.
float angleBetween(const Quat& a, const Quat& b) {
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}
}  // namespace

TEST(SpeciesModels, EveryRosterBodyIsATwoMaterialModelWithThreeLevelsOfDetail) {
  for (int i = 0; i < kRosterSize; ++i) {
    CreatureWorld w;
    GameObject* m = buildSpeciesModel(w.rt, nullptr, i);
    auto* lod = m->getComponent<LODGroup>();
    ASSERT_NE(lod, nullptr) << i;
    EXPECT_EQ(lod->lodCount(), 3) << i;
    // One skinned body per level, each coarser than the one before.
    for (int l = 0; l + 1 < 3; ++l)
      EXPECT_GT(lod->levelRenderers(l)[0]->sharedMesh()->triangleCount(), lod->levelRenderers(l + 1)[0]->sharedMesh()->triangleCount())
          << i;
    for (auto* r : m->getComponentsInChildren<SkinnedMeshRenderer>(true)) ASSERT_EQ(r->materials().size(), 2u) << i;
    // The message is evaluated only when the check fails, so warnings[0] is not read from an empty
    // list.
    EXPECT_TRUE(w.warnings.empty()) << i << ": " << w.warnings[0];
  }
}

TEST(SpeciesModels, ThePlayersRunMovesTheLegsInsteadOfGliding) {
  CreatureWorld w;
  GameObject* m = buildSpeciesModel(w.rt, nullptr, 0);
  Transform* leg = m->transform().find("Carn/root/left leg0");
  ASSERT_NE(leg, nullptr);
  Transform* tail = m->transform().find("Carn/root/tail0/tail1/tail2/tail3/tail4/tail5/tail6");
  ASSERT_NE(tail, nullptr);
  w.frames(5, 0.02f);
  const Quat legRest = leg->localRotation();
  const Quat tailRest = tail->rotation();
  animOf(m->getComponent<FixedStepCreature>()).setBool("run", true);
  float legSwing = 0, tailSwing = 0;
  // The largest angle over 0.8 s is kept, because a swinging limb may be passing its rest pose on
  // whichever single frame is read.
  for (int i = 0; i < 40; ++i) {
    w.rt.frame(0.02f);
    legSwing = std::max(legSwing, angleBetween(leg->localRotation(), legRest));
    tailSwing = std::max(tailSwing, angleBetween(tail->rotation(), tailRest));
  }
  EXPECT_EQ(animOf(m->getComponent<FixedStepCreature>()).currentStateInfo().name, "Carn|Run");
  EXPECT_GT(legSwing, 15.0f);
  EXPECT_GT(tailSwing, 8.0f);  // the swing adds up along the chain
  // Carried by the player's controller: the model stays where its parent puts it.
  EXPECT_NEAR(glm::length(m->transform().position()), 0.0f, 1e-5f);
}

TEST(SpeciesModels, TheGamesSoundsHoldEveryCallTheSpeciesTableNames) {
  for (const species::Row& r : species::rows())
    for (std::string_view clip : species::words(r.clips)) EXPECT_TRUE(gameSounds().has(clip)) << r.className << " " << clip;
  EXPECT_EQ(speciesVoices().size(), species::rows().size());
  // A name that must be absent; without it, a has() that accepts everything would pass the loop
  // above.
  EXPECT_FALSE(gameSounds().has("Rap7"));
}

TEST(SpeciesModels, AnOnlineDinosaursRemainsAreItsSpeciesBodyLyingOnItsSide) {
  CreatureWorld w;
  registerNetDinosaurs(w.rt);
  for (int i : {0, 9, 30}) {
    GameObject* model = buildSpeciesModel(w.rt, nullptr, i);
    GameObject* remains = w.rt.instantiate("DinoRagdoll" + std::to_string(i), Vec3(5, 0, 5), kIdentityRotation);
    ASSERT_NE(remains, nullptr) << i;
    EXPECT_EQ(remains->name(), "DinoRagdoll");
    EXPECT_NE(remains->getComponent<DinoRagdoll>(), nullptr);
    auto renderers = remains->getComponentsInChildren<MeshRenderer>();
    ASSERT_EQ(renderers.size(), 1u) << i << ": one body, not a heap of parts";
    EXPECT_EQ(renderers[0]->sharedMesh(), model->getComponent<LODGroup>()->levelRenderers(1)[0]->sharedMesh());
    ASSERT_EQ(renderers[0]->materials().size(), 2u);
    EXPECT_NE(renderers[0]->materials()[0]->mainTexture(), nullptr);
    // The top is read before the first frame, so the checks after 1.2 s compare with the starting
    // height.
    const float top = renderers[0]->bounds().max().y;
    w.frames(60, 0.02f);
    EXPECT_LT(renderers[0]->bounds().max().y, top + 2.0f) << "it falls, it does not fly off";
    EXPECT_GT(renderers[0]->bounds().max().y, 0.2f) << "and lies on the ground";
  }
}
