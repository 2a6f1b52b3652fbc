/*
 * Loads and shows one rewarded placement and pays out when it is watched through. The service
 * calls back into this component, and each failure or finished show schedules the next LoadAd by
 * name, so the placement refills itself.
 */
#include "promo/RewardedAdsButton.h"

#include "platform/ads/LocalAdService.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/store/PrefsStore.h"
#include "vocabulary/Progression.h"

namespace stomp {

// LoadAd and ShowAd both use _adUnitId, which is empty until this has run.
void RewardedAdsButton::awake() { _adUnitId = _androidAdUnitId; }

void RewardedAdsButton::LoadAd() {
  Log::info("Loading Ad: " + _adUnitId);
  LocalAdService::of(runtime()).load(_adUnitId, this);
}

void RewardedAdsButton::ShowAd() { LocalAdService::of(runtime()).show(_adUnitId, this); }

void RewardedAdsButton::onAdLoaded(const std::string& placementId) { Log::info("Ad Loaded: " + placementId); }

void RewardedAdsButton::onAdFailedToLoad(const std::string& placementId, AdLoadError error, const std::string& message) {
  invoke("LoadAd", 10.0f);
  Log::info("Error loading Ad Unit " + placementId + ": " + std::string(toString(error)) + " - " + message);
}

void RewardedAdsButton::onShowFailure(const std::string& placementId, AdShowError error, const std::string& message) {
  invoke("LoadAd", 10.0f);
  Log::info("Error showing Ad Unit " + placementId + ": " + std::string(toString(error)) + " - " + message);
}

void RewardedAdsButton::onShowComplete(const std::string& placementId, AdCompletionState state) {
  // The reward needs both the matching placement and the Completed state; any other ending skips
  // it but still reaches the reload below, 1 s later instead of the 10 s after a failure.
  if (placementId == _adUnitId && state == AdCompletionState::Completed) {
    Log::info(AdService::kRewardedMessage);
    grantAdvertReward(runtime().prefs(), runtime().random());
  }
  invoke("LoadAd", 1.0f);
}

}  // namespace stomp
