#pragma once
// A child process a test owns: started in a process group of its own, with its standard
// output and error collected line by line (each line stamped with when it arrived), and
// killed and reaped with its whole group when the holder goes, on every path out of a test
// (a failed ASSERT included). It signals only a pid it has checked is its own unreaped child,
// never 0 or a stranger, and it dies with the thread that made it (a crashed or killed test
// takes its processes along), so make holders on the test's own thread.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace stomp::testing {

// State, parent pid and process group of `pid` from /proc, or nothing when there is no such process.
struct ProcStat {
  char state = 0;  // 'Z' for a zombie
  pid_t ppid = 0;
  pid_t pgrp = 0;
};
inline std::optional<ProcStat> procStat(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // "pid (comm) state ppid pgrp ...": comm may hold spaces and parentheses.
  const auto close = all.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(all.substr(close + 1));
  ProcStat s;
  if (!(rest >> s.state >> s.ppid >> s.pgrp)) return std::nullopt;
  return s;
}

class OwnedProcess {
 public:
  struct Line {
    std::string text;
    double at = 0.0;  // seconds since the process was started
  };
  using Clock = std::chrono::steady_clock;

  // Runs `program` (a path: no PATH search) with `args`, the environment plus `env`
  // ("NAME=value", replacing a variable of that name), standard input from /dev/null.
  OwnedProcess(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env = {})
      : box_(std::make_shared<Box>()) {
    // Built before the fork: the child of a threaded process only execs.
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
      const std::string var = *e;
      bool replaced = false;
      for (const std::string& x : env) replaced = replaced || var.substr(0, var.find('=') + 1) == x.substr(0, x.find('=') + 1);
      if (!replaced) envStore.push_back(var);
    }
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    start([&] { ::execve(program.c_str(), argv.data(), envp.data()); });
  }

  // Runs `body` in a forked copy of this process; its return value is the exit code. For
  // tests that need a process to die in the middle of something.
  static std::unique_ptr<OwnedProcess> forked(const std::function<int()>& body) {
    return std::unique_ptr<OwnedProcess>(new OwnedProcess(body));
  }

  ~OwnedProcess() {
    stop(SIGKILL, 0);
    finishReader(std::chrono::seconds(2));
  }
  OwnedProcess(const OwnedProcess&) = delete;
  OwnedProcess& operator=(const OwnedProcess&) = delete;

  bool started() const { return started_; }
  // The child's pid while it is not reaped, else -1.
  pid_t pid() const { return pid_; }
  // True while the child has not exited (it is neither reaped nor a zombie).
  bool running() const {
    if (!owned()) return false;
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }
  // Sends `sig` to the child's group; false (and nothing sent) unless the child is ours.
  bool signal(int sig) {
    if (!owned()) return false;
    // The group is the child's own unless it moved itself; then only the child.
    const std::optional<ProcStat> s = procStat(pid_);
    return ::kill(s && s->pgrp == pid_ ? -pid_ : pid_, sig) == 0;
  }
  // Waits up to `ms` for the child to exit, then reaps it: its wait status, or nothing while
  // it still runs. Anything left in its group is killed before the reaping.
  std::optional<int> wait(int ms) {
    if (reaped_) return status_;
    if (!owned()) return std::nullopt;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (running()) {
      if (Clock::now() >= end) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reap();
    return status_;
  }
  // Sends `sig`, gives the child `graceMs` to exit, then kills its group; reaps it. Its wait
  // status (or -1 when it was never started).
  int stop(int sig = SIGTERM, int graceMs = 5000) {
    if (reaped_) return status_;
    if (!owned()) return -1;
    signal(sig);
    if (!wait(graceMs)) {
      signal(SIGKILL);
      wait(60 * 1000);
    }
    return status_;
  }
  // The exit code after a normal exit, else -1 (killed, running or never started).
  int exitCode() const { return reaped_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

  // Until the child and everything holding its output have closed it, at most `ms`.
  bool waitOutputClosed(int ms) const {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!box_->closed) {
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  bool outputClosed() const { return box_->closed; }

  std::vector<Line> stampedLines() const {
    std::lock_guard l(box_->m);
    return box_->lines;
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const Line& l : stampedLines()) out.push_back(l.text);
    return out;
  }
  std::string output() const {
    std::string out;
    for (const Line& l : stampedLines()) out += l.text + "\n";
    return out;
  }
  int count(const std::string& part) const {
    int n = 0;
    for (const Line& l : stampedLines()) n += l.text.find(part) != std::string::npos;
    return n;
  }
  // Waits up to `ms` for a line matching `pattern`, wherever it comes among the others: the
  // first group, or the whole line; "" when none came.
  std::string waitMatch(const std::string& pattern, int ms = 5000) const {
    const std::regex re(pattern);
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    size_t seen = 0;
    for (;;) {
      const bool closed = box_->closed;
      const std::vector<Line> all = stampedLines();
      for (; seen < all.size(); ++seen) {
        std::smatch m;
        if (std::regex_search(all[seen].text, m, re)) return m.size() > 1 ? m[1].str() : all[seen].text;
      }
      if (closed || Clock::now() >= end) return "";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  struct Box {
    std::mutex m;
    std::vector<Line> lines;
    std::atomic<bool> closed{false};
    std::atomic<bool> quit{false};
  };

  explicit OwnedProcess(const std::function<int()>& body) : box_(std::make_shared<Box>()) {
    start([&] { ::_exit(body()); });
  }

  // Ours: started, not reaped, and /proc names this process as its parent.
  bool owned() const {
    if (pid_ <= 0 || reaped_) return false;
    const std::optional<ProcStat> s = procStat(pid_);
    return s && s->ppid == ::getpid();
  }

  void reap() {
    // The child is a zombie now, so its pid (and group id) cannot be taken by another
    // process: whatever is still in the group is ours.
    const std::optional<ProcStat> s = procStat(pid_);
    if (s && s->pgrp == pid_) ::kill(-pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = status;
    reaped_ = true;
    pid_ = -1;
    finishReader(std::chrono::seconds(2));
  }

  template <class Exec>
  void start(Exec&& exec) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();
    started_at_ = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      if (devnull >= 0) ::close(devnull);
      return;
    }
    if (pid == 0) {
      ::setpgid(0, 0);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);  // the test died before the line above
      if (devnull >= 0) ::dup2(devnull, 0);
      ::dup2(fds[1], 1);
      ::dup2(fds[1], 2);
      exec();
      ::_exit(127);
    }
    ::setpgid(pid, pid);  // either side may get there first
    pid_ = pid;
    started_ = true;
    ::close(fds[1]);
    if (devnull >= 0) ::close(devnull);
    const int fd = fds[0];
    reader_ = std::thread([fd, box = box_, t0 = started_at_] {
      std::string line;
      char buf[4096];
      auto push = [&] {
        std::lock_guard l(box->m);
        box->lines.push_back({line, std::chrono::duration<double>(Clock::now() - t0).count()});
        line.clear();
      };
      while (!box->quit) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
          if (buf[i] == '\n')
            push();
          else
            line += buf[i];
        }
      }
      if (!line.empty()) push();
      ::close(fd);
      box->closed = true;
    });
  }

  // Lets the reader drain to the end of the output, at most `limit`, then stops it (a
  // process that escaped the group may still hold the pipe).
  void finishReader(std::chrono::milliseconds limit) {
    if (!reader_.joinable()) return;
    const auto end = Clock::now() + limit;
    while (!box_->closed && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    box_->quit = true;
    reader_.join();
  }

  std::shared_ptr<Box> box_;
  pid_t pid_ = -1;
  bool started_ = false;
  bool reaped_ = false;
  int status_ = -1;
  Clock::time_point started_at_ = Clock::now();
  std::thread reader_;
};

// Resident memory of a process, in KB (0 when it is gone).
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

}  // namespace stomp::testing
