/*
 * Runs the component against a local HTTP server and checks the lines it logs for a good and a
 * failed answer. Each test adds the HttpSystem, starts the capture and sets the address before
 * frames are run.
 */
#include "promo/JSON_D.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/web/Http.h"
#include "tests/support/HttpTestServer.h"

using namespace stomp;
using stomp::testing::HttpTestServer;
using stomp::testing::TestResponse;

namespace {
// The answer arrives in real time, not simulated time, so each frame is followed by a short sleep.
// After five seconds it gives up and leaves the missing lines to the caller's assertion.
void runUntil(Runtime& rt, LogCapture& log, int lines) {
  const auto start = std::chrono::steady_clock::now();
  while (static_cast<int>(log.lines().size()) < lines && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    rt.frame(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
}  // namespace

TEST(JSON_D, LogsTheCatalogueWithoutControlCharactersAndCapped) {
  HttpTestServer server;
  TestResponse r;
  r.body = "{\"pocet\": 1}\n\x1b[31mFAKE LINE\r\n" + std::string(10000, 'z');
  server.route("/c", r);
  Runtime rt;
  rt.addSystem<HttpSystem>();
  LogCapture log;
  rt.createObject("Probe")->addComponent<JSON_D>()->url = server.url("/c");
  runUntil(rt, log, 1);
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string& line = log.lines()[0];
  EXPECT_NE(line.find("{\"pocet\": 1}[31mFAKE LINE"), std::string::npos) << line;
  EXPECT_EQ(line.find('\x1b'), std::string::npos);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // The extra 100 leaves room for what the log adds around the capped text.
  EXPECT_LT(line.size(), JSON_D::kMaxLogged + 100);
}

TEST(JSON_D, AFailedRequestLogsItsErrorFirst) {
  HttpTestServer server;
  Runtime rt;
  rt.addSystem<HttpSystem>();
  LogCapture log;
  // No route is registered for this path, so the server answers 404. Two lines are awaited: the
  // error, then the body.
  rt.createObject("Probe")->addComponent<JSON_D>()->url = server.url("/missing");
  runUntil(rt, log, 2);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].find("ERROR: HTTP 404"), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[1].find("Not found"), std::string::npos) << log.lines()[1];
}
