#include "shell/PoutacStart.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/store/PrefsStore.h"
#include "shell/SceneLoading.h"

namespace stomp {

void PoutacStart::awake() {
  Log::info("awakeStart");
  PrefsStore& store = runtime().prefs();
  if (!store.HasKey("index")) store.SetInt("index", -1);
  // The window keeps the screen awake while the game runs; here only the clock is reset.
  runtime().time().timeScale = 1.0f;
  if (amazon) {
    stopEarly();
    return;
  }
  const int n = store.GetInt("CounterPoutacu");
  PocetPoutacu = CounterPoutacu = doubleCounter = n;
  if (!reset && n > 0) {
    for (int i = 0; i < n; ++i) {
      if (store.GetInt("vypnout" + std::to_string(i)) == 1) ++cislo;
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
