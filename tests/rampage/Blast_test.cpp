/*
 * Pins down how an explosion's damage fades with distance, whom it reaches and how long its effect
 * object lives. A table of cases checks the falloff formula alone; the other tests place a probe
 * at a known gap from the centre, run a blast and read what the probe recorded. The last two drive
 * the blast through a component, where activating the object sets it off.
 */
#include "rampage/Blast.h"

#include <gtest/gtest.h>

#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleSystem.h"
#include "rampage/ExplosionDamage.h"
#include "rampage/TownLife_fixture.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

struct FalloffCase {
  float distance;
  float radius;
  float share;
};
// A stable name from the case's figures ("d2_5_r5").
std::string caseName(const FalloffCase& c) {
  // Test names may hold only letters, digits and underscores, so 2.5 goes "2.500000", "2.5",
  // "2_5", and -1 becomes "m1". The decimal point stops the zero stripping, so 10 stays "10".
  auto f = [](float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    for (char& ch : s) ch = ch == '.' ? '_' : ch == '-' ? 'm' : ch;
    return s;
  };
  std::string name = "d";  // appended: GCC 12 raises a false -Wrestrict on "d" + temporary
  name.append(f(c.distance)).append("_r").append(f(c.radius));
  return name;
}
// GoogleTest finds this by argument type and prints the name in failures instead of raw bytes.
void PrintTo(const FalloffCase& c, std::ostream* os) { *os << caseName(c); }
class BlastFalloff : public ::testing::TestWithParam<FalloffCase> {};

class BlastTest : public TownLifeTest {
 protected:
  // A small target whose nearest point is `gap` from the blast centre at the origin.
  DamageProbe* target(float gap, const std::string& name = "Target") {
    GameObject* o = rt.createObject(name);
    // Adding the sphere's radius of 0.25 puts its surface, not its middle, at the gap.
    o->transform().setPosition(centre + Vec3(gap + 0.25f, 0, 0));
    o->addComponent<SphereCollider>(0.25f);
    return o->addComponent<DamageProbe>();
  }
  const Vec3 centre{0, 20, 0};
};

}  // namespace

TEST_P(BlastFalloff, DamageFallsOffLinearlyToTheRadius) {
  EXPECT_NEAR(blastFalloff(GetParam().distance, GetParam().radius), GetParam().share, 1e-6f);
}

// Distance 9 with radius 5 would give -0.8 unclamped, and distance 0 with radius -1 would give 1;
// both must be 0.
INSTANTIATE_TEST_SUITE_P(Blast, BlastFalloff,
                         ::testing::Values(FalloffCase{0, 5, 1}, FalloffCase{2.5f, 5, 0.5f}, FalloffCase{4, 5, 0.2f},
                                           FalloffCase{5, 5, 0}, FalloffCase{9, 5, 0}, FalloffCase{1, 2, 0.5f},
                                           // no radius reaches nothing
                                           FalloffCase{0, 0, 0}, FalloffCase{1, 0, 0}, FalloffCase{0, -1, 0}),
                         [](const auto& info) { return caseName(info.param); });

TEST_F(BlastTest, SendsEachColliderInRangeItsShareAndParentsHearItToo) {
  DamageProbe* near = target(1.0f, "Near");
  DamageProbe* far = target(7.0f, "Far");
  GameObject* parent = rt.createObject("Parent");
  auto* parentProbe = parent->addComponent<DamageProbe>();
  near->gameObject().setParent(parent);
  frames(1);
  // Near gets (5 - 1) / 5 of 100, which is 80; Far at 7 is out of range. The parent has no
  // collider, so it hears the damage without raising the count.
  EXPECT_EQ(blast(rt, centre, BlastSettings{5, 10, 100, false}), 1);
  ASSERT_EQ(near->taken.size(), 1u);
  EXPECT_NEAR(near->taken[0], 80.0f, 0.5f);
  ASSERT_EQ(parentProbe->taken.size(), 1u);
  EXPECT_TRUE(far->taken.empty());
}

TEST_F(BlastTest, ARemoteBlastPushesButSendsNoDamage) {
  DamageProbe* p = target(1.0f);
  auto* rb = p->gameObject().addComponent<Rigidbody>();
  // Without gravity the push is what moves the body.
  rb->setUseGravity(false);
  frames(1);
  blast(rt, centre, BlastSettings{5, 500, 100, true});
  frames(2);
  EXPECT_TRUE(p->taken.empty());
  EXPECT_GT(rb->velocity().x, 0.1f) << "pushed away from the centre";
}

TEST_F(BlastTest, ARadiusOfZeroDoesNothing) {
  DamageProbe* p = target(0.0f);  // touching the centre
  frames(1);
  EXPECT_EQ(blast(rt, centre, BlastSettings{0, 10, 100, false}), 0);
  EXPECT_TRUE(p->taken.empty()) << "no NaN damage from 0 / 0";
}

TEST_F(BlastTest, AnExplosionEffectGoesOffOnceStopsEmittingAndIsGoneAfterItsTimeout) {
  DamageProbe* p = target(1.0f);
  GameObject* fx = rt.createObject("Explosion");
  fx->setActive(false);
  fx->transform().setPosition(centre);
  auto* ps = fx->addComponent<ParticleSystem>();
  fx->addComponent<ExplosionDamage>();
  frames(2);
  EXPECT_TRUE(p->taken.empty()) << "nothing until the effect is activated";
  fx->setActive(true);
  frames(1);
  ASSERT_EQ(p->taken.size(), 1u);
  seconds(0.4f);
  EXPECT_TRUE(ps->isEmitting());
  seconds(0.2f);
  EXPECT_FALSE(ps->isEmitting());
  // The object is destroyed later, so it is looked up by handle; the raw pointer would dangle.
  const ObjectHandle h = fx->handle();
  // This reaches about 2.4 s after the blast, so a 2 s timeout counted from the blast itself would
  // already have removed the object.
  seconds(1.8f);
  EXPECT_NE(rt.resolve(h), nullptr) << "2 s after the emission stopped, not before";
  seconds(0.3f);
  EXPECT_EQ(rt.resolve(h), nullptr);
  EXPECT_EQ(p->taken.size(), 1u);
}

TEST_F(BlastTest, WithoutParticlesTheEffectGoesAfterItsTimeoutFromTheBlast) {
  GameObject* fx = rt.createObject("Explosion");
  fx->setActive(false);
  // Set before activation, so the countdown uses 1 s; the checks at 0.9 s and 1.1 s bracket it.
  fx->addComponent<ExplosionDamage>()->explosionTimeout = 1.0f;
  const ObjectHandle h = fx->handle();
  fx->setActive(true);
  seconds(0.9f);
  EXPECT_NE(rt.resolve(h), nullptr);
  seconds(0.2f);
  EXPECT_EQ(rt.resolve(h), nullptr);
}
