// libFuzzer target: the room server's decoder and dispatch. The input is a run of messages,
// each "peer byte, length (u16), bytes", from up to eight peers of no connection, so the
// fuzzer can reach rooms, joins, logs and leaves as well as the decoder.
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
  cfg.maxRooms = 4;
  stomp::net::RoomServer server(cfg);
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
  }
  return 0;
}
