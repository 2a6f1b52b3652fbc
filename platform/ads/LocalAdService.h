#pragma once
// The local advert service: the game's own full-screen house adverts (a town or a dinosaur to
// try), played for a set number of seconds with a countdown, and a skip button on rewarded
// placements. Loads "arrive" after a delay and fill on a fixed pattern, so runs repeat. It
// lives on one object kept across scene loads, ticks on unscaled time (a paused game still
// finishes its advert), and its screen is ordinary widgets, so a headless `dump gui` shows it.
// While an advert shows, the runtime is suspended: the game's clock stands still and only this
// service is called each frame, as a phone suspends a game under a full-screen advert. A skip
// button shows at once on rewarded placements and after kSkipAfterSeconds on interstitials.
#include <set>
#include <map>
#include <string>
#include <vector>

#include "platform/ads/AdService.h"
#include "platform/core/Component.h"
#include "platform/gui/Widgets.h"

namespace stomp {

/// How the local advert service behaves: tests set failures, fill and timings.
struct LocalAdConfig {
  /// isSupported() answers this.
  bool supported = true;
  /// Initialisation fails (AdInitError::Internal) when set.
  bool failInitialization = false;
  double fill = 1.0;           ///< share of loads that fill: 0 never, 1 always
  double loadSeconds = 0.5;    ///< from load to loaded (or no fill)
  double lengthSeconds = 5.0;  ///< a shown advert's length; 0 completes on the next frame
  /// The game's own adverts, shown in turn (a plain fallback when empty).
  std::vector<std::string> houseAdverts;
};

/// The local advert service: a full-screen placeholder video drawn over a suspended game.
class LocalAdService : public Component, public AdService {
  STOMP_COMPONENT(LocalAdService)
 public:
  /// "skip", for the skip button and scripts.
  static void registerOperations(OperationBuilder<LocalAdService>& ops) { ops.add("skip", &LocalAdService::skip); }

  /// The service of this runtime, made on first use with the runtime's LocalAdConfig service.
  static LocalAdService& of(Runtime& rt);

  void setMetaData(const std::string& category, const Record& values) override;
  bool isSupported() const override { return config_.supported; }
  bool isInitialized() const override { return initialized_; }
  void initialize(const std::string& gameId, bool testMode, Component* listener) override;
  void load(const std::string& placementId, Component* listener) override;
  void show(const std::string& placementId, Component* listener) override;

  /// The skip button shows after this many seconds of an advert.
  static constexpr double kSkipAfterSeconds = 3.0;

  /// The skip button.
  void skip();
  /// An advert is showing now.
  bool showing() const { return !showing_.placement.empty(); }
  /// The placement showing now; empty when none.
  const std::string& shownPlacement() const { return showing_.placement; }
  /// The metadata record stored under `category`; null when none.
  const Record* metaData(const std::string& category) const;
  /// The placement has loaded and not been shown since.
  bool loaded(const std::string& placementId) const { return loaded_.count(placementId) > 0; }

  void update() override;
  void onDestroy() override;
  bool runsWhileSuspended() const override { return true; }

 private:
  struct Pending {
    std::string placement;
    uint64_t listener = 0;
    double left = 0.0;
  };
  void build();
  void finishShow(AdCompletionState state);
  template <class L>
  L* listener(uint64_t id) const;

  LocalAdConfig config_;
  bool initialized_ = false;
  bool initializing_ = false;
  uint64_t initListener_ = 0;
  std::string gameId_;
  std::map<std::string, Record> metaData_;
  std::vector<Pending> loads_;
  std::set<std::string> loaded_;
  long long loadCount_ = 0;
  Pending showing_;
  bool rewarded_ = false;
  double shownFor_ = 0.0;
  int houseAdvert_ = 0;
  GameObject* screen_ = nullptr;
  Label* title_ = nullptr;
  Label* countdown_ = nullptr;
  GameObject* skipButton_ = nullptr;
};

}  // namespace stomp
