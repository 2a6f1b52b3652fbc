/*
 * Hides the listed objects at the start, shows them when a collider with the hit tag enters and
 * hides them again when one leaves.
 */
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "rampage/zapniPrefab_trigger.h"

#include "platform/physics/Collider.h"

namespace stomp {

void zapniPrefab_trigger::awake() {
  // An object named "Shop" leaves its list untouched for the first second; under another name the
  // list is hidden at once.
  if (gameObject().name() == "Shop") invoke("shop", 1.0f);
  else show(false);
}

void zapniPrefab_trigger::show(bool on) {
  for (const ObjectRef& r : Hideobjects)
    if (GameObject* o = r.get()) o->setActive(on);
}

void zapniPrefab_trigger::onTriggerEnter(Collider& other) {
  if (other.gameObject().compareTag(hitTag)) show(true);
}

void zapniPrefab_trigger::onTriggerExit(Collider& other) {
  if (other.gameObject().compareTag(hitTag)) show(false);
}

}  // namespace stomp
