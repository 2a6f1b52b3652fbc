#include "platform/net/Wire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <random>

using namespace stomp;
using namespace stomp::net;

namespace {

// Uses EXPECT because gtest's fatal ASSERT macros cannot be used in a function that returns a
// value. After a failed decode the caller therefore still gets whatever back holds, and its own
// checks run on that.
Message roundTrip(const Message& m) {
  const std::vector<uint8_t> bytes = encode(m);
  Message back;
  std::string why;
  EXPECT_TRUE(decode(bytes.data(), bytes.size(), back, why)) << why;
  return back;
}

}  // namespace

TEST(Wire, EveryValueTypeOfTheVocabularyRoundTrips) {
  // The lowest int32 is written as a subtraction because 2147483648 does not fit an int before the
  // minus is applied. The string of 256 is the longest one accepted; 257 is refused further down.
  const std::vector<NetValue> values = {
      std::monostate{},
      int32_t{-2147483647 - 1},
      int32_t{4000},
      3.25f,
      -0.0f,
      true,
      false,
      std::string("CITY  42"),
      std::string("ПРИСОЕДИНИТЬСЯ"),
      std::string(256, 'x'),
      uint8_t{255},
      Vec3(1.5f, -2.0f, 1e30f),
      Quat(0.5f, 0.5f, 0.5f, 0.5f),
      PlayerRef{3},
      ViewRef{(2 << 20) | 5},
  };
  for (const NetValue& v : values) {
    Message m;
    m.type = MsgType::Rpc;
    m.text = "DoDamage";
    m.values = {v};
    const Message back = roundTrip(m);
    ASSERT_EQ(back.values.size(), 1u);
    EXPECT_EQ(back.values[0], v) << toString(v);
    EXPECT_EQ(typeOf(back.values[0]), typeOf(v));
  }
}

TEST(Wire, EveryMessageTypeRoundTripsWithTheFieldsItCarries) {
  Message hello;
  hello.type = MsgType::Hello, hello.protocol = kProtocolVersion, hello.text = "0.9", hello.text2 = "DINO 17";
  Message create;
  create.type = MsgType::CreateRoom, create.text = "CITY  42", create.byte = 4, create.code = 5000;
  create.props = {{"MapName", std::string("Hra 2")}, {"RoundDuration", int32_t{300}}};
  create.keys = {"MapName"};
  Message inst;
  inst.type = MsgType::Instantiated, inst.text = "carno", inst.actor = 2, inst.view = (2 << 20) | 1;
  inst.pos = Vec3(1, 2, 3), inst.rot = Quat(0, 1, 0, 0);
  Message stream;
  stream.type = MsgType::StreamIn, stream.actor = 1, stream.view = (1 << 20) | 3, stream.seq = 4000000000u;
  stream.values = {Vec3(1, 0, 0), Quat(1, 0, 0, 0), true, false};
  Message joined;
  joined.type = MsgType::Joined, joined.text = "CITY  42", joined.text2 = "Hra", joined.actor = 3, joined.code = 1;
  joined.byte = 4, joined.time1 = 12345.678;
  joined.props = {{"RefTime", 1.5f}};
  joined.players = {{1, "DINO 1", true, {{"Kills", int32_t{7}}}}, {3, "DINO 3", false, {}}};
  Message list;
  list.type = MsgType::RoomList, list.actor = 9, list.code = 2;
  list.rooms = {{"CITY  1", 2, 4, {{"MapName", std::string("Hra")}}}, {"CITY  2", 4, 4, {}}};
  Message pong;
  pong.type = MsgType::Pong, pong.time1 = 1.25, pong.time2 = 1e7 + 0.001;
  Message error;
  error.type = MsgType::Error, error.code = 5, error.byte = static_cast<uint8_t>(MsgType::JoinRoom), error.text = "full";
  Message left;
  left.type = MsgType::PlayerLeft, left.actor = 2, left.byte = static_cast<uint8_t>(LeaveReason::Timeout);
  Message redirect;
  redirect.type = MsgType::Redirect, redirect.text = "127.0.0.1:7777", redirect.text2 = "CITY  42", redirect.byte = 1;
  Message delta;
  delta.type = MsgType::RoomListDelta, delta.actor = 12, delta.code = 3, delta.keys = {"CITY  1"};
  delta.rooms = {{"CITY  3", 1, 4, {{"MapName", std::string("Hra 3")}}}}, delta.indices = {1};
  for (const Message& m : {hello, create, inst, stream, joined, list, pong, error, left, redirect, delta})
    EXPECT_EQ(roundTrip(m), m) << toString(m.type);
}

TEST(Wire, FieldsATypeDoesNotCarryAreNotSent) {
  Message m;
  m.type = MsgType::LeaveRoom;
  m.text = "ignored";
  m.values = {int32_t{1}};
  // Only the type byte is left, since LeaveRoom carries neither text nor values.
  EXPECT_EQ(encode(m).size(), 1u);
  EXPECT_EQ(roundTrip(m).text, "");
}

TEST(Wire, DecodeRefusesEveryMalformedInputWithAReason) {
  // Relies on encode writing bad values without complaint, so that the refusal under test comes
  // from decode.
  auto rpc = [](NetValue v) {
    Message m;
    m.type = MsgType::Rpc;
    m.text = "x";
    m.values = {std::move(v)};
    return encode(m);
  };
  std::vector<uint8_t> full = rpc(Vec3(1, 2, 3));
  std::vector<uint8_t> nan = rpc(std::numeric_limits<float>::quiet_NaN());
  std::vector<uint8_t> inf = rpc(Vec3(0, std::numeric_limits<float>::infinity(), 0));
  std::vector<uint8_t> longString = rpc(std::string(257, 'a'));
  // C3 announces a two-byte character, but 28 is not a continuation byte.
  std::vector<uint8_t> badUtf8 = rpc(std::string("\xC3\x28"));
  std::vector<uint8_t> overlong = rpc(std::string("\xC0\xAF"));
  std::vector<uint8_t> surrogate = rpc(std::string("\xED\xA0\x80"));
  std::vector<uint8_t> badTag = rpc(int32_t{1});
  // An int32 value ends the message as one tag byte and four data bytes, so the tag sits five from
  // the end.
  badTag[badTag.size() - 5] = 99;
  std::vector<uint8_t> badBool = rpc(true);
  badBool.back() = 2;
  std::vector<uint8_t> trailing = full;
  trailing.push_back(0);
  Message many;
  many.type = MsgType::Rpc;
  many.values.assign(kMaxValues + 1, int32_t{0});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"empty", {}, "cut short"},
      {"unknown type", {200}, "unknown message type"},
      {"cut in a value", std::vector<uint8_t>(full.begin(), full.end() - 3), "cut short"},
      {"NaN", nan, "not finite"},
      {"infinity", inf, "not finite"},
      {"string over 256 bytes", longString, "over 256"},
      {"invalid UTF-8", badUtf8, "not UTF-8"},
      {"overlong UTF-8", overlong, "not UTF-8"},
      {"surrogate", surrogate, "not UTF-8"},
      {"unknown value tag", badTag, "unknown value tag"},
      {"bool of 2", badBool, "neither 0 nor 1"},
      {"trailing bytes", trailing, "after the end"},
      {"too many values", encode(many), "more than 32 values"},
      {"string longer than the message", {static_cast<uint8_t>(MsgType::JoinRoom), 200, 0, 'a'}, "past the end"},
  };
  // The empty case passes size 0 and a data pointer that may be null, so decode has to look at the
  // size before it reads. Matching the reason as well catches input that is refused for the wrong
  // cause.
  for (const Case& c : cases) {
    Message out;
    std::string why;
    EXPECT_FALSE(decode(c.bytes.data(), c.bytes.size(), out, why)) << c.name;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
  }
}

TEST(Wire, DuplicatePropertyKeysAreRefused) {
  Message m;
  m.type = MsgType::SetPlayerProps;
  m.props = {{"Kills", int32_t{1}}};
  std::vector<uint8_t> b = encode(m);
  // count 1 -> 2 and the same key/value again
  const std::vector<uint8_t> entry(b.begin() + 3, b.end());
  // The two count bytes follow the type byte, so b[1] is the low one and the first entry begins at
  // index 3. The entry was copied out first because a vector must not be given its own range to
  // insert.
  b[1] = 2;
  b.insert(b.end(), entry.begin(), entry.end());
  Message out;
  std::string why;
  EXPECT_FALSE(decode(b.data(), b.size(), out, why));
  EXPECT_NE(why.find("twice"), std::string::npos) << why;
}

// A lobby seen through changes: rooms open, fill, empty and close at random; the list is the
// first eight of them in creation order (one server) or in name order (a fleet). Each change,
// applied to the list before it, must give the list after it, the window's edge included.
TEST(Wire, EachRoomListChangeTurnsTheLastListIntoTheNext) {
  for (const bool byName : {false, true}) {
    std::mt19937 rng(byName ? 7 : 3);
    std::vector<RoomInfo> all;  // creation order
    int made = 0;
    Message was;
    was.type = MsgType::RoomList;
    std::vector<RoomInfo> held;
    for (int step = 0; step < 400; ++step) {
      const int op = static_cast<int>(rng() % 4);
      if (op == 0 || all.empty()) {
        all.push_back({"CITY  " + std::to_string(rng() % 1000) + "-" + std::to_string(made++), 1, 4,
                       {{"MapName", std::string("Hra")}}});
      } else if (op == 1) {
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(rng() % all.size()));
      } else {
        RoomInfo& r = all[rng() % all.size()];
        r.players = static_cast<uint8_t>(1 + rng() % 4);
      }
      std::vector<RoomInfo> order = all;
      if (byName) std::sort(order.begin(), order.end(), [](const RoomInfo& a, const RoomInfo& b) { return a.name < b.name; });
      Message now;
      now.type = MsgType::RoomList;
      now.actor = static_cast<int32_t>(step);
      now.code = static_cast<int32_t>(order.size());
      now.rooms.assign(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(8, order.size())));
      Message delta;
      ASSERT_TRUE(roomListDelta(was, now, delta));
      EXPECT_LE(delta.rooms.size(), 3u) << "a change carries only what changed";
      ASSERT_TRUE(applyRoomListDelta(held, roundTrip(delta)));
      ASSERT_EQ(held, now.rooms) << (byName ? "by name" : "by creation") << ", step " << step;
      was = now;
    }
  }
}

TEST(Wire, AMalformedRoomListChangeLeavesTheListAsItWas) {
  const std::vector<RoomInfo> held = {{"A", 1, 4, {}}, {"B", 2, 4, {}}};
  auto change = [](std::vector<RoomInfo> rooms, std::vector<int32_t> at) {
    Message m;
    m.type = MsgType::RoomListDelta;
    m.rooms = std::move(rooms);
    m.indices = std::move(at);
    return m;
  };
  const RoomInfo c{"C", 1, 4, {}}, d{"D", 1, 4, {}};
  struct Case {
    const char* name;
    Message m;
  };
  const std::vector<Case> cases = {
      {"a place missing", change({c, d}, {2})},
      {"a negative place", change({c}, {-1})},
      {"places out of order", change({c, d}, {3, 2})},
      {"one place twice", change({c, d}, {2, 2})},
      {"more rooms than a list holds", [&] {
         Message m = change({}, {});
         for (int32_t i = 0; i < static_cast<int32_t>(kMaxListed - 1); ++i)
           m.rooms.push_back({"N" + std::to_string(i), 1, 4, {}}), m.indices.push_back(i + 2);
         return m;
       }()},
  };
  for (const Case& k : cases) {
    std::vector<RoomInfo> list = held;
    EXPECT_FALSE(applyRoomListDelta(list, k.m)) << k.name;
    EXPECT_EQ(list, held) << k.name;
  }
}
