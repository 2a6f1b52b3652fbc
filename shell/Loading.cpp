/*
 * Hands the load and its progress sprite to followLoad, run as a sequence.
 */
#include "shell/Loading.h"

#include "platform/core/Runtime.h"
#include "shell/SceneLoading.h"

namespace stomp {

void Loading::start() { startSequence(followLoad(runtime().loadSceneAsync(1, LoadMode::Replace), loadingUI, true)); }

}  // namespace stomp
