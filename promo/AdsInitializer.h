#pragma once
// Starts the advert service once for the whole program. The first holder to wake keeps its own
// object across scene loads and initialises the service; a holder in a later scene removes its
// own object (it is a root object of its own, so nothing else goes with it).
#include <string>

#include "platform/ads/AdService.h"
#include "platform/core/Component.h"

namespace stomp {

class AdsInitializer : public Component, public AdInitListener {
  STOMP_COMPONENT(AdsInitializer)
 public:
  static void registerOperations(OperationBuilder<AdsInitializer>& ops) {
    ops.add("InitializeAds", &AdsInitializer::InitializeAds);
  }

  std::string _androidGameId = "5512345";
  std::string _iOSGameId = "5512344";
  bool _testMode = true;
  std::string _gameId;

  // The live instance of this runtime, or null.
  static AdsInitializer* instance(Runtime& rt);

  void awake() override;
  void onDestroy() override;
  void InitializeAds();
  void onInitializationComplete() override;
  void onInitializationFailed(AdInitError error, const std::string& message) override;
};

}  // namespace stomp
