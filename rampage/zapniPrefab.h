#pragma once
// Switches a part of the town by the player's distance: the near object within 40 units, the
// far object within 70, measured from the far object and polled once a second. The player is
// looked for at each poll until found: the dinosaur is only activated 2 s after the scene
// starts. Online it waits for the room session's local dinosaur.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class zapniPrefab : public Component {
  STOMP_COMPONENT(zapniPrefab)
 public:
  static void registerOperations(OperationBuilder<zapniPrefab>& ops);
  static void registerFields(FieldBuilder<zapniPrefab>& fields);

  static constexpr float kNear = 40.0f;
  static constexpr float kFar = 70.0f;

  ObjectRef hrac;
  ObjectRef BlizkyObjekt;
  ObjectRef VzdalenyObjekt;
  bool zaply = false;
  bool zaply2 = false;
  float distance = 0.0f;

  void start() override;

  void test();
  void najitHrace();
  void zapni();
  void vypni();
  void zapniVzdaleny();
  void VypniVzdaleny();
};

}  // namespace stomp
