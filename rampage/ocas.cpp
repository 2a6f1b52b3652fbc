/*
 * Trigger and collision events both end in swipe, which chooses by tag. A pedestrian is replaced
 * by a short-lived ragdoll and passed to vypniPostavu, while a car is thrown and retagged. Other
 * tags are ignored and absent components are skipped.
 */
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "rampage/ocas.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/paths/PathFollower.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "rampage/vypniPostavu.h"

namespace stomp {

void ocas::onTriggerEnter(Collider& other) { swipe(other.gameObject()); }

void ocas::onCollisionEnter(Collision& c) {
  if (c.gameObject) swipe(*c.gameObject);
}

void ocas::swipe(GameObject& o) {
  GameObject* other = &o;
  const std::string& tag = other->tag();
  if (tag == "male" || tag == "female") {
    const size_t which = tag == "male" ? 1 : 0;
    // The doll has to be made before vypni runs, because vypni moves the pedestrian to its
    // parent's position.
    if (which < ragdoly.size())
      if (GameObject* doll = runtime().instantiate(ragdoly[which], other->transform().position(), kIdentityRotation))
        runtime().destroy(doll, 4.0f);
    if (auto* src = other->getComponent<AudioSource>()) src->play();
    if (auto* p = other->getComponent<vypniPostavu>()) p->vypni();
    Log::info("tail " + other->name());
  } else if (tag == "auto") {
    if (auto* path = other->getComponent<PathFollower>()) path->clearPath();
    if (auto* rb = other->getComponent<Rigidbody>()) rb->addForce(Vec3(0, 550, 0));
    if (auto* src = other->getComponent<AudioSource>()) src->play();
    // The new tag matches neither branch, so swiping the same car again does nothing.
    other->setTag("wood");
    Log::info("tail " + other->name());
  }
}

}  // namespace stomp
