#pragma once
// The interstitial placement: shown at the game's fixed moments, at most once a minute. The
// minute starts when a show is asked for, whether or not an advert was ready.
#include <string>

#include "platform/ads/AdService.h"
#include "platform/core/Component.h"

namespace stomp {

class InterstitialAd : public Component, public AdLoadListener, public AdShowListener {
  STOMP_COMPONENT(InterstitialAd)
 public:
  static void registerOperations(OperationBuilder<InterstitialAd>& ops) {
    ops.add("LoadAd", &InterstitialAd::LoadAd).add("ShowAd", &InterstitialAd::ShowAd).add("reklamaOn", &InterstitialAd::reklamaOn);
  }

  std::string _androidAdUnitId = "Interstitial_Android";
  std::string _iOsAdUnitId = "Interstitial_iOS";
  std::string _adUnitId;
  bool reklamaa = false;

  void awake() override;
  void LoadAd();
  void ShowAd();
  void reklamaOn() { reklamaa = false; }

  void onAdLoaded(const std::string&) override {}
  void onAdFailedToLoad(const std::string& placementId, AdLoadError error, const std::string& message) override;
  void onShowComplete(const std::string& placementId, AdCompletionState state) override;
  void onShowFailure(const std::string& placementId, AdShowError error, const std::string& message) override;
};

}  // namespace stomp
