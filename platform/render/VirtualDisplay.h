#pragma once
// A private X server (Xvfb) for tests and benchmarks that need a real window on a machine
// without a screen. Starts on a free display number, points DISPLAY at it and asks Mesa for
// its software rasteriser; stops the server and restores the environment when destroyed.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace stomp {

/// A private Xvfb display for windowed tests and benchmarks; stopped when destroyed.
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  /// Whether an Xvfb executable is on PATH.
  static bool available();
  /// Starts Xvfb :N -screen 0 WxHx24; false (with error() set) when it cannot.
  bool start(int width = 1280, int height = 720);
  /// Stops the server and restores DISPLAY.
  void stop();
  /// The server is running.
  bool running() const { return pid_ > 0; }
  /// Its display number (":N").
  int displayNumber() const { return display_; }
  /// Why the last start failed.
  const std::string& error() const { return error_; }

 private:
  void setEnv(const char* name, const char* value);
  void restoreEnv();

  pid_t pid_ = -1;
  int display_ = -1;
  std::string error_;
  struct Saved {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved_;
};

}  // namespace stomp
