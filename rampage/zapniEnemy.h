#pragma once
// Switches an AI character's animation and states off beyond 15 units of the player's
// "PlayerNinja" object and on within, checking every 3 s. The object is looked for again on
// each check until one exists.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class zapniEnemy : public Component {
  STOMP_COMPONENT(zapniEnemy)
 public:
  static void registerOperations(OperationBuilder<zapniEnemy>& ops) {
    ops.add("test", &zapniEnemy::test).add("vypni2", &zapniEnemy::vypni2);
  }
  static void registerFields(FieldBuilder<zapniEnemy>& f) { f.add("hrac", &zapniEnemy::hrac).add("zaply", &zapniEnemy::zaply); }

  ObjectRef hrac;
  bool zaply = false;

  void start() override;
  void test();
  void zapni();
  void vypni();
  void vypni2();

 private:
  void show(bool on);
};

}  // namespace stomp
