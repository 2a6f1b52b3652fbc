#pragma once
// Runs the built game program with arguments, for tests of the whole program.
#include <sys/wait.h>

#include <string>

#include "support/OwnedProcess.h"

namespace stomp::testing {

// Runs `stomptown ARGS` (with `env` in front, e.g. "SDL_AUDIODRIVER=dummy" or "timeout 20"),
// collecting standard output and error; returns the exit status (-1 when it did not exit of
// itself within `limitS` seconds: it is killed then).
inline int runGame(const std::string& args, std::string& output, const std::string& env = "", int limitS = 300) {
  OwnedProcess game("/bin/sh", {"-c", "exec /usr/bin/env " + env + " " + STOMPTOWN_BINARY + " " + args});
  game.wait(limitS * 1000);
  const int status = game.stop(SIGKILL, 0);
  game.waitOutputClosed(5000);
  output = game.output();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace stomp::testing
