/*
 * Vets an outbound address, logs it and starts xdg-open on it as a child process. open() first
 * drops openers that have exited, then spawns a new one only while launching is on, keeping its
 * pid in children_ for a later reap().
 */
#include "platform/web/Links.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Log.h"

extern char** environ;

namespace stomp {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

bool Links::acceptable(std::string_view url) {
  if (url.empty() || url.size() > 2048) return false;
  if (!startsWith(url, "http://") && !startsWith(url, "https://") && !startsWith(url, "market://")) return false;
  // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and so be
  // refused as below 0x20.
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

void Links::reap() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // waitpid returns 0 while an opener still runs, which keeps its pid; ECHILD means no such
    // child is left to wait for.
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

bool Links::open(std::string_view url) {
  if (!acceptable(url)) {
    Log::error("open link: refused \"" + escapeForLog(url) + "\" (an http, https or market address without spaces)");
    return false;
  }
  Log::info("open link: " + std::string(url));
  reap();
  if (!launching_) return true;
  std::string program = "xdg-open";
  std::string arg(url);
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (err != 0) {
    Log::error("open link: could not start xdg-open: " + std::string(std::strerror(err)));
    return false;
  }
  children_.push_back(pid);
  return true;
}

}  // namespace stomp
