// Four copies in one room through a lossy, delaying UDP proxy on loopback, with mixed
// traffic: kill-feed calls to all, buffered calls to the scene's house, and a 10 Hz stream of
// each copy's dinosaur. Each condition runs STOMP_NET_MATRIX_SECONDS (default 3; the full
// matrix wants 60).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "support/NetCopy.h"
#include "support/NetTestKit.h"
#include "support/UdpProxy.h"

using namespace stomp;
using namespace stomp::net;
using namespace stomp::testing;

namespace {

struct Condition {
  const char* name;
  UdpProxy::Conditions c;
  bool stress;  // 20 %: only reported, no promise of staying connected
};
// Listed (and named in ctest) by its name, not by its bytes.
void PrintTo(const Condition& c, std::ostream* os) { *os << c.name; }

double seconds() {
  const char* s = std::getenv("STOMP_NET_MATRIX_SECONDS");
  return s ? std::max(1.0, std::atof(s)) : 3.0;
}

}  // namespace

class LossMatrix : public ::testing::TestWithParam<Condition> {};

TEST_P(LossMatrix, ReliableEventsArriveOnceInOrderAndStreamsNeverGoBack) {
  const Condition& cond = GetParam();
  TestServer server(gameProtocol());
  UdpProxy proxy(server.port(), cond.c, 11);
  std::vector<std::unique_ptr<Copy>> copies;
  std::vector<Copy*> all;
  for (int i = 0; i < 4; ++i) {
    copies.push_back(std::make_unique<Copy>(proxy.port(), "DINO " + std::to_string(i + 1)));
    copies.back()->buildHouse();
    all.push_back(copies.back().get());
  }
  // Under 20 % loss each way a dial can fail (about one in 360 hangs in the handshake and
  // times out); a player would try again, and so does the stress case, at most three times.
  auto enterOrRetry = [&](Copy& c, bool create, int maxPlayers, std::vector<Copy*> others) {
    for (int attempt = 0; attempt < (cond.stress ? 3 : 1); ++attempt) {
      if (enter(c, "R", create, maxPlayers, others)) return true;
      std::printf("%s: attempt %d to enter failed\n", c.s.nick().c_str(), attempt + 1);
      c.s.disconnect();
      std::vector<Copy*> stepped = others;
      stepped.push_back(&c);
      until(stepped, [&] { return c.s.clientState() == ClientState::Disconnected; }, 6000);
      // Leaving forgets the town's views, as a new town would be loaded: the house anew.
      c.rt.destroy(&c.house->gameObject());
      c.buildHouse();
    }
    for (const std::string& line : server.lines()) std::printf("server: %s\n", line.c_str());
    return false;
  };
  ASSERT_TRUE(enterOrRetry(*copies[0], true, 5, {}));  // a place for the late joiner
  for (int i = 1; i < 4; ++i) ASSERT_TRUE(enterOrRetry(*copies[i], false, 4, {all.begin(), all.begin() + i}));
  ASSERT_TRUE(until(all, [&] { return copies[0]->s.players().size() == 4; }, 10000));
  std::vector<int> views;
  for (auto& c : copies) views.push_back(c->s.instantiate("carno", Vec3(0.0f), kIdentityRotation));

  const auto t0 = Clock::now();
  auto ms = [] { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); };
  std::vector<int> sent(4, 0);
  int buffered = 0;
  const auto end = t0 + std::chrono::milliseconds(static_cast<int>(seconds() * 1000));
  auto nextCall = t0;
  while (Clock::now() < end) {
    if (Clock::now() >= nextCall) {  // 20 calls a second from each copy, one in four buffered
      nextCall += std::chrono::milliseconds(50);
      for (int i = 0; i < 4; ++i) {
        copies[i]->s.rpc(7, "networkAddMessage", Target::All,
                         {std::to_string(i + 1), std::to_string(++sent[i]), std::to_string(ms()), std::string()});
        if (i == 0 && sent[i] % 4 == 0) {
          copies[i]->s.rpc(7, "Shake", Target::AllBuffered);
          ++buffered;
        }
      }
    }
    for (Copy* c : all) c->step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Let the tail arrive (ENet resends for a while under loss).
  until(all, [&] {
    for (Copy* c : all)
      if (static_cast<int>(c->house->feed.size()) < sent[0] * 4) return false;
    return true;
  }, cond.stress ? 8000 : 15000);

  // Streams go on a while longer, so a view whose instantiation came late has updates too.
  until(all, [] { return false; }, 1500);

  std::vector<double> latencies;
  for (Copy* c : all) {
    if (!cond.stress) {
      EXPECT_TRUE(c->s.inRoom()) << c->s.nick() << " lost the room";
    }
    std::map<int, int> last;
    for (size_t k = 0; k < c->house->feed.size(); ++k) {
      const auto& line = c->house->feed[k];
      const int from = std::stoi(line[0]), n = std::stoi(line[1]);
      EXPECT_EQ(n, last[from] + 1) << c->s.nick() << " from " << from << ": each call exactly once, in order";
      last[from] = n;
      latencies.push_back(c->house->feedAtMs[k] - std::stod(line[2]));
    }
    if (!cond.stress) {
      for (int i = 0; i < 4; ++i) EXPECT_EQ(last[i + 1], sent[i]) << c->s.nick() << " from " << i + 1;
    }
    // Streams: each remote view moved on, only forwards.
    for (int v : views) {
      auto it = c->s.views().find(v);
      if (it == c->s.views().end() || !it->second.object || it->second.owner == c->s.localPlayer().actorNumber) continue;
      const auto& got = it->second.object->gameObject().getComponent<Mover>()->received;
      for (size_t k = 1; k < got.size(); ++k) ASSERT_GT(got[k], got[k - 1]) << "view " << v << " went backwards";
      if (!cond.stress) {
        // A view's first updates can beat its (reliable, resent) instantiation and are dropped;
        // in the last 1.5 s every view is known, and about 12 of its 15 updates arrive.
        EXPECT_GE(got.size(), 3u) << "view " << v << " on " << c->s.nick();
      }
    }
  }
  // A joiner's replay is complete: the house's buffered calls the log keeps for a view (its
  // newest), in order.
  const int kept = std::min(buffered, static_cast<int>(ServerConfig{}.logPerView));
  Copy late(proxy.port(), "DINO 5");
  late.buildHouse();
  ASSERT_TRUE(enterOrRetry(late, false, 4, all) || cond.stress);
  std::vector<Copy*> withLate = all;
  withLate.push_back(&late);
  until(withLate, [&] { return static_cast<int>(late.house->notes.size()) >= kept; }, 15000);
  if (!cond.stress) {
    EXPECT_EQ(static_cast<int>(late.house->notes.size()), kept);
  }
  // Even the stress case delivers: a copy that entered again still hears the others.
  EXPECT_FALSE(latencies.empty()) << "no call arrived anywhere";
  // Reliable latency, send to arrival (one clock: the copies share the process).
  std::sort(latencies.begin(), latencies.end());
  const double p99 = latencies.empty() ? 0.0 : latencies[latencies.size() * 99 / 100];
  RecordProperty("reliable_p99_ms", std::to_string(p99));
  std::printf("%s: %d calls a copy, %zu deliveries, reliable p99 %.1f ms, %llu datagrams dropped\n", cond.name, sent[0],
              latencies.size(), p99, static_cast<unsigned long long>(proxy.dropped()));
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, LossMatrix,
    ::testing::Values(Condition{"clean", {0.0, 0.0, 0.0}, false}, Condition{"loss2", {0.02, 0.0, 0.0}, false},
                      Condition{"loss10", {0.10, 0.0, 0.0}, false}, Condition{"delay50", {0.0, 50.0, 20.0}, false},
                      Condition{"loss2delay50", {0.02, 50.0, 20.0}, false},
                      Condition{"loss10delay50", {0.10, 50.0, 20.0}, false},
                      Condition{"stress20", {0.20, 50.0, 20.0}, true}),
    [](const ::testing::TestParamInfo<Condition>& i) { return std::string(i.param.name); });

// A link that goes dark for 3 s: ENet doubles a lost message's resend time-out at each try
// (5, 10, 20 … ms on loopback), so by the time the link is back its next try could be seconds
// away, and the ordered channel waits behind it. Resends are capped: calls flow again soon.
TEST(LossRecovery, CallsFlowAgainSoonAfterALinkComesBack) {
  TestServer server(gameProtocol());
  UdpProxy proxy(server.port(), {0.0, 0.0, 0.0}, 5);
  Copy a(proxy.port(), "DINO 1"), b(proxy.port(), "DINO 2");
  a.buildHouse(), b.buildHouse();
  ASSERT_TRUE(enter(a, "R", true));
  ASSERT_TRUE(enter(b, "R", false));
  int sent = 0;
  auto send = [&] {
    a.s.rpc(7, "networkAddMessage", Target::All, {std::string("1"), std::to_string(++sent), std::string(), std::string()});
  };
  auto run = [&](int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    auto next = Clock::now();
    while (Clock::now() < end) {
      if (Clock::now() >= next) next += std::chrono::milliseconds(50), send();
      a.step(), b.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  run(500);
  proxy.setBlackout(true);
  run(3000);
  proxy.setBlackout(false);
  const int before = sent;
  const auto back = Clock::now();
  ASSERT_TRUE(until({&a, &b}, [&] { return static_cast<int>(b.house->feed.size()) >= before; }, 8000));
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - back).count();
  EXPECT_LT(ms, 1500.0) << "the calls of the dark 3 s arrived " << ms << " ms after the link came back";
  EXPECT_TRUE(a.s.inRoom() && b.s.inRoom());
}
