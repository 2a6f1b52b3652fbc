#pragma once
// Shows its objects while a collider tagged `hitTag` is inside its trigger volume.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class zapniPrefab_trigger : public Component {
  STOMP_COMPONENT(zapniPrefab_trigger)
 public:
  static void registerOperations(OperationBuilder<zapniPrefab_trigger>& ops) {
    ops.add("shop", &zapniPrefab_trigger::shop);
  }

  std::string hitTag = "PlayerNinja";
  std::vector<ObjectRef> Hideobjects;

  void awake() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  void shop() { show(false); }

 private:
  void show(bool on);
};

}  // namespace stomp
