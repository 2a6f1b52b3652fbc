#include "rampage/SelectDifficulty.h"

#include "platform/core/Runtime.h"
#include "platform/gui/Widgets.h"
#include "platform/store/PrefsStore.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

int storedDifficulty(PrefsStore& store) {
  if (!store.HasKey(keys::obtiznost)) return 1;
  const int d = store.GetInt(keys::obtiznost);
  return d >= 0 && d <= 2 ? d : 1;
}

float gameSeconds(int difficulty) {
  static constexpr float kSeconds[3] = {240.0f, 210.0f, 180.0f};
  return kSeconds[difficulty >= 0 && difficulty <= 2 ? difficulty : 1];
}

void SelectDifficulty::start() {
  if (prepinace.size() < 3) return;
  ObjectHandle row[3];
  for (size_t i = 0; i < 3; ++i)
    if (GameObject* o = prepinace[i].get()) row[i] = o->handle();
  select(storedDifficulty(runtime().prefs()), row[0], row[1], row[2]);
}

void SelectDifficulty::select(int which, ObjectHandle easy, ObjectHandle med, ObjectHandle hard) {
  const ObjectHandle row[3] = {easy, med, hard};
  for (int i = 0; i < 3; ++i)
    if (GameObject* o = runtime().resolve(row[i]))
      // Without notifying: the row's toggles call back here when they change, and a second
      // round of calls would fight over which one is on.
      if (auto* t = o->getComponent<Toggle>()) t->setIsOnWithoutNotify(i == which);
  PrefsStore& store = runtime().prefs();
  store.SetInt(keys::obtiznost, which);  // an unchanged value is not rewritten
  if (Label* l = popis.get()) l->text = kDifficultyTexts[static_cast<size_t>(which)];
}

}  // namespace stomp
