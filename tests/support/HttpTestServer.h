#pragma once
// A small HTTP/1.1 server for tests: 127.0.0.1 on a port the system picks, one thread per
// connection, one request per connection. Each path answers with a canned response or a
// misbehaviour (a body with no length, headers then silence, no answer at all). It stops by
// itself when destroyed; every wait inside is bounded by that.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stomp::testing {

struct TestResponse {
  enum class Mode { Normal, NoLength, HeadersThenStall, NeverAnswer };
  int status = 200;
  std::string contentType = "application/octet-stream";
  std::string body;
  std::string location;  // sent as Location when set
  Mode mode = Mode::Normal;
  size_t noLengthBytes = 0;  // NoLength: this many bytes of 'x', streamed until the client stops
};

class HttpTestServer {
 public:
  HttpTestServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~HttpTestServer() {
    stop_ = true;
    acceptor_.join();
    for (auto& t : handlers_) t.join();
    ::close(listen_);
  }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  void route(const std::string& path, TestResponse r) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(r);
  }
  int hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }

 private:
  void acceptLoop() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int c = ::accept(listen_, nullptr, nullptr);
      if (c < 0) continue;
      handlers_.emplace_back([this, c] { serve(c); });
    }
  }

  // Waits for readability up to `ms`, giving up early when the server stops.
  bool readable(int fd, int ms) {
    for (int waited = 0; waited < ms && !stop_; waited += 20) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  bool sendAll(int fd, const char* data, size_t n) {
    while (n > 0 && !stop_) {
      const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
      if (w <= 0) return false;
      data += w;
      n -= static_cast<size_t>(w);
    }
    return n == 0;
  }

  void serve(int fd) {
    std::string request;
    char buf[2048];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
      if (!readable(fd, 3000)) break;
      const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
      if (r <= 0) break;
      request.append(buf, static_cast<size_t>(r));
    }
    const size_t sp1 = request.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? sp1 : request.find(' ', sp1 + 1);
    const std::string path = sp2 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
    TestResponse r;
    bool found = false;
    {
      std::lock_guard lock(mutex_);
      ++hits_[path];
      if (auto it = routes_.find(path); it != routes_.end()) {
        r = it->second;
        found = true;
      }
    }
    if (!found) {
      r.status = 404;
      r.contentType = "text/html";
      r.body = "<html><body>Not found</body></html>";
    }
    if (r.mode == TestResponse::Mode::NeverAnswer) {
      readable(fd, 60000);  // holds the connection until the client gives up or the server stops
      ::close(fd);
      return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: " + r.contentType + "\r\n";
    if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
    if (r.mode == TestResponse::Mode::Normal) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (sendAll(fd, head.data(), head.size())) {
      if (r.mode == TestResponse::Mode::Normal) {
        sendAll(fd, r.body.data(), r.body.size());
      } else if (r.mode == TestResponse::Mode::NoLength) {
        const std::string chunk(64 * 1024, 'x');
        for (size_t sent = 0; sent < r.noLengthBytes && !stop_; sent += chunk.size())
          if (!sendAll(fd, chunk.data(), chunk.size())) break;
      } else if (r.mode == TestResponse::Mode::HeadersThenStall) {
        readable(fd, 60000);
      }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> handlers_;
  mutable std::mutex mutex_;
  std::map<std::string, TestResponse> routes_;
  std::map<std::string, int> hits_;
};

}  // namespace stomp::testing
