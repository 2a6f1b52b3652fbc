/*
 * Copies five named fields out of a settings file, handing each member's built-in value to the
 * getter as its fallback, so an empty file yields a default-constructed GameSettings.
 */
#include "shell/GameSettings.h"

#include "platform/store/Settings.h"

namespace stomp {

GameSettings GameSettings::from(const Settings& file) {
  GameSettings s;
  s.facebookUrl = file.getString("facebookUrl", s.facebookUrl);
  s.youtubeUrl = file.getString("youtubeUrl", s.youtubeUrl);
  s.googleUrl = file.getString("googleUrl", s.googleUrl);
  s.alternativeStoreUrl = file.getString("alternativeStoreUrl", s.alternativeStoreUrl);
  s.alternativeStore = file.getBool("alternativeStore", s.alternativeStore);
  return s;
}

}  // namespace stomp
