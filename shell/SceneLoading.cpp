/*
 * Polls an asynchronous load once a frame; a load already done skips the loop and leaves the
 * sprite's fill untouched.
 */
#include "shell/SceneLoading.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace stomp {

std::string progressText(float progress) { return formatFloat(progress); }

Sequence followLoad(std::shared_ptr<AsyncOperation> op, Ref<Sprite> sprite, bool logProgress) {
  while (!op->isDone) {
    co_await nextFrame();
    // Looked up again after each wait, as the sprite may have gone meanwhile.
    if (Sprite* s = sprite.get()) s->fillAmount = op->progress;
    if (logProgress) Log::info("loading progress: " + progressText(op->progress));
  }
  Log::info("load done");
}

}  // namespace stomp
