#pragma once
// A user-space UDP proxy on loopback for tests under loss and delay (the kernel here has no
// netem). Clients send to its port; it forwards to the server from one socket per client and
// back, dropping each datagram with a chance per hop and holding it for a delay drawn from
// mean ± jitter. It binds 127.0.0.1 only and stops with its owner.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <queue>
#include <random>
#include <thread>
#include <vector>

namespace stomp::testing {

class UdpProxy {
 public:
  struct Conditions {
    double loss = 0.0;      // chance a datagram is dropped, each way
    double delayMs = 0.0;   // mean one-way delay
    double jitterMs = 0.0;  // uniform ± around the mean
  };
  UdpProxy(uint16_t serverPort, Conditions c, uint32_t seed = 7) : c_(c), rng_(seed) {
    server_.sin_family = AF_INET;
    server_.sin_port = htons(serverPort);
    server_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    front_ = bound();
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(front_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { loop(); });
  }
  ~UdpProxy() {
    stop_ = true;
    thread_.join();
    close(front_);
    for (auto& [k, fd] : back_) close(fd);
  }
  uint16_t port() const { return port_; }
  uint64_t dropped() const { return dropped_; }
  // Drops everything, both ways, until switched off again (a link that goes dark for a while).
  void setBlackout(bool on) { blackout_ = on; }

 private:
  struct Held {
    std::chrono::steady_clock::time_point due;
    int fd;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
    bool operator>(const Held& o) const { return due > o.due; }
  };
  static int bound() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
  }
  static uint64_t key(const sockaddr_in& a) { return (static_cast<uint64_t>(a.sin_addr.s_addr) << 16) | a.sin_port; }
  void hold(int fd, const sockaddr_in& to, const uint8_t* b, size_t n) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    if (blackout_ || u(rng_) < c_.loss) {
      ++dropped_;
      return;
    }
    const double ms = std::max(0.0, c_.delayMs + (u(rng_) * 2.0 - 1.0) * c_.jitterMs);
    held_.push({std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<long>(ms * 1000)), fd, to,
                std::vector<uint8_t>(b, b + n)});
  }
  void loop() {
    uint8_t buf[65536];
    while (!stop_) {
      std::vector<pollfd> fds{{front_, POLLIN, 0}};
      std::vector<std::pair<int, sockaddr_in>> owners;
      for (auto& [k, fd] : back_) fds.push_back({fd, POLLIN, 0}), owners.push_back({fd, clients_[k]});
      poll(fds.data(), fds.size(), 1);
      if (fds[0].revents & POLLIN) {
        sockaddr_in from{};
        socklen_t n = sizeof from;
        const ssize_t got = recvfrom(front_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &n);
        if (got > 0) {
          const uint64_t k = key(from);
          if (!back_.count(k)) back_[k] = bound(), clients_[k] = from;
          hold(back_[k], server_, buf, static_cast<size_t>(got));
        }
      }
      for (size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents & POLLIN) {
          const ssize_t got = recv(fds[i].fd, buf, sizeof buf, 0);
          if (got > 0) hold(front_, owners[i - 1].second, buf, static_cast<size_t>(got));
        }
      const auto now = std::chrono::steady_clock::now();
      while (!held_.empty() && held_.top().due <= now) {
        const Held& h = held_.top();
        sendto(h.fd, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&h.to), sizeof h.to);
        held_.pop();
      }
    }
  }
  Conditions c_;
  std::mt19937 rng_;
  sockaddr_in server_{};
  int front_ = -1;
  uint16_t port_ = 0;
  std::map<uint64_t, int> back_;
  std::map<uint64_t, sockaddr_in> clients_;
  std::priority_queue<Held, std::vector<Held>, std::greater<Held>> held_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> dropped_{0};
  std::atomic<bool> blackout_{false};
};

}  // namespace stomp::testing
