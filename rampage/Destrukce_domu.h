#pragma once
// A destructible house. It counts hits while the player's dinosaur stays in its trigger
// volume charging or attacking, shakes at each counted hit, and when its hit points run out
// sinks into the ground with a jitter, dust over its footprint and small explosions round
// its base, then hands its points to the controller through the store key "SkoreDomy".
// Its per-frame step stays off until the dinosaur first touches it; contacts arrive anyway.
// With "single" 0 the hit, shake, collapse and removal go through all-buffered remote calls,
// and only the peer whose "HitDestroy" began the collapse gets the points.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Mesh.h"
#include "platform/net/NetworkedObjectHandle.h"

namespace stomp {

class AudioSource;

class Destrukce_domu : public Component {
  STOMP_COMPONENT(Destrukce_domu)
 public:
  enum class State { INACTIVE = 0, ACTIVE = 1, HIT_SHAKE = 2, SHAKE = 3, HIT_DESTROY = 4, DESTROY = 5 };

  static constexpr const char* kExplosionPath = "Effects/ExplosionDefault_Prefab";
  static constexpr const char* kEmitterPath = "Effects/BuildingDestructionEmitter_Prefab";
  static constexpr float kSinkSpeed = 2.5f;        // units per second
  static constexpr float kExplosionMargin = 2.5f;  // small explosions stand this far outside
  static constexpr float kExplosionLife = 0.5f;
  static constexpr float kDustSettle = 1.2f;

  static void registerOperations(OperationBuilder<Destrukce_domu>& ops);
  static void registerFields(FieldBuilder<Destrukce_domu>& fields);

  // [SECTION] fields, in their declared order
  State state = State::INACTIVE;
  ObjectRef vybuch;
  ObjectRef bod2;
  float shakeIntensity = 0.0f;
  Bounds bounds;
  float height = 0.0f;
  Vec3 shakeVector{0.0f};
  Vec3 sourcePosition{0.0f};
  ObjectRef destructionEmitter;
  bool dead = false;
  int zivotnost = 100;
  int Skore = 100;
  std::vector<AudioClipRef> zvuky;
  Ref<AudioSource> audio;
  float cas = 0.0f;
  // The house's networked object; used only when "single" is 0.
  std::shared_ptr<NetworkedObjectHandle> networkedObject;

  // [SECTION] callbacks
  void start() override;
  void update() override;
  void onTriggerStay(Collider& other) override;
  void onDestroy() override;

  // [SECTION] operations (the first three are the remote calls)
  void Shake();
  void HitDestroy();
  void KillMP();
  void Kill();

  // The house's points, as "SkoreDomy" receives them.
  int points() const { return Skore * 4; }
  // False for a house that cannot collapse (no mesh, or its effects are missing).
  bool destructible() const { return destructible_; }

 private:
  void stepShake(float dt);
  void beginCollapse();
  void stepCollapse(float dt);
  void spawnSmallExplosion();
  void playHitSound();
  void releaseEmitter();
  void payPoints();
  bool single() const;
  // Sends a remote call; without a networked object the change is made here only.
  void sendAllBuffered(std::string_view method);

  bool setUp_ = false;
  bool destructible_ = true;
  bool killed_ = false;
  bool reportedNoSound_ = false;
  bool reportedNoNetwork_ = false;
  bool removed_ = false;
  bool collapsing_ = false;  // a "HitDestroy" was taken
  // Whether this peer sent the "HitDestroy" that began the collapse (always so alone).
  bool pointsHere_ = true;
  ObjectHandle wrecker_;  // the dinosaur whose hit here asked for the collapse first
};

}  // namespace stomp
