#include "shell/PoutacStart.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/store/PrefsStore.h"
#include "shell/SceneLoading.h"
#include "shell/StoreKeys.h"

namespace stomp {

void PoutacStart::awake() {
  Log::info("awakeStart");
  PrefsStore& store = runtime().prefs();
  if (!store.HasKey(keys::bannerIndex)) store.SetInt(keys::bannerIndex, -1);
  // The window keeps the screen awake while the game runs; here only the clock is reset.
  runtime().time().timeScale = 1.0f;
  if (amazon) {
    stopEarly();
    return;
  }
  const int stored = store.GetInt(keys::counterPoutacu);
  const int n = std::min(stored, kMaxPoutacu);
  if (n != stored)
    Log::warning("start-up: stored banner count " + std::to_string(stored) + " is out of range; looking at " +
                 std::to_string(n));
  PocetPoutacu = CounterPoutacu = doubleCounter = n;
  if (!reset && n > 0) {
    for (int i = 0; i < n; ++i) {
      if (store.GetInt(keys::vypnout(i)) == 1) ++cislo;
      if (cislo == n) {
        stopEarly();
        gameObject().setActive(false);
        Log::info("vypnuto" + std::to_string(i));
        return;
      }
    }
  }
  const Scene* active = runtime().activeScene();
  if (!active || active->buildIndex != 0) return;
  // The catalogue download joins here once the banners exist; until then the fallback loads the menu.
  invoke("nonNet", 4.0f);
}

void PoutacStart::stopEarly() {
  if (GameObject* f = fallbackLoader.get()) f->setActive(true);
}

void PoutacStart::nonNet() {
  Log::info("nonNet");
  NacteniLevelu();
}

void PoutacStart::NacteniLevelu() {
  if (loadStarted_) return;
  loadStarted_ = true;
  cancelInvoke("nonNet");
  startSequence(menuLoad());
}

Sequence PoutacStart::menuLoad() {
  auto op = runtime().loadSceneAsync(1, LoadMode::Additive);
  co_await followLoad(op, loadingUI, true);
  runtime().unloadSceneAsync(0);
}

}  // namespace stomp
