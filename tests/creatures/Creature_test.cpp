/*
 * Drives creatures through a small simulated world and checks what their input, locomotion, sound
 * and posing code leaves behind. Some tests hold keys and run whole frames, so that input sets the
 * animator's parameters, the animator changes state, and the state moves the body and sounds its
 * cues. Others set fields by hand and call readInput, PlaySound or pose directly, to see the
 * result of one call without a frame in between. The animator parameters "State", "Idle" and
 * "Onground" are the shared ground between both ways. Numbers are compared with hand-worked
 * values, so a changed rate or limit shows up here.
 */
#include "creatures/Creature.h"

#include <gtest/gtest.h>

#include <cmath>

#include "creatures/CreatureFixture.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/LODGroup.h"
#include "platform/render/SkinnedMeshRenderer.h"

using namespace stomp;
using stomp::test::animOf;
using stomp::test::CreatureWorld;
using stomp::test::current;

namespace {
constexpr float kStep = 0.02f;  // one physics step per frame
// Not a whole number of physics steps, so the rap_cs tests that use it run at a frame length that
// differs from the fixed step.
constexpr float kFrame = 1.0f / 60.0f;

// Runs until the creature's current state is `state` out of any blend; false if it never is.
bool runUntil(CreatureWorld& w, Creature* c, const std::string& state, float dt, int limit = 300) {
  // The check comes before the frame, so a creature already in the state costs no time. The
  // default limit is 300 frames, which is six seconds at kStep and five at kFrame. A state first
  // reached by the very last frame is not looked at and counts as a failure.
  for (int i = 0; i < limit; ++i) {
    if (current(c) == state && !animOf(c).isInTransition()) return true;
    w.rt.frame(dt);
  }
  return false;
}
}  // namespace

// [SECTION] fixed-step locomotion

TEST(Creature, CarnWalksWithWAndItsSpeedFollowsTheLerp) {
  CreatureWorld w;
  Creature* c = w.make("carn_cs");
  w.input().setKey("W", true);
  ASSERT_TRUE(runUntil(w, c, "Carn|Walk", kStep));
  EXPECT_EQ(animOf(c).getInteger("State"), 1);
  // The blend into the walk has already built up some speed. The closed formula below counts its
  // steps from zero, so the speed must start there.
  c->velZ = 0;
  for (int n = 1; n <= 30; ++n) {
    const float z0 = c->transform().position().z;
    w.rt.frame(kStep);
    // Each step closes a tenth of the gap to 0.3, leaving 0.9 to the power n of it. The first step
    // gives 0.03 and the second 0.057.
    const float expect = 0.3f * (1.0f - std::pow(0.9f, static_cast<float>(n)));
    ASSERT_NEAR(c->velZ, expect, 1e-5f) << "step " << n;
    // The distance is per step and not per second: velZ times scale, with no frame time in it,
    // using the speed as it stands after the step's update.
    ASSERT_NEAR(c->transform().position().z - z0, c->velZ * c->scale, 1e-5f) << "step " << n;
  }
}

TEST(Creature, CarnInWaterCoversThreeQuartersOfTheDistance) {
  CreatureWorld w;
  Creature* c = w.make("carn_cs");
  GameObject* water = w.rt.createObject("Water");
  // A trigger reports the overlap without pushing the creature out of the box.
  water->addComponent<BoxCollider>(Vec3(50, 10, 50))->isTrigger = true;
  w.input().setKey("W", true);
  w.frames(3, kStep);
  ASSERT_TRUE(c->onwater);
  // Water slows the animator as well as the travel, so that feet and ground stay in step.
  EXPECT_FLOAT_EQ(animOf(c).speed(), 0.75f);
  ASSERT_TRUE(runUntil(w, c, "Carn|Walk", kStep));
  const float z0 = c->transform().position().z;
  w.rt.frame(kStep);
  // velZ itself is not reduced by the water. The factor of 0.75 comes in when the speed is turned
  // into distance.
  EXPECT_NEAR(c->transform().position().z - z0, c->velZ * c->scale * 0.75f, 1e-5f);
  // Leaving the water gives the full speed back.
  water->setActive(false);
  // The box is switched off while the creature is still inside it, so the flag has to clear
  // without the creature walking out.
  w.frames(3, kStep);
  EXPECT_FALSE(c->onwater);
  EXPECT_FLOAT_EQ(animOf(c).speed(), 1.0f);
}

TEST(Creature, CarnRunsWithShiftAndWTowardsHalfASpeed) {
  CreatureWorld w;
  Creature* c = w.make("carn_cs");
  w.input().setKey("W", true);
  w.input().setKey("Left Shift", true);
  ASSERT_TRUE(runUntil(w, c, "Carn|Run", kStep));
  EXPECT_EQ(animOf(c).getInteger("State"), 3);
  // Three seconds of steps, enough for the gap to 0.5 to shrink below the tolerance of 0.001.
  w.frames(150, kStep);
  EXPECT_NEAR(c->velZ, 0.5f, 1e-3f);
}

TEST(Creature, PachyTurnsInPlaceWithStateFourForA) {
  CreatureWorld w;
  Creature* c = w.make("pachy_cs");
  w.input().setKey("A", true);
  w.frames(2, kStep);
  // Key schemes 1 and 2 answer A with 10, so 4 shows that this species reads its keys by another
  // scheme.
  EXPECT_EQ(animOf(c).getInteger("State"), 4);
  EXPECT_FLOAT_EQ(c->ang, 0.0f);  // standing: A does not turn
}

TEST(Creature, TurningFollowsEachRowsRate) {
  struct Case { const char* cls; float T, steer; };
  // One read from zero moves ang by T times steer: carn_cs gets 2 × 0.05 = 0.1 and arge_cs 0.5 ×
  // 0.025 = 0.0125.
  const Case cases[] = {{"carn_cs", 2, 0.05f}, {"galli_cs", 2, 0.1f}, {"comp_cs", 4, 0.025f}, {"dime_cs", 1.5f, 0.05f},
                        {"styra_cs", 1.5f, 0.025f}, {"kent_cs", 1, 0.05f}, {"arge_cs", 0.5f, 0.025f}};
  for (const Case& k : cases) {
    CreatureWorld w;
    Creature* c = w.make(k.cls);
    // This frame starts the scene before the key goes down, so no turn has built up when the
    // measured read happens.
    w.rt.frame(kStep);
    w.input().setKey("D", true);
    c->ang = 0;
    // A standing creature may ignore the turn keys, as pachy_cs does above, so some forward speed
    // is given before the read.
    c->velZ = 0.1f;
    c->readInput();
    EXPECT_NEAR(c->ang, k.T * k.steer, 1e-6f) << k.cls;
  }
}

TEST(Creature, IdleIsClearedWithNoKeyUnlessItHoldsTheRidingValue) {
  CreatureWorld w;
  Creature* rap = w.make("rap_cs");
  Creature* carn = w.make("carn_cs");
  animOf(rap).setInteger("Idle", 100);
  animOf(carn).setInteger("Idle", 100);
  // readInput is called directly, so no animation step runs between setting Idle and checking it.
  rap->readInput();
  carn->readInput();
  EXPECT_EQ(animOf(rap).getInteger("Idle"), 100);
  EXPECT_EQ(animOf(carn).getInteger("Idle"), 0);
  // The value of 100 survives only the absence of a key. An idle key still replaces it, here with
  // 2.
  w.input().setKey("E", true);
  rap->readInput();
  EXPECT_EQ(animOf(rap).getInteger("Idle"), 2);
}

// [SECTION] per-frame jump

TEST(Creature, RapJumpsUpLoopsInTheAirAndLands) {
  CreatureWorld w;
  Creature* c = w.make("rap_cs");
  w.frames(2, kFrame);
  w.input().setKey("Space", true);
  std::vector<std::string> seen;
  float top = 0;
  bool airborneOff = false;
  for (int i = 0; i < 400; ++i) {
    w.rt.frame(kFrame);
    // Space is let go after eleven frames, well before the landing, so that a held key cannot
    // start a second jump.
    if (i == 10) w.input().setKey("Space", false);
    const std::string s = current(c);
    // A state is recorded when it differs from the last one, so a loop lasting many frames adds
    // one entry and the list can be compared as a sequence.
    if (seen.empty() || seen.back() != s) seen.push_back(s);
    top = std::max(top, c->transform().position().y);
    if (s == "Rap|JumpLoop" && !animOf(c).getBool("Onground")) airborneOff = true;
    // The creature also begins in StandA. Asking for more than three entries keeps the loop from
    // stopping there before the jump has happened.
    if (s == "Rap|StandA" && seen.size() > 3) break;
  }
  const std::vector<std::string> want = {"Rap|StandA", "Rap|StandJumpUp", "Rap|JumpLoop", "Rap|StandJumpDown", "Rap|StandA"};
  EXPECT_EQ(seen, want);
  EXPECT_GT(top, 0.3f);
  EXPECT_TRUE(airborneOff);
  // One more second lets the body settle before its height is compared with the ground.
  w.frames(60, kFrame);
  EXPECT_NEAR(c->transform().position().y, 0.0f, 0.02f);
  EXPECT_TRUE(animOf(c).getBool("Onground"));
}

TEST(Creature, TheFixedStepJumpersRiseAndLandToo) {
  for (const char* cls : {"troo_cs", "galli_cs"}) {
    CreatureWorld w;
    Creature* c = w.make(cls);
    const std::string pre = std::string(c->row().prefix) + "|";
    w.frames(2, kStep);
    w.input().setKey("Space", true);
    float top = 0;
    bool landed = false, flew = false;
    for (int i = 0; i < 400 && !landed; ++i) {
      w.rt.frame(kStep);
      if (i == 10) w.input().setKey("Space", false);
      top = std::max(top, c->transform().position().y);
      // Being in the loop state is not enough: the creature's own ground flag must also be off in
      // that same frame.
      flew = flew || (current(c) == pre + "JumpLoop" && !c->Onground);
      // Reaching the landing state ends the loop. The return to the resting state is checked after
      // two more seconds, because its name differs by row.
      landed = current(c) == pre + "StandJumpDown";
    }
    EXPECT_TRUE(flew) << cls;
    EXPECT_TRUE(landed) << cls;
    EXPECT_GT(top, 0.2f) << cls;
    w.frames(100, kStep);
    EXPECT_EQ(current(c), pre + std::string(restState(c->row()))) << cls;
    EXPECT_NEAR(c->transform().position().y, 0.0f, 0.02f) << cls;
  }
}

// [SECTION] sounds

TEST(Creature, AFixedStepCueSoundsOncePerPassOfItsFrame) {
  CreatureWorld w;
  Creature* c = w.make("carn_cs");
  // The counter is set by hand and no frame runs, so the calls below see exactly this value.
  c->currframe = 6;
  c->PlaySound("Step", 6);
  c->PlaySound("Growl", 6);  // same counter value: only the first is heard
  c->PlaySound("Step", 6);
  ASSERT_EQ(c->played.size(), 1u);
  EXPECT_EQ(c->played[0].clip, "Medstep");
  // The volume varies from play to play, so its range is checked and not one number.
  EXPECT_GE(c->played[0].volume, 0.5f);
  EXPECT_LE(c->played[0].volume, 0.75f);
  c->currframe = 7;
  c->PlaySound("Nothing", 7);  // unknown: leaves the latch alone
  // Still on counter 7, so this would be silent if the unknown name before it had taken the latch.
  // The death cue also marks the creature dead.
  c->PlaySound("Die", 7);
  ASSERT_EQ(c->played.size(), 2u);
  EXPECT_EQ(c->played[1].clip, "Largestep");
  EXPECT_TRUE(c->isdead);
  c->onwater = true;
  c->currframe = 8;
  // The same cue name now gives a splash, because the clip is picked by onwater at the moment it
  // plays.
  c->PlaySound("Step", 8);
  EXPECT_EQ(c->played.back().clip, "Medsplash");
}

TEST(Creature, TheWalkCyclePlaysItsTwoStepsEveryLoopAndNoneWhileBlending) {
  CreatureWorld w;
  Creature* c = w.make("carn_cs");
  w.input().setKey("W", true);
  bool blendSilent = true;
  while (!(current(c) == "Carn|Walk" && !animOf(c).isInTransition())) {
    w.rt.frame(kStep);
    if (animOf(c).isInTransition()) {
      // During a blend the counter is held at 0 and the latch at -1, which matches no played
      // frame, so the new state begins with nothing marked as already heard.
      blendSilent = blendSilent && c->currframe == 0 && c->lastframe == -1;
    }
  }
  EXPECT_TRUE(blendSilent);
  c->played.clear();
  // 100 steps of 0.02 make two seconds. Over whole loops it does not matter where in the cycle the
  // count begins: two steps per loop give four.
  w.frames(100, kStep);  // two loops of the one-second walk
  int steps = 0;
  for (const auto& p : c->played) steps += p.clip == "Medstep";
  EXPECT_EQ(steps, 4);
}

TEST(Creature, RapStandDCallsOnItsThreeFramesOncePerLoop) {
  CreatureWorld w;
  Creature* c = w.make("rap_cs", /*ai=*/true);
  // Made with ai on, the creature does not take its keys from the keyboard, so an Idle value set
  // by hand is not cleared on the next frame.
  animOf(c).setInteger("Idle", 3);
  ASSERT_TRUE(runUntil(w, c, "Rap|StandD", kFrame));
  w.rt.frame(kFrame);  // the call on frame 1, stepped over by the blend, sounds here
  c->played.clear();
  w.frames(120, kFrame);  // one two-second loop
  int calls = 0;
  for (const auto& p : c->played) {
    // Other clips may be recorded in the same loop, so they are left out of the count.
    if (p.clip != "Rap4") continue;
    ++calls;
    EXPECT_GE(p.pitch, 0.9f);
    EXPECT_LE(p.pitch, 1.1f);
    EXPECT_FLOAT_EQ(p.volume, 0.75f);
  }
  EXPECT_EQ(calls, 3);
}

// [SECTION] posing

TEST(Creature, BalanceSettlesWithTheTurnBothWaysRound) {
  CreatureWorld w;
  Creature* carn = w.make("carn_cs");
  Creature* rap = w.make("rap_cs");
  for (int i = 0; i < 600; ++i) {
    // The turn is written again before every pose because posing may change it, and the balance
    // would then settle on another value.
    carn->ang = 2;
    rap->ang = 2;
    carn->pose();
    rap->pose();
  }
  EXPECT_NEAR(carn->balance, 16.0f, 1e-3f);
  // The same turn gives opposite signs in the two species, so the sign belongs to the species and
  // not to the turn.
  EXPECT_NEAR(rap->balance, -8.0f, 1e-3f);
}

TEST(Creature, LookIsClampedWithTheRollTakenBeforeOrAfter) {
  CreatureWorld w;
  Creature* carn = w.make("carn_cs");
  Creature* rap = w.make("rap_cs");
  carn->spineYaw = rap->spineYaw = 40;
  carn->spinePitch = rap->spinePitch = 6;
  carn->pose();
  rap->pose();
  EXPECT_FLOAT_EQ(carn->spineYaw, 25);
  // The roll is taken from the yaw of 40 before the clamp: 40 × 6 / 24 = 10. Taken after the clamp
  // to 25 it would be 6.25.
  EXPECT_FLOAT_EQ(carn->spineRoll, 40.0f * 6.0f / 24.0f);
  EXPECT_FLOAT_EQ(rap->spineYaw, 16);
  // Here the clamp to 16 comes first, so the roll is 16 × 6 / 24 = 4.
  EXPECT_FLOAT_EQ(rap->spineRoll, 16.0f * 6.0f / 24.0f);
}

TEST(Creature, LookingRightTurnsTheHeadRightOnTopOfTheAnimatedPose) {
  CreatureWorld w;
  Creature* c = w.make("carn_cs", true);
  w.rt.frame(kStep);
  Transform* head = c->bones(species::Bone::Head)[0];
  const float before = head->forward().x;
  c->spineYaw = 5;
  w.rt.frame(kStep);
  // Five bones take the full 5 degrees each: about 25 degrees to the right.
  EXPECT_GT(head->forward().x - before, std::sin(glm::radians(20.0f)));
  // The same look is given for a second frame. The bends must start from the animated pose again;
  // added to the last result they would reach about 50 degrees and break the limit of 30.
  c->spineYaw = 5;
  w.rt.frame(kStep);
  EXPECT_LT(head->forward().x - before, std::sin(glm::radians(30.0f)));  // no pile-up frame to frame
}

TEST(Creature, AWalkerSnapsToTheGroundAndAJumperCountsCentimetres) {
  CreatureWorld w;
  Creature* carn = w.make("carn_cs");
  carn->transform().setPosition(Vec3(0, 0.5f, 0));
  // A single pose brings the body down the whole half metre, with no fall in between.
  carn->pose();
  EXPECT_NEAR(carn->transform().position().y, 0.0f, 1e-5f);
  struct Case { float height; bool onGround; };
  // The limit for standing lies between four and six centimetres, so the two heights fall on
  // either side of it.
  for (const Case k : {Case{0.04f, true}, Case{0.06f, false}}) {
    Creature* rap = w.make("rap_cs", true);
    rap->transform().setPosition(Vec3(10, k.height, 0));
    // The body was moved by hand, so physics must be told before pose measures the height;
    // otherwise it could answer for the old position.
    PhysicsSystem::of(w.rt)->syncTransforms();
    rap->pose();
    EXPECT_EQ(animOf(rap).getBool("Onground"), k.onGround) << k.height;
  }
}

TEST(Creature, APitchedCarnivoreSlidesDownAndTurnsAway) {
  CreatureWorld w;
  Creature* c = w.make("carn_cs", true);
  c->transform().setRotation(eulerToQuat(Vec3(-30, 0, 0)));  // nose up
  const Vec3 p0 = c->transform().position();
  c->pose();
  const Vec3 moved = c->transform().position() - p0;
  // Negative along the body's forward: with the nose 30 degrees up, one pose moves the creature
  // 0.03 backwards, which is down the slope.
  EXPECT_NEAR(glm::dot(moved, c->transform().forward()), -0.03f, 0.002f);
  EXPECT_NEAR(c->ang, -0.1f, 1e-5f);  // towards -2 at 0.05
}

TEST(Creature, RestingStatesHoldTheBodyKinematic) {
  CreatureWorld w;
  Creature* c = w.make("carn_cs", true);
  auto* rb = c->gameObject().getComponent<Rigidbody>();
  // play switches at once without a blend, so the pose that follows already sees the new state.
  animOf(c).play("Carn|SleepLoop");
  c->pose();
  EXPECT_TRUE(rb->isKinematic());
  animOf(c).play("Carn|Walk");
  c->pose();
  // Pose must also take the hold off again, or the creature would stay kinematic after waking.
  EXPECT_FALSE(rb->isKinematic());
}

TEST(Creature, InfosNamesTheTrianglesOfTheLastVisibleRenderer) {
  CreatureWorld w;
  Creature* c = w.make("carn_cs", true);
  auto rends = c->gameObject().getComponentsInChildren<SkinnedMeshRenderer>(true);
  ASSERT_EQ(rends.size(), 3u);  // one body per level of detail
  // All three are hidden first, so the one shown next decides the count, whatever the level of
  // detail had chosen.
  for (auto* r : rends) r->setVisible(false);
  rends[1]->setVisible(true);
  c->pose();
  EXPECT_EQ(c->infos, std::to_string(rends[1]->sharedMesh()->triangleCount()) + " triangles");
}

// [SECTION] skins

TEST(Creature, ASkinChangeStaysOnItsOwnCreature) {
  CreatureWorld w;
  Creature* a = w.make("carn_cs", true);
  Creature* b = w.make("carn_cs", true);
  a->BodySkin = skinselect::SkinC;
  a->pose();
  b->pose();
  auto ra = a->gameObject().getComponentsInChildren<SkinnedMeshRenderer>(true);
  auto rb = b->gameObject().getComponentsInChildren<SkinnedMeshRenderer>(true);
  // Both creatures come from the same class. If the texture went into a material they share, the
  // second would change too and fail the next check.
  EXPECT_EQ(ra[0]->materials()[0]->mainTexture(), a->skin[2]);
  EXPECT_EQ(rb[0]->materials()[0]->mainTexture(), b->skin[0]);
}

TEST(Creature, SkinAndEyeIndicesBeyondTheirArraysAreKeptInside) {
  CreatureWorld w;
  Creature* c = w.make("carn_cs", true);
  // 7 and 40 lie past the ends of the arrays, and the last entry is expected in place of a read
  // beyond them.
  c->BodySkin = static_cast<skinselect>(7);
  c->EyesSkin = static_cast<eyesselect>(40);
  c->pose();
  auto r = c->gameObject().getComponentsInChildren<SkinnedMeshRenderer>(true)[0];
  EXPECT_EQ(r->materials()[0]->mainTexture(), c->skin.back());
  // Material 0 carries the body skin and material 1 the eyes, so the two indices are limited
  // separately.
  EXPECT_EQ(r->materials()[1]->mainTexture(), c->eyes.back());
}

TEST(Creature, ARendererWithOneMaterialGetsOnlyItsSkin) {
  CreatureWorld w;
  GameObject* o = w.rt.createObject("plain");
  o->addComponent<SkinnedMeshRenderer>(Mesh::box(), std::vector<std::shared_ptr<Material>>{Material::make("one")});
  Creature* c = w.make("carn_cs", true);
  o->setParent(&c->gameObject());
  w.warnings.clear();
  // The plain renderer was attached after the creature had been made, so awake is run again by
  // hand before the pose.
  c->awake();
  c->pose();
  // The message is built only when the check fails, so warnings[0] is not read from an empty list.
  EXPECT_TRUE(w.warnings.empty()) << w.warnings[0];
}

TEST(Creature, AForcedLevelOfDetailIsHandedBackOnAuto) {
  CreatureWorld w;
  Creature* c = w.make("carn_cs", true);
  auto* lod = c->gameObject().getComponent<LODGroup>();
  c->LodLevel = lodselect::Lod_1;
  c->pose();
  EXPECT_EQ(lod->forcedLOD(), 1);
  c->LodLevel = lodselect::Auto;
  c->pose();
  // -1 means that no level is forced and the group chooses for itself again.
  EXPECT_EQ(lod->forcedLOD(), -1);
  c->LodLevel = static_cast<lodselect>(5);  // past the last level: the last one, not a logged refusal
  w.warnings.clear();
  c->pose();
  EXPECT_EQ(lod->forcedLOD(), 2);
  EXPECT_TRUE(w.warnings.empty());
}

TEST(Creature, RapDiesWithItsTwoSoundsOnceAndRisesAlive) {
  CreatureWorld w;
  Creature* c = w.make("rap_cs", true);
  // Idle -1 leads to the death state, and ai keeps the keyboard from overwriting it.
  animOf(c).setInteger("Idle", -1);
  ASSERT_TRUE(runUntil(w, c, "Rap|Die", kFrame));
  c->played.clear();
  // 150 frames are two and a half seconds. Lying still must not repeat the cues, so each sound is
  // counted and not just looked for.
  w.frames(150, kFrame);  // the fall, and lying still past its end
  EXPECT_TRUE(c->isdead);
  int calls = 0, falls = 0;
  for (const auto& p : c->played) {
    calls += p.clip == "Rap6";
    falls += p.clip == "Smallstep";
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(falls, 1);
  // Setting Idle back to 0 is what brings the creature out of death and into Rise.
  animOf(c).setInteger("Idle", 0);
  ASSERT_TRUE(runUntil(w, c, "Rap|Rise", kFrame));
  w.frames(10, kFrame);
  EXPECT_FALSE(c->isdead);
  bool rose = false;
  for (const auto& p : c->played) rose = rose || p.clip == "Rap2";
  EXPECT_TRUE(rose);
}
