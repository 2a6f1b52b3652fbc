#pragma once
// The game's fields of the settings file: the menu's outbound links, its alternative-store
// flavour, the catalogue address and the advert service's behaviour. A missing or mistyped field keeps the default below.
#include <string>

namespace stomp {

class Settings;

struct GameSettings {
  std::string facebookUrl = "https://www.facebook.com/stomptowngame";
  std::string youtubeUrl = "https://www.youtube.com/@stomptowngame";
  std::string googleUrl = "https://groups.google.com/g/stomptown";
  std::string alternativeStoreUrl = "https://www.amazon.com/s?k=Stomptown";
  bool alternativeStore = false;

  // Cross-promotion: where the start-up fetches the catalogue of the maker's other games.
  std::string catalogueUrl = "http://www.stomptown-games.com/Json/json.json";
  // Adverts of the local advert service: off, or how they load and play. A fill of 0 makes
  // every load fail; the seconds may be 0 so a run shows adverts and goes on at once.
  bool adverts = true;
  double advertFill = 1.0;
  double advertLoadSeconds = 0.5;
  double advertLengthSeconds = 5.0;
  bool advertTestMode = true;

  // The fields as a settings file gives them, over the defaults.
  static GameSettings from(const Settings& file);
};

}  // namespace stomp
