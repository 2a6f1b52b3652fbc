// libFuzzer target: the room server's decoder and dispatch. The input is a run of messages,
// each "peer byte, length (u16), bytes", from up to eight peers of no connection, so the
// fuzzer can reach rooms, joins, logs and leaves as well as the decoder. Before it, peers 0
// and 1 say hello, make and join a room and each instantiate a view (1 << 20 | 1 and
// 2 << 20 | 1), so streams, buffered calls, counters and the log's limits are near at hand;
// the limits are small so that the fuzzer reaches them.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "multiplayer/Protocol.h"
#include "platform/net/RoomServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stomp::net::ServerConfig cfg;
  cfg.schema = stomp::gameProtocol();
  cfg.log = [](const std::string&) {};
  cfg.logCap = 64;
  cfg.logPerView = 4;
  cfg.maxBufferedPerSecond = 8;
  cfg.maxRooms = 4;
  stomp::net::RoomServer server(cfg);
  using stomp::net::Message;
  using stomp::net::MsgType;
  auto say = [&](int peer, const Message& m) {
    const std::vector<uint8_t> b = stomp::net::encode(m);
    server.inject(peer, b.data(), b.size());
  };
  for (int peer = 0; peer < 2; ++peer) {
    Message hello;
    hello.type = MsgType::Hello;
    hello.protocol = stomp::net::kProtocolVersion;
    hello.text = stomp::protocol::kGameVersion;
    hello.text2 = "DINO";
    say(peer, hello);
    Message enter;
    enter.type = peer == 0 ? MsgType::CreateRoom : MsgType::JoinRoom;
    enter.text = "R";
    enter.byte = 4;
    say(peer, enter);
    Message made;
    made.type = MsgType::Instantiate;
    made.text = "carno";
    made.view = ((peer + 1) << 20) | 1;
    say(peer, made);
  }
  size_t at = 0;
  while (at + 3 <= size) {
    const int peer = data[at];
    const size_t n = std::min<size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
    server.inject(peer, data + at + 3, n);
    // A decoded message must encode back to bytes that decode the same.
    stomp::net::Message m, again;
    std::string why;
    if (stomp::net::decode(data + at + 3, n, m, why)) {
      const std::vector<uint8_t> bytes = stomp::net::encode(m);
      if (!stomp::net::decode(bytes.data(), bytes.size(), again, why) || !(again == m)) __builtin_trap();
    }
    at += 3 + n;
    // However many calls come, the rooms' logs stay within their caps.
    const stomp::net::ServerStats st = server.stats();
    if (st.logged > st.rooms * cfg.logCap) __builtin_trap();
  }
  return 0;
}
