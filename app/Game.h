#pragma once
namespace stomp {
// The game program: parses the command line, then runs windowed or headless. Returns the
// process exit status (2 for a bad command line or script).
int runGame(int argc, char** argv);
}  // namespace stomp
