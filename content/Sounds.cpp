/*
 * Derives one synthesised voice per species row and builds the game's sound bank from them.
 * gameSounds calls speciesVoices on first use; both results are function statics, so they are
 * built once and the returned references stay valid until the program exits.
 */
#include "content/Sounds.h"

#include <cctype>

#include "creatures/Species.h"

namespace stomp {

namespace {

// A timbre is matched to a species by its exact prefix; f0 runs from 40 for Arge to 420 for Comp.
struct Timbre {
  std::string_view prefix;
  float f0, formant, rasp;
};

// How each species sounds: big animals low, small ones high.
constexpr Timbre kTimbres[] = {
    {"Carn", 85, 700, 0.35f},   {"Bary", 80, 650, 0.35f},   {"Rex", 55, 500, 0.4f},     {"Spino", 60, 550, 0.4f},
    {"Pachy", 150, 900, 0.25f}, {"Arge", 40, 350, 0.2f},    {"Brach", 45, 400, 0.2f},   {"Kent", 110, 800, 0.3f},
    {"Anky", 90, 650, 0.35f},   {"Steg", 95, 700, 0.3f},    {"Styra", 100, 750, 0.3f},  {"Tric", 85, 650, 0.3f},
    {"Proto", 170, 1000, 0.25f}, {"Igua", 120, 850, 0.2f},  {"Oura", 115, 800, 0.2f},   {"Para", 105, 700, 0.1f},
    {"Dime", 140, 900, 0.4f},   {"Rap", 260, 1600, 0.3f},   {"Dilo", 210, 1400, 0.3f},  {"Ovi", 300, 1800, 0.25f},
    {"Troo", 320, 1900, 0.25f}, {"Comp", 420, 2200, 0.2f},  {"Galli", 280, 1700, 0.2f}, {"Dimo", 380, 2000, 0.2f},
    {"Quet", 180, 1200, 0.25f}, {"Ptera", 330, 1900, 0.2f},
};

}  // namespace

const std::vector<Voice>& speciesVoices() {
  static const std::vector<Voice> voices = [] {
    std::vector<Voice> out;
    for (const species::Row& r : species::rows()) {
      // Counts the clips named prefix plus one digit: for Rex, "Rex1" would count, "Rex12" would
      // not.
      int calls = 0;
      for (std::string_view clip : species::words(r.clips))
        if (clip.size() == r.prefix.size() + 1 && clip.starts_with(r.prefix) && std::isdigit(static_cast<unsigned char>(clip.back())))
          ++calls;
      Voice v{std::string(r.prefix), calls};
      for (const Timbre& t : kTimbres)
        if (t.prefix == r.prefix) {
          // A prefix without a timbre keeps the defaults of Voice.
          v.f0 = t.f0;
          v.formant = t.formant;
          v.rasp = t.rasp;
        }
      out.push_back(std::move(v));
    }
    return out;
  }();
  return voices;
}

const SoundBank& gameSounds() {
  static const SoundBank bank(1, speciesVoices());
  return bank;
}

}  // namespace stomp
