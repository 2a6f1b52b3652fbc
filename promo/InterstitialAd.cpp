/*
 * Runs one advert placement as a loop: the service reports back to this component, and a failed
 * load, a failed show or a finished show each schedules LoadAd again by name. Showing is gated
 * separately by reklamaa.
 */
#include "promo/InterstitialAd.h"

#include "platform/ads/LocalAdService.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetSession.h"

namespace stomp {

void InterstitialAd::awake() { _adUnitId = _androidAdUnitId; }

void InterstitialAd::LoadAd() {
  Log::info("Loading Ad: " + _adUnitId);
  LocalAdService::of(runtime()).load(_adUnitId, this);
}

void InterstitialAd::ShowAd() {
  if (reklamaa) return;
  // A room's clock is the server's and cannot stop under a full-screen advert.
  if (runtime().service<NetSession>().inRoom()) {
    Log::info("Advert held back: in an online room");
    return;
  }
  // The gate does not depend on the outcome: a show that fails at once is reloaded after 10 s, yet
  // ShowAd does nothing until 60 s have passed. A call held back in a room returns earlier and
  // uses up no minute.
  invoke("reklamaOn", 60.0f);
  reklamaa = true;
  Log::info("Showing Ad: " + _adUnitId);
  LocalAdService::of(runtime()).show(_adUnitId, this);
}

void InterstitialAd::onAdFailedToLoad(const std::string& placementId, AdLoadError error, const std::string& message) {
  invoke("LoadAd", 10.0f);
  Log::info("Error loading Ad Unit: " + placementId + " - " + std::string(toString(error)) + " - " + message);
}

void InterstitialAd::onShowFailure(const std::string& placementId, AdShowError error, const std::string& message) {
  invoke("LoadAd", 10.0f);
  Log::info("Error showing Ad Unit " + placementId + ": " + std::string(toString(error)) + " - " + message);
}

void InterstitialAd::onShowComplete(const std::string&, AdCompletionState) { invoke("LoadAd", 5.0f); }

}  // namespace stomp
