#pragma once
// The whole game without a window or a data folder, for tests and benchmarks: its store,
// runtime and services, with the store's "single" and "selectedDino" set before anything
// starts. Load a scene with `rt->loadScene`. Its adverts end at once: a shown advert
// suspends the game, and its tests and benchmarks want the game past its start.
#include <memory>

#include "app/Setup.h"
#include "platform/ads/LocalAdService.h"
#include "platform/store/PrefsStore.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

struct HeadlessGame {
  PrefsStore store;
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<GameServices> services;

  HeadlessGame(int single, int selectedDino) {
    store.SetInt(keys::single, single);
    store.SetInt(keys::selectedDino, selectedDino);
    rt = std::make_unique<Runtime>(&store);
    Options o;
    o.headless = true;
    services = std::make_unique<GameServices>(*rt, o, "/nonexistent", nullptr);
    rt->service<LocalAdConfig>().lengthSeconds = 0.0;
  }
};

}  // namespace stomp
