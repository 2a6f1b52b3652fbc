/*
 * Shows or hides two objects by the player's distance, one within kNear and the other within kFar,
 * checked once a second. Both are hidden shortly after the start; then the check runs at once in
 * single mode, or after a poll has found the local player's object. The flags zaply and zaply2
 * remember what is shown, so a check switches an object just when its state must change.
 */
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "rampage/zapniPrefab.h"

#include "platform/core/Fields.h"
#include "platform/store/PrefsStore.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

void zapniPrefab::registerOperations(OperationBuilder<zapniPrefab>& ops) {
  ops.add("test", &zapniPrefab::test)
      .add("najitHrace", &zapniPrefab::najitHrace)
      .add("zapni", &zapniPrefab::zapni)
      .add("vypni", &zapniPrefab::vypni)
      .add("zapniVzdaleny", &zapniPrefab::zapniVzdaleny)
      .add("VypniVzdaleny", &zapniPrefab::VypniVzdaleny);
}

void zapniPrefab::registerFields(FieldBuilder<zapniPrefab>& fields) {
  fields.add("hrac", &zapniPrefab::hrac)
      .add("zaply", &zapniPrefab::zaply)
      .add("zaply2", &zapniPrefab::zaply2)
      .add("distance", &zapniPrefab::distance);
}

void zapniPrefab::start() {
  // Both hides run at 0.2 s, before the first check at 1 s, which then finds the flags false and
  // shows whatever is in range.
  invoke("vypni", 0.2f);
  invoke("VypniVzdaleny", 0.2f);
  if (runtime().prefs().GetInt(keys::single) == 1) invokeRepeating("test", 1.0f, 1.0f);
  else invokeRepeating("najitHrace", 1.0f, 1.0f);
}

void zapniPrefab::najitHrace() {
  GameObject* room = runtime().findWithTag("Room");
  Component* session = room ? room->getComponent("RoomMultiplayerMenu") : nullptr;
  const Field* kocka = session ? session->fields().find("kocka") : nullptr;
  // Returning early leaves the poll running, so the search repeats a second later.
  if (!kocka || kocka->type != ValueType::Object) return;
  GameObject* local = runtime().resolve(std::get<ObjectHandle>(kocka->read(*session)));
  if (!local) return;
  hrac = local;
  // Without this, every later poll would start another repeating test.
  cancelInvoke("najitHrace");
  test();
  invokeRepeating("test", 1.0f, 1.0f);
}

void zapniPrefab::test() {
  if (!hrac) hrac = runtime().findWithTag("Player");
  GameObject* player = hrac.get();
  GameObject* far = VzdalenyObjekt.get();
  if (!player || !far) return;
  // Both limits use the distance to the far object; at exactly kNear or kFar the state stays as it
  // was.
  distance = glm::length(far->transform().position() - player->transform().position());
  if (distance < kNear && !zaply) zapni();
  else if (distance > kNear && zaply) vypni();
  if (distance < kFar && !zaply2) zapniVzdaleny();
  else if (distance > kFar && zaply2) VypniVzdaleny();
}

void zapniPrefab::zapni() {
  if (GameObject* o = BlizkyObjekt.get()) o->setActive(true);
  zaply = true;
}
void zapniPrefab::vypni() {
  if (GameObject* o = BlizkyObjekt.get()) o->setActive(false);
  zaply = false;
}
void zapniPrefab::zapniVzdaleny() {
  if (GameObject* o = VzdalenyObjekt.get()) o->setActive(true);
  zaply2 = true;
}
void zapniPrefab::VypniVzdaleny() {
  if (GameObject* o = VzdalenyObjekt.get()) o->setActive(false);
  zaply2 = false;
}

}  // namespace stomp
