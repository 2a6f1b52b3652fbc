#pragma once
// The start-up scene's component: keeps the screen awake, then loads the menu additively
// once, when the catalogue arrives or after a 4 s fallback, and unloads the start-up scene.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/gui/Widgets.h"

namespace stomp {

class PoutacStart : public Component {
  STOMP_COMPONENT(PoutacStart)
 public:
  static void registerOperations(OperationBuilder<PoutacStart>& ops) {
    ops.add("nonNet", &PoutacStart::nonNet).add("NacteniLevelu", &PoutacStart::NacteniLevelu);
  }

  // Scene-set.
  bool amazon = false;  // alternative-store flavour: no banners, no start-up work
  bool reset = false;   // developer switch: clear the banner keys
  Ref<Sprite> loadingUI;
  // Shown when this component stops early (alternative store, every banner switched off), so
  // the start-up scene still leads to the menu through its plain loader.
  ObjectRef fallbackLoader;

  // The most cached banners start-up looks at; a larger stored count is damage, not banners.
  static constexpr int kMaxPoutacu = 100;

  // Working.
  int PocetPoutacu = 0;
  int CounterPoutacu = 0;
  int doubleCounter = 0;
  int cislo = 0;

  void awake() override;
  void nonNet();
  // Starts the menu load unless it has begun already (the catalogue's arrival calls this too).
  void NacteniLevelu();
  bool menuLoadStarted() const { return loadStarted_; }

 private:
  Sequence menuLoad();
  void stopEarly();
  bool loadStarted_ = false;
};

}  // namespace stomp
