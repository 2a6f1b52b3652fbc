#pragma once
// Replicates a networked dinosaur: the owner's copy streams the `player` transform and the
// controller's moving and attacking flags; a remote copy switches the owner-only objects and
// the controller off, eases toward the received transform every frame and drives the
// animator's "run" and "attack" from the flags. A copy whose owner has gone quiet (its
// connection cut, say, until the server drops it) stops running and attacking on the spot
// and stands until the streams come back or another copy takes over.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/net/NetSession.h"

namespace stomp {

class Animator;

class skriptnaMP : public Component, public NetStreamed {
  STOMP_COMPONENT(skriptnaMP)
 public:
  static void registerFields(FieldBuilder<skriptnaMP>& fields);

  // The field "kozaskript": the dinosaur's controller, reached by its operations and fields
  // alone ("remoteCopy", "hejbeSe", "attackk") so that multiplayer/ needs none of rampage/.
  Ref<Component> kozaskript_;
  // Owner-only: [0] the interface, [1] the joystick, [2] the attack button, then any others
  // (the town's activation colliders), all switched off on a remote copy.
  std::vector<ObjectRef> obj;
  Ref<Animator> anim;
  ObjectRef player;
  Vec3 position{0.0f};
  Quat rotation = kIdentityRotation;
  float smoothing = 10.0f;
  // Owners stream ten times a second: this long without one (wall-clock seconds) is a stall.
  static constexpr double kStallSeconds = 0.6;

  void start() override;
  void update() override;
  void onSerializeView(NetStream& stream) override;

  bool remote() const { return remote_; }

  // What a remote copy shows, read back every frame for inspection: the animator's "run" and
  // "attack" and whether the controller is switched on.
  bool animRun = false, animAttack = false, controllerOn = true;
  bool stalled = false;

 private:
  bool remote_ = false;
  double lastStream_ = -1.0;  // wall-clock seconds of the last stream applied, -1 before one
};

}  // namespace stomp
