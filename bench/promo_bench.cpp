// Frame cost of the menu while banner downloads run beside it, against the same menu with none:
// the worker thread fetches and decodes 2048 x 2048 images from a loopback server the whole time,
// and only the polling of finished requests lands on the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "content/Content.h"
#include "platform/core/Runtime.h"
#include "platform/gui/GuiSystem.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/PrefsStore.h"
#include "platform/web/Http.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TestImages.h"

using namespace stomp;

namespace {

void MenuFrame(benchmark::State& state) {
  const bool downloads = state.range(0) != 0;
  stomp::testing::HttpTestServer server;
  stomp::testing::TestResponse image;
  image.body = stomp::testing::makePng(2048, 2048);
  server.route("/big.png", image);
  PrefsStore store;
  Runtime rt(&store);
  rt.addSystem<RenderSystem>();
  rt.addSystem<GuiSystem>();
  registerContent(rt);
  rt.loadScene(1);
  for (int i = 0; i < 30; ++i) rt.frame(1.0f / 60.0f);
  Http& http = rt.service<Http>();
  std::shared_ptr<HttpRequest> inFlight;
  long completed = 0;
  double worstMs = 0.0;
  for (auto _ : state) {
    if (downloads && (!inFlight || inFlight->isDone())) {
      if (inFlight && inFlight->ok()) ++completed;
      inFlight = http.getImage(server.url("/big.png"));
    }
    const auto t0 = std::chrono::steady_clock::now();
    rt.input().beginFrame();
    rt.frame(1.0f / 60.0f);
    worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["worst_ms"] = worstMs;
  state.counters["images"] = static_cast<double>(completed);
}
BENCHMARK(MenuFrame)->ArgName("downloads")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
