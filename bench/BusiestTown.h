#pragma once
// A headless single-player game in the busiest town, "Hra 5", past the loading screen and the
// countdown: the fixture of the town frame benchmarks.
#include <functional>
#include <memory>

#include "app/HeadlessGame.h"
#include "platform/controls/Joystick.h"
#include "platform/store/PrefsStore.h"
#include "rampage/kozaskript.h"

namespace stomp::bench {

constexpr float kTownDt = 1.0f / 60.0f;

struct BusiestTown : HeadlessGame {
  Joystick* stick = nullptr;
  kozaskript* dino = nullptr;

  // `beforeLoad` runs before the scene is built, `afterLoad` once it is, before the 6 s that
  // take the game past its loading screen and countdown.
  explicit BusiestTown(const std::function<void(Runtime&)>& afterLoad = {},
                       const std::function<void(Runtime&)>& beforeLoad = {})
      : HeadlessGame(1, 16) {
    if (beforeLoad) beforeLoad(*rt);
    rt->loadScene(6);  // "Hra 5"
    if (afterLoad) afterLoad(*rt);
    for (int i = 0; i < 6 * 60; ++i) rt->frame(kTownDt);
    stick = rt->findComponent<Joystick>();
    dino = rt->findComponent<kozaskript>();
  }
  ~BusiestTown() {
    services.reset();
    rt.reset();
  }
  BusiestTown(const BusiestTown&) = delete;
  BusiestTown& operator=(const BusiestTown&) = delete;
  bool ok() const { return stick && dino; }
};

}  // namespace stomp::bench
