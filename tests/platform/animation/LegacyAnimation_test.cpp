/*
 * Plays keyframed clips on a live Runtime and checks where the animated objects and named curves
 * end up. The shared Panel holds two clips, one that runs once and one that loops; a test starts a
 * clip by name and steps frames of 0.1 s, so each expected number is a linear blend at a known
 * clip time. The automatic-play test builds its own scene, because there the clip has to be set up
 * before the build phase ends.
 */
#include "platform/animation/LegacyAnimation.h"

#include <gtest/gtest.h>

#include "platform/animation/AnimationSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

// Members initialise in declaration order, so the runtime exists before the system and objects
// made from it. The label is a child of obj, which is what lets the clip path "label" find it.
struct Panel {
  Runtime rt;
  AnimationSystem* sys = rt.addSystem<AnimationSystem>();
  GameObject* obj = rt.createObject("objDole");
  GameObject* label = rt.createObject("label", obj);
  LegacyAnimation* player = obj->addComponent<LegacyAnimation>();

  Panel() {
    LegacyClip out;
    out.name = "LabelDole";
    // An empty path animates the object that carries the player; "label" further down names a
    // child.
    out.position("", 0.0f, Vec3(0, 0, 0)).position("", 1.0f, Vec3(0, -100, 0));
    out.curve("alpha", 0.0f, 1.0f).curve("alpha", 1.0f, 0.0f);
    player->addClip(out);
    LegacyClip spin;
    spin.name = "spin";
    spin.wrap = WrapMode::Loop;
    spin.eulerAngles("label", 0.0f, Vec3(0, 0, 0)).eulerAngles("label", 0.5f, Vec3(0, 90, 0));
    spin.scale("label", 0.0f, Vec3(1)).scale("label", 0.5f, Vec3(2));
    player->addClip(spin);
  }
  void run(int frames, float dt = 0.1f) {
    for (int i = 0; i < frames; ++i) rt.frame(dt);
  }
};

}  // namespace

TEST(LegacyAnimation, PlaysKeyframesAndStopsAtTheEndOfAOnceClip) {
  Panel p;
  EXPECT_FALSE(p.player->isPlaying());
  ASSERT_TRUE(p.player->play("LabelDole"));
  // Five frames reach 0.5 s of a 1 s clip, halfway between the keys: y is -50 and alpha 0.5.
  p.run(5);
  EXPECT_NEAR(p.obj->transform().localPosition().y, -50.0f, 1e-3f);
  EXPECT_NEAR(p.player->value("alpha"), 0.5f, 1e-4f);
  EXPECT_TRUE(p.player->isPlaying("LabelDole"));
  EXPECT_FALSE(p.player->isPlaying("spin"));
  // Eleven frames make 1.1 s, past the end, and the values rest exactly on the last keys.
  p.run(6);
  EXPECT_FALSE(p.player->isPlaying());
  EXPECT_FLOAT_EQ(p.obj->transform().localPosition().y, -100.0f);
  EXPECT_FLOAT_EQ(p.player->value("alpha"), 0.0f);
}

TEST(LegacyAnimation, LoopingClipWrapsAndDrivesAChildByPath) {
  Panel p;
  p.player->play("spin");
  p.run(7);  // 0.7 s: 0.2 s into the second pass
  EXPECT_TRUE(p.player->isPlaying("spin"));
  // 0.2 s of a 0.5 s pass is 0.4 of the way: 0.4 × 90 = 36 degrees, and the scale is 1 + 0.4.
  EXPECT_NEAR(p.label->transform().localEulerAngles().y, 36.0f, 0.05f);
  EXPECT_NEAR(p.label->transform().localScale().x, 1.4f, 1e-4f);
}

TEST(LegacyAnimation, PlayRestartsAndSwitchesClipsAndUnknownNamesChangeNothing) {
  Panel p;
  p.player->play("LabelDole");
  p.run(3);
  // Playing the current clip again rewinds it and applies the first key at once, with no frame in
  // between.
  p.player->play("LabelDole");
  EXPECT_FLOAT_EQ(p.player->time(), 0.0f);
  EXPECT_FLOAT_EQ(p.obj->transform().localPosition().y, 0.0f);
  LogCapture log;
  EXPECT_FALSE(p.player->play("LAbelDoleZnova"));
  EXPECT_TRUE(log.contains("no clip 'LAbelDoleZnova'"));
  EXPECT_TRUE(p.player->isPlaying("LabelDole"));
}

TEST(LegacyAnimation, ADisabledPlayerFreezesWhereItIs) {
  Panel p;
  p.player->play("LabelDole");
  p.run(2);
  p.player->setEnabled(false);
  // These 2 s would outlast the clip if time still ran. The player keeps its state while disabled,
  // so it resumes from 0.2 s.
  p.run(20);
  EXPECT_NEAR(p.obj->transform().localPosition().y, -20.0f, 1e-3f);
  EXPECT_TRUE(p.player->isPlaying());
  p.player->setEnabled(true);
  p.run(1);
  EXPECT_NEAR(p.obj->transform().localPosition().y, -30.0f, 1e-3f);
}

TEST(LegacyAnimation, BoundValuesReceiveEverySampleAndPlayIsANamedOperation) {
  Panel p;
  std::vector<float> seen;
  p.player->bindValue("alpha", [&](float v) { seen.push_back(v); });
  EXPECT_EQ(p.player->call("play", {std::string("LabelDole")}), CallStatus::Ok);
  p.run(2);
  // The samples are 1.0, 0.9 and 0.8.
  ASSERT_EQ(seen.size(), 3u);  // the start of play, then one per frame
  EXPECT_NEAR(seen[2], 0.8f, 1e-4f);
  EXPECT_EQ(p.player->call("stop"), CallStatus::Ok);
  EXPECT_FALSE(p.player->isPlaying());
}

TEST(LegacyAnimation, PlaysAutomaticallyWhenTheSceneStarts) {
  Runtime rt;
  rt.addSystem<AnimationSystem>();
  rt.beginBuild();
  GameObject* cam = rt.createObject("Main Camera");
  auto* player = cam->addComponent<LegacyAnimation>();
  LegacyClip c;
  c.name = "MenuKamera";
  c.position("", 0.0f, Vec3(0)).position("", 2.0f, Vec3(10, 0, 0));
  player->addClip(c);
  // The clip, its name and the flag are all set before endBuild, so they are in place when the
  // scene starts.
  player->defaultClip = "MenuKamera";
  player->playAutomatically = true;
  rt.endBuild();
  rt.frame(0.5f);
  EXPECT_TRUE(player->isPlaying("MenuKamera"));
  EXPECT_GT(cam->transform().position().x, 0.0f);
}
