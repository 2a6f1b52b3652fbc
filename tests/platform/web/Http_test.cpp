/*
 * Runs the HTTP client against a local test server and checks what reaches the caller, how long it
 * takes and which error text comes back. A request starts with getText or getImage and is worked
 * on away from the calling thread; its result becomes visible only when poll() hands it over, so
 * waitDone keeps polling. Routes are set up before the requests that use them, and limits before
 * the request they are meant to bind. A table of bad answers runs under shortened limits. The
 * closing tests turn to the image fixtures, the JPEG encoder and the file writer, which need no
 * server.
 */
#include "platform/web/Http.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/HttpTestServer.h"
#include "tests/support/TestImages.h"

using namespace stomp;
using stomp::testing::HttpTestServer;
using stomp::testing::TestResponse;
using Clock = std::chrono::steady_clock;

namespace {

// Polls like the frame loop does until the request is done or `limit` seconds of wall time pass.
double waitDone(Http& http, const std::shared_ptr<HttpRequest>& req, double limit = 10.0) {
  const auto start = Clock::now();
  while (!req->isDone() && std::chrono::duration<double>(Clock::now() - start).count() < limit) {
    // Polling is what completes a request, so a loop that only slept would run to the limit. The
    // same call also moves other requests of this client along, so a later wait on one of them may
    // return at once.
    http.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The time comes back whether the request finished or the limit passed; the caller has to look
  // at the request to tell which.
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The status stays at the default of TestResponse, which the first test sees arrive as 200.
TestResponse ok(std::string body, std::string type = "application/octet-stream") {
  TestResponse r;
  r.body = std::move(body);
  r.contentType = std::move(type);
  return r;
}

// The target is passed on unchanged, so a route can also point to another scheme, as /to-file
// does.
TestResponse redirect(std::string to) {
  TestResponse r;
  r.status = 302;
  r.location = std::move(to);
  return r;
}

}  // namespace

TEST(Http, TextAndAnImageArriveWhole) {
  HttpTestServer server;
  const std::string text = R"({"pocet": 1})";
  server.route("/t", ok(text, "application/json"));
  server.route("/i.png", ok(stomp::testing::makePng(120, 48), "image/png"));
  Http http;
  auto t = http.getText(server.url("/t"));
  auto i = http.getImage(server.url("/i.png"));
  waitDone(http, t);
  waitDone(http, i);
  ASSERT_TRUE(t->ok()) << t->error();
  EXPECT_EQ(t->body(), text);
  EXPECT_EQ(t->status(), 200);
  ASSERT_TRUE(i->ok()) << i->error();
  EXPECT_EQ(i->image().width, 120);
  EXPECT_EQ(i->image().height, 48);
  EXPECT_TRUE(i->image().valid());
}

// Completion is handed over in poll(), on the caller's thread, so game code does not see a request
// change in the middle of a frame.
TEST(Http, AFinishedRequestBecomesDoneOnlyWhenPolled) {
  HttpTestServer server;
  server.route("/t", ok("hello"));
  Http http;
  auto t = http.getText(server.url("/t"));
  // Waits at most 200 x 5 ms, about a second, for the server to be reached. Nothing polls here, so
  // the request has to stay unfinished in each round.
  for (int i = 0; i < 200 && http.pending() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(t->isDone());
    if (server.hits("/t") == 1) break;
  }
  // A hit only shows that the request arrived. The extra wait lets the answer come back too, so
  // that the next check means something and a single poll is enough to finish.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(t->isDone()) << "the worker must not touch the request itself";
  http.poll();
  EXPECT_TRUE(t->ok());
}

// The routes form one chain: /r3 takes three hops (/r2, /r1, /end) and succeeds, while /r4 puts
// one more in front and exceeds the limit.
TEST(Http, UpToThreeRedirectsAreFollowedAndAFourthIsRefused) {
  HttpTestServer server;
  server.route("/end", ok("arrived"));
  server.route("/r1", redirect(server.url("/end")));
  server.route("/r2", redirect(server.url("/r1")));
  server.route("/r3", redirect(server.url("/r2")));
  server.route("/r4", redirect(server.url("/r3")));
  Http http;
  auto three = http.getText(server.url("/r3"));
  auto four = http.getText(server.url("/r4"));
  waitDone(http, three);
  waitDone(http, four);
  ASSERT_TRUE(three->ok()) << three->error();
  EXPECT_EQ(three->body(), "arrived");
  EXPECT_FALSE(four->ok());
  EXPECT_NE(four->error().find("more than 3 redirects"), std::string::npos) << four->error();
}

TEST(Http, OutsideHostsAreRefusedInLoopbackOnlyModeBeforeAnyLookUp) {
  Http http;
  ASSERT_TRUE(http.loopbackOnly());
  auto r = http.getText("http://www.stomptown-games.com/Json/json.json");
  // A refusal made up front takes almost no time; the one-second bound leaves no room for a slow
  // name lookup or connection attempt.
  EXPECT_LT(waitDone(http, r), 1.0);
  EXPECT_NE(r->error().find("loopback"), std::string::npos) << r->error();
  EXPECT_TRUE(Http::loopbackHost("http://127.0.0.1:80/x"));
  EXPECT_TRUE(Http::loopbackHost("http://localhost/x"));
  EXPECT_TRUE(Http::loopbackHost("http://[::1]:8080/x"));
  // The host has to be compared whole: here the loopback address is only the beginning of another
  // domain name. In the next case the text before the @ is user information and the host is
  // 10.0.0.1.
  EXPECT_FALSE(Http::loopbackHost("http://127.0.0.1.example.com/x"));
  EXPECT_FALSE(Http::loopbackHost("http://user@10.0.0.1/x"));
}

TEST(Http, DroppingARequestCancelsItAndTheServiceStopsAtOnce) {
  HttpTestServer server;
  TestResponse stall;
  stall.mode = TestResponse::Mode::HeadersThenStall;
  server.route("/stall", stall);
  auto start = Clock::now();
  {
    // The inner scope ends the client before the clock is read, so the three seconds cover its
    // shutdown as well as the dropped request. The server is declared outside and outlives it.
    Http http;
    auto r = http.getText(server.url("/stall"));
    // Dropping the request before the server has seen it would not test a transfer in progress.
    // The five-second cap keeps the loop from hanging, and reaching it fails the time check below.
    while (server.hits("/stall") == 0 && Clock::now() - start < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    r.reset();
  }
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 3.0);
}

// Each bad answer ends in an error within its limit, with nothing read from the file system.
struct BadCase {
  // Also the path asked of the server, except for file-address, which stands for a file URL.
  // missing.png has no route, hence its 404.
  const char* name;
  // Chooses getImage over getText, and with it the image size cap and the decoding.
  bool image;
  const char* expectError;  // part of the error text
  bool wholeRequestLimitOnly = false;  // the low-speed abort off, so the 3 s limit is what ends it
};
// Listed (and named in ctest) by its name, not by its bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class HttpBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(HttpBadInput, EndsWithAnErrorWithinItsLimit) {
  const BadCase& c = GetParam();
  HttpTestServer server;
  const std::string jpeg = stomp::testing::makeJpeg(300, 200);
  server.route("/html", [] {
    TestResponse r;
    r.status = 500;
    r.contentType = "text/html";
    r.body = "<html><body>Internal error</body></html>";
    return r;
  }());
  server.route("/junk", ok("this is not an image at all, just words"));
  // Keeps the first 200 bytes only, so the data begins as a JPEG and then runs out.
  server.route("/truncated.jpg", ok(jpeg.substr(0, 200)));
  server.route("/bomb.png", ok(stomp::testing::makeZeroPng(8000), "image/png"));
  TestResponse big;
  big.mode = TestResponse::Mode::NoLength;
  // 20 MiB, five times the 4194304-byte image cap. With no length announced, the client can only
  // notice by counting what arrives.
  big.noLengthBytes = 20u << 20;
  server.route("/big", big);
  TestResponse stall;
  stall.mode = TestResponse::Mode::HeadersThenStall;
  server.route("/stall", stall);
  TestResponse silent;
  silent.mode = TestResponse::Mode::NeverAnswer;
  server.route("/silent", silent);
  server.route("/to-file", redirect("file:///etc/passwd"));

  Http http;
  HttpLimits fast;  // the mechanisms under test, at a pace a test can wait for
  fast.lowSpeedSeconds = 1;
  fast.totalTimeoutMs = 3000;
  // With the speed check on, a silent server could be cut off as too slow before the whole-request
  // limit was reached; zero turns that check off.
  if (c.wholeRequestLimitOnly) fast.lowSpeedBytesPerSecond = 0;
  http.setLimits(fast);
  const std::string name = c.name;
  const std::string url = name == "file-address" ? "file:///etc/passwd" : server.url("/" + name);
  auto r = c.image ? http.getImage(url) : http.getText(url);
  const double took = waitDone(http, r);
  // waitDone gives up after 10 s, so completion is checked before the error text is read.
  ASSERT_TRUE(r->isDone()) << "still running after " << took << " s";
  // Allows 1.5 s on top of the 3 s whole-request limit.
  EXPECT_LT(took, 4.5);
  EXPECT_FALSE(r->ok());
  EXPECT_NE(r->error().find(c.expectError), std::string::npos) << r->error();
  // Lines of a password file would contain this text, so its absence shows that neither file
  // address delivered the contents.
  EXPECT_EQ(r->body().find("root:"), std::string::npos);
  EXPECT_LE(r->body().size(), Http::kImageCap);
  EXPECT_FALSE(r->image().valid());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpBadInput,
    ::testing::Values(BadCase{"missing.png", true, "HTTP 404"}, BadCase{"html", false, "HTTP 500"},
                      BadCase{"junk", true, "not an image"}, BadCase{"truncated.jpg", true, "image"},
                      BadCase{"bomb.png", true, "larger than 2048 x 2048"},
                      BadCase{"big", true, "body larger than 4194304 bytes"},
                      BadCase{"stall", false, "Operation too slow"}, BadCase{"silent", false, "timed out", true},
                      BadCase{"to-file", false, "refused: redirect"},
                      BadCase{"file-address", true, "refused: only http and https"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
      // GoogleTest accepts only letters, digits and underscores here, and names must differ within
      // the suite: missing.png becomes missing_png.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The cap is inclusive: a body of exactly kTextCap bytes arrives whole, one byte more is an error.
TEST(Http, TheTextCapStopsABodyLongerThanAllowed) {
  HttpTestServer server;
  server.route("/big", ok(std::string(Http::kTextCap + 1, 'a')));
  server.route("/fits", ok(std::string(Http::kTextCap, 'a')));
  Http http;
  auto big = http.getText(server.url("/big"));
  auto fits = http.getText(server.url("/fits"));
  waitDone(http, big);
  waitDone(http, fits);
  EXPECT_FALSE(big->ok());
  EXPECT_TRUE(fits->ok()) << fits->error();
  EXPECT_EQ(fits->body().size(), Http::kTextCap);
}

// Guards the bomb.png case above: if the fixture were malformed, that case would no longer test
// the size limit.
TEST(Http, TheSmallBombReallyDescribesAnEightThousandPixelSquare) {
  const std::string png = stomp::testing::makeZeroPng(8000);
  int w = 0, h = 0, n = 0;
  ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()), &w, &h, &n));
  EXPECT_EQ(w, 8000);
  EXPECT_EQ(h, 8000);
  // Decoded to four bytes a pixel, the square would need 8000 x 8000 x 4 = 256,000,000 bytes,
  // against less than 256 KiB here.
  EXPECT_LT(png.size(), 256u * 1024);
  // The same writer at a decodable size gives real pixels, so the big one is a real image too.
  Image small;
  std::string error;
  ASSERT_TRUE(decodeImage(stomp::testing::makeZeroPng(64), small, error)) << error;
  EXPECT_EQ(small.width, 64);
  EXPECT_EQ(small.rgba[0], 0);
  EXPECT_EQ(small.rgba[3], 255);
}

TEST(Http, JpegEncodingAndTheAtomicWriteKeepTheImage) {
  Image img;
  std::string error;
  ASSERT_TRUE(decodeImage(stomp::testing::makePng(90, 30), img, error)) << error;
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(encodeJpeg(img, jpeg));
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "http_write";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "0.jpg").string();
  ASSERT_TRUE(writeFileAtomic(path, jpeg.data(), jpeg.size(), error)) << error;
  // The data goes through a neighbouring .tmp file, which must be gone after success.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  stbi_image_free(px);
  EXPECT_EQ(w, 90);
  EXPECT_EQ(h, 30);
  // A missing parent directory is not created; the write reports failure.
  EXPECT_FALSE(writeFileAtomic((dir / "no-such-dir" / "x.jpg").string(), jpeg.data(), jpeg.size(), error));
}
