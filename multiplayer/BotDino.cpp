#include "multiplayer/BotDino.h"

#include <algorithm>
#include <cmath>

#include "multiplayer/BotFiller.h"
#include "multiplayer/PlayerDamage.h"
#include "platform/ai/NavCrowd.h"
#include "platform/controls/Joystick.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace stomp {

namespace {

// A field of another subsystem's component, read through its field table.
template <class T>
T fieldOf(const Component* c, std::string_view name, T fallback) {
  if (!c) return fallback;
  const Field* f = c->fields().find(name);
  if (!f) return fallback;
  const Value v = f->read(*c);
  return std::holds_alternative<T>(v) ? std::get<T>(v) : fallback;
}

const char* goalName(BotGoal g) {
  switch (g) {
    case BotGoal::Wreck: return "Wreck";
    case BotGoal::Food: return "Food";
    case BotGoal::Chase: return "Chase";
    case BotGoal::BackOff: return "BackOff";
    default: return "Roam";
  }
}

float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

constexpr float kFoodRange = 35.0f;
constexpr float kWreckRange = 60.0f;
constexpr float kBackOffRange = 18.0f;
constexpr float kCornerReach = 2.0f;
constexpr double kGraceSeconds = 3.0;

}  // namespace

BotGoal chooseBotGoal(const BotView& v, float backOffHealth) {
  if (v.enemyDistance >= 0.0f && v.enemyDistance < kBackOffRange && v.health < backOffHealth) return BotGoal::BackOff;
  if (!v.bonus && v.foodDistance >= 0.0f && (v.enemyDistance < 0.0f || v.foodDistance < v.enemyDistance))
    return BotGoal::Food;
  if (v.enemyDistance >= 0.0f) return BotGoal::Chase;
  if (v.wreckDistance >= 0.0f) return BotGoal::Wreck;
  return BotGoal::Roam;
}

Vec2Stick botStick(float headingErrorDegrees, float distance, bool charge) {
  Vec2Stick s;
  if (!std::isfinite(headingErrorDegrees) || !std::isfinite(distance)) return s;
  s.x = std::clamp(headingErrorDegrees / 35.0f, -1.0f, 1.0f);
  const float off = std::fabs(headingErrorDegrees);
  // Ahead past the ramming threshold of 0.6 when roughly facing the goal; slow, turning on
  // the spot, when it lies behind.
  s.y = off < 50.0f ? (charge || distance > 3.0f ? 1.0f : 0.5f) : off < 100.0f ? 0.4f : 0.15f;
  return s;
}

void BotDino::registerFields(FieldBuilder<BotDino>& f) {
  f.add("skill", &BotDino::skill)
      .add("goal", &BotDino::goal)
      .add("targetName", &BotDino::targetName)
      .add("wrecks", &BotDino::wrecks)
      .add("strikes", &BotDino::strikes)
      .add("at", &BotDino::at)
      .add("travelled", &BotDino::travelled);
}

void BotDino::start() {
  if (const auto* crowd = runtime().findComponent<NavCrowd>()) nav_ = crowd->mesh().get();
  stuckFrom_ = transform().position();
  stuckSince_ = runtime().time().time;
  // A bot just in looks round before it strikes anyone.
  graceUntil_ = stuckSince_ + kGraceSeconds;
  huntFrom_ = stuckSince_ + botSkill(skill).huntSeconds;
}

// [SECTION] looking round

bool BotDino::standing(GameObject& o) const {
  if (!o.activeInHierarchy()) return false;
  if (const Component* house = o.getComponent("Destrukce_domu")) return !fieldOf<bool>(house, "dead", true);
  if (o.compareTag("auto")) return true;
  const std::string& t = o.tag();
  return t == "wood" || t == "voda" || t == "exploze";
}

void BotDino::refreshTown() {
  Runtime& rt = runtime();
  wreckable_.clear();
  food_.clear();
  for (const char* tag : {"Rigid", "auto", "exploze", "voda"})
    for (GameObject* o : rt.findAllWithTag(tag)) wreckable_.push_back(o->handle());
  for (GameObject* o : rt.findAllWithTag("zradlo")) food_.push_back(o->handle());
}

GameObject* BotDino::nearestOf(const std::vector<ObjectHandle>& list, float range, float& distance) {
  GameObject* best = nullptr;
  distance = -1.0f;
  const Vec3 p = transform().position();
  const double now = runtime().time().time;
  for (ObjectHandle h : list) {
    GameObject* o = runtime().resolve(h);
    if (!o || (!standing(*o) && !(o->compareTag("zradlo") && o->activeInHierarchy()))) continue;
    if (h == skip_ && now < skipUntil_) continue;
    const float d = flatDistance(p, o->transform().position());
    if (d <= range && (!best || d < distance)) best = o, distance = d;
  }
  return best;
}

GameObject* BotDino::nearestEnemy(float range, float& distance) {
  Runtime& rt = runtime();
  const BotFiller* room = filler.get();
  GameObject* best = nullptr;
  distance = -1.0f;
  const Vec3 p = transform().position();
  // On the master: its own player's dinosaur ("Player"), the others' copies ("Remote") and
  // the other bots.
  for (const char* tag : {"Player", "Remote", "Bot"})
    for (GameObject* o : rt.findAllWithTag(tag)) {
      if (o == &gameObject() || !o->activeInHierarchy()) continue;
      const auto* pd = o->getComponent<PlayerDamage>();
      if (!pd || pd->weKilled) continue;
      if (room && room->mates(gameObject(), *o)) continue;
      const float d = flatDistance(p, o->transform().position());
      if (d <= range && (!best || d < distance)) best = o, distance = d;
    }
  return best;
}

void BotDino::think() {
  Runtime& rt = runtime();
  const double now = rt.time().time;
  const BotSkill s = botSkill(skill);
  nextThink_ = now + s.thinkSeconds;
  if (now >= nextTown_) {
    refreshTown();
    nextTown_ = now + 3.0;
  }
  const auto* pd = gameObject().getComponent<PlayerDamage>();
  const Component* k = gameObject().getComponent("kozaskript");
  BotView v;
  v.health = pd && pd->hp > 0.0f ? pd->currentHp / pd->hp : 1.0f;
  v.bonus = fieldOf<bool>(k, "Bonus", false);
  float enemyAt = -1.0f, foodAt = -1.0f, wreckAt = -1.0f;
  GameObject* enemy = nearestEnemy(s.chaseRange, enemyAt);
  // A while without a fight, it goes looking for one wherever the others are.
  if (!enemy && now >= huntFrom_) enemy = nearestEnemy(1e6f, enemyAt);
  if (enemy && enemyAt <= s.chaseRange) huntFrom_ = now + s.huntSeconds;
  GameObject* food = nearestOf(food_, kFoodRange, foodAt);
  GameObject* wreck = nearestOf(wreckable_, kWreckRange, wreckAt);
  v.enemyDistance = enemyAt, v.foodDistance = foodAt, v.wreckDistance = wreckAt;
  kind_ = chooseBotGoal(v, s.backOffHealth);
  GameObject* target = kind_ == BotGoal::Chase ? enemy : kind_ == BotGoal::Food ? food : kind_ == BotGoal::Wreck ? wreck : nullptr;
  const Vec3 p = transform().position();
  if (kind_ == BotGoal::BackOff && enemy) {
    // Away from the enemy, to a point of the surface on the far side.
    Vec3 away = p - enemy->transform().position();
    away.y = 0.0f;
    away = glm::length(away) > 0.01f ? glm::normalize(away) : transform().forward();
    goalPoint_ = p + away * 20.0f;
    target = nullptr;
  } else if (target) {
    goalPoint_ = target->transform().position();
  } else if (!hasGoal_ || flatDistance(p, goalPoint_) < 4.0f) {
    Vec3 q;
    goalPoint_ = nav_ && nav_->randomPointAround(rt.random(), p, 40.0f, 0, &q) ? q : p + transform().forward() * 15.0f;
  }
  hasGoal_ = true;
  target_ = target ? target->handle() : ObjectHandle{};
  targetName = target ? target->name() : std::string();
  goal = goalName(kind_);
  // A path again when the goal has moved or the last one is old.
  if (nav_ && (flatDistance(pathGoal_, goalPoint_) > 3.0f || now >= nextPath_ || path_.empty())) {
    if (!nav_->findPath(p, goalPoint_, 6.0f, path_)) path_.clear();
    corner_ = 0;
    pathGoal_ = goalPoint_;
    nextPath_ = now + 2.0;
  }
  // The bank of the dinosaur's own score reaches the room's list.
  const int banked = fieldOf<int>(k, "konecnySkore", 0);
  if (banked != lastBanked_) {
    lastBanked_ = banked;
    if (BotFiller* room = filler.get()) room->botBanked(gameObject().name(), banked);
  }
}

// [SECTION] steering and striking

void BotDino::strike() {
  Runtime& rt = runtime();
  const double now = rt.time().time;
  if (now < nextStrike_) return;
  Component* k = gameObject().getComponent("kozaskript");
  if (!k || fieldOf<bool>(k, "attackk", true)) return;
  k->call("attack");
  // A strike lasts its species' attack; a lesser bot waits longer before the next.
  nextStrike_ = now + fieldOf<float>(k, "dobaUtoku", 2.7f) + (2 - skill) * 0.8;
  if (kind_ == BotGoal::Chase) ++strikes;
  else ++wrecks;
}

void BotDino::steer(float dt) {
  Joystick* j = stick.get();
  if (!j) return;
  Runtime& rt = runtime();
  const double now = rt.time().time;
  const Vec3 p = transform().position();
  GameObject* target = rt.resolve(target_);
  if (target) goalPoint_ = target->transform().position();

  // The next corner of the path, or the goal itself once the path is walked (a house stands
  // off the surface: the path ends at its door, and the last metres are straight at it).
  while (corner_ < path_.size() && flatDistance(p, path_[corner_]) < kCornerReach) ++corner_;
  const float toGoal = flatDistance(p, goalPoint_);
  Vec3 aim = corner_ < path_.size() && toGoal > 6.0f ? path_[corner_] : goalPoint_;
  Vec3 want = aim - p;
  want.y = 0.0f;
  const Vec3 fwd = transform().forward();
  float error = 0.0f;
  if (glm::length(want) > 0.01f) {
    const float a = std::atan2(want.x, want.z), b = std::atan2(fwd.x, fwd.z);
    error = glm::degrees(std::remainder(a - b, 6.2831853f));
  }
  const bool charge = kind_ == BotGoal::Wreck || kind_ == BotGoal::Chase;
  Vec2Stick s = botStick(error, toGoal, charge);

  // Stuck against a wall or a house: back up and turn for a moment, then pass the target by.
  if (now < reverseUntil_) {
    s.y = -1.0f, s.x = 1.0f;
  } else if (now - stuckSince_ > 2.0) {
    if (flatDistance(p, stuckFrom_) < 1.0f && kind_ != BotGoal::Wreck) {
      reverseUntil_ = now + 0.7;
      skip_ = target_;
      skipUntil_ = now + 10.0;
      path_.clear();
      hasGoal_ = false;
    }
    stuckFrom_ = p;
    stuckSince_ = now;
  }
  const BotSkill sk = botSkill(skill);
  if ((kind_ == BotGoal::Chase && now >= graceUntil_ && toGoal < sk.attackRange && std::fabs(error) < sk.aimDegrees) ||
      (kind_ == BotGoal::Wreck && target && toGoal < 9.0f))
    strike();
  (void)dt;
  j->scriptInput(Vec2(s.x, s.y));
}

void BotDino::update() {
  Runtime& rt = runtime();
  const Vec3 p = transform().position();
  if (at != Vec3(0.0f)) travelled += flatDistance(at, p);
  at = p;
  const auto* pd = gameObject().getComponent<PlayerDamage>();
  const BotFiller* room = filler.get();
  // Dead, or the round is over: hands off the stick.
  if ((pd && pd->weKilled) || (room && room->roundOver())) {
    if (Joystick* j = stick.get()) j->scriptRelease();
    return;
  }
  if (rt.time().time >= nextThink_) think();
  steer(rt.time().deltaTime);
}

}  // namespace stomp
