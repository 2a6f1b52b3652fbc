#pragma once
// A row of three toggles (easy, medium, hard) of which one is on. The choice is kept in the
// store and sets the length of a single-player game; the row's caption says so.
#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class Label;
class PrefsStore;

// The stored difficulty, 0 … 2; medium (1) when absent or out of range.
int storedDifficulty(PrefsStore& store);
// Seconds of a single-player game at a difficulty: 240, 210 (the usual 3:30) or 180.
float gameSeconds(int difficulty);
// The caption under the row.
inline constexpr std::array<const char*, 3> kDifficultyTexts = {
    "EASY: 4:00 TO WRECK THE TOWN", "MEDIUM: 3:30 TO WRECK THE TOWN", "HARD: 3:00 TO WRECK THE TOWN"};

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

  // Scene: the three toggles' objects and the caption (either may be unset).
  std::vector<ObjectRef> prepinace;
  Ref<Label> popis;

  // Shows the stored choice.
  void start() override;

 private:
  // which follows the argument order: 1 turns med on. A handle that does not resolve is skipped
  // and the rest are still set.
  void select(int which, ObjectHandle easy, ObjectHandle med, ObjectHandle hard);
};

}  // namespace stomp
