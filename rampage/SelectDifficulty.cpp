#include "rampage/SelectDifficulty.h"

#include "platform/core/Runtime.h"
#include "platform/gui/Widgets.h"

namespace stomp {

void SelectDifficulty::select(int which, ObjectHandle easy, ObjectHandle med, ObjectHandle hard) {
  const ObjectHandle row[3] = {easy, med, hard};
  for (int i = 0; i < 3; ++i)
    if (GameObject* o = runtime().resolve(row[i]))
      if (auto* t = o->getComponent<Toggle>()) t->setIsOn(i == which);
}

}  // namespace stomp
