/*
 * Runs the player's dinosaur and the game around it: attacks, contacts, scoring, the food bonus,
 * the clock, pausing and the ending. Other objects talk to it through two store keys: Smycka()
 * collects points left under one and publishes the charging state under the other. Points gather
 * in a combo of sum and multiplier, which vypniDolniLabel2() adds to the total. In single-player
 * odpocet() releases the clock, update() runs it down and endGame() commits the result through
 * bankGame(). Delayed steps are invoked by the names given in registerOperations().
 */
#include "rampage/kozaskript.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/animation/Animator.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/controls/Joystick.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/gui/Widgets.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkedObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/store/PrefsStore.h"
#include "rampage/Destrukce_domu.h"
#include "rampage/Blast.h"
#include "rampage/SelectDifficulty.h"
#include "rampage/vypniPostavu.h"
#include "vocabulary/Progression.h"
#include "vocabulary/Roster.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

// [SECTION] helpers

namespace {

// Stick speeds before the food bonus: with a bonus of 2, walking gives 17 and attacking 26.
constexpr float kWalkSpeed = 8.5f;
constexpr float kAttackSpeed = 13.0f;

// Scores stop at the largest int: a stored bonus may be anything another copy or an old file wrote.
int saturated(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// Tags that earn combo points when rammed. "wood" is also what a burst "voda" or "exploze" object
// becomes, so it goes on scoring after its effect has been spent.
bool isRammable(const std::string& tag) {
  return tag == "wood" || tag == "voda" || tag == "exploze" || tag == "male" || tag == "female";
}

}  // namespace

// Looks the attack up by the single-player object name. An unknown name gets 1 second and a lunge
// of 15; a negative lunge in the table means the value set in the scene is kept.
AttackTiming attackTimingFor(const std::string& name, float sceneLunge) {
  const int i = rosterIndexOfObject(name);
  if (i < 0) return {1.0f, 15.0f};
  const RosterAttack& a = kRosterAttacks[static_cast<size_t>(i)];
  return {a.dobaUtoku, a.rychlostUtoku < 0.0f ? sceneLunge : a.rychlostUtoku};
}

// Fractions are cut off, so 210 gives "3:30" and 59.9 gives "0:59". Minutes wrap after an hour:
// 3600 gives "0:00".
std::string timeText(float t) {
  const int seconds = static_cast<int>(std::floor(std::fmod(t, 60.0f)));
  const int minutes = static_cast<int>(std::floor(std::fmod(t / 60.0f, 60.0f)));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d", minutes, seconds);
  return buf;
}

// Stored experience is a share of a level. With 0.8 stored, a gain of 0.3 makes 1.1, which raises
// the level by one and leaves 0.1. One call adds at most one level, so the gain must stay below 1
// for the remainder to be a share again.
GameEnd bankGame(PrefsStore& s, int score, float gain) {
  // One durable commit. Inside it the reads see the stored values, so a best score banked by
  // another copy of the game is compared with, and its experience added to.
  PrefsStore::Transaction banking(s);
  GameEnd g;
  g.score = score;
  g.gain = gain;
  // Compared before the write below; equalling the old best does not count as a new one.
  g.newBest = s.GetInt(keys::skore) < score;
  if (g.newBest) s.SetInt(keys::skore, score);
  g.levelBefore = s.GetInt(keys::level);
  g.levelAfter = g.levelBefore;
  const float e = s.GetFloat(keys::xp) + gain;
  if (e >= 1.0f) {
    g.xp = e - 1.0f;
    g.levelAfter = addLevels(g.levelBefore, 1);
    s.SetFloat(keys::xp, g.xp);
    s.SetInt(keys::level, g.levelAfter);
  } else {
    g.xp = e;
    s.SetFloat(keys::xp, e);
  }
  // Read after the possible write, so it is the higher of the old best and this score.
  g.best = s.GetInt(keys::skore);
  return g;
}

int bankGameEnd(PrefsStore& s, int score, float gain) { return bankGame(s, score, gain).best; }

namespace {

// Rounds to whole percent, so 0.347 becomes 35, and keeps the text within 0 to 100.
int percent(float share) { return std::clamp(static_cast<int>(std::lround(share * 100.0f)), 0, 100); }

}  // namespace

// Builds four lines: score, best score, experience, and then either the new level or the progress
// towards the next. endGame() puts them into konecRadky by index, so their order decides which
// label shows what.
std::vector<std::string> gameOverLines(const GameEnd& g) {
  std::vector<std::string> lines;
  lines.push_back("THIS GAME: " + std::to_string(g.score));
  lines.push_back(g.newBest ? std::string("NEW BEST SCORE!") : "BEST SCORE " + std::to_string(g.best) + " STANDS");
  lines.push_back("EXPERIENCE +" + std::to_string(percent(g.gain)) + "% OF A LEVEL");
  if (g.levelAfter > g.levelBefore) {
    std::vector<std::string> names;
    for (int i = 0; i < kRosterSize; ++i) {
      const int need = kLevelReq[static_cast<size_t>(i)];
      const std::string name = upperCase(kMenuNames[static_cast<size_t>(i)]);
      // Lists what this game unlocked: a requirement above the old level and up to the new one.
      // Going from 3 to 4 picks the entries that need 4. Entries that share a menu name are listed
      // once.
      if (need > g.levelBefore && need <= g.levelAfter && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    }
    // Three names read "LEVEL 4 REACHED: A, B AND C UNLOCKED"; with two, " AND " alone joins them.
    // Without a name the line stops after REACHED.
    std::string line = "LEVEL " + std::to_string(g.levelAfter) + " REACHED";
    for (size_t i = 0; i < names.size(); ++i)
      line += (i == 0 ? ": " : i + 1 == names.size() ? " AND " : ", ") + names[i];
    if (!names.empty()) line += " UNLOCKED";
    lines.push_back(line);
  } else {
    lines.push_back("LEVEL " + std::to_string(g.levelAfter) + ": " + std::to_string(percent(g.xp)) + "% OF THE WAY TO LEVEL " +
                    std::to_string(addLevels(g.levelAfter, 1)));
  }
  return lines;
}

std::string bonusText(float factor, int secondsLeft) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "SPEED BONUS x%.1f  %d s", static_cast<double>(factor), secondsLeft);
  return buf;
}

void kozaskript::registerOperations(OperationBuilder<kozaskript>& ops) {
  // These strings are what invoke(), cancelInvoke() and callers by name use, so a renamed method
  // must keep its string or have those uses changed with it.
  ops.add("pohyb", &kozaskript::pohyb)
      .add("pohyb2", &kozaskript::pohyb2)
      .add("attack", &kozaskript::attack)
      .add("attack2", &kozaskript::attack2)
      .add("pauza", &kozaskript::pauza)
      .add("tomenu", &kozaskript::tomenu)
      .add("ReklamaFalse", &kozaskript::ReklamaFalse)
      .add("reklama", &kozaskript::reklama)
      .add("PridatScoreDomy", &kozaskript::PridatScoreDomy)
      .add("exploze", &kozaskript::exploze)
      .add("bekot", &kozaskript::bekot)
      .add("skokDisabled", &kozaskript::skokDisabled)
      .add("DoselBonus", &kozaskript::DoselBonus)
      .add("vypniDolniLabel", &kozaskript::vypniDolniLabel)
      .add("vypniDolniLabel2", &kozaskript::vypniDolniLabel2)
      .add("dupaniFunkce", &kozaskript::dupaniFunkce)
      .add("remoteCopy", &kozaskript::remoteCopy);
}

// What a script may read: the score and combo, the clock, the mode flags and the attack.
void kozaskript::registerFields(FieldBuilder<kozaskript>& fields) {
  fields.add("nasobek", &kozaskript::nasobek)
      .add("aktualniSkore", &kozaskript::aktualniSkore)
      .add("konecnySkore", &kozaskript::konecnySkore)
      .add("posledniObjNazev", &kozaskript::posledniObjNazev)
      .add("posun", &kozaskript::posun)
      .add("timer", &kozaskript::timer)
      .add("cass", &kozaskript::cass)
      .add("timerr", &kozaskript::timerr)
      .add("pauzaBool", &kozaskript::pauzaBool)
      .add("konec", &kozaskript::konec)
      .add("isRemote", &kozaskript::isRemote)
      .add("hejbeSe", &kozaskript::hejbeSe)
      .add("attackk", &kozaskript::attackk)
      .add("wait", &kozaskript::wait)
      .add("dobaUtoku", &kozaskript::dobaUtoku)
      .add("rychlostUtoku", &kozaskript::rychlostUtoku)
      .add("Bonus", &kozaskript::Bonus)
      .add("bonusNasobek", &kozaskript::bonusNasobek)
      .add("moveDirection", &kozaskript::moveDirection)
      .add("MovePosition", &kozaskript::MovePosition)
      .add("explosionRadius", &kozaskript::explosionRadius)
      .add("nameDino", &kozaskript::nameDino)
      .add("objDole", &kozaskript::objDole)
      .add("player1", &kozaskript::player1)
      .add("joystick", &kozaskript::joystick)
      .add("Kamera", &kozaskript::Kamera);
}

bool kozaskript::single() const { return runtime().prefs().GetInt(keys::single) == 1; }

// A list that is too short and an unset reference both give null, so callers need one test and a
// scene may leave parts out.
GameObject* kozaskript::entry(const std::vector<ObjectRef>& list, size_t i) const {
  return i < list.size() ? list[i].get() : nullptr;
}

Label* kozaskript::label(size_t i) const { return i < labely.size() ? labely[i].get() : nullptr; }

// Label 0 holds the running combo and label 1 the banked total. "3X120" means 120 points that will
// count three times.
void kozaskript::showComboText() {
  if (Label* l = label(0)) l->text = std::to_string(nasobek) + "X" + std::to_string(aktualniSkore);
}

void kozaskript::showTotal() {
  if (Label* l = label(1)) l->text = std::to_string(konecnySkore);
}

void kozaskript::playOneShot(AudioSource* src, const AudioClipRef& clip, float volume) {
  if (src && clip) src->playOneShot(clip, volume);
}

void kozaskript::setAnimatorBool(const char* name, bool value) {
  if (auto* a = gameObject().getComponentInChildren<Animator>()) {
    // An animator without this parameter is left alone, so the same calls serve differing
    // dinosaurs.
    if (a->hasParameter(name)) a->setBool(name, value);
  }
}

// Both ends of an attack pass their base speed through here, which keeps a food bonus in force
// across the change.
void kozaskript::setJoystickSpeed(float base) {
  if (Joystick* j = joystick.get()) j->speedVertical = Bonus ? base * bonusNasobek : base;
}

// [SECTION] lifecycle

void kozaskript::awake() {
  // Online, another player's copy is made too, and it must not reset the local player's
  // channels: the owner's copy does that when it starts (a remote copy never starts).
  if (single()) resetChannels();
  audio = gameObject().getComponent<AudioSource>();
  nameDino = gameObject().name();
  // A networked dinosaur is named as its template; its species is the roster entry's.
  int net = -1;
  for (int i = 0; i < kRosterSize; ++i)
    if (kNetworkTemplates[static_cast<size_t>(i)] == nameDino) net = i;
  // At this point rychlostUtoku still holds the scene's lunge. It is passed as the fallback before
  // the result replaces it two lines below.
  const AttackTiming t = attackTimingFor(
      net >= 0 ? std::string(kSinglePlayerObjects[static_cast<size_t>(net)]) : nameDino, rychlostUtoku);
  dobaUtoku = t.dobaUtoku;
  rychlostUtoku = t.rychlostUtoku;
}

// Points or an attack state left from an earlier game would otherwise be picked up by the first
// readers of these keys.
void kozaskript::resetChannels() {
  PrefsStore& s = runtime().prefs();
  s.SetInt(keys::skoreDomy, 0);
  s.SetInt(keys::utok, 0);
}

void kozaskript::start() {
  if (!single()) resetChannels();
  reklamy = {ObjectRef(runtime().findWithTag("chartboost")), ObjectRef(runtime().findWithTag("applovin"))};
  if (Camera* cam = Kamera.get()) {
    // Levels 1 to 5 draw 50 to 80 units far, farther at higher quality. Other levels keep the
    // camera's own distance.
    switch (runtime().quality().qualityLevel()) {
      case 1: cam->farClipPlane = 50.0f; break;
      case 2: cam->farClipPlane = 55.0f; break;
      case 3: cam->farClipPlane = 65.0f; break;
      case 4: cam->farClipPlane = 70.0f; break;
      case 5: cam->farClipPlane = 80.0f; break;
      default: break;
    }
  }
  controller = gameObject().getComponent<CharacterController>();
  invoke("bekot", static_cast<float>(runtime().random().range(5, 15)));
  if (single()) {
    // The menu's difficulty sets the game's length (3:30 at medium).
    timer = gameSeconds(storedDifficulty(runtime().prefs()));
    if (Label* l = odpocetCasuLabel.get()) l->text = timeText(timer);
    reklama();
    showTotal();
    startSequence(odpocet());
  } else if (Label* l = odpocetLabel.get()) {
    l->gameObject().setActive(false);
  }
  startSequence(Smycka());
}

void kozaskript::update() {
  Runtime& rt = runtime();
  const float dt = rt.time().deltaTime;
  CharacterController* cc = controller.get();
  // The lunge is applied anew each frame for as long as attackk is set, along the heading of that
  // frame, so the player can still steer it.
  if (attackk && cc) cc->simpleMove(transform().forward() * rychlostUtoku);
  // Online the room session takes Escape for its pause window (the room's clock cannot stop).
  if (rt.input().getKeyDown("Escape") && single()) pauza();
  if (rt.input().getKeyDown("Space")) attack();
  // The time is shown before the frame is taken off it. While paused the time scale is 0, so
  // deltaTime is 0 and the clock holds.
  if (timerr && timer >= 0.0f) {
    cass = timeText(timer);
    if (Label* l = odpocetCasuLabel.get()) l->text = cass;
    timer -= dt;
    if (timer <= 0.0f) endGame();
  }
  moveDirection.y -= gravity * dt;
  if (cc) cc->move(moveDirection * dt);
  showBonus();
}

// [SECTION] the game clock

void kozaskript::setControlsShown(bool on) {
  // Entry 0 of pauseObj is skipped because it is the pause panel, which pauza() shows and hides by
  // itself.
  for (size_t i : {size_t{1}, size_t{2}})
    if (GameObject* o = entry(pauseObj, i)) o->setActive(on);
  for (size_t i : {size_t{0}, size_t{1}})
    if (GameObject* o = entry(ovladani, i)) o->setActive(on);
}

// The label keeps its scene text for the first second, then shows 2 and 1 before it is hidden.
Sequence kozaskript::odpocet() {
  Log::info("odpocet");
  setControlsShown(false);
  co_await stomp::wait(1.0);
  // assign(count, char): GCC 12 raises a false -Wrestrict on assigning a literal here.
  if (Label* l = odpocetLabel.get()) l->text.assign(1, '2');
  co_await stomp::wait(1.0);
  if (Label* l = odpocetLabel.get()) l->text.assign(1, '1');
  co_await stomp::wait(1.0);
  if (Label* l = odpocetLabel.get()) l->gameObject().setActive(false);
  // Besides starting the clock in update(), this flag tells pauza() that the controls may come
  // back on resuming.
  timerr = true;
  Log::info("start " + timeText(timer));
  setControlsShown(true);
  // The stored 1 is written by napovedy() after a full run of the hints, so a player who has seen
  // them goes without.
  if (runtime().prefs().GetInt(keys::napovedy) != 1) startSequence(napovedy());
}

void kozaskript::endGame() {
  // Cleared first: update() tests this flag, so the ending runs once and the result is banked
  // once.
  timerr = false;
  PrefsStore& s = runtime().prefs();
  // Gives 0.1 to 0.5 of a level, well under the whole level that bankGame() can carry over in one
  // call.
  const float gain = static_cast<float>(runtime().random().range(100, 500)) * 0.001f;
  const GameEnd end = bankGame(s, konecnySkore, gain);
  setControlsShown(false);
  for (ObjectRef& r : hiddenAtEnd)
    if (GameObject* o = r.get()) o->setActive(false);
  if (GameObject* o = entry(konecHry, 0)) o->setActive(true);
  // From here pauza() returns at once and the hint sequence stops before its next hint.
  konec = true;
  if (GameObject* o = entry(konecHry, 1))
    if (Label* l = o->getComponent<Label>()) l->text = "SCORE " + std::to_string(end.best);
  const std::vector<std::string> lines = gameOverLines(end);
  for (size_t i = 0; i < lines.size(); ++i) {
    // A line is logged even if the scene has no label for it.
    Log::info("game over: " + lines[i]);
    if (i < konecRadky.size())
      if (Label* l = konecRadky[i].get()) l->text = lines[i];
  }
  if (GameObject* h = napoveda.get()) h->setActive(false);
}

Sequence kozaskript::napovedy() {
  GameObject* panel = napoveda.get();
  Label* l = panel ? panel->getComponentInChildren<Label>(true) : nullptr;
  if (!l) co_return;
  for (const char* hint : kHints) {
    // Tested after each wait, because endGame() may have hidden the panel meanwhile and the next
    // hint would show it again. Leaving here keeps the stored key unset, so the hints come back in
    // a later game.
    if (konec) co_return;
    l->text = hint;
    panel->setActive(true);
    Log::info(std::string("hint: ") + hint);
    co_await stomp::wait(kHintSeconds);
  }
  panel->setActive(false);
  runtime().prefs().SetInt(keys::napovedy, 1);
}

void kozaskript::showBonus() {
  Label* l = bonusLabel.get();
  if (!l) return;
  int left = -1;
  // Counts to the first entry, the one DoselBonus() will remove, and rounds up: 12.2 seconds left
  // show as 13. The value -1 stands for no bonus.
  if (Bonus && !bonusEnds_.empty())
    left = std::max(0, static_cast<int>(std::ceil(*bonusEnds_.begin() - runtime().time().time)));
  // The label is touched when the shown second changes, not on each frame.
  if (left == bonusShown_) return;
  bonusShown_ = left;
  if (left >= 0) l->text = bonusText(bonusNasobek, left);
  l->gameObject().setActive(left >= 0);
}

// Runs for the life of the component, four times a second of game time at most. Points must be
// left as a positive number to be noticed.
Sequence kozaskript::Smycka() {
  PrefsStore& s = runtime().prefs();
  for (;;) {
    co_await stomp::wait(0.25);
    if (s.GetInt(keys::skoreDomy) > 0) PridatScoreDomy(s.GetInt(keys::skoreDomy));
    const Joystick* j = joystick.get();
    // 1 marks a charge: the stick beyond 0.6 in either direction, the threshold onCollisionEnter()
    // uses as well. Objects such as explozeAuta count hits while this key is not 0.
    s.SetInt(keys::utok, j && std::fabs(j->vertical()) > 0.6f ? 1 : 0);
  }
}

// [SECTION] movement and attack

void kozaskript::pohyb() {
  // During an attack's jump the run animation is held back; attack2() turns it on afterwards if
  // the dinosaur is still moving.
  if (!skokk) setAnimatorBool("run", true);
  // Started on the change from standing to moving. Without the test, repeated calls would stack
  // footstep timers.
  if (!hejbeSe) invokeRepeating("dupaniFunkce", 0.3f, 0.3f);
  hejbeSe = true;
}

void kozaskript::pohyb2() {
  setAnimatorBool("run", false);
  cancelInvoke("dupaniFunkce");
  hejbeSe = false;
}

void kozaskript::dupaniFunkce() {
  if (footStepKlipy.empty()) return;
  playOneShot(dupani.get(), footStepKlipy[static_cast<size_t>(runtime().random().range(0, static_cast<int>(footStepKlipy.size())))]);
}

// Disabling stops this copy's own updates. Contacts can still reach it, which is why the contact
// handlers test isRemote themselves.
void kozaskript::remoteCopy() {
  isRemote = true;
  setEnabled(false);
}

void kozaskript::attack() {
  // An attack in progress swallows further presses, so blasts and the pending attack2() do not
  // pile up.
  if (attackk) return;
  runtime().prefs().SetInt(keys::utok, 2);
  attackk = true;
  skokk = true;
  invoke("skokDisabled", 0.5f);
  setJoystickSpeed(kAttackSpeed);
  // Picks between the first two clips; with fewer than two in the list the attack is silent.
  if (utokkliky.size() >= 2) playOneShot(utok.get(), utokkliky[static_cast<size_t>(runtime().random().range(0, 2))]);
  exploze();
  setAnimatorBool("attack", true);
  invoke("attack2", dobaUtoku);
}

void kozaskript::attack2() {
  setJoystickSpeed(kWalkSpeed);
  attackk = false;
  skokk = false;
  setAnimatorBool("attack", false);
  if (hejbeSe) setAnimatorBool("run", true);
  // attack2() is also an operation that can be called early. Dropping the pending call keeps it
  // from cutting the next attack short.
  cancelInvoke("attack2");
  runtime().prefs().SetInt(keys::utok, 0);
}

void kozaskript::exploze() {
  blast(runtime(), transform().position(), BlastSettings{explosionRadius, explosionPower, explosionDamage, isRemote});
  // Restricted to the owner's copy, so one blast is not charged to its victims again by the copies
  // on other peers.
  if (!isRemote && !single()) damagePlayers();
}

// Online, the blast also hurts other players' dinosaurs it reaches: once per blast each,
// with the blast's own fall-off, through the damage component's "TotalDamage" (which sends
// the damage to every copy of the victim). Own copies and plain objects are left alone.
void kozaskript::damagePlayers() {
  PhysicsSystem* physics = PhysicsSystem::of(runtime());
  if (!physics) return;
  const Vec3 p = transform().position();
  // One entry per victim, since a dinosaur may have several colliders in reach. If two of them
  // give 30 and 55, it keeps 55 and is hit once, after the loop.
  std::vector<std::pair<Component*, float>> hits;
  for (Collider* c : physics->overlapSphere(p, explosionRadius)) {
    GameObject* holder = &c->gameObject();
    // A collider may sit on a child object, so the search climbs through the parents to the one
    // that holds the damage component.
    Component* victim = nullptr;
    while (holder && !(victim = holder->getComponent("PlayerDamage"))) holder = holder->parent();
    if (!victim || holder == &gameObject()) continue;
    const auto* view = holder->getComponent<NetworkedObject>();
    if (!view || view->isMine()) continue;
    // Distance is measured to the collider's nearest point, so a large body is hurt by how close
    // its surface is, not its centre.
    const float d = blastFalloff(glm::length(c->closestPoint(p) - p), explosionRadius) * explosionDamage;
    auto at = std::find_if(hits.begin(), hits.end(), [&](const auto& h) { return h.first == victim; });
    if (at == hits.end()) hits.emplace_back(victim, d);
    else at->second = std::max(at->second, d);
  }
  for (auto& [victim, d] : hits) victim->call("TotalDamage", {d});
}

// [SECTION] contacts and the combo

void kozaskript::onTriggerEnter(Collider& other) {
  // Another player's copy: what it touches is its owner's to handle, once, on that peer.
  if (isRemote) return;
  GameObject& o = other.gameObject();
  // A house's script is switched on when the dinosaur first reaches its trigger.
  if (o.tag() == "Rigid")
    if (auto* house = o.getComponent<Destrukce_domu>()) house->setEnabled(true);
  if (o.tag() != "zradlo") return;
  Bonus = true;
  bonusNasobek = runtime().random().range(2.0f, 3.5f);
  if (Joystick* j = joystick.get()) j->speedVertical = bonusNasobek * kWalkSpeed;
  const int lasts = runtime().random().range(30, 60);
  invoke("DoselBonus", static_cast<float>(lasts));
  // Each food adds one end time and one delayed DoselBonus(), which removes one entry; the two
  // must stay paired for the countdown to be right.
  bonusEnds_.insert(runtime().time().time + lasts);
  if (!klipy.empty()) playOneShot(audio.get(), klipy[0], 1.0f);
  if (runtime().prefs().GetInt(keys::single) != 0) {
    runtime().destroy(&o);
  } else if (GameObject* room = runtime().findWithTag("Room")) {
    // Online the food is not destroyed here; the room object is told which one was eaten.
    runtime().sendMessage(*room, "DestroyZradlo", {o.handle()}, MessageOptions::DontRequireReceiver);
  }
}

void kozaskript::DoselBonus() {
  Bonus = false;
  if (!bonusEnds_.empty()) bonusEnds_.erase(bonusEnds_.begin());
  if (Joystick* j = joystick.get()) j->speedVertical = kWalkSpeed;
}

void kozaskript::showCombo() {
  if (GameObject* panel = objDole.get()) {
    if (Sprite* s = panel->getComponent<Sprite>()) s->setEnabled(true);
    panel->setActive(true);
  }
  if (Label* l = label(0)) l->setEnabled(true);
}

void kozaskript::onCollisionEnter(Collision& c) {
  GameObject* other = c.gameObject;
  if (!other || isRemote) return;
  if (attackk) {
    if (c.rigidbody) {
      const Vec3 lp = transform().localPosition();
      c.rigidbody->addForce(Vec3(4.0f * lp.x, 200.0f, 4.0f * lp.z));
    }
    exploze();
  }
  const Joystick* j = joystick.get();
  const float stick = j ? std::fabs(j->vertical()) : 0.0f;
  // Beyond this line a contact needs a charge or an attack; merely brushing against something
  // scores nothing and breaks nothing.
  if (stick <= 0.6f && !attackk) return;
  const std::string tag = other->tag();
  // While posun is set the combo is being closed, and vypniDolniLabel2() is about to bank and
  // clear it, so ramming adds nothing in that second.
  if (isRammable(tag) && !posun) {
    showCombo();
    if (auto* src = other->getComponent<AudioSource>()) src->play();
    // People are worth 50 to 500 points and things 2 to 20. The sum is made in 64 bits because an
    // int could overflow before saturated() limits it.
    aktualniSkore = saturated(int64_t{aktualniSkore} + ((tag == "male" || tag == "female") ? runtime().random().range(50, 500)
                                                                                         : runtime().random().range(2, 20)));
    // Hitting objects of the same name again adds points but neither raises the multiplier nor
    // restarts the two seconds.
    if (other->name() != posledniObjNazev) {
      posledniObjNazev = other->name();
      nasobek += 1;
      cancelInvoke("vypniDolniLabel");
      invoke("vypniDolniLabel", 2.0f);
    }
    showComboText();
  }
  const Vec3 at = other->transform().position();
  if (tag == "voda" || tag == "exploze") {
    const size_t which = tag == "voda" ? 0 : 1;
    if (which < Partikly.size()) runtime().instantiate(Partikly[which], at, kIdentityRotation);
    // Retagged so that the effect is spawned once per object.
    other->setTag("wood");
  } else if (tag == "male" || tag == "female") {
    Log::info(tag == "male" ? "a" : "b");
    const size_t which = tag == "male" ? 1 : 0;
    // The ragdoll takes the person's place for four seconds and is then destroyed.
    if (which < ragdoly.size())
      if (GameObject* doll = runtime().instantiate(ragdoly[which], at, kIdentityRotation)) runtime().destroy(doll, 4.0f);
    if (auto* src = other->getComponent<AudioSource>()) src->play();
    if (auto* p = other->getComponent<vypniPostavu>()) p->vypni();
  }
}

// Takes in points from the store. Unlike ramming, it raises the multiplier on each call and is not
// held back by posun.
void kozaskript::PridatScoreDomy(int score) {
  showCombo();
  aktualniSkore = saturated(int64_t{aktualniSkore} + score + runtime().random().range(10, 100));
  nasobek += 1;
  cancelInvoke("vypniDolniLabel");
  invoke("vypniDolniLabel", 2.0f);
  showComboText();
  // Clearing the key marks the points as taken; otherwise Smycka() would add them again a quarter
  // of a second later.
  runtime().prefs().SetInt(keys::skoreDomy, 0);
}

// First half of closing a combo, two seconds after its last extension; the second half follows a
// second later.
void kozaskript::vypniDolniLabel() {
  posun = true;
  if (GameObject* panel = objDole.get())
    if (auto* clips = panel->getComponent<LegacyAnimation>()) clips->play("LabelDole");
  // Once the game is over no further banking is scheduled, as endGame() has already stored the
  // score.
  if (!konec) invoke("vypniDolniLabel2", 1.0f);
}

void kozaskript::vypniDolniLabel2() {
  if (GameObject* panel = objDole.get()) {
    if (auto* clips = panel->getComponent<LegacyAnimation>()) clips->play("LAbelDoleZnova");
    if (Sprite* s = panel->getComponent<Sprite>()) s->setEnabled(false);
  }
  if (Label* l = label(0)) l->setEnabled(false);
  posun = false;
  // A combo of "3X120" adds 360 to the total. The product is made in 64 bits and held at the int
  // limit.
  konecnySkore = saturated(int64_t{konecnySkore} + int64_t{nasobek} * aktualniSkore);
  // Sends the new total, not the amount added.
  if (runtime().prefs().GetInt(keys::single) == 0)
    runtime().sendMessage(gameObject(), "prenos", {konecnySkore}, MessageOptions::DontRequireReceiver);
  showTotal();
  // The multiplier restarts at 1, not 0, so the next newly named object makes it 2.
  nasobek = 1;
  aktualniSkore = 0;
}

// [SECTION] pause, adverts, sounds, menu

void kozaskript::pauza() {
  // The game-over panel owns the screen once the clock has run out.
  if (konec) return;
  if (!single()) {
    // Online time runs on the server's clock: pausing is the room's pause window, never the
    // time scale, and no full-screen advert shows inside a room.
    if (GameObject* room = runtime().findWithTag("Network"))
      runtime().sendMessage(*room, "pausezovat", {}, MessageOptions::DontRequireReceiver);
    return;
  }
  // The flag is cleared after use, so later pauses go without an advert unless it is set again.
  if (reklama2) {
    reklama();
    reklama2 = false;
  }
  pauzaBool = !pauzaBool;
  if (GameObject* panel = entry(pauseObj, 0)) panel->setActive(pauzaBool);
  // Resuming during the start countdown leaves the controls to the countdown's end.
  setControlsShown(!pauzaBool && timerr);
  // A scale of 0 freezes deltaTime and with it the game clock; resuming restores normal speed.
  runtime().time().timeScale = pauzaBool ? 0.0f : 1.0f;
}

void kozaskript::reklama() {
  GameObject* holder = runtime().findWithTag(kAdvertHolderTag);
  if (!holder) return;
  if (Component* ad = holder->getComponent("InterstitialAd")) ad->call("ShowAd");
}

// Schedules itself again with a fresh random gap, so the calls do not fall into a fixed rhythm.
void kozaskript::bekot() {
  if (AudioSource* a = gameObject().getComponent<AudioSource>()) a->play();
  invoke("bekot", static_cast<float>(runtime().random().range(5, 15)));
}

void kozaskript::tomenu() {
  Log::info("tomenu");
  runtime().loadSceneAsync("menuNovy");
}

}  // namespace stomp
