// The start-up's catalogue sequence against the loopback test server: launches that cache the
// banners two at a time, the files they leave, and start-up staying on time whatever comes back.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/Settings.h"
#include "shell/PoutacStart.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TestImages.h"

using namespace stomp;
using stomp::testing::HttpTestServer;
using stomp::testing::TestResponse;
namespace fs = std::filesystem;

namespace {

// Bodies are std::string because it holds raw image bytes, zeros included. The status stays at the
// default, and error responses are built by hand.
TestResponse ok(std::string body, std::string type = "application/octet-stream") {
  TestResponse r;
  r.body = std::move(body);
  r.contentType = std::move(type);
  return r;
}

// Opened in binary so the result can be compared byte for byte. A file that cannot be opened gives
// an empty string, so a comparison with real content fails normally.
std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Peak resident memory since the last reset, in kB (the kernel's high-water mark).
long peakKb() {
  // substr(6) drops the "VmHWM:" label; stol then skips the padding and stops before the unit. The
  // result is -1 when the line is not found.
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}
// Writing 5 sets the kernel's mark back to the current resident size, so peaks of earlier tests in
// the same process do not count. The temporary stream is flushed and closed at the end of the
// statement.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Holds what outlives a single launch: a data directory and a test server. Each launch builds its
// own store and runtime over that directory, so only files pass from one launch to the next, as
// between real runs of the game.
class Launches : public ::testing::Test {
 protected:
  // The process id and test name keep parallel test processes apart. For parameterised tests the
  // name contains a slash, so the path gains a level, which create_directories makes as well.
  Launches() : dir(fs::path(::testing::TempDir()) / ("poutac_" + std::to_string(::getpid()) + "_" + name())) {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Launches() override { fs::remove_all(dir); }
  static std::string name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

  // Serves a catalogue of `n` entries whose image k is (40 + k) x (20 + k) pixels.
  std::string serveCatalogue(int n) {
    // Entry k has the same position in both arrays, and even entries are PNG, odd ones JPEG. The
    // sizes differ by entry, such as 43 x 23 for k = 3, so a cached file shows which image it came
    // from. The exact body is returned for comparison with the stored copy.
    std::string ids, images;
    for (int k = 0; k < n; ++k) {
      const std::string path = "/img/" + std::to_string(k) + (k % 2 ? ".jpg" : ".png");
      server.route(path, ok(k % 2 ? stomp::testing::makeJpeg(40 + k, 20 + k) : stomp::testing::makePng(40 + k, 20 + k)));
      ids += std::string(k ? "," : "") + "\"com.maker.game" + std::to_string(k) + "\"";
      images += std::string(k ? "," : "") + "\"" + server.url(path) + "\"";
    }
    const std::string body =
        "{\"pocet\": " + std::to_string(n) + ", \"data\": {\"adresy\": [" + ids + "], \"obrazky\": [" + images + "]}}";
    server.route("/Json/json.json", ok(body, "application/json"));
    return body;
  }

  struct Result {
    std::vector<std::string> log;
    // Stays at -1 if the line never appears, which the callers' check for at least 0 turns into a
    // failure.
    double menuLoadedAt = -1.0;  // simulated seconds at "load done"
    bool startupGone = false;
  };
  // One launch: the start-up on simulated time, each frame also a little wall time so the
  // downloads move as they would in a running game. Ends once the start-up scene is gone and
  // `seconds` have passed, or after 15 s of wall time.
  Result launch(const std::string& catalogueUrl, double seconds = 5.0, const std::string& moreSettings = "") {
    Result r;
    // Declared before the runtime, which keeps a pointer to it, so it is destroyed after it. Its
    // file lies in the test's directory, which is how the banner counter reaches the next launch.
    PrefsStore store((dir / PrefsStore::kFileName).string());
    Runtime rt(&store);
    std::string error;
    // moreSettings is pasted in straight after the address, so it must begin with a comma.
    EXPECT_TRUE(Settings::parse("{\"catalogueUrl\": \"" + catalogueUrl + "\"" + moreSettings + "}", rt.settings(), error))
        << error;
    registerContent(rt);
    LogCapture log;
    rt.loadScene(0);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(15)) {
      rt.frame(1.0f / 60.0f);
      // Taken only once: the log keeps the line, so without the first condition each later frame
      // would overwrite the time.
      if (r.menuLoadedAt < 0 && log.contains("load done")) r.menuLoadedAt = rt.time().time;
      r.startupGone = !rt.isSceneLoaded(0);
      // Both conditions are needed: leaving as soon as the scene is gone would miss anything that
      // happens later within the requested seconds.
      if (r.startupGone && rt.time().time >= seconds) break;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Cuts the prefix that ends in "] ", so the tests can compare the bare message text.
    for (const std::string& l : log.lines()) r.log.push_back(l.substr(l.find("] ") + 2));
    return r;
  }

  // The start-up's own lines about the catalogue and images, in order, with the rest dropped.
  static std::vector<std::string> partLines(const std::vector<std::string>& log) {
    // These are prefixes. "ukladam" has no trailing space but still covers both "ukladam json" and
    // "ukladam 0"; the break below keeps a line from being added twice.
    static const char* kinds[] = {"awakeStart", "ukladam", "doubleCounter ", "CelkovyPocet ", "stahuji ",
                                  "stazeno", "nonNet", "load done"};
    std::vector<std::string> out;
    for (const auto& l : log)
      for (const char* k : kinds)
        if (l.rfind(k, 0) == 0) {
          out.push_back(l);
          break;
        }
    return out;
  }

  // Opens the file afresh, so it sees what the finished launch left on disk and not a value held
  // in memory.
  int storedCounter() {
    PrefsStore store((dir / PrefsStore::kFileName).string());
    return store.GetInt("CounterPoutacu");
  }

  fs::path dir;
  HttpTestServer server;
};

}  // namespace

TEST_F(Launches, FourLaunchesCacheTwoTwoOneAndNoImagesOfAFiveEntryCatalogue) {
  const std::string body = serveCatalogue(5);
  const std::string url = server.url("/Json/json.json");
  // At most two images are fetched per launch, so five entries take three launches and the fourth
  // finds nothing left to do.
  const int expectedNew[] = {2, 2, 1, 0};
  int cached = 0;
  for (int launchNo = 0; launchNo < 4; ++launchNo) {
    const Result r = launch(url);
    ASSERT_TRUE(r.startupGone) << "launch " << launchNo + 1;
    EXPECT_GE(r.menuLoadedAt, 0.0);
    EXPECT_LT(r.menuLoadedAt, 1.0) << "the catalogue's arrival starts the menu load, not the fallback";
    EXPECT_EQ(readFile(dir / "json.json"), body) << "launch " << launchNo + 1;
    std::vector<std::string> want = {"awakeStart", "ukladam json"};
    // The counter in these lines is the one from the start of the launch and does not move between
    // its two images. In the second launch, with cached = 2, entry 3 logs "doubleCounter 2",
    // "stahuji com.maker.game3", "ukladam 3" and "stazeno 4  PocetPoutacu 2".
    for (int k = cached; k < cached + expectedNew[launchNo]; ++k) {
      want.push_back("doubleCounter " + std::to_string(cached));
      want.push_back("CelkovyPocet 5");
      want.push_back("stahuji com.maker.game" + std::to_string(k));
      want.push_back("ukladam " + std::to_string(k));
      want.push_back("stazeno " + std::to_string(k + 1) + "  PocetPoutacu " + std::to_string(cached));
    }
    std::vector<std::string> got = partLines(r.log);
    // The menu load runs beside the downloads; its end may fall anywhere among them.
    std::erase(got, "load done");
    EXPECT_EQ(got, want) << "launch " << launchNo + 1;
    cached += expectedNew[launchNo];
    EXPECT_EQ(storedCounter(), cached);
    for (int k = 0; k < 5; ++k) {
      // The name ends in .jpg even for entries served as PNG. That does not matter to stbi_load,
      // which recognises the format from the content.
      const fs::path file = dir / (std::to_string(k) + ".jpg");
      ASSERT_EQ(fs::exists(file), k < cached) << file;
      if (k >= cached) continue;
      int w = 0, h = 0, n = 0;
      unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &n, 3);
      ASSERT_NE(px, nullptr) << file;
      stbi_image_free(px);
      EXPECT_EQ(w, 40 + k);
      EXPECT_EQ(h, 20 + k);
    }
  }
  // One request per image over all four launches shows that cached files are not fetched again,
  // while the catalogue itself is requested each time.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(server.hits("/img/" + std::to_string(k) + (k % 2 ? ".jpg" : ".png")), 1);
  EXPECT_EQ(server.hits("/Json/json.json"), 4);
}

TEST_F(Launches, AFailedImageKeepsTheCounterAndIsFetchedAgainOnALaterLaunch) {
  serveCatalogue(3);
  TestResponse missing;
  missing.status = 404;
  // Replaces the route set up by serveCatalogue, so entry 1 fails while its neighbours still work.
  server.route("/img/1.jpg", missing);
  const std::string url = server.url("/Json/json.json");
  Result first = launch(url);
  // The counter reads 2 although only 0.jpg was written, so the counter alone does not show that
  // entry 1 is still due.
  EXPECT_EQ(storedCounter(), 2);
  EXPECT_TRUE(fs::exists(dir / "0.jpg"));
  EXPECT_FALSE(fs::exists(dir / "1.jpg"));
  EXPECT_TRUE(std::any_of(first.log.begin(), first.log.end(),
                          [](const std::string& l) { return l.rfind("error: banner 1: HTTP 404", 0) == 0; }));
  server.route("/img/1.jpg", ok(stomp::testing::makeJpeg(41, 21)));
  launch(url);
  EXPECT_EQ(storedCounter(), 3);
  EXPECT_TRUE(fs::exists(dir / "1.jpg")) << "the failed entry is retried";
  EXPECT_TRUE(fs::exists(dir / "2.jpg"));
  // One request got the 404 and one the image. The second launch thus fetched entries 1 and 2,
  // again two in one launch.
  EXPECT_EQ(server.hits("/img/1.jpg"), 2);
}

// A bad catalogue or image: no crash or hang, nothing read from the file system, the menu in
// by 4 s of game time and peak memory under 100 MB.
struct BadCatalogue {
  // Also names the route under /Json/, so a case with an empty body must match a route registered
  // in the test below.
  const char* name;
  std::string body;  // served as the catalogue; empty: the route's own misbehaviour below
  int images;        // images the launch may cache
};
// Listed (and named in ctest) by its name, not by its bytes.
void PrintTo(const BadCatalogue& c, std::ostream* os) { *os << c.name; }

class BadCatalogues : public Launches, public ::testing::WithParamInterface<BadCatalogue> {};

TEST_P(BadCatalogues, StartUpReachesTheMenuOnTime) {
  const BadCatalogue& c = GetParam();
  const std::string name = c.name;
  // All routes are set up for every case, and the catalogue under test decides which of them is
  // requested.
  server.route("/img/ok.png", ok(stomp::testing::makePng(50, 30)));
  server.route("/img/404.png", [] {
    TestResponse r;
    r.status = 404;
    return r;
  }());
  server.route("/img/junk.png", ok("<html>not a picture</html>"));
  server.route("/img/cut.jpg", ok(stomp::testing::makeJpeg(300, 200).substr(0, 300)));
  server.route("/img/bomb.png", ok(stomp::testing::makeZeroPng(8000)));
  TestResponse big;
  big.mode = TestResponse::Mode::NoLength;
  // 20 shifted left by 20 is 20,971,520 bytes, or 20 MiB. The same response serves as an image and
  // as a catalogue, so both downloads are tested against it.
  big.noLengthBytes = 20u << 20;
  server.route("/img/big.png", big);
  server.route("/Json/big.json", big);
  TestResponse stall;
  stall.mode = TestResponse::Mode::HeadersThenStall;
  server.route("/Json/stall.json", stall);
  TestResponse silent;
  silent.mode = TestResponse::Mode::NeverAnswer;
  server.route("/Json/silent.json", silent);
  TestResponse toFile;
  toFile.status = 302;
  // A redirect from HTTP to a local file must not be followed. If it were, the text searched for
  // in the stored files below could turn up there.
  toFile.location = "file:///etc/passwd";
  server.route("/Json/to-file.json", toFile);
  std::string body = c.body;
  const std::string base = server.url("/img/");
  // The server's address is known only at run time, so the cases carry "IMG/" as a marker. The
  // loop ends because the inserted path has "/img/" in lower case and does not match again.
  for (size_t at; (at = body.find("IMG/")) != std::string::npos;) body.replace(at, 4, base);
  if (!body.empty()) server.route("/Json/" + name + ".json", ok(body));

  // Reset only after the test images have been generated, so the work of making them does not
  // raise the measured peak.
  resetPeak();
  const Result r = launch(server.url("/Json/" + name + ".json"), 5.0);
  const long peak = peakKb();
  EXPECT_GE(r.menuLoadedAt, 0.0);
  // The 4 s limit plus 0.2 s of slack, in game time, so a slow test machine does not affect it.
  EXPECT_LE(r.menuLoadedAt, 4.2);
#ifndef __SANITIZE_ADDRESS__  // the address sanitizer's shadow and quarantine swell every process
  EXPECT_LT(peak, 100 * 1024) << "peak memory " << peak << " kB";
#else
  (void)peak;
#endif
  // Only .jpg files count as cached images, since the store and the catalogue copy may lie in the
  // same directory.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string f = e.path().filename().string();
    EXPECT_EQ(readFile(e.path()).find("root:x:"), std::string::npos) << f;
    if (f.size() > 4 && f.substr(f.size() - 4) == ".jpg") ++files;
  }
  EXPECT_EQ(files, c.images);
  for (const auto& l : r.log) EXPECT_LT(l.size(), 3000u) << "no unbounded remote text in the log";
}

// The last number is the count of files a launch may leave. A claimed count of 9 with three
// entries gives 2, the limit per launch; the text "3" is accepted as a number; 1e9 with one entry
// gives 1, so the arrays bound the work.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCatalogues,
    ::testing::Values(
        BadCatalogue{"malformed", "{\"pocet\": 2, \"data\": {", 0},
        BadCatalogue{"html", "<html><body><h1>502 Bad Gateway</h1></body></html>", 0},
        BadCatalogue{"empty_object", "{}", 0},
        BadCatalogue{"count9_of3", R"({"pocet": 9, "data": {"adresy": ["a","b","c"], "obrazky": ["IMG/ok.png","IMG/ok.png","IMG/ok.png"]}})", 2},
        BadCatalogue{"count_text3", R"({"pocet": "3", "data": {"adresy": ["a","b","c"], "obrazky": ["IMG/ok.png","IMG/ok.png","IMG/ok.png"]}})", 2},
        BadCatalogue{"count_abc", R"({"pocet": "abc", "data": {"adresy": ["a"], "obrazky": ["IMG/ok.png"]}})", 0},
        BadCatalogue{"count_negative", R"({"pocet": -1, "data": {"adresy": ["a"], "obrazky": ["IMG/ok.png"]}})", 0},
        BadCatalogue{"count_huge", R"({"pocet": 1e9, "data": {"adresy": ["a"], "obrazky": ["IMG/ok.png"]}})", 1},
        BadCatalogue{"image404", R"({"pocet": 1, "data": {"adresy": ["a"], "obrazky": ["IMG/404.png"]}})", 0},
        BadCatalogue{"image_junk", R"({"pocet": 1, "data": {"adresy": ["a"], "obrazky": ["IMG/junk.png"]}})", 0},
        BadCatalogue{"image_bomb", R"({"pocet": 1, "data": {"adresy": ["a"], "obrazky": ["IMG/bomb.png"]}})", 0},
        BadCatalogue{"image_big", R"({"pocet": 1, "data": {"adresy": ["a"], "obrazky": ["IMG/big.png"]}})", 0},
        BadCatalogue{"image_file", R"({"pocet": 1, "data": {"adresy": ["a"], "obrazky": ["file:///etc/passwd"]}})", 0},
        BadCatalogue{"big", "", 0}, BadCatalogue{"stall", "", 0}, BadCatalogue{"silent", "", 0},
        BadCatalogue{"to-file", "", 0}),
    [](const ::testing::TestParamInfo<BadCatalogue>& info) {
      std::string n = info.param.name;
      // GoogleTest allows only letters, digits and underscores here, so "to-file" becomes
      // "to_file". The cast is needed because isalnum is undefined for negative char values.
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(Launches, ATruncatedJpegNeitherCrashesNorWritesAWrongSizedFile) {
  const std::string body = R"({"pocet": 1, "data": {"adresy": ["a"], "obrazky": [")" + server.url("/cut.jpg") + "\"]}}";
  server.route("/cut.jpg", ok(stomp::testing::makeJpeg(300, 200).substr(0, 300)));
  server.route("/c.json", ok(body));
  launch(server.url("/c.json"));
  // stb may fill in what is missing or refuse the file; either way a kept file has the header's size.
  const fs::path f = dir / "0.jpg";
  if (fs::exists(f)) {
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info(f.string().c_str(), &w, &h, &n));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
  }
  // Expected whether or not the file was kept, so the counter moves on in both outcomes.
  EXPECT_EQ(storedCounter(), 1);
}

TEST_F(Launches, TheAlternativeStoreFlavourFetchesNothingAndStillReachesTheMenu) {
  // A working catalogue is served on purpose: zero requests then mean that the start-up did not
  // ask, not that nothing was there.
  serveCatalogue(2);
  const Result r = launch(server.url("/Json/json.json"), 5.0, ", \"alternativeStore\": true");
  EXPECT_TRUE(r.startupGone);
  EXPECT_GE(r.menuLoadedAt, 0.0);
  EXPECT_EQ(server.hits("/Json/json.json"), 0);
  EXPECT_FALSE(fs::exists(dir / "json.json"));
}

TEST_F(Launches, TheResetSwitchClearsTheBannerKeysInsteadOfDownloading) {
  serveCatalogue(3);
  {
    // Seeds the keys through a store of its own that is closed again, so the launch below finds
    // them in the file as if left by an earlier run.
    PrefsStore store((dir / PrefsStore::kFileName).string());
    store.SetInt("CounterPoutacu", 2);
    store.SetInt("vypnout0", 1);
    store.SetInt("indexNahoda", 2);
  }
  PrefsStore store((dir / PrefsStore::kFileName).string());
  Runtime rt(&store);
  std::string error;
  ASSERT_TRUE(Settings::parse("{\"catalogueUrl\": \"" + server.url("/Json/json.json") + "\"}", rt.settings(), error));
  registerContent(rt);
  LogCapture log;
  // launch() cannot be used here, because reset must be set on the component before the start-up
  // runs. The build bracket leaves room for that between loading the scene and its first frame.
  rt.beginBuild();
  rt.loadScene(0);
  rt.findComponent<PoutacStart>()->reset = true;
  rt.endBuild();
  // Stops when the start-up scene is gone, or after 2000 frames, about 33 s of game time, so a
  // stuck start-up cannot hang the test.
  for (int i = 0; i < 2000 && rt.isSceneLoaded(0); ++i) {
    rt.frame(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  EXPECT_TRUE(log.contains("error: Vypni reset poutacu"));
  EXPECT_FALSE(store.HasKey("CounterPoutacu"));
  EXPECT_FALSE(store.HasKey("vypnout0"));
  EXPECT_FALSE(store.HasKey("indexNahoda"));
  EXPECT_EQ(server.hits("/img/0.png"), 0);
}
