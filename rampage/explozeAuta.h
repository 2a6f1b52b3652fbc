#pragma once
// A town car. It drives its path until a dinosaur touches it; then it is knocked off the
// path and thrown up, counts hits while the dinosaur stays at it charging or attacking, and
// at 0 hit points explodes, leaving its wreck and handing Skore × 2 to the controller through
// "SkoreDomy". With "single" 0 the knock-off and the explosion go through the networked
// object as "autoMP" and "KillMP", each sent once by this copy.
#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/net/NetworkedObjectHandle.h"

namespace stomp {

class AudioSource;
class ParticleSystem;

class explozeAuta : public Component {
  STOMP_COMPONENT(explozeAuta)
 public:
  static void registerOperations(OperationBuilder<explozeAuta>& ops);
  static void registerFields(FieldBuilder<explozeAuta>& fields);

  // Seconds between counted hits: attacking ("utok" 2) hits faster than charging.
  static float hitInterval(int utok) { return utok == 2 ? 0.1f : 0.25f; }
  // Smoke particles a second at `zivotnost` hit points left: none unhurt, thicker each hit.
  static float smokeRate(int zivotnost) { return 40.0f * std::clamp(1.0f - static_cast<float>(zivotnost) / 100.0f, 0.0f, 1.0f); }

  // [SECTION] fields, in their declared order
  int zivotnost = 100;
  ObjectRef exploze;
  bool dead = false;
  float cas = 0.0f;
  int Skore = 100;
  std::vector<AudioClipRef> zvuky;
  std::vector<AudioClipRef> Vybuch;
  Ref<AudioSource> audio;
  std::shared_ptr<NetworkedObjectHandle> networkedObject;
  // Smoke that thickens with the hits, so a player sees the car giving way (may be unset).
  Ref<ParticleSystem> dym;

  // [SECTION] callbacks
  void start() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;

  // [SECTION] operations ("autoMP" and "KillMP" are the remote calls)
  void autoMP();
  void KillMP();
  void Kill();

  // Off the path and thrown up; shared by the remote call and the single-player branch.
  void knockOffPath();

 private:
  bool single() const;
  void sendAllBuffered(std::string_view method);
  void playOneShot(const std::vector<AudioClipRef>& clips);
  void smoke();

  // Latches: contacts keep arriving every step until the remote call comes back, and
  // each call must reach the room once.
  bool sentAuto_ = false;
  bool sentKill_ = false;
  bool reportedNoNetwork_ = false;
};

}  // namespace stomp
