#include "vocabulary/GameSettings.h"

#include "platform/store/Settings.h"

namespace stomp {

GameSettings GameSettings::from(const Settings& file) {
  GameSettings s;
  s.facebookUrl = file.getString("facebookUrl", s.facebookUrl);
  s.youtubeUrl = file.getString("youtubeUrl", s.youtubeUrl);
  s.googleUrl = file.getString("googleUrl", s.googleUrl);
  s.alternativeStoreUrl = file.getString("alternativeStoreUrl", s.alternativeStoreUrl);
  s.alternativeStore = file.getBool("alternativeStore", s.alternativeStore);
  s.catalogueUrl = file.getString("catalogueUrl", s.catalogueUrl);
  s.adverts = file.getBool("adverts", s.adverts);
  s.advertFill = file.getNumber("advertFill", s.advertFill);
  s.advertLoadSeconds = file.getNumber("advertLoadSeconds", s.advertLoadSeconds);
  s.advertLengthSeconds = file.getNumber("advertLengthSeconds", s.advertLengthSeconds);
  s.advertTestMode = file.getBool("advertTestMode", s.advertTestMode);
  return s;
}

}  // namespace stomp
