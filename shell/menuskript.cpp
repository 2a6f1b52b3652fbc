#include "shell/menuskript.h"

#include "platform/core/Runtime.h"
#include "shell/Progression.h"
#include "shell/SceneLoading.h"

namespace stomp {

void menuskript::start() {
  // A town left while paused must not keep the menu paused.
  runtime().time().timeScale = 1.0f;
  firstRunInit(runtime().prefs(), false);
}

Sequence menuskript::LoadLevel(std::string name) {
  if (GameObject* l = loadingobject.get()) l->setActive(true);
  co_await followLoad(runtime().loadSceneAsync(name), loadingUI, false);
}

}  // namespace stomp
