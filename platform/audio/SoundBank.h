#pragma once
// Every sound of the game, synthesised from a seed: footsteps and splashes in
// four sizes, bites, gulps, chewing, sniffs, snores, wind, the calls of the voices the game
// gives it (one per species, from the species table in content/), and the town's sounds (house and car hits, crashes, explosions, collapses, screams, bleats,
// eating, menu clicks). Each clip has its own generator seeded from the bank's seed and the
// clip's name, so a clip is the same whatever else is made and in whatever order. A clip's
// samples are made the first time they are read (a headless run plays few), then kept.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace stomp {

/// A voice's calls are named prefix + 1 … prefix + calls ("Rap1" … "Rap6").
struct Voice {
  /// Names the calls: prefix + 1 … prefix + calls.
  std::string prefix;
  /// How many calls the voice has.
  int calls = 0;
  float f0 = 100.0f;       ///< pitch: big animals low, small ones high
  /// Centre of the moving formant in Hz.
  float formant = 700.0f;
  /// Share of noise in the source: 0 clean, 1 all breath.
  float rasp = 0.3f;
};

/// The game's sounds, synthesised at start-up from a seed: effects and each species' calls.
class SoundBank {
 public:
  /// Synthesises every effect and the calls of `voices`; the same seed gives the same samples.
  explicit SoundBank(uint64_t seed = 1, std::vector<Voice> voices = {});

  /// The named clip; null (with a logged error naming the clip) when the bank has none.
  AudioClipRef get(std::string_view name) const;
  /// The bank holds a clip of that name.
  bool has(std::string_view name) const;
  /// Every clip name, sorted.
  std::vector<std::string> names() const;
  /// How many clips it holds.
  size_t size() const { return clips_.size(); }
  /// How many clips' samples have been made so far.
  size_t synthesized() const;
  /// The seed it was made from.
  uint64_t seed() const { return seed_; }

  /// Every name a bank with these voices makes.
  static std::vector<std::string> clipNames(const std::vector<Voice>& voices = {});
  /// Makes one clip; null for a name neither the bank nor the voices know.
  static AudioClipRef synthesize(std::string_view name, uint64_t seed, const std::vector<Voice>& voices = {});

 private:
  uint64_t seed_;
  std::vector<Voice> voices_;
  // Every name the bank makes; a clip stays null until first asked for.
  mutable std::map<std::string, AudioClipRef, std::less<>> clips_;
  mutable std::mutex mutex_;
};

}  // namespace stomp
