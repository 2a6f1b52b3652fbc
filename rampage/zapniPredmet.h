#pragma once
// Shows `obj` when its bound control calls zapniObj.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class zapniPredmet : public Component {
  STOMP_COMPONENT(zapniPredmet)
 public:
  static void registerOperations(OperationBuilder<zapniPredmet>& ops) { ops.add("zapniObj", &zapniPredmet::zapniObj); }
  ObjectRef obj;
  void zapniObj() {
    if (GameObject* o = obj.get()) o->setActive(true);
  }
};

}  // namespace stomp
