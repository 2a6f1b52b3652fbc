/*
 * Checks how an enemy's state holders and animation clips are switched by its distance to the
 * object tagged "PlayerNinja". The component decides at the start and again every three seconds,
 * so the tests move or activate the player between checks and look just before and just after one.
 * vypni2 ends the switching for good.
 */
#include "rampage/zapniEnemy.h"

#include <gtest/gtest.h>

#include "platform/animation/LegacyAnimation.h"
#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

// The enemy stands at the origin, so the given distance is simply the player's x. The player
// exists before the build bracket opens, so the enemy's first check can already find it. "Body" is
// a child that must never be switched.
struct Enemy {
  Runtime rt;
  GameObject* ninja;
  GameObject* enemy;
  GameObject* states;
  GameObject* animStates;
  GameObject* other;
  LegacyAnimation* clips;
  zapniEnemy* z;

  explicit Enemy(float distance) {
    ninja = rt.createObject("Ninja");
    ninja->setTag("PlayerNinja");
    ninja->transform().setPosition(Vec3(distance, 0, 0));
    rt.beginBuild();
    enemy = rt.createObject("Enemy");
    clips = enemy->addComponent<LegacyAnimation>();
    states = rt.createObject("States", enemy);
    animStates = rt.createObject("AnimationStates", enemy);
    other = rt.createObject("Body", enemy);
    z = enemy->addComponent<zapniEnemy>();
    rt.endBuild();
  }
  void run(float s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) rt.frame(1.0f / 60.0f);
  }
  bool on() const { return states->activeSelf() && animStates->activeSelf() && clips->enabled(); }
  // Not the opposite of on(): an enemy with only some of its three parts switched is neither on
  // nor off, and fails both checks.
  bool off() const { return !states->activeSelf() && !animStates->activeSelf() && !clips->enabled(); }
};

}  // namespace

TEST(zapniEnemy, StatesAndClipsAreOffBeyondFifteenUnitsAndOnWithin) {
  struct Case {
    float distance;
    bool on;
  };
  // Exactly 15.0 counts as out of range.
  for (const Case& c : std::vector<Case>{{20.0f, false}, {14.0f, true}, {15.0f, false}, {3.0f, true}}) {
    SCOPED_TRACE(c.distance);
    Enemy e(c.distance);
    e.run(0.1f);
    EXPECT_EQ(e.z->zaply, c.on);
    EXPECT_TRUE(c.on ? e.on() : e.off());
    EXPECT_TRUE(e.other->activeSelf()) << "only the state holders are switched";
  }
}

TEST(zapniEnemy, FollowsThePlayerEveryThreeSecondsUntilVypni2) {
  Enemy e(30.0f);
  e.run(0.5f);
  ASSERT_TRUE(e.off());
  e.ninja->transform().setPosition(Vec3(5, 0, 0));
  // Up to here 2.5 s have passed, before the second check; one more second takes it to 3.5 s.
  e.run(2.0f);
  EXPECT_TRUE(e.off()) << "switched before the next 3 s check";
  e.run(1.0f);
  EXPECT_TRUE(e.on());
  e.z->vypni2();
  EXPECT_TRUE(e.off());
  // Long enough for at least two more checks with the player still 5 units away.
  e.run(7.0f);
  EXPECT_TRUE(e.off()) << "a check switched it on again after vypni2";
}

TEST(zapniEnemy, WithoutAPlayerNinjaTheCharacterStaysOff) {
  Runtime rt;
  GameObject* enemy = rt.createObject("Enemy");
  GameObject* states = rt.createObject("States", enemy);
  auto* z = enemy->addComponent<zapniEnemy>();
  // 400 frames are about 6.7 s, so later checks also run without a player. This enemy has no clips
  // and no "AnimationStates" child either, and the component has to cope with that.
  for (int i = 0; i < 400; ++i) rt.frame(1.0f / 60.0f);
  EXPECT_FALSE(z->zaply);
  EXPECT_FALSE(states->activeSelf());
}

TEST(zapniEnemy, FindsAPlayerNinjaThatAppearsAfterTheSceneStarts) {
  Runtime rt;
  rt.beginBuild();
  GameObject* enemy = rt.createObject("Enemy");
  GameObject* states = rt.createObject("States", enemy);
  auto* z = enemy->addComponent<zapniEnemy>();
  GameObject* ninja = rt.createObject("Ninja");
  ninja->setTag("PlayerNinja");
  ninja->transform().setPosition(Vec3(4, 0, 0));
  ninja->setActive(false);
  rt.endBuild();
  for (int i = 0; i < 60; ++i) rt.frame(1.0f / 60.0f);
  ASSERT_FALSE(z->zaply);
  ninja->setActive(true);  // as the town's dinosaur is, about 2 s in
  // 2.5 s after the first second reaches 3.5 s, past the next check. Until it was activated, the
  // player did not count although it was only 4 units away.
  for (int i = 0; i < 150; ++i) rt.frame(1.0f / 60.0f);
  EXPECT_TRUE(z->zaply);
  EXPECT_TRUE(states->activeSelf());
}
