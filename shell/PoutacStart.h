#pragma once
// The start-up scene's component: keeps the screen awake, fetches the catalogue of the maker's
// other games and caches it with up to two banner images per launch, and loads the menu
// additively once: when the catalogue arrives, after a 4 s fallback, or when this launch's
// images are saved. Once the catalogue is in, the start-up scene waits for this launch's images
// before it unloads (each request ends within its limits); a catalogue still on its way when
// the menu is in is dropped with the scene.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/gui/Widgets.h"

namespace stomp {

class HttpRequest;

class PoutacStart : public Component {
  STOMP_COMPONENT(PoutacStart)
 public:
  static void registerOperations(OperationBuilder<PoutacStart>& ops) {
    ops.add("nonNet", &PoutacStart::nonNet).add("NacteniLevelu", &PoutacStart::NacteniLevelu);
  }

  // Scene-set.
  ObjectRef NextButton;  // shown once a banner image was cached
  bool amazon = false;   // alternative-store flavour: no banners, no start-up work
  bool reset = false;    // developer switch: clear the banner keys
  Ref<Sprite> loadingUI;
  // Shown when this component stops early (alternative store, every banner switched off), so
  // the start-up scene still leads to the menu through its plain loader.
  ObjectRef fallbackLoader;
  // Hidden when the menu is in, while the scene waits for a download to end.
  ObjectRef canvas;
  std::string url2 = "http://www.stomptown-games.com/Json/json.json";

  // The most cached banners start-up looks at; a larger stored count is damage, not banners.
  static constexpr int kMaxPoutacu = 100;
  static constexpr const char* kCatalogueFile = "json.json";
  // Entries whose image failed, retried on later launches (comma-separated numbers).
  static constexpr const char* kRetryKey = "poutacRetry";

  // Working.
  std::vector<std::string> ID_hry;
  std::vector<std::string> adresy;
  std::string fileName;
  int PocetPoutacu = 0;
  int CelkovyPocet = 0;
  int cislo = 0;
  int CounterPoutacu = 0;
  int doubleCounter = 0;
  nlohmann::json N;

  void awake() override;
  void onDestroy() override;
  void nonNet();
  // Starts the menu load unless it has begun already (the catalogue's arrival calls this too).
  void NacteniLevelu();
  bool menuLoadStarted() const { return loadStarted_; }
  bool downloading() const { return downloading_; }

 private:
  Sequence menuLoad();
  Sequence catalogueSequence();
  Sequence catalogueSteps();
  // Fetches entry c's image and writes "<c>.jpg"; false when the image could not be had.
  Sequence fetchImage(int c, bool& saved);
  void stopEarly();
  std::vector<int> retryList() const;
  void storeRetryList(const std::vector<int>& list);
  bool loadStarted_ = false;
  bool downloading_ = false;
  std::shared_ptr<HttpRequest> request_;
};

}  // namespace stomp
