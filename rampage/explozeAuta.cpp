/*
 * Takes a car from its path to its explosion in two stages, driven by trigger contacts. The first
 * touch by a player leads to knockOffPath(), and continued contact wears down zivotnost until
 * Kill() runs. In single-player both stages are called directly; otherwise sendAllBuffered()
 * carries them, and autoMP() and KillMP() run the same code on arrival.
 */
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "rampage/explozeAuta.h"

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/render/ParticleSystem.h"
#include "platform/core/Random.h"
#include "platform/paths/PathFollower.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/PrefsStore.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

void explozeAuta::registerOperations(OperationBuilder<explozeAuta>& ops) {
  ops.addRemote("autoMP", &explozeAuta::autoMP).addRemote("KillMP", &explozeAuta::KillMP).add("Kill", &explozeAuta::Kill);
}

void explozeAuta::registerFields(FieldBuilder<explozeAuta>& fields) {
  fields.add("zivotnost", &explozeAuta::zivotnost)
      .add("exploze", &explozeAuta::exploze)
      .add("dead", &explozeAuta::dead)
      .add("cas", &explozeAuta::cas)
      .add("Skore", &explozeAuta::Skore);
}

void explozeAuta::start() {
  // Remembers the starting hit points as the car's worth, since zivotnost itself is worn down by
  // hits.
  Skore = zivotnost;
  audio = gameObject().getComponent<AudioSource>();
}

void explozeAuta::onTriggerEnter(Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  // A kinematic body ignores forces, so this has to come before the upward push in knockOffPath().
  if (auto* rb = gameObject().getComponent<Rigidbody>()) rb->setKinematic(false);
  if (!gameObject().compareTag("auto")) return;
  if (single()) {
    knockOffPath();
  } else if (!sentAuto_) {
    sentAuto_ = true;
    sendAllBuffered("autoMP");
  }
}

void explozeAuta::knockOffPath() {
  if (auto* path = gameObject().getComponent<PathFollower>()) {
    path->setEnabled(false);
    path->clearPath();
  }
  if (auto* rb = gameObject().getComponent<Rigidbody>()) rb->addForce(Vec3(0, 550, 0));
  if (AudioSource* a = audio.get()) a->play();
  // Dropping the tag makes onTriggerEnter() stop early at later touches, so the car is thrown up
  // once.
  gameObject().setTag("Untagged");
}

void explozeAuta::autoMP() { knockOffPath(); }

void explozeAuta::onTriggerStay(Collider& other) {
  if (other.gameObject().compareTag("Player")) {
    const int u = runtime().prefs().GetInt(keys::utok);
    if (u == 0 || dead) return;
    const float now = static_cast<float>(runtime().time().time);
    if (now - cas > hitInterval(u)) {
      // At 15 to 40 points a hit, a car with 100 lasts three to seven hits.
      zivotnost -= runtime().random().range(15, 40);
      playOneShot(zvuky);
      cas = now;
      smoke();
    }
  }
  if (zivotnost > 0 || dead) return;
  if (single()) {
    // Left in the store for kozaskript::Smycka() to collect: a car that began with 100 hands over
    // 200.
    runtime().prefs().SetInt(keys::skoreDomy, Skore * 2);
    Kill();
  } else if (!sentKill_) {
    sentKill_ = true;
    sendAllBuffered("KillMP");
  }
}

void explozeAuta::smoke() {
  ParticleSystem* p = dym.get();
  if (!p) return;
  // With 70 points left the rate is 40 × 0.3 = 12 particles a second.
  p->settings().rateOverTime = smokeRate(zivotnost);
  if (!p->isPlaying()) p->play();
}

void explozeAuta::Kill() {
  // Kill() can be reached directly, as an operation or through KillMP(); repeats end here.
  if (dead) return;
  playOneShot(Vybuch);
  dead = true;
  Log::info("car " + gameObject().name() + " down: " + std::to_string(Skore * 2));
  if (GameObject* e = exploze.get()) e->setActive(true);
  else Log::error("car " + gameObject().name() + " has no explosion child: set exploze");
}

void explozeAuta::KillMP() { Kill(); }

void explozeAuta::playOneShot(const std::vector<AudioClipRef>& clips) {
  AudioSource* a = audio.get();
  if (!a || clips.empty()) return;
  a->playOneShot(clips[static_cast<size_t>(runtime().random().range(0, static_cast<int>(clips.size())))], 1.0f);
}

bool explozeAuta::single() const { return runtime().prefs().GetInt(keys::single) != 0; }

void explozeAuta::sendAllBuffered(std::string_view method) {
  if (networkedObject) {
    networkedObject->rpcAllBuffered(method);
    return;
  }
  // The error is logged once, and the operation still runs locally under the same registered name.
  if (!reportedNoNetwork_)
    Log::error("car " + gameObject().name() + " has no networked object in multiplayer: changes stay on this peer");
  reportedNoNetwork_ = true;
  call(method);
}

}  // namespace stomp
