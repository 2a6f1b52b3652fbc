#pragma once
// Where the game keeps its files, by the XDG base directories: settings in the config
// directory, the downloaded catalogue and banners in the cache, progress and screenshots in
// the data directory. --data-dir puts all three in one directory.
#include <functional>
#include <string>
#include <vector>

namespace stomp {

/// Where the game keeps its files: settings, downloads and the store, each in its own directory.
struct DataDirs {
  std::string config;  ///< settings.json
  std::string cache;   ///< json.json, <N>.jpg
  std::string data;    ///< prefs.sqlite (and its companions), screen<N>.png

  /// Reads an environment variable; null when unset.
  using Env = std::function<const char*(const char*)>;
  /// All three in `dir`.
  static DataDirs under(const std::string& dir);
  /// $XDG_CONFIG_HOME, $XDG_CACHE_HOME and $XDG_DATA_HOME, each with "/stomptown"; a variable
  /// that is unset, empty or relative (XDG says to ignore those) gives ~/.config, ~/.cache or
  /// ~/.local/share. Without HOME either, ./stomptown-data.
  static DataDirs fromEnvironment(const Env& env);
  /// The same from the process's environment.
  static DataDirs fromEnvironment();

  /// Directories where an older version kept everything, in the order they are emptied: the
  /// data directory itself (which held settings and cache too), and a relative
  /// $XDG_DATA_HOME/stomptown, which the old version used against the current directory.
  std::vector<std::string> oldPlaces(const Env& env) const;
  /// The same from the process's environment.
  std::vector<std::string> oldPlaces() const;

  /// Moves the files an older version left in `oldDirs` to where they belong now, each with one
  /// rename (or a copy to a temporary name beside the target and a rename, across file
  /// systems), and logs each move. A file whose new place is taken is moved in beside it as
  /// NAME.old-N, so nothing is lost. Returns the number of files moved.
  int moveFromOldPlaces(const std::vector<std::string>& oldDirs) const;

  /// Which of config, cache or data a file of an older version's data directory belongs in;
  /// empty for a file that is not the game's.
  const std::string& placeFor(const std::string& fileName) const;
};

}  // namespace stomp
