#include "rampage/Destrukce_domu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/store/PrefsStore.h"
#include "rampage/ChaseCamera.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

namespace {

Vec3 onUnitSphere(Random& random) {
  const float z = random.range(-1.0f, 1.0f);
  const float a = random.range(0.0f, 6.2831853f);
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(a), z, r * std::sin(a)};
}

// A horizontal offset of the given length in a random direction. A draw straight up or down
// has no horizontal part to normalise, so it is drawn again.
Vec3 horizontalJitter(Random& random, float intensity, float length) {
  for (int i = 0; i < 8; ++i) {
    const Vec3 v = onUnitSphere(random) * intensity;
    const Vec3 flat(v.x, 0.0f, v.z);
    const float l = glm::length(flat);
    if (l > 1e-6f) return flat * (length / l);
  }
  return Vec3(0.0f);
}

void stopEmitting(GameObject& obj) {
  for (ParticleSystem* ps : obj.getComponentsInChildren<ParticleSystem>(true)) ps->stop(false);
}

}  // namespace

void Destrukce_domu::registerOperations(OperationBuilder<Destrukce_domu>& ops) {
  ops.addRemote("Shake", &Destrukce_domu::Shake)
      .addRemote("HitDestroy", &Destrukce_domu::HitDestroy)
      .addRemote("KillMP", &Destrukce_domu::KillMP)
      .add("Kill", &Destrukce_domu::Kill);
}

// State reads as its number (0 INACTIVE … 5 DESTROY).
void Destrukce_domu::registerFields(FieldBuilder<Destrukce_domu>& fields) {
  fields.add("state", &Destrukce_domu::state)
      .add("zivotnost", &Destrukce_domu::zivotnost)
      .add("Skore", &Destrukce_domu::Skore)
      .add("dead", &Destrukce_domu::dead)
      .add("shakeIntensity", &Destrukce_domu::shakeIntensity)
      .add("height", &Destrukce_domu::height)
      .add("sourcePosition", &Destrukce_domu::sourcePosition)
      .add("cas", &Destrukce_domu::cas)
      .add("vybuch", &Destrukce_domu::vybuch)
      .add("destructionEmitter", &Destrukce_domu::destructionEmitter);
}

// [SECTION] set-up

void Destrukce_domu::start() {
  Skore = zivotnost;
  audio = gameObject().getComponent<AudioSource>();
  auto* renderer = gameObject().getComponent<MeshRenderer>();
  const Mesh* mesh = renderer ? renderer->sharedMesh().get() : nullptr;
  if (mesh) {
    sourcePosition = transform().position();
    bounds = mesh->bounds();
    height = bounds.size().y;
  }
  setEnabled(false);
  zivotnost = static_cast<int>(std::trunc(height)) * 25;
  // Without a height the collapse has nothing to sink by; such a house just stands.
  if (!mesh || height <= 0.0f) {
    destructible_ = false;
    Log::error("house " + gameObject().name() + " has no mesh with a height: it cannot be destroyed");
  }
  setUp_ = true;
}

// [SECTION] hit counting

void Destrukce_domu::onTriggerStay(Collider& other) {
  if (!setUp_ || !destructible_) return;
  if (!other.gameObject().compareTag("Player")) return;
  const int u = runtime().prefs().GetInt(keys::utok);
  if (u == 0) return;
  const float interval = u == 2 ? 0.25f : 0.5f;
  const float now = static_cast<float>(runtime().time().time);
  if (!(now - cas > interval)) return;
  if (dead) return;

  if (single()) Shake();
  else sendAllBuffered("Shake");
  zivotnost -= runtime().random().range(15, 40);
  if (zivotnost <= 0) {
    if (single()) HitDestroy();
    else sendAllBuffered("HitDestroy");
  }
  cas = now;
}

// A shake never interrupts a collapse: with several players the remote calls of one hit can
// arrive after another player's "HitDestroy". A house that cannot be destroyed has no rest
// position to shake about, so it stays put whoever sends the call.
void Destrukce_domu::Shake() {
  if (dead || !destructible_ || state == State::HIT_DESTROY || state == State::DESTROY) return;
  state = State::HIT_SHAKE;
}

// Every hit after the hit points ran out asks again; only the first begins the collapse.
// Every peer sees the calls in one order, so all agree whose first call it was: that peer
// alone is paid for the house, whichever copies finish the collapse.
void Destrukce_domu::HitDestroy() {
  if (dead || !destructible_ || state == State::HIT_DESTROY || state == State::DESTROY) return;
  state = State::HIT_DESTROY;
  collapsing_ = true;
  pointsHere_ = single() || !networkedObject || networkedObject->callSentHere();
}

// [SECTION] per-frame step

void Destrukce_domu::update() {
  const float dt = runtime().time().deltaTime;
  switch (state) {
    case State::INACTIVE:
      break;
    case State::ACTIVE:
      shakeIntensity = 0.0f;
      transform().setPosition(sourcePosition);
      state = State::INACTIVE;
      break;
    case State::HIT_SHAKE:
      shakeIntensity = runtime().random().range(0.15f, 0.2f);
      playHitSound();
      state = State::SHAKE;
      break;
    case State::SHAKE:
      stepShake(dt);
      break;
    case State::HIT_DESTROY:
      beginCollapse();
      break;
    case State::DESTROY:
      stepCollapse(dt);
      break;
  }
}

void Destrukce_domu::stepShake(float dt) {
  const Vec3 v = onUnitSphere(runtime().random()) * shakeIntensity;
  shakeVector = Vec3(v.x, 0.0f, v.z);
  transform().setPosition(sourcePosition + shakeVector);
  shakeIntensity = std::max(0.0f, shakeIntensity - dt / 1.8f);
  if (shakeIntensity <= 0.0f) state = State::ACTIVE;
}

void Destrukce_domu::playHitSound() {
  if (!audio || zvuky.empty()) {
    if (!reportedNoSound_) Log::error("house " + gameObject().name() + " has no audio source or no hit sounds");
    reportedNoSound_ = true;
    return;
  }
  audio->playOneShot(zvuky[static_cast<size_t>(runtime().random().range(0, static_cast<int>(zvuky.size())))], 1.0f);
}

void Destrukce_domu::beginCollapse() {
  dead = true;
  shakeIntensity = runtime().random().range(0.25f, 0.35f);
  Runtime& rt = runtime();
  GameObject* explosion = loadResource(rt, kExplosionPath);
  GameObject* emitter = loadResource(rt, kEmitterPath);
  if (!explosion || !emitter) {
    // Content error: the house keeps standing (and, being dead, takes no more hits).
    Log::error("house " + gameObject().name() + " cannot collapse: missing effect resource " +
               (explosion ? kEmitterPath : kExplosionPath));
    if (explosion) rt.destroy(explosion);
    if (emitter) rt.destroy(emitter);
    destructible_ = false;
    shakeIntensity = 0.0f;
    transform().setPosition(sourcePosition);
    state = State::INACTIVE;
    return;
  }
  // The loaded instance only serves as the original of the small explosions: kept hidden so
  // it does not go off at the world origin.
  explosion->setActive(false);
  vybuch = explosion;
  ChaseCamera::shakeActive(rt, 0.3f);

  // The dust covers the footprint from ground level, wherever the mesh has its origin.
  const Vec3 base(bounds.center.x, bounds.min().y, bounds.center.z);
  emitter->transform().setPosition(transform().position() + transform().rotation() * (base * transform().lossyScale()));
  emitter->transform().setRotation(transform().rotation());
  const Vec3 size = bounds.size();
  emitter->transform().setLocalScale(Vec3(size.x + 0.05f, 1.0f, size.z + 0.05f));
  destructionEmitter = emitter;
  state = State::DESTROY;
}

void Destrukce_domu::stepCollapse(float dt) {
  if (killed_) return;  // waiting for "KillMP" to come back
  Transform& t = transform();
  const Vec3 pos = t.position();
  const float sunk = sourcePosition.y - pos.y;
  const float weight = std::max(0.0f, 1.0f - sunk / height);
  shakeVector = horizontalJitter(runtime().random(), shakeIntensity, 0.3f);
  t.setPosition(Vec3(sourcePosition.x, pos.y, sourcePosition.z) + shakeVector * weight);

  if (runtime().time().frameCount % 5 == 0) spawnSmallExplosion();

  if (pos.y > sourcePosition.y - height) t.setPosition(t.position() - Vec3(0.0f, kSinkSpeed * dt, 0.0f));
  else Kill();
}

void Destrukce_domu::spawnSmallExplosion() {
  GameObject* original = vybuch.get();
  if (!original) return;
  const float ex = bounds.extents.x + kExplosionMargin;
  const float ez = bounds.extents.z + kExplosionMargin;
  float x, z;
  if (runtime().random().value() > 0.5f) {
    x = runtime().random().range(-ex, ex);
    z = runtime().random().value() > 0.5f ? ez : -ez;
  } else {
    x = runtime().random().value() > 0.5f ? ex : -ex;
    z = runtime().random().range(-ez, ez);
  }
  // From the depth sunk so far up to the house's height, measured from the house's base: as
  // the house goes down the explosions stay above the ground it stood on.
  const float sunk = sourcePosition.y - transform().position().y;
  const int a = static_cast<int>(std::trunc(std::fabs(sunk)));
  const int b = static_cast<int>(std::trunc(height));
  const int y = a >= b ? a : runtime().random().range(a, b);
  const Vec3 local(bounds.center.x + x, bounds.min().y + static_cast<float>(y), bounds.center.z + z);
  GameObject* copy = runtime().instantiate(*original, transform().transformPoint(local), transform().rotation());
  if (!copy) return;
  copy->setActive(true);
  bod2 = copy;
  runtime().destroy(copy, kExplosionLife);
}

// [SECTION] removal

void Destrukce_domu::Kill() {
  if (killed_) return;
  killed_ = true;
  releaseEmitter();
  if (pointsHere_) payPoints();
  else Log::info("house " + gameObject().name() + " down: its points are another player's");
  if (single()) runtime().destroy(&gameObject());
  else sendAllBuffered("KillMP");
}

// Each copy that finished the collapse sends one, so a second can come before the first
// removal has taken effect at the end of the frame. Another peer's copy may finish first: the
// peer whose "HitDestroy" began the collapse is paid all the same.
void Destrukce_domu::KillMP() {
  if (removed_) return;
  removed_ = true;
  if (collapsing_ && pointsHere_ && !killed_) {
    killed_ = true;
    payPoints();
  }
  Log::info("house " + gameObject().name() + " removed");
  releaseEmitter();
  runtime().destroy(&gameObject());
}

void Destrukce_domu::payPoints() {
  Log::info("house " + gameObject().name() + " down: " + std::to_string(points()));
  runtime().prefs().SetInt(keys::skoreDomy, points());
}

void Destrukce_domu::releaseEmitter() {
  if (GameObject* e = destructionEmitter.get()) {
    stopEmitting(*e);
    runtime().destroy(e, kDustSettle);
  }
  destructionEmitter = nullptr;
}

void Destrukce_domu::onDestroy() {
  // A scene being unloaded takes the effects with it.
  if (const Scene* s = gameObject().scene(); !s || s->unloading) return;
  releaseEmitter();
  if (GameObject* v = vybuch.get()) runtime().destroy(v);
}

// [SECTION] helpers

bool Destrukce_domu::single() const { return runtime().prefs().GetInt(keys::single) != 0; }

void Destrukce_domu::sendAllBuffered(std::string_view method) {
  if (networkedObject) {
    networkedObject->rpcAllBuffered(method);
    return;
  }
  if (!reportedNoNetwork_)
    Log::error("house " + gameObject().name() + " has no networked object in multiplayer: changes stay on this peer");
  reportedNoNetwork_ = true;
  call(method);
}

}  // namespace stomp
