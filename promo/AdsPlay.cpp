/*
 * Records two privacy settings before the advert service is started here, so initialisation runs
 * with them already in place.
 */
#include "promo/AdsPlay.h"

#include "platform/ads/LocalAdService.h"

namespace stomp {

void AdsPlay::start() {
  LocalAdService& ads = LocalAdService::of(runtime());
  ads.setMetaData("privacy", {{"mode", "mixed"}});
  ads.setMetaData("user", {{"nonbehavioral", "true"}});
  if (ads.isSupported() && !ads.isInitialized()) ads.initialize(gameId, false, nullptr);
}

}  // namespace stomp
