/*
 * Runs an Xvfb server as a child process and points the graphics environment variables at it.
 * start() searches for an unused display number, spawns the server and waits on a pipe until it
 * reports ready; only then does it record the pid and change the environment. stop(), which the
 * destructor also runs, ends the child and puts the saved variables back, so clients have to
 * connect between the two.
 */
#include "platform/render/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace stomp {

namespace {

bool onPath(const std::string& exe) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  size_t start = 0;
  // Empty entries, such as the one after a trailing colon, are skipped. In "/usr/bin:/bin" the
  // colon is at 8, so the second entry starts at 9.
  while (start <= p.size()) {
    const size_t end = p.find(':', start);
    const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + exe).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

bool displayTaken(int n) {
  struct stat st {};
  return stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &st) == 0 ||
         stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) == 0;
}

}  // namespace

VirtualDisplay::~VirtualDisplay() { stop(); }

bool VirtualDisplay::available() { return onPath("Xvfb"); }

bool VirtualDisplay::start(int width, int height) {
  if (running()) return true;
  if (!available()) {
    error_ = "Xvfb is not on PATH";
    return false;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // Start from a number derived from our pid so parallel test runs rarely collide; a clash
  // shows as Xvfb exiting early and we move on.
  const int base = 100 + static_cast<int>(getpid() % 400);
  // With pid 1234 the base is 134, and the numbers tried are 134 to 173.
  for (int attempt = 0; attempt < 40; ++attempt) {
    const int n = base + attempt;
    if (displayTaken(n)) continue;
    int fds[2];
    if (pipe(fds) != 0) {
      error_ = "pipe failed";
      return false;
    }
    const std::string disp = ":" + std::to_string(n), fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", disp, "-screen", "0", screen, "-nolisten", "tcp", "-displayfd", fd};
    std::vector<char*> argv;
    // These pointers reach into the strings of args, which must stay unchanged until the spawn
    // call returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child needs only the write end, whose descriptor number it receives through -displayfd.
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "Xvfb", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // Once our copy of the write end is closed, a dying server shows up as end of file on the read
    // end.
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      error_ = std::string("cannot start Xvfb: ") + std::strerror(rc);
      return false;
    }
    // Xvfb writes the display number to the pipe once it accepts clients.
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) > 0) {
        char buf[32];
        const ssize_t k = read(fds[0], buf, sizeof buf);
        if (k <= 0) break;
        got.append(buf, static_cast<size_t>(k));
      }
      int status = 0;
      // This call reaps an exited server; clearing pid keeps the code below from signalling a
      // number the system may reuse.
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        break;
      }
    }
    close(fds[0]);
    // The newline alone means ready: the number before it is not parsed, because we chose the
    // display ourselves.
    if (pid > 0 && got.find('\n') != std::string::npos) {
      pid_ = pid;
      display_ = n;
      setEnv("DISPLAY", disp.c_str());
      setEnv("LIBGL_ALWAYS_SOFTWARE", "1");
      setEnv("SDL_VIDEODRIVER", "x11");
      return true;
    }
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  error_ = "no free display for Xvfb";
  return false;
}

void VirtualDisplay::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Allows about one second (50 checks, 20 ms apart) for a normal exit.
    for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(20000);
    // If the loop already reaped the child, this returns -1 rather than 0, and SIGKILL is not
    // sent.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  pid_ = -1;
  display_ = -1;
  restoreEnv();
}

void VirtualDisplay::setEnv(const char* name, const char* value) {
  const char* old = std::getenv(name);
  // The old value is copied before setenv can invalidate the pointer; nullopt records that the
  // variable was unset, not empty.
  saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
  setenv(name, value, 1);
}

void VirtualDisplay::restoreEnv() {
  // Newest first, so a name saved twice ends up with its oldest value.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->value) setenv(it->name.c_str(), it->value->c_str(), 1);
    else unsetenv(it->name.c_str());
  }
  saved_.clear();
}

}  // namespace stomp
