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

inline long rssKbOf(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string k;
  while (f >> k)
    if (k == "VmRSS:") {
      long v = 0;
      f >> v;
      return v;
    }
  return 0;
}

// A child process whose standard output and error are collected line by line.
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args) : log_(std::make_shared<Box>()) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    // Built before the fork: the child of a threaded process only execs.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 1);
      ::dup2(fds[1], 2);
      ::close(fds[0]);
      ::close(fds[1]);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    const int fd = fds[0];
    reader_ = std::thread([fd, log = log_] {
      std::string line;
      char buf[4096];
      ssize_t n;
      while ((n = ::read(fd, buf, sizeof buf)) > 0)
        for (ssize_t i = 0; i < n; ++i) {
          if (buf[i] != '\n') {
            line += buf[i];
            continue;
          }
          std::lock_guard l(log->m);
          log->lines.push_back(line);
          line.clear();
        }
      ::close(fd);
    });
  }
  ~Child() {
    stop(SIGKILL);
    if (reader_.joinable()) reader_.join();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0; }
  // Signals the child and reaps it.
  void stop(int sig = SIGTERM) {
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  std::vector<std::string> lines() const {
    std::lock_guard l(log_->m);
    return log_->lines;
  }
  int count(const std::string& part) const {
    int n = 0;
    for (const std::string& s : lines()) n += s.find(part) != std::string::npos;
    return n;
  }
  // Waits up to ms for a line matching the pattern; the first group, or the whole line.
  std::string waitMatch(const std::string& pattern, int ms = 5000) const {
    const std::regex re(pattern);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      for (const std::string& s : lines()) {
        std::smatch m;
        if (std::regex_search(s, m, re)) return m.size() > 1 ? m[1].str() : s;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
    return "";
  }

 private:
  struct Box {
    std::mutex m;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Box> log_;
  pid_t pid_ = -1;
  std::thread reader_;
};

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
