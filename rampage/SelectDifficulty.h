/*
 * Each operation passes its own index, 0 to 2, to one shared helper, which turns that toggle on
 * and the other two off.
 */
#pragma once
// A row of three toggles (easy, medium, hard) of which one is on.
#include "platform/core/Component.h"

namespace stomp {

class SelectDifficulty : public Component {
  STOMP_COMPONENT(SelectDifficulty)
 public:
  static void registerOperations(OperationBuilder<SelectDifficulty>& ops) {
    ops.add("SelectEasy", &SelectDifficulty::SelectEasy)
        .add("SelectMed", &SelectDifficulty::SelectMed)
        .add("SelectHard", &SelectDifficulty::SelectHard);
  }
  void SelectEasy(ObjectHandle easy, ObjectHandle med, ObjectHandle hard) { select(0, easy, med, hard); }
  void SelectMed(ObjectHandle easy, ObjectHandle med, ObjectHandle hard) { select(1, easy, med, hard); }
  void SelectHard(ObjectHandle easy, ObjectHandle med, ObjectHandle hard) { select(2, easy, med, hard); }

 private:
  // which follows the argument order: 1 turns med on. A handle that does not resolve is skipped
  // and the rest are still set.
  void select(int which, ObjectHandle easy, ObjectHandle med, ObjectHandle hard);
};

}  // namespace stomp
