#pragma once
#include <chrono>

namespace stomp {
// The game program: parses the command line, then runs windowed or headless. Returns the
// process exit status (2 for a bad command line or script).
int runGame(int argc, char** argv);

// Sleeps until `seconds` of wall time have passed since `start`, so simulated time keeps pace
// with the network (headless runs with --realtime or an active online session).
void paceToWallClock(std::chrono::steady_clock::time_point start, double seconds);

// The longest step a paced run takes to catch the wall clock up.
inline constexpr double kLongestCatchUpStep = 0.1;

// The simulated step of a paced scripted window's next frame, `simulated` seconds in and
// `wall` seconds after its start: the usual `fixedDt` when on time (pacing waits if it is
// ahead), longer (up to kLongestCatchUpStep) when frames that took longer to draw than their
// step left it behind, so copies that meet on the wall clock keep to it however slowly one
// of them draws. (Headless copies step their fixed frames: they draw nothing and keep up.)
double wallClockStep(double fixedDt, double simulated, double wall);
}  // namespace stomp
