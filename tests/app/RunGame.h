#pragma once
// Runs the built game program with arguments, for tests of the whole program.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace stomp::testing {

// Runs `stomptown ARGS` (with `env` assignments in front, e.g. "SDL_AUDIODRIVER=dummy"),
// collecting standard output and error; returns the exit status (-1 when it did not exit).
inline int runGame(const std::string& args, std::string& output, const std::string& env = "") {
  const std::string cmd = env + (env.empty() ? "" : " ") + STOMPTOWN_BINARY + " " + args + " 2>&1 </dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  output.clear();
  while (std::fgets(buf, sizeof buf, p)) output += buf;
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace stomp::testing
