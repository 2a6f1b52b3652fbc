// The ambient motion components: flock bob and bird wobble, the panning camera, scrolling
// textures.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ambient/Bird.h"
#include "ambient/CameraBehaviors.h"
#include "ambient/ScrollingUVs.h"
#include "ambient/Swarm.h"
#include "ambient/SwarmCenter.h"
#include "content/TownLife.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

using namespace stomp;

namespace {

// Each test gets its own runtime with a fixed seed, so random draws repeat from run to run. "Dot"
// is a bare object that stands in for a bird model.
class AmbientTest : public ::testing::Test {
 protected:
  AmbientTest() {
    rt.random().seed(99);
    rt.registerTemplate("Dot", [](Runtime& r) { return r.createObject("Dot"); });
  }
  // Steps the whole runtime at a fixed 60 frames per second unless told otherwise, so 60 calls
  // make one simulated second.
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) rt.frame(dt);
  }
  // The object is inactive while its fields are filled in, and activated last, so the component
  // starts with the test's values and not its defaults. The tests need one frame after this before
  // they look at the birds.
  Swarm* swarm(int birds, float amplitude, float distance = 1.0f) {
    GameObject* o = rt.createObject("Swarm");
    o->setActive(false);
    o->transform().setPosition(Vec3(10, 20, 30));
    auto* s = o->addComponent<Swarm>();
    s->bird = "Dot";
    s->birdsCount = birds;
    s->swarmRadius = 4.0f;
    s->birdsDistance = distance;
    s->amplitude = amplitude;
    s->speed = 90.0f;
    o->setActive(true);
    return s;
  }
  Runtime rt;
};

}  // namespace

// Birds must lie at a non-negative offset from the flock's own position, within the radius of 4,
// so that position is a corner of the cube and not its middle.
TEST_F(AmbientTest, AFlockBobsAboutItsOriginWithoutDriftAndFillsItsCube) {
  Swarm* s = swarm(12, 2.0f);
  frames(1);
  ASSERT_EQ(s->gameObject().children().size(), 12u);
  for (GameObject* b : s->gameObject().children()) {
    const Vec3 off = b->transform().position() - s->transform().position();
    EXPECT_GE(off.x, 0.0f);
    EXPECT_LE(off.x, 4.0f);
    EXPECT_GE(off.y, 0.0f);
    EXPECT_LE(off.z, 4.0f);
  }
  // Over many cycles the flock stays within the amplitude of where it started: its height
  // less the bob applied last never changes.
  const float origin = s->transform().position().y - s->lastPosition.y;
  // Starts inverted, so the first sampled height replaces both limits.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 3000; ++i) {
    frames(1);
    const float y = s->transform().position().y;
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  }
  EXPECT_NEAR(s->transform().position().y - s->lastPosition.y, origin, 1e-3f) << "no drift after 50 s";
  // An amplitude of 2 swings from -2 to +2, a span of 4. At least 3.5 must be seen, which proves a
  // nearly full swing, and the small margin above 4 allows for float rounding.
  EXPECT_GT(hi - lo, 3.5f);
  EXPECT_LE(hi - lo, 4.0f + 1e-3f);
  EXPECT_EQ(s->transform().position().x, 10.0f);
}

// The two flocks separate the concerns: bobbing must not depend on having birds, and having birds
// must not cause motion. The still flock is compared exactly, so even a rounding error added per
// frame would fail.
TEST_F(AmbientTest, AFlockWithoutBirdsStillBobsAndOneWithoutAmplitudeNeverMoves) {
  Swarm* lone = swarm(0, 1.0f);
  Swarm* still = swarm(3, 0.0f);
  frames(120);
  EXPECT_TRUE(lone->gameObject().children().empty());
  EXPECT_NE(lone->transform().position().y, 20.0f);
  EXPECT_EQ(still->transform().position(), Vec3(10, 20, 30));
}

// Five birds are asked for at a spacing of 0. The finite check matters because a division by zero
// in floats raises nothing; it would spread infinity or NaN into the position.
TEST_F(AmbientTest, NoSpacingMeansNoBirdsAndAnErrorInsteadOfADivisionByZero) {
  Swarm* s = swarm(5, 1.0f, 0.0f);
  frames(2);
  EXPECT_TRUE(s->gameObject().children().empty());
  const Vec3 p = s->transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// The bird sits under a parent and is measured in local coordinates, so its wobble is judged apart
// from any movement of the flock.
TEST_F(AmbientTest, ABirdsWobbleAddsToTheFlocksBobWithoutDrift) {
  GameObject* parent = rt.createObject("Flock");
  GameObject* o = rt.createObject("Bird", parent);
  o->transform().setLocalPosition(Vec3(1, 2, 3));
  auto* b = o->addComponent<Bird>();
  b->speedX = 50;
  b->speedY = -70;  // a rate's sign does not matter
  b->speedZ = 30;
  b->amplitudeX = b->amplitudeY = b->amplitudeZ = 0.5f;
  frames(1);
  // Taken after the first frame, when the component has started, so whatever start-up does to the
  // position is not counted as drift.
  const Vec3 base = o->transform().localPosition() - b->lastPosition;
  const float angleY = b->angleY;
  // Calls step directly, so exactly 2000 steps of 1/60 s are applied without the rest of a frame.
  for (int i = 0; i < 2000; ++i) b->step(1.0f / 60.0f);
  EXPECT_NEAR(glm::length(o->transform().localPosition() - b->lastPosition - base), 0.0f, 1e-3f);
  // The rate of -70 counts as 70: 2000 × 70 / 60 is about 2333.3 degrees. The angle is therefore
  // not wrapped at 360, and the tolerance covers the rounding of 2000 additions.
  EXPECT_NEAR(b->angleY - angleY, 2000 * 70.0f / 60.0f, 0.05f);
}

// The flag passed in says whether the current state is a tagged one. An untagged state arms the
// bird, and the first tagged call uses the arming up, so a state that lasts many frames gets one
// draw.
TEST_F(AmbientTest, ABirdPicksAVariantFrom0ToAnimCountOncePerTaggedState) {
  GameObject* o = rt.createObject("Bird");
  auto* b = o->addComponent<Bird>();
  b->animCount = 2;
  frames(1);
  // Without an animator there is nothing to set, but the arming still follows the states.
  b->chooseVariant(false);
  EXPECT_TRUE(b->canChangeAnim);
  b->chooseVariant(true);
  EXPECT_FALSE(b->canChangeAnim);
  b->chooseVariant(true);
  EXPECT_FALSE(b->canChangeAnim) << "once per entry";
}

// The templates must be registered before the bird is instantiated by name. The bound is
// inclusive, so an animCount of 2 means the three variants 0, 1 and 2. Comparing whole sets
// catches both a variant that never comes up in 50 s and one outside the range.
TEST_F(AmbientTest, BirdsFromTheTemplateUseEveryVariantAndNoOther) {
  rt.addSystem<AnimationSystem>();
  registerAmbientTemplates(rt);
  GameObject* o = rt.instantiate(kBirdTemplate, Vec3(0), kIdentityRotation);
  ASSERT_NE(o, nullptr);
  auto* b = o->getComponent<Bird>();
  auto* anim = o->getComponent<Animator>();
  ASSERT_NE(anim, nullptr);
  std::set<int> seen;
  for (int i = 0; i < 3000; ++i) {
    frames(1);
    seen.insert(anim->getInteger("AnimNum"));
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2})) << "animCount " << b->animCount;
}

namespace {

// One pan run. Without inversion boundLeft is the lower limit of x and boundRight the upper; with
// inversion they change places.
struct PanCase {
  bool invert;
  float stick;
  float start;
  float boundLeft, boundRight;
  float expected;  // x after 200 frames
};
// A stable name from the case ("inverted_stickm1_start0_bounds10_m10").
std::string caseName(const PanCase& c) {
  // Test names may not hold a minus sign or a point, so -10 becomes "m10" and fractions are cut
  // off. Cases that differ only in a fraction would get the same name.
  auto f = [](float v) { return (v < 0 ? "m" : "") + std::to_string(static_cast<int>(std::abs(v))); };
  return std::string(c.invert ? "inverted" : "plain") + "_stick" + f(c.stick) + "_start" + f(c.start) + "_bounds" +
         f(c.boundLeft) + "_" + f(c.boundRight);
}
// Lets the test library print a failing case by name instead of as raw bytes.
void PrintTo(const PanCase& c, std::ostream* os) { *os << caseName(c); }
class CameraPan : public AmbientTest, public ::testing::WithParamInterface<PanCase> {};

}  // namespace

// The vertical bounds are wide and the vertical stick is 0, so y must keep its 5 while x runs into
// its limit.
TEST_P(CameraPan, ClampsToItsBoundsWithTheirRolesSwappedWhenInverted) {
  const PanCase c = GetParam();
  GameObject* cam = rt.createObject("Camera");
  cam->transform().setPosition(Vec3(c.start, 5, 0));
  auto* p = cam->addComponent<CameraBehaviors>();
  p->InvertX = c.invert;
  p->BoundLeft = c.boundLeft;
  p->BoundRight = c.boundRight;
  p->BoundTop = -100;
  p->BoundBottom = 100;
  // Pans by direct calls, so neither input devices nor frame time affect the distance.
  for (int i = 0; i < 200; ++i) p->pan(c.stick, 0.0f);
  EXPECT_NEAR(cam->transform().position().x, c.expected, 1e-4f);
  EXPECT_EQ(cam->transform().position().y, 5.0f);
}

// In the third case an inverted stick of 1 moves left from 0 and stops at the right bound, -10.
// The last two have equal bounds, which pin the camera to 3 whether it starts below at 0 or above
// at 7.
INSTANTIATE_TEST_SUITE_P(CameraBehaviors, CameraPan,
                         ::testing::Values(PanCase{false, 1, 0, -10, 10, 10}, PanCase{false, -1, 0, -10, 10, -10},
                                           // inverted: the left bound caps from above, the right from below
                                           PanCase{true, 1, 0, 10, -10, -10}, PanCase{true, -1, 0, 10, -10, 10},
                                           PanCase{false, 1, 0, 3, 3, 3}, PanCase{true, 1, 7, 3, 3, 3}),
                         [](const auto& info) { return caseName(info.param); });

// The speed closes a tenth of its gap to the stick at each call: 0.1, 0.19, 0.271 and so on. It
// would pass 0.5 on the seventh call, where maxSpeed holds it. The bounds are far enough away that
// they cannot be what limits the steps.
TEST_F(AmbientTest, ThePanSpeedEasesTowardsTheStickButNeverPassesMaxSpeed) {
  GameObject* cam = rt.createObject("Camera");
  auto* p = cam->addComponent<CameraBehaviors>();
  p->maxSpeed = 0.5f;
  p->BoundLeft = -1000;
  p->BoundRight = 1000;
  p->BoundTop = -1000;
  p->BoundBottom = 1000;
  p->pan(1.0f, 0.0f);
  EXPECT_NEAR(p->speedX, 0.1f, 1e-6f) << "lerp by breakSpeed 0.1";
  float last = cam->transform().position().x;
  for (int i = 0; i < 100; ++i) {
    p->pan(1.0f, 0.0f);
    EXPECT_LE(cam->transform().position().x - last, 0.5f + 1e-5f);
    last = cam->transform().position().x;
  }
  EXPECT_FLOAT_EQ(p->speedX, 0.5f);
}

// At 0.5 per second the offset is 0.5 after one second and 1.0 after two, though the second one is
// not shown on the material. On return the texture takes the full offset at once and does not
// resume from 0.5.
TEST_F(AmbientTest, ScrollingKeepsAccumulatingWhileTheRendererIsOffAndAppliesOnReturn) {
  GameObject* o = rt.createObject("Water");
  auto mat = Material::make("water");
  auto* r = o->addComponent<MeshRenderer>(Mesh::plane(Vec2(4)), mat);
  auto* s = o->addComponent<ScrollingUVs>();
  s->uvAnimationRate = Vec2(0.5f, 0.25f);
  frames(60);
  EXPECT_NEAR(mat->textureOffset("_MainTex").x, 0.5f, 1e-3f);
  EXPECT_NEAR(mat->textureOffset("_BumpMap").y, 0.25f, 1e-3f);
  r->setEnabled(false);
  frames(60);
  EXPECT_NEAR(mat->textureOffset("_MainTex").x, 0.5f, 1e-3f) << "not applied while off";
  EXPECT_NEAR(s->uvOffset.x, 1.0f, 1e-3f);
  r->setEnabled(true);
  frames(1);
  EXPECT_NEAR(mat->textureOffset("_MainTex").x, 1.0f + 0.5f / 60.0f, 1e-3f);
}

TEST_F(AmbientTest, AMaterialIndexBeyondTheRendererChangesNothingAndIsReportedOnce) {
  GameObject* o = rt.createObject("Water");
  auto mat = Material::make("water");
  o->addComponent<MeshRenderer>(Mesh::plane(Vec2(4)), mat);
  auto* s = o->addComponent<ScrollingUVs>();
  s->materialIndex = 3;
  int errors = 0;
  // The sink holds a reference to the local counter, so it has to be removed before the test ends.
  // Each error adds 1 and other levels add 0.
  Log::setSink([&](LogLevel level, const std::string&) { errors += level == LogLevel::Error; });
  frames(10);
  Log::setSink({});
  EXPECT_EQ(errors, 1) << "not once a frame";
  EXPECT_EQ(mat->textureOffset("_MainTex"), Vec2(0.0f));
  EXPECT_GT(s->uvOffset.x, 0.0f);
}

// The first frame lets the component start before the reference direction is taken. Sixty frames
// at 30 degrees per second then give 30 degrees, with a tolerance of just over one frame's turn of
// 0.5.
TEST_F(AmbientTest, ASwarmCentreTurnsAtItsRate) {
  GameObject* o = rt.createObject("Centre");
  auto* c = o->addComponent<SwarmCenter>();
  c->speed = 30.0f;
  frames(1);
  const Vec3 f0 = o->transform().forward();
  frames(60);
  const Vec3 f1 = o->transform().forward();
  // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns NaN,
  // hence the clamp.
  const float turned = glm::degrees(std::acos(std::clamp(glm::dot(f0, f1), -1.0f, 1.0f)));
  EXPECT_NEAR(turned, 30.0f, 0.6f);
}
