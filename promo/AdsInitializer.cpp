#include "promo/AdsInitializer.h"

#include <exception>

#include "platform/ads/LocalAdService.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace stomp {

namespace {
// One live instance per runtime, by component id, so a destroyed one is never reached.
struct LiveAdsInitializer {
  uint64_t id = 0;
};
}  // namespace

AdsInitializer* AdsInitializer::instance(Runtime& rt) {
  Component* c = rt.componentById(rt.service<LiveAdsInitializer>().id);
  return c && !c->destroyed() ? dynamic_cast<AdsInitializer*>(c) : nullptr;
}

void AdsInitializer::awake() {
  if (AdsInitializer* live = instance(runtime()); live && live != this) {
    GameObject* root = &gameObject();
    while (root->transform().parent()) root = &root->transform().parent()->gameObject();
    runtime().destroy(root);
    return;
  }
  runtime().service<LiveAdsInitializer>().id = id();
  GameObject* root = &gameObject();
  while (root->transform().parent()) root = &root->transform().parent()->gameObject();
  runtime().dontDestroyOnLoad(root);
  InitializeAds();
}

void AdsInitializer::onDestroy() {
  auto& live = runtime().service<LiveAdsInitializer>();
  if (live.id == id()) live.id = 0;
}

void AdsInitializer::InitializeAds() {
  AdService& ads = LocalAdService::of(runtime());
  ads.setMetaData("gdpr", {{"consent", "true"}});
  // The desktop game plays the Android configuration; there is no iOS build.
  _gameId = _androidGameId;
  ads.initialize(_gameId, _testMode, this);
}

void AdsInitializer::onInitializationComplete() {
  Log::info(AdService::kInitCompleteMessage);
  // A failure of the first load must not keep the second from running.
  try {
    if (Component* c = gameObject().getComponent("InterstitialAd")) c->call("LoadAd");
  } catch (const std::exception& e) {
    Log::error(std::string("adverts: ") + e.what());
  }
  try {
    if (Component* c = gameObject().getComponent("RewardedAdsButton")) c->call("LoadAd");
  } catch (const std::exception& e) {
    Log::error(std::string("adverts: ") + e.what());
  }
}

void AdsInitializer::onInitializationFailed(AdInitError error, const std::string& message) {
  Log::error(std::string(AdService::kInitFailedPrefix) + std::string(toString(error)) + " - " + message);
}

}  // namespace stomp
