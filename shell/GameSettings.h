#pragma once
// The game's fields of the settings file: the menu's outbound links and its alternative-store
// flavour. A missing or mistyped field keeps the default below.
#include <string>

namespace stomp {

class Settings;

struct GameSettings {
  std::string facebookUrl = "https://www.facebook.com/stomptowngame";
  std::string youtubeUrl = "https://www.youtube.com/@stomptowngame";
  std::string googleUrl = "https://groups.google.com/g/stomptown";
  std::string alternativeStoreUrl = "https://www.amazon.com/s?k=Stomptown";
  bool alternativeStore = false;

  // The fields as a settings file gives them, over the defaults.
  static GameSettings from(const Settings& file);
};

}  // namespace stomp
