#pragma once
// Merges static town geometry when the scene starts: the listed objects, or else this
// object's children, under this object as the root.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class StaticBatching : public Component {
  STOMP_COMPONENT(StaticBatching)
 public:
  static void registerFields(FieldBuilder<StaticBatching>& fields) {
    fields.add("renderersMerged", &StaticBatching::renderersMerged).add("meshesMade", &StaticBatching::meshesMade);
  }
  std::vector<ObjectRef> gos;
  int renderersMerged = 0;
  int meshesMade = 0;
  void start() override;
};

}  // namespace stomp
