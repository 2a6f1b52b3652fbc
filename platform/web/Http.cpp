/*
 * Fetches text and images over HTTP on one worker thread and hands the results back on the thread
 * that calls poll. A request is split in two: the HttpRequest the caller holds, and a Job the
 * worker fills. Jobs pass from queue_ through perform to finished_ under mutex_, and poll then
 * moves their results into the requests, so a caller sees nothing change between polls. The end of
 * the file holds helpers to decode and encode images, replace a file in one step and find the data
 * and cache directories.
 */
#include "platform/web/Http.h"

#include <curl/curl.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/store/DataDirs.h"
#include "platform/store/PrefsStore.h"

namespace stomp {

// Shared by the request, the queues and the worker, so it outlives a request dropped in
// mid-transfer. The url, limits and other inputs are set before it is queued and not changed
// afterwards.
struct HttpRequest::Job {
  std::string url;
  Kind kind = Kind::Text;
  size_t maxBytes = 0;
  HttpLimits limits;
  bool loopbackOnly = true;
  // Atomic because the worker reads it during a transfer while another thread may set it.
  std::atomic<bool> cancelled{false};
  // Written by the worker, read by poll after the job is in finished_.
  std::string error;
  long status = 0;
  std::string body;
  Image image;
  bool overCap = false;
  // Weak, since the request owns the job: a strong pointer would form a cycle, and the request's
  // destructor, which cancels the job, would not run.
  std::weak_ptr<HttpRequest> request;
};

// Dropping the last handle cancels the work. After delivery job_ is null and there is nothing to
// cancel.
HttpRequest::~HttpRequest() {
  if (job_) job_->cancelled = true;
}

namespace {

std::once_flag gCurlInit;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The host part of "scheme://[user@]host[:port]/...", brackets kept for IPv6.
std::string hostOf(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view rest = url.substr(scheme + 3);
  // Cut the path, query and fragment first, so that an '@' or ':' in them is not taken for part of
  // the host.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  // Without a closing bracket, find gives npos and npos + 1 wraps to 0, so the host comes out
  // empty and matches no loopback name.
  if (!rest.empty() && rest.front() == '[') return lower(rest.substr(0, rest.find(']') + 1));
  return lower(rest.substr(0, rest.find(':')));
}

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto& job = *static_cast<HttpRequest::Job*>(user);
  const size_t n = size * count;
  // A body of exactly maxBytes passes: with a cap of 1000 and 900 held, a chunk of 100 is kept and
  // one of 101 ends the transfer. The flag lets perform tell this from other write errors.
  if (job.body.size() + n > job.maxBytes) {
    job.overCap = true;
    return 0;  // curl then ends the transfer with a write error
  }
  job.body.append(data, n);
  return n;
}

// A non-zero return makes curl abort, which is how a cancel reaches a running transfer.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<HttpRequest::Job*>(user)->cancelled ? 1 : 0;
}

void writeToVector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool Http::allowedScheme(std::string_view url) {
  const std::string head = lower(url.substr(0, 8));
  return head.starts_with("http://") || head.starts_with("https://");
}

bool Http::loopbackHost(std::string_view url) {
  const std::string host = hostOf(url);
  if (host == "localhost" || host == "[::1]") return true;
  if (!host.starts_with("127.")) return false;
  return std::all_of(host.begin(), host.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

Http::Http() {
  // curl's global set-up runs once per process, before any worker can use curl.
  std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  worker_ = std::thread([this] { workerLoop(); });
}

Http::~Http() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Cancelling makes a running transfer stop early, so the join below need not wait for its full
    // timeout. Jobs still queued are not started.
    for (auto& j : queue_) j->cancelled = true;
    for (auto& w : inFlight_)
      if (auto j = w.lock()) j->cancelled = true;
  }
  wake_.notify_all();
  worker_.join();
}

std::shared_ptr<HttpRequest> Http::getText(std::string url, size_t maxBytes) {
  return enqueue(std::move(url), HttpRequest::Kind::Text, maxBytes);
}

std::shared_ptr<HttpRequest> Http::getImage(std::string url, size_t maxBytes) {
  return enqueue(std::move(url), HttpRequest::Kind::Image, maxBytes);
}

std::shared_ptr<HttpRequest> Http::enqueue(std::string url, HttpRequest::Kind kind, size_t maxBytes) {
  auto req = std::make_shared<HttpRequest>();
  auto job = std::make_shared<HttpRequest::Job>();
  req->url_ = url;
  req->kind_ = kind;
  req->job_ = job;
  job->url = std::move(url);
  job->kind = kind;
  job->maxBytes = maxBytes;
  job->loopbackOnly = loopbackOnly_;
  job->request = req;
  {
    std::lock_guard lock(mutex_);
    // Each job keeps its own copy, so a later setLimits affects only jobs queued after it.
    job->limits = limits_;
    queue_.push_back(job);
    inFlight_.push_back(job);
  }
  wake_.notify_one();
  return req;
}

void Http::poll() {
  std::vector<std::shared_ptr<HttpRequest::Job>> done;
  {
    std::lock_guard lock(mutex_);
    if (finished_.empty()) return;
    done.swap(finished_);
    // Entries delivered by this call stay for now, as `done` still holds their jobs. Their weak
    // pointers expire when it goes, pending skips them, and a later poll erases them.
    std::erase_if(inFlight_, [](const std::weak_ptr<HttpRequest::Job>& w) {
      auto j = w.lock();
      return !j || j->request.expired();
    });
  }
  for (auto& job : done) {
    auto req = job->request.lock();
    if (!req) continue;
    req->error_ = std::move(job->error);
    req->status_ = job->status;
    req->body_ = std::move(job->body);
    req->image_ = std::move(job->image);
    req->done_ = true;
    // Frees the job once `done` is gone, and keeps the request's destructor from cancelling
    // finished work.
    req->job_.reset();
  }
}

// Counts requests still held by a caller and not yet delivered, whether queued, running or waiting
// for poll.
size_t Http::pending() const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (auto& w : inFlight_)
    if (auto j = w.lock())
      if (!j->request.expired()) ++n;
  return n;
}

void Http::setLimits(const HttpLimits& l) {
  std::lock_guard lock(mutex_);
  limits_ = l;
}

HttpLimits Http::limits() const {
  std::lock_guard lock(mutex_);
  return limits_;
}

void Http::workerLoop() {
  for (;;) {
    std::shared_ptr<HttpRequest::Job> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      job = queue_.front();
      queue_.pop_front();
    }
    if (!job->cancelled) perform(*job);
    std::lock_guard lock(mutex_);
    // Cancelled jobs go through here too, because poll tidies inFlight_ only when something has
    // finished.
    finished_.push_back(std::move(job));
  }
}

void Http::perform(HttpRequest::Job& job) {
  using Clock = std::chrono::steady_clock;
  // The time limit covers all redirects together, and starts when the worker takes the job, not
  // when it was queued.
  const auto deadline = Clock::now() + std::chrono::milliseconds(job.limits.totalTimeoutMs);
  CURL* curl = curl_easy_init();
  if (!curl) {
    job.error = "could not start a transfer";
    return;
  }
  std::string url = job.url;
  char curlError[CURL_ERROR_SIZE] = {};
  // Redirects are followed by hand so that each new address passes the scheme and loopback checks
  // before it is contacted.
  for (int hop = 0;; ++hop) {
    if (!allowedScheme(url)) {
      job.error = hop == 0 ? "refused: only http and https addresses" : "refused: redirect to an address that is not http or https";
      break;
    }
    if (job.loopbackOnly && !loopbackHost(url)) {
      job.error = "refused: this run reaches loopback hosts only";
      break;
    }
    const long left =
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    // Zero must not reach curl, which reads a timeout of 0 as none. With a total of 10000 ms and
    // 4000 spent, the next hop gets 6000.
    if (left <= 0) {
      job.error = "timed out";
      break;
    }
    // Drops the body of the redirect answer, which would otherwise precede the final one and count
    // towards the cap.
    job.body.clear();
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(left, job.limits.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, left);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, job.limits.lowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, job.limits.lowSpeedSeconds);
    // Refuses early when the server announces a larger size; writeBody catches bodies whose size
    // is not known beforehand.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job);
    // curl calls the progress function only when NOPROGRESS is off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &job);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Stomptown");
    curlError[0] = 0;
    const CURLcode rc = curl_easy_perform(curl);
    // Cancel and size cap are tested before the general error, since both also make rc a failure
    // with a less useful message.
    if (job.cancelled) {
      job.error = "cancelled";
      break;
    }
    if (job.overCap || rc == CURLE_FILESIZE_EXCEEDED) {
      job.error = "body larger than " + std::to_string(job.maxBytes) + " bytes";
      break;
    }
    if (rc != CURLE_OK) {
      job.error = curlError[0] ? curlError : curl_easy_strerror(rc);
      break;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &job.status);
    if (job.status >= 300 && job.status < 400) {
      char* next = nullptr;
      curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next);
      if (!next) {
        job.error = "HTTP " + std::to_string(job.status) + " without a location";
        break;
      }
      // With maxRedirects 3, hops 0 to 2 may redirect onwards and a redirect answered at hop 3 is
      // an error.
      if (hop >= job.limits.maxRedirects) {
        job.error = "more than " + std::to_string(job.limits.maxRedirects) + " redirects";
        break;
      }
      // Copies the text: `next` belongs to the curl handle and does not outlast its next use.
      url = next;
      continue;
    }
    // The status and body are kept beside the error, so the caller can still read an error page.
    if (job.status < 200 || job.status >= 300) job.error = "HTTP " + std::to_string(job.status);
    break;
  }
  curl_easy_cleanup(curl);
  if (job.error.empty() && job.kind == HttpRequest::Kind::Image) {
    if (!decodeImage(job.body, job.image, job.error, job.limits.maxImageSide)) job.image = Image{};
  }
}

void HttpSystem::endFrame(Runtime& rt) { rt.service<Http>().poll(); }

bool decodeImage(std::string_view bytes, Image& out, std::string& error, int maxSide) {
  // stb_image takes the length as an int, so a larger size could not be passed on.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
    error = "no image data";
    return false;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // Reads only the header, so an oversized picture is refused before memory for its pixels is
  // allocated. `out` is written only on success.
  if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
    error = "not an image";
    return false;
  }
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
    error = "image " + std::to_string(w) + " x " + std::to_string(h) + " is larger than " + std::to_string(maxSide) +
            " x " + std::to_string(maxSide);
    return false;
  }
  // The final 4 asks for RGBA whatever the file holds, so a 2 x 3 image gives 2 * 3 * 4 = 24
  // bytes.
  stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
  if (!pixels) {
    error = std::string("image does not decode: ") + stbi_failure_reason();
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

bool encodeJpeg(const Image& image, std::vector<uint8_t>& out, int quality) {
  out.clear();
  if (!image.valid()) return false;
  // The encoder delivers its output in pieces, which writeToVector appends. JPEG has no alpha, so
  // that channel is lost.
  return stbi_write_jpg_to_func(writeToVector, &out, image.width, image.height, 4, image.rgba.data(), quality) != 0 &&
         !out.empty();
}

bool writeFileAtomic(const std::string& path, const void* data, size_t size, std::string& error) {
  // Beside the target, so the rename stays within one file system and readers find either the old
  // file or the whole new one.
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    error = "cannot write " + tmp;
    return false;
  }
  const bool written = std::fwrite(data, 1, size, f) == size;
  // Buffered bytes may be written only at close, so a full disk can first show here.
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (!written || !closed) {
    std::filesystem::remove(tmp, ec);
    error = "cannot write " + tmp;
    return false;
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    error = "cannot rename " + tmp + ": " + ec.message();
    return false;
  }
  return true;
}

std::string dataDirectory(Runtime& rt) {
  const std::string& file = rt.prefs().path();
  if (file.empty() || file == ":memory:") return {};
  const std::filesystem::path dir = std::filesystem::path(file).parent_path();
  // A bare file name has no parent: "prefs.sqlite" gives ".", as an empty result means there is no
  // directory.
  return dir.empty() ? std::string(".") : dir.string();
}

std::string cacheDirectory(Runtime& rt) {
  const std::string& cache = rt.service<DataDirs>().cache;
  // Still empty when no cache directory is set and the store is in memory, so callers must handle
  // "".
  return cache.empty() ? dataDirectory(rt) : cache;
}

}  // namespace stomp
