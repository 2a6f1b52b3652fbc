#pragma once
// The runtime's clock. Scaled time advances by frame time; the fixed step is 0.02 s of
// scaled time; time scale 0 (or a suspension) freezes fixed steps, delayed calls and sequences.
namespace stomp {

/// The runtime's clock, read through Runtime::time().
struct Time {
  double time = 0.0;           ///< scaled seconds since the runtime started
  double unscaledTime = 0.0;   ///< unscaled seconds
  float deltaTime = 0.0f;      ///< scaled, capped frame time of this frame
  /// Real frame time, uncapped and unscaled.
  float unscaledDeltaTime = 0.0f;
  /// Length of one fixed step in scaled seconds.
  float fixedDeltaTime = 0.02f;
  /// Cap on a frame's scaled time, so a stall does not step the world by seconds.
  float maximumDeltaTime = 1.0f / 3.0f;
  /// Speed of scaled time: 0 pauses the game, 1 is real time.
  float timeScale = 1.0f;
  /// Frames run so far.
  long long frameCount = 0;
  /// Fixed steps one frame may run; the rest of the backlog is dropped (no spiral of death).
  int maxFixedStepsPerFrame = 8;
  /// True while the fixed steps run (physics-step and contact callbacks).
  bool inFixedStep = false;
  /// Set while something covers the whole game (a full-screen advert): as with time scale 0 the
  /// game's clock stands still, and besides, only components that run while suspended are called
  /// each frame, so input reaches the cover alone. The time scale itself is left as it is.
  bool suspended = false;
};

}  // namespace stomp
