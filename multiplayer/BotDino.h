#pragma once
// A bot's play, on the master's copy of its dinosaur: it looks round every few tenths of a
// second and then steers the dinosaur's own stick along a path of the town's navigation
// surface and presses its attack, as a player would. It backs off from a near enemy at low
// health, goes for food when it has no speed bonus, chases and strikes the nearest enemy in
// range, and otherwise roams to the nearest house, car or prop and wrecks it.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class BotFiller;
class Joystick;
class NavMesh;

// What a bot does next, from what it sees; kept apart from the steering so it can be checked.
enum class BotGoal { Roam, Wreck, Food, Chase, BackOff };
struct BotView {
  float health = 1.0f;        // share of full health
  bool bonus = false;         // a speed bonus runs
  float enemyDistance = -1;   // nearest enemy in chase range, -1: none
  float foodDistance = -1;    // nearest food, -1: none
  float wreckDistance = -1;   // nearest standing house, car or prop, -1: none
};
BotGoal chooseBotGoal(const BotView& v, float backOffHealth);
// The stick for a heading error (degrees, positive to the right) and the distance left:
// turn in proportion, full ahead when roughly facing the way, slow while turning hard.
struct Vec2Stick {
  float x = 0.0f, y = 0.0f;
};
Vec2Stick botStick(float headingErrorDegrees, float distance, bool charge);

class BotDino : public Component {
  STOMP_COMPONENT(BotDino)
 public:
  static void registerFields(FieldBuilder<BotDino>& fields);

  int skill = 1;
  Ref<BotFiller> filler;
  Ref<Joystick> stick;
  // Read back for inspection.
  std::string goal = "Roam";
  std::string targetName;
  int wrecks = 0;    // strikes at houses, cars and props
  int strikes = 0;   // strikes at enemies
  Vec3 at{0.0f};          // where it stands
  float travelled = 0.0f; // metres walked since it came in

  void start() override;
  void update() override;

 private:
  void think();
  void steer(float dt);
  void strike();
  GameObject* nearestEnemy(float range, float& distance);
  GameObject* nearestOf(const std::vector<ObjectHandle>& list, float range, float& distance);
  void refreshTown();
  bool standing(GameObject& o) const;
  Vec3 goalPoint_{0.0f};
  bool hasGoal_ = false;
  ObjectHandle target_;
  BotGoal kind_ = BotGoal::Roam;
  std::vector<Vec3> path_;
  size_t corner_ = 0;
  Vec3 pathGoal_{0.0f};
  double nextThink_ = 0.0, nextTown_ = 0.0, nextStrike_ = 0.0, nextPath_ = 0.0;
  Vec3 stuckFrom_{0.0f};
  double stuckSince_ = 0.0, reverseUntil_ = 0.0, graceUntil_ = 0.0, huntFrom_ = 0.0;
  ObjectHandle skip_;  // a target it could not reach, passed over for a while
  double skipUntil_ = 0.0;
  std::vector<ObjectHandle> wreckable_, food_;
  int lastBanked_ = 0;
  const NavMesh* nav_ = nullptr;
};

}  // namespace stomp
