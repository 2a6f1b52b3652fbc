#pragma once
// The rewarded placement behind the menu's "FREE XP" button: watched to the end it adds
// 0.2 ... 0.6 to "xp"; skipped it adds nothing. Every ending loads the next one.
#include <string>

#include "platform/ads/AdService.h"
#include "platform/core/Component.h"

namespace stomp {

class RewardedAdsButton : public Component, public AdLoadListener, public AdShowListener {
  STOMP_COMPONENT(RewardedAdsButton)
 public:
  static void registerOperations(OperationBuilder<RewardedAdsButton>& ops) {
    ops.add("LoadAd", &RewardedAdsButton::LoadAd).add("ShowAd", &RewardedAdsButton::ShowAd);
  }

  std::string _androidAdUnitId = "Rewarded_Android";
  std::string _iOSAdUnitId = "Rewarded_iOS";
  std::string _adUnitId;

  void awake() override;
  void LoadAd();
  void ShowAd();

  void onAdLoaded(const std::string& placementId) override;
  void onAdFailedToLoad(const std::string& placementId, AdLoadError error, const std::string& message) override;
  void onShowComplete(const std::string& placementId, AdCompletionState state) override;
  void onShowFailure(const std::string& placementId, AdShowError error, const std::string& message) override;
};

}  // namespace stomp
