/*
 * Builds three toggles and a caption from one anchor and offset, and wires them to a
 * SelectDifficulty component on the row itself, which the toggles call by method name and which in
 * turn holds the caption and the toggles.
 */
#include "content/DifficultyRow.h"

#include "platform/gui/Widgets.h"
#include "rampage/SelectDifficulty.h"

namespace stomp {

void buildDifficultyRow(Runtime& rt, GameObject* parent, Anchor anchor, Vec2 offset) {
  GameObject* row = rt.createObject("DifficultyRow", parent);
  row->addComponent<SelectDifficulty>();
  static constexpr const char* kNames[3] = {"EASY", "MEDIUM", "HARD"};
  static constexpr const char* kOps[3] = {"SelectEasy", "SelectMed", "SelectHard"};
  Toggle* toggles[3];
  for (int i = 0; i < 3; ++i) {
    auto* t = rt.createObject(std::string("Difficulty") + kNames[i], row)->addComponent<Toggle>();
    t->text = kNames[i];
    t->anchor = anchor;
    t->offset = offset + Vec2(100.0f * static_cast<float>(i), 0);
    t->size = Vec2(92, 30);
    toggles[i] = t;
  }
  // Each call carries all three handles in the order EASY, MEDIUM, HARD, so the bindings can only
  // be added once the three toggles exist.
  const Args args = {toggles[0]->gameObject().handle(), toggles[1]->gameObject().handle(), toggles[2]->gameObject().handle()};
  for (int i = 0; i < 3; ++i) toggles[i]->onValueChanged.push_back(WidgetBinding{row->handle(), "SelectDifficulty", kOps[i], args});
  // Set without notifying, or building the row would already call SelectMed through the binding
  // added just above.
  toggles[1]->setIsOnWithoutNotify(true);
  // What the choice changes, above the row; the row shows the stored choice when it starts.
  auto* caption = rt.createObject("DifficultyText", row)->addComponent<Label>();
  caption->anchor = anchor;
  caption->offset = offset + Vec2(0, -30);
  caption->size = Vec2(300, 24);
  caption->fontSize = 16.0f;
  caption->text = kDifficultyTexts[1];
  auto* select = row->getComponent<SelectDifficulty>();
  select->popis = caption;
  for (Toggle* t : toggles) select->prepinace.push_back(ObjectRef(&t->gameObject()));
}

}  // namespace stomp
