#pragma once
// Opening outbound links with the desktop's opener (xdg-open). The address goes to the opener
// as one argument of an argument vector, never through a shell. Launching is off until the
// windowed game turns it on, so headless runs and tests only log "open link: URL".
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace stomp {

/// The link opener of one runtime (rt.service<Links>()): whether it launches, and the openers
/// it started.
class Links {
 public:
  /// Logs "open link: URL", then starts the opener when launching is on. False for an address
  /// that is refused (empty, too long, starting with '-', or holding control characters or
  /// spaces) or when the opener could not be started.
  bool open(std::string_view url);

  /// Launching is off until the windowed game turns it on.
  void setLaunching(bool on) { launching_ = on; }
  /// Whether open() launches the opener.
  bool launching() const { return launching_; }

  /// Whether an address may be handed to the opener: scheme "http", "https" or "market",
  /// no whitespace or control characters, and nothing an opener could read as an option.
  static bool acceptable(std::string_view url);

  /// Collects openers that have finished (also done by every open).
  void reap();

 private:
  bool launching_ = false;
  std::vector<pid_t> children_;
};

}  // namespace stomp
