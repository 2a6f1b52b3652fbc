#include "rampage/SelectDifficulty.h"

#include "platform/core/Runtime.h"
#include "platform/gui/Widgets.h"

namespace stomp {

void SelectDifficulty::select(int which, ObjectHandle easy, ObjectHandle med, ObjectHandle hard) {
  const ObjectHandle row[3] = {easy, med, hard};
  for (int i = 0; i < 3; ++i)
    if (GameObject* o = runtime().resolve(row[i]))
      // Without notifying: the row's toggles call back here when they change, and a second
      // round of calls would fight over which one is on.
      if (auto* t = o->getComponent<Toggle>()) t->setIsOnWithoutNotify(i == which);
}

}  // namespace stomp
