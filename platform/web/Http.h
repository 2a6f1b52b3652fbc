#pragma once
// HTTP GET of text and images on libcurl. Requests run one after another on a worker thread;
// their results become visible on the main thread only in poll(), which HttpSystem calls at the
// end of every frame, so a component sees a request finish between two frames, never midway.
//
// Every limit is enforced here, not left to the server: http and https only (each redirect is
// followed by hand and checked again), at most 3 redirects, 5 s to connect, 20 s for the whole
// request, an abort when less than 1 byte a second arrives for 5 s, and a body cap counted in
// the write callback (a body sent without a length is stopped there too). An image is measured
// from its header before it is decoded and refused beyond 2048 x 2048.
//
// Loopback-only mode (the default) refuses any host but 127.0.0.0/8, localhost and [::1]
// before a name is looked up, so tests and scripted runs never reach past the machine.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/gui/GuiTypes.h"

namespace stomp {

/// How long and how far a request may go before it fails.
struct HttpLimits {
  /// Time to connect, capped by what is left of the total.
  long connectTimeoutMs = 5000;
  /// Time for the whole request, redirects included.
  long totalTimeoutMs = 20000;
  /// A transfer slower than this for lowSpeedSeconds fails.
  long lowSpeedBytesPerSecond = 1;
  /// How long the transfer may stay under lowSpeedBytesPerSecond.
  long lowSpeedSeconds = 5;
  /// Redirects followed before the request fails.
  int maxRedirects = 3;
  /// A decoded image wider or taller than this fails.
  int maxImageSide = 2048;
};

/// One GET: its address, and, once done, the status and body (or decoded image) or an error.
class HttpRequest {
 public:
  /// Text keeps the body; Image decodes it too.
  enum class Kind { Text, Image };
  ~HttpRequest();

  /// The address asked for.
  const std::string& url() const { return url_; }
  /// Text or image.
  Kind kind() const { return kind_; }
  /// Set on the main thread by Http::poll; until then nothing else here is meaningful.
  bool isDone() const { return done_; }
  /// Empty when the request succeeded (a 2xx answer within every limit, and for an image a
  /// decoded picture).
  const std::string& error() const { return error_; }
  /// Done without an error.
  bool ok() const { return done_ && error_.empty(); }
  /// The HTTP status of the last answer; 0 when none came.
  long status() const { return status_; }
  /// The answer's body (at most the request's byte cap).
  const std::string& body() const { return body_; }
  /// The decoded picture of an image request.
  const Image& image() const { return image_; }

  /// The worker's side of a request.
  struct Job;

 private:
  friend class Http;
  std::string url_;
  Kind kind_ = Kind::Text;
  bool done_ = false;
  std::string error_;
  long status_ = 0;
  std::string body_;
  Image image_;
  std::shared_ptr<Job> job_;
};

/// HTTP GETs on one worker thread, finished on the main thread by poll() (rt.service<Http>()).
class Http {
 public:
  /// Default byte cap of a text request.
  static constexpr size_t kTextCap = 256 * 1024;
  /// Default byte cap of an image request.
  static constexpr size_t kImageCap = 4 * 1024 * 1024;

  /// Starts the worker thread.
  Http();
  ~Http();  // cancels what is running and joins the worker
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  /// Queues a GET whose body is kept as text; it fails past `maxBytes`.
  std::shared_ptr<HttpRequest> getText(std::string url, size_t maxBytes = kTextCap);
  /// Queues a GET whose body is decoded as a PNG or JPEG image; it fails past `maxBytes`.
  std::shared_ptr<HttpRequest> getImage(std::string url, size_t maxBytes = kImageCap);

  /// Main thread: finished requests become done. Dropping the last reference to a request
  /// cancels it, so a finished request nobody holds is simply forgotten.
  void poll();
  /// Requests queued or running.
  size_t pending() const;

  /// Limits for requests queued from now on.
  void setLimits(const HttpLimits& l);
  /// The limits new requests get.
  HttpLimits limits() const;
  /// Refuses, from now on, any address whose host is not the local machine.
  void setLoopbackOnly(bool on) { loopbackOnly_ = on; }
  /// Only the local machine is reached.
  bool loopbackOnly() const { return loopbackOnly_; }

  /// "http://" or "https://" in any letter case.
  static bool allowedScheme(std::string_view url);
  /// The host of an http(s) address is a loopback address or "localhost".
  static bool loopbackHost(std::string_view url);

 private:
  std::shared_ptr<HttpRequest> enqueue(std::string url, HttpRequest::Kind kind, size_t maxBytes);
  void workerLoop();
  void perform(HttpRequest::Job& job);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<HttpRequest::Job>> queue_;
  std::vector<std::shared_ptr<HttpRequest::Job>> finished_;
  std::vector<std::weak_ptr<HttpRequest::Job>> inFlight_;
  HttpLimits limits_;
  std::atomic<bool> loopbackOnly_{true};
  bool stopping_ = false;
  std::thread worker_;
};

/// Calls Http::poll at the end of every frame.
class HttpSystem : public RuntimeSystem {
 public:
  void endFrame(Runtime& rt) override;
};

/// Decodes PNG, JPEG and the other formats stb reads, to RGBA, after checking from the header
/// alone that neither side exceeds `maxSide`.
bool decodeImage(std::string_view bytes, Image& out, std::string& error, int maxSide = 2048);
/// JPEG at stb's quality scale (1 ... 100); 75 is the platform default.
bool encodeJpeg(const Image& image, std::vector<uint8_t>& out, int quality = 75);
/// Writes to "<path>.tmp" and renames it over `path`, so a crash leaves the old file or the new one.
bool writeFileAtomic(const std::string& path, const void* data, size_t size, std::string& error);

/// The persistent data directory: the folder of the store's file (empty for an in-memory store).
std::string dataDirectory(Runtime& rt);
/// Where downloads are kept: the runtime's DataDirs cache (the XDG cache directory, or
/// --data-dir), else the data directory.
std::string cacheDirectory(Runtime& rt);

}  // namespace stomp
