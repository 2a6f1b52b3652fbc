#pragma once
// The runtime's clock. Scaled time advances by frame time; the fixed step is 0.02 s of
// scaled time; time scale 0 (or a suspension) freezes fixed steps, delayed calls and sequences.
namespace stomp {

struct Time {
  double time = 0.0;           ///< scaled seconds since the runtime started
  double unscaledTime = 0.0;   ///< unscaled seconds
  float deltaTime = 0.0f;      ///< scaled, capped frame time of this frame
  float unscaledDeltaTime = 0.0f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  float timeScale = 1.0f;
  long long frameCount = 0;
  int maxFixedStepsPerFrame = 8;
  bool inFixedStep = false;
  /// Set while something covers the whole game (a full-screen advert): as with time scale 0 the
  /// game's clock stands still, and besides, only components that run while suspended are called
  /// each frame, so input reaches the cover alone. The time scale itself is left as it is.
  bool suspended = false;
};

}  // namespace stomp
