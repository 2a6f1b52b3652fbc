#pragma once
// A fleet on loopback for tests and benchmarks: a redis-server of the test's own on a free port
// (no save, no append-only file, stopped by its PID), stomptown-server processes whose output
// a test can read, and free-port and resident-memory helpers.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "OwnedProcess.h"

namespace stomp::testing {

// A TCP port on 127.0.0.1 that was free a moment ago.
inline int freeTcpPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t n = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// A child process whose standard output and error are collected line by line.
using Child = OwnedProcess;

// The test's own Redis, loopback only, nothing written to disk.
class RedisProcess {
 public:
  explicit RedisProcess(std::vector<std::string> extra = {}) : extra_(std::move(extra)) {
    for (int attempt = 0; attempt < 3 && !up(); ++attempt) start(freeTcpPort());
  }
  int port() const { return port_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  bool up() const { return child_ && child_->running() && ready_; }
  void stop() {
    if (child_) child_->stop(SIGTERM);
    ready_ = false;
  }
  // Again on the same port, empty.
  bool restart() {
    stop();
    start(port_);
    return up();
  }
  pid_t pid() const { return child_ ? child_->pid() : -1; }

 private:
  void start(int port) {
    port_ = port;
    std::vector<std::string> args = {"--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no"};
    args.insert(args.end(), extra_.begin(), extra_.end());
    child_ = std::make_unique<Child>("/usr/bin/redis-server", args);
    ready_ = !child_->waitMatch("Ready to accept connections", 5000).empty();
    if (!ready_) child_->stop(SIGKILL);
  }
  std::vector<std::string> extra_;
  std::unique_ptr<Child> child_;
  int port_ = 0;
  bool ready_ = false;
};

#ifdef STOMPTOWN_SERVER_BINARY
// One stomptown-server of the fleet, on a port of its own.
class ServerProcess {
 public:
  explicit ServerProcess(const std::string& directoryUrl, int port = 0, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--bind", "127.0.0.1", "--port", std::to_string(port)};
    if (!directoryUrl.empty()) args.insert(args.end(), {"--directory", directoryUrl, "--advertise", "127.0.0.1:0"});
    args.insert(args.end(), extra.begin(), extra.end());
    child = std::make_unique<Child>(STOMPTOWN_SERVER_BINARY, args);
    const std::string p = child->waitMatch("^listening on 127\\.0\\.0\\.1:([0-9]+)$", 5000);
    this->port = p.empty() ? 0 : std::stoi(p);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port); }
  std::unique_ptr<Child> child;
  int port = 0;
};
#endif

}  // namespace stomp::testing
