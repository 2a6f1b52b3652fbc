#pragma once
#include <chrono>

namespace stomp {
// The game program: parses the command line, then runs windowed or headless. Returns the
// process exit status (2 for a bad command line or script).
int runGame(int argc, char** argv);

// Sleeps until `seconds` of wall time have passed since `start`, so simulated time keeps pace
// with the network (headless runs with --realtime or an active online session).
void paceToWallClock(std::chrono::steady_clock::time_point start, double seconds);
}  // namespace stomp
