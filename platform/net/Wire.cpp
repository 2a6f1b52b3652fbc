/*
 * Turns a Message into bytes and back, and works out the difference between two room lists.
 * layoutOf names the fields each message type carries; encode writes them through a Writer and
 * decode reads them through a Reader in the same order, so the bytes carry no field markers and
 * both ends must share the table. The Reader checks lengths, limits and contents and keeps the
 * first reason for a failure. For room lists, roomListDelta makes a change message and
 * applyRoomListDelta applies it to the list it was made from.
 */
#include "platform/net/Wire.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace stomp::net {

namespace {

// The fields a message type carries, always in this order.
enum Field : uint32_t {
  // One bit per field, so a layout is a plain OR of them. The bits rise in the order encode and
  // decode test them; a new field needs its line at the same place in both functions.
  kProto = 1u << 0, kText = 1u << 1, kText2 = 1u << 2, kActor = 1u << 3, kView = 1u << 4,
  kCode = 1u << 5, kByte = 1u << 6, kSeq = 1u << 7, kTime1 = 1u << 8, kTime2 = 1u << 9,
  kPos = 1u << 10, kRot = 1u << 11, kProps = 1u << 12, kValues = 1u << 13, kKeys = 1u << 14,
  kPlayers = 1u << 15, kRooms = 1u << 16, kIndices = 1u << 17,
};

// The one table behind both directions: changing a row changes the wire format of that message for
// encode and decode together. An unknown type returns false and leaves fields untouched.
bool layoutOf(MsgType t, uint32_t& fields) {
  switch (t) {
    case MsgType::Hello: fields = kProto | kText | kText2; return true;
    case MsgType::SetNick: fields = kText; return true;
    // No fields means the whole message is its single type byte.
    case MsgType::ListRooms: fields = 0; return true;
    case MsgType::CreateRoom: fields = kText | kCode | kByte | kProps | kKeys; return true;
    case MsgType::JoinRoom: fields = kText; return true;
    case MsgType::JoinRandom: fields = 0; return true;
    case MsgType::LeaveRoom: fields = 0; return true;
    case MsgType::SetRoomProps: fields = kProps; return true;
    case MsgType::AddRoomProp: fields = kText | kCode; return true;
    case MsgType::SetPlayerProps: fields = kProps; return true;
    case MsgType::Instantiate: fields = kText | kView | kPos | kRot; return true;
    case MsgType::Destroy: fields = kView; return true;
    case MsgType::Rpc: fields = kText | kView | kByte | kValues; return true;
    case MsgType::Stream: fields = kView | kSeq | kValues; return true;
    case MsgType::LoadScene: fields = kText; return true;
    case MsgType::Ping: fields = kTime1; return true;
    case MsgType::Welcome: fields = kActor | kCode | kTime1; return true;
    case MsgType::RoomList: fields = kActor | kCode | kRooms; return true;
    case MsgType::Error: fields = kText | kCode | kByte; return true;
    case MsgType::Joined: fields = kText | kText2 | kActor | kCode | kByte | kTime1 | kProps | kPlayers; return true;
    case MsgType::PlayerJoined: fields = kPlayers; return true;
    case MsgType::PlayerLeft: fields = kActor | kByte; return true;
    case MsgType::MasterChanged: fields = kActor; return true;
    case MsgType::RoomPropsChanged: fields = kActor | kProps; return true;
    case MsgType::PlayerPropsChanged: fields = kActor | kProps; return true;
    case MsgType::Instantiated: fields = kText | kActor | kView | kPos | kRot; return true;
    case MsgType::Destroyed: fields = kActor | kView; return true;
    case MsgType::RpcIn: fields = kText | kActor | kView | kByte | kValues; return true;
    case MsgType::StreamIn: fields = kActor | kView | kSeq | kValues; return true;
    case MsgType::SceneLoad: fields = kText; return true;
    case MsgType::Pong: fields = kTime1 | kTime2; return true;
    case MsgType::ReplayDone: fields = kActor; return true;
    case MsgType::LeftRoom: fields = 0; return true;
    case MsgType::Redirect: fields = kText | kText2 | kByte; return true;
    // The keys name the rooms that went, the rooms are the new or changed ones, and indices gives
    // each of those its place in the new list.
    case MsgType::RoomListDelta: fields = kActor | kCode | kKeys | kRooms | kIndices; return true;
  }
  return false;
}

class Writer {
 public:
  void u8(uint8_t v) { out.push_back(v); }
  // Numbers go out as their bytes in memory, low byte first: 258 becomes 02 01.
  void u16(uint16_t v) { raw(&v, 2); }
  void u32(uint32_t v) { raw(&v, 4); }
  void i32(int32_t v) { raw(&v, 4); }
  void f32(float v) { raw(&v, 4); }
  void f64(double v) { raw(&v, 8); }
  // A two-byte length, then the bytes with no terminator: "abc" takes five bytes. The reader
  // refuses anything over kMaxString, so that is the limit for a string meant to arrive.
  void str(const std::string& s) {
    u16(static_cast<uint16_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  void vec3(const Vec3& v) { f32(v.x), f32(v.y), f32(v.z); }
  void quat(const Quat& q) { f32(q.x), f32(q.y), f32(q.z), f32(q.w); }
  // The tag comes first because the reader needs it to know how many bytes follow. An int takes
  // five bytes, a vec3 thirteen, and an empty value just its tag.
  void value(const NetValue& v) {
    u8(static_cast<uint8_t>(typeOf(v)));
    std::visit([this](const auto& x) { payload(x); }, v);
  }
  void props(const Props& p) {
    u16(static_cast<uint16_t>(p.size()));
    for (const auto& [k, v] : p) str(k), value(v);
  }
  std::vector<uint8_t> out;

 private:
  // The host is little-endian (x86-64 and arm64 as we build them).
  void raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  // std::visit picks the overload by the alternative's exact type, which keeps a bool or a byte at
  // one byte instead of widening it to an int. Each overload must write just what Reader::value
  // reads for the same tag.
  void payload(std::monostate) {}
  void payload(int32_t v) { i32(v); }
  void payload(float v) { f32(v); }
  void payload(bool v) { u8(v ? 1 : 0); }
  void payload(const std::string& s) { str(s); }
  void payload(uint8_t v) { u8(v); }
  void payload(const Vec3& v) { vec3(v); }
  void payload(const Quat& q) { quat(q); }
  void payload(PlayerRef p) { i32(p.actorNumber); }
  void payload(ViewRef v) { i32(v.id); }
};

// A cursor over bytes it does not own, so the buffer must outlive it. p_ never passes end_, and
// each read returns false on failure, which lets callers chain reads with && and stop at the first
// bad one.
class Reader {
 public:
  Reader(const uint8_t* d, size_t n) : p_(d), end_(d + n) {}
  // Returns false so that a check can end in "|| fail(...)". Only the first reason is kept, as it
  // names the cause.
  bool fail(std::string why) {
    if (why_.empty()) why_ = std::move(why);
    return false;
  }
  const std::string& why() const { return why_; }
  bool atEnd() const { return p_ == end_; }

  bool u8(uint8_t& v) { return raw(&v, 1); }
  bool u16(uint16_t& v) { return raw(&v, 2); }
  bool u32(uint32_t& v) { return raw(&v, 4); }
  bool i32(int32_t& v) { return raw(&v, 4); }
  // Infinities and NaN stop here, so vectors, quaternions and float values built on this hold
  // finite numbers. When raw itself fails, && skips the second check and the reason stays "a
  // message cut short".
  bool f32(float& v) { return raw(&v, 4) && (std::isfinite(v) || fail("a float that is not finite")); }
  bool f64(double& v) { return raw(&v, 8) && (std::isfinite(v) || fail("a time that is not finite")); }
  bool str(std::string& s) {
    uint16_t n = 0;
    if (!u16(n)) return false;
    if (n > kMaxString) return fail("a string over " + std::to_string(kMaxString) + " bytes");
    // Compares with the bytes left instead of forming p_ + n, which could point beyond the buffer.
    // It must come before assign, which reads n bytes.
    if (static_cast<size_t>(end_ - p_) < n) return fail("a string past the end");
    s.assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return validUtf8(s) || fail("a string that is not UTF-8");
  }
  bool vec3(Vec3& v) { return f32(v.x) && f32(v.y) && f32(v.z); }
  bool quat(Quat& q) { return f32(q.x) && f32(q.y) && f32(q.z) && f32(q.w); }
  bool value(NetValue& v) {
    uint8_t tag = 0;
    if (!u8(tag)) return false;
    // Any byte may be cast here; one that matches no case leaves the switch and is refused below.
    // v is assigned only after its payload has been read whole.
    switch (static_cast<NetType>(tag)) {
      case NetType::None: v = std::monostate{}; return true;
      case NetType::Int: { int32_t x; if (!i32(x)) return false; v = x; return true; }
      case NetType::Float: { float x; if (!f32(x)) return false; v = x; return true; }
      case NetType::Bool: {
        uint8_t x;
        if (!u8(x)) return false;
        // Refusing other bytes leaves each bool value exactly one encoding.
        if (x > 1) return fail("a bool that is neither 0 nor 1");
        v = x == 1;
        return true;
      }
      case NetType::String: { std::string s; if (!str(s)) return false; v = std::move(s); return true; }
      case NetType::Byte: { uint8_t x; if (!u8(x)) return false; v = x; return true; }
      case NetType::Vector3: { Vec3 x; if (!vec3(x)) return false; v = x; return true; }
      case NetType::Quaternion: { Quat x; if (!quat(x)) return false; v = x; return true; }
      case NetType::Player: { PlayerRef x; if (!i32(x.actorNumber)) return false; v = x; return true; }
      case NetType::View: { ViewRef x; if (!i32(x.id)) return false; v = x; return true; }
    }
    return fail("an unknown value tag " + std::to_string(tag));
  }
  // Reads an element count and holds it to the limit before the caller's loop starts, so a few
  // bytes claiming 65535 entries cannot make it build that many. n is set only on success.
  bool count(size_t limit, size_t& n, const char* what) {
    uint16_t c = 0;
    if (!u16(c)) return false;
    if (c > limit) return fail(std::string("more than ") + std::to_string(limit) + " " + what);
    n = c;
    return true;
  }
  bool props(Props& p) {
    size_t n = 0;
    if (!count(kMaxProps, n, "properties")) return false;
    for (size_t i = 0; i < n; ++i) {
      std::string k;
      NetValue v;
      if (!str(k) || !value(v)) return false;
      // emplace leaves an existing key alone and reports it in second, so a repeated key fails the
      // message instead of one of its values silently winning.
      if (!p.emplace(std::move(k), std::move(v)).second) return fail("a property key given twice");
    }
    return true;
  }

 private:
  // Every fixed-size read ends here, so this one bounds check covers them all. memcpy is used
  // because a field may start at any address, aligned for its type or not.
  bool raw(void* out, size_t n) {
    if (static_cast<size_t>(end_ - p_) < n) return fail("a message cut short");
    std::memcpy(out, p_, n);
    p_ += n;
    return true;
  }
  const uint8_t* p_;
  const uint8_t* end_;
  std::string why_;
};

}  // namespace

// Relies on NetValue's alternatives standing in the order of NetType's values. Reordering one
// without the other would change the tags on the wire and the type checks made against the schema.
NetType typeOf(const NetValue& v) { return static_cast<NetType>(v.index()); }

std::string_view typeName(NetType t) {
  switch (t) {
    case NetType::None: return "none";
    case NetType::Int: return "int";
    case NetType::Float: return "float";
    case NetType::Bool: return "bool";
    case NetType::String: return "string";
    case NetType::Byte: return "byte";
    case NetType::Vector3: return "vec3";
    case NetType::Quaternion: return "quat";
    case NetType::Player: return "player";
    case NetType::View: return "view";
  }
  // Reached only by a number outside the enumerators, which a cast can produce.
  return "?";
}

std::string toString(const NetValue& v) {
  struct V {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(int32_t x) const { return "int " + std::to_string(x); }
    std::string operator()(float x) const { return "float " + formatFloat(x); }
    std::string operator()(bool x) const { return x ? "bool true" : "bool false"; }
    // Text may come from another peer, so it passes through escapeForLog before it joins a log
    // line.
    std::string operator()(const std::string& s) const { return "string " + escapeForLog(s); }
    std::string operator()(uint8_t x) const { return "byte " + std::to_string(x); }
    std::string operator()(const Vec3& x) const {
      return "vec3 " + formatFloat(x.x) + "," + formatFloat(x.y) + "," + formatFloat(x.z);
    }
    std::string operator()(const Quat& q) const {
      return "quat " + formatFloat(q.x) + "," + formatFloat(q.y) + "," + formatFloat(q.z) + "," + formatFloat(q.w);
    }
    std::string operator()(PlayerRef p) const { return "player " + std::to_string(p.actorNumber); }
    std::string operator()(ViewRef r) const { return "view " + std::to_string(r.id); }
  };
  return std::visit(V{}, v);
}

std::string_view toString(Target t) {
  switch (t) {
    case Target::All: return "all";
    case Target::Others: return "others";
    case Target::AllBuffered: return "all-buffered";
  }
  return "?";
}

// Goes by number alone: types below Welcome count as a client's. A new client message must
// therefore be numbered below Welcome, and a server message from it upwards.
bool isClientMessage(MsgType t) { return static_cast<uint8_t>(t) < static_cast<uint8_t>(MsgType::Welcome); }

std::string_view toString(MsgType t) {
  switch (t) {
    case MsgType::Hello: return "hello";
    case MsgType::SetNick: return "set nick";
    case MsgType::ListRooms: return "list rooms";
    case MsgType::CreateRoom: return "create room";
    case MsgType::JoinRoom: return "join room";
    case MsgType::JoinRandom: return "join random";
    case MsgType::LeaveRoom: return "leave room";
    case MsgType::SetRoomProps: return "set room properties";
    case MsgType::AddRoomProp: return "add to room property";
    case MsgType::SetPlayerProps: return "set player properties";
    case MsgType::Instantiate: return "instantiate";
    case MsgType::Destroy: return "destroy";
    case MsgType::Rpc: return "remote call";
    case MsgType::Stream: return "stream";
    case MsgType::LoadScene: return "load scene";
    case MsgType::Ping: return "ping";
    case MsgType::Welcome: return "welcome";
    case MsgType::RoomList: return "room list";
    case MsgType::Error: return "error";
    case MsgType::Joined: return "joined";
    case MsgType::PlayerJoined: return "player joined";
    case MsgType::PlayerLeft: return "player left";
    case MsgType::MasterChanged: return "master changed";
    case MsgType::RoomPropsChanged: return "room properties";
    case MsgType::PlayerPropsChanged: return "player properties";
    case MsgType::Instantiated: return "instantiated";
    case MsgType::Destroyed: return "destroyed";
    case MsgType::RpcIn: return "remote call in";
    case MsgType::StreamIn: return "stream in";
    case MsgType::SceneLoad: return "scene load";
    case MsgType::Pong: return "pong";
    case MsgType::ReplayDone: return "replay done";
    case MsgType::LeftRoom: return "left room";
    case MsgType::Redirect: return "redirect";
    case MsgType::RoomListDelta: return "room list change";
  }
  return "?";
}

// Walks the string one character at a time: n is how many continuation bytes the lead byte
// promises, cp the code point put together from them. An empty string is valid. For the bytes C3
// A9, n is 1 and cp goes from 3 to (3 << 6) | 0x29 = 0xE9.
bool validUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07;
    else return false;
    // i + n is the index of the character's last byte, so a sequence cut off by the end of the
    // string is refused before s[i + k] reads it.
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    // kMin[n] is the smallest code point that needs n continuation bytes. C0 80 decodes to 0,
    // below kMin[1] = 0x80, so this second spelling of zero is refused.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// Writes only the fields of the message's type; others set in m are dropped without notice. It
// checks no limits: a message beyond those in decode is still written, and then refused by the
// receiver.
std::vector<uint8_t> encode(const Message& m) {
  uint32_t f = 0;
  layoutOf(m.type, f);
  Writer w;
  w.u8(static_cast<uint8_t>(m.type));
  if (f & kProto) w.u16(m.protocol);
  if (f & kText) w.str(m.text);
  if (f & kText2) w.str(m.text2);
  if (f & kActor) w.i32(m.actor);
  if (f & kView) w.i32(m.view);
  if (f & kCode) w.i32(m.code);
  if (f & kByte) w.u8(m.byte);
  if (f & kSeq) w.u32(m.seq);
  if (f & kTime1) w.f64(m.time1);
  if (f & kTime2) w.f64(m.time2);
  if (f & kPos) w.vec3(m.pos);
  if (f & kRot) w.quat(m.rot);
  if (f & kProps) w.props(m.props);
  if (f & kValues) {
    w.u16(static_cast<uint16_t>(m.values.size()));
    for (const NetValue& v : m.values) w.value(v);
  }
  if (f & kKeys) {
    w.u16(static_cast<uint16_t>(m.keys.size()));
    for (const std::string& k : m.keys) w.str(k);
  }
  if (f & kPlayers) {
    w.u16(static_cast<uint16_t>(m.players.size()));
    // The commas run left to right, so this is the entry's byte order; decode must read actor,
    // nick, active and props in the same sequence.
    for (const PlayerInfo& p : m.players) w.i32(p.actor), w.str(p.nick), w.u8(p.active ? 1 : 0), w.props(p.props);
  }
  if (f & kRooms) {
    w.u16(static_cast<uint16_t>(m.rooms.size()));
    for (const RoomInfo& r : m.rooms) w.str(r.name), w.u8(r.players), w.u8(r.maxPlayers), w.props(r.props);
  }
  if (f & kIndices) {
    w.u16(static_cast<uint16_t>(m.indices.size()));
    for (int32_t i : m.indices) w.i32(i);
  }
  // w.out is a member, not a local variable, so without std::move the return would copy the
  // buffer.
  return std::move(w.out);
}

// Returns true only when the bytes form one whole message. On failure why holds the reason and out
// may be partly filled, so it must not be used; on success why is left as it was.
bool decode(const uint8_t* data, size_t size, Message& out, std::string& why) {
  out = Message{};
  Reader r(data, size);
  uint8_t type = 0;
  uint32_t f = 0;
  bool ok = r.u8(type);
  if (ok) {
    out.type = static_cast<MsgType>(type);
    if (!layoutOf(out.type, f)) ok = r.fail("an unknown message type " + std::to_string(type));
  }
  size_t n = 0;
  // Each line passes when the field is absent or its read succeeds. Once ok is false the && skips
  // the later reads, so nothing is read from a position that no longer lines up.
  ok = ok && (!(f & kProto) || r.u16(out.protocol));
  ok = ok && (!(f & kText) || r.str(out.text));
  ok = ok && (!(f & kText2) || r.str(out.text2));
  ok = ok && (!(f & kActor) || r.i32(out.actor));
  ok = ok && (!(f & kView) || r.i32(out.view));
  ok = ok && (!(f & kCode) || r.i32(out.code));
  ok = ok && (!(f & kByte) || r.u8(out.byte));
  ok = ok && (!(f & kSeq) || r.u32(out.seq));
  ok = ok && (!(f & kTime1) || r.f64(out.time1));
  ok = ok && (!(f & kTime2) || r.f64(out.time2));
  ok = ok && (!(f & kPos) || r.vec3(out.pos));
  ok = ok && (!(f & kRot) || r.quat(out.rot));
  ok = ok && (!(f & kProps) || r.props(out.props));
  // The assignment inside the condition both records a failed count and keeps the loop from
  // running. n is shared by the lists below, each setting it afresh through count.
  if (ok && (f & kValues) && (ok = r.count(kMaxValues, n, "values")))
    for (size_t i = 0; ok && i < n; ++i) ok = r.value(out.values.emplace_back());
  if (ok && (f & kKeys) && (ok = r.count(kMaxProps, n, "keys")))
    for (size_t i = 0; ok && i < n; ++i) ok = r.str(out.keys.emplace_back());
  if (ok && (f & kPlayers) && (ok = r.count(kMaxListed, n, "players")))
    for (size_t i = 0; ok && i < n; ++i) {
      PlayerInfo& p = out.players.emplace_back();
      uint8_t active = 0;
      ok = r.i32(p.actor) && r.str(p.nick) && r.u8(active) && r.props(p.props);
      // Any byte but 0 counts as active here, unlike a bool value, where bytes above 1 are
      // refused.
      p.active = active != 0;
    }
  if (ok && (f & kRooms) && (ok = r.count(kMaxListed, n, "rooms")))
    for (size_t i = 0; ok && i < n; ++i) {
      RoomInfo& room = out.rooms.emplace_back();
      ok = r.str(room.name) && r.u8(room.players) && r.u8(room.maxPlayers) && r.props(room.props);
    }
  if (ok && (f & kIndices) && (ok = r.count(kMaxListed, n, "indices")))
    for (size_t i = 0; ok && i < n; ++i) ok = r.i32(out.indices.emplace_back());
  // Leftover bytes mean that the sender used another layout or the data is damaged, so the message
  // is refused although all its fields were read.
  if (ok && !r.atEnd()) ok = r.fail("bytes after the end of the message");
  if (!ok) why = r.why();
  return ok;
}

// Rooms kept between two lists keep their order (creation order on one server, name order in a
// fleet), so the removals followed by the new or changed entries at their new places, taken in
// the order of those places, give the new list exactly.
bool roomListDelta(const Message& was, const Message& now, Message& out) {
  // Clears out before the lists are read, so out must not be the same object as was or now.
  out = Message{};
  out.type = MsgType::RoomListDelta;
  out.actor = now.actor;
  out.code = now.code;
  // The keys are views of the names inside was and now, which stay unchanged while the maps live.
  std::map<std::string_view, const RoomInfo*> before, after;
  for (const RoomInfo& r : was.rooms) before[r.name] = &r;
  for (const RoomInfo& r : now.rooms) after[r.name] = &r;
  for (const RoomInfo& r : was.rooms)
    if (!after.count(r.name)) out.keys.push_back(r.name);
  // From A, B, C to A, C, D with C changed: B goes into keys, C into rooms with index 1 and D with
  // index 2. A is equal in both lists and is not sent.
  for (size_t i = 0; i < now.rooms.size(); ++i) {
    auto it = before.find(now.rooms[i].name);
    if (it != before.end() && *it->second == now.rooms[i]) continue;
    out.rooms.push_back(now.rooms[i]);
    out.indices.push_back(static_cast<int32_t>(i));
  }
  // These are the limits decode sets for keys and rooms; false means the delta is too big to be
  // decoded, although out has been filled.
  return out.keys.size() <= kMaxProps && out.rooms.size() <= kMaxListed;
}

// The actor and code are compared as well, since they can change while the rooms stay the same.
bool emptyDelta(const Message& delta, const Message& was) {
  return delta.keys.empty() && delta.rooms.empty() && delta.actor == was.actor && delta.code == was.code;
}

// Works on a copy and swaps it in at the end, so a refused delta leaves rooms as it was.
bool applyRoomListDelta(std::vector<RoomInfo>& rooms, const Message& delta) {
  if (delta.indices.size() != delta.rooms.size()) return false;
  // Places must rise strictly, because each insertion counts on the earlier ones being done.
  // Adding A at 0 and B at 1 to a list of C gives A, B, C; taking B first would give A, C, B.
  for (size_t i = 0; i < delta.indices.size(); ++i)
    if (delta.indices[i] < 0 || (i > 0 && delta.indices[i] <= delta.indices[i - 1])) return false;
  std::vector<RoomInfo> next = rooms;
  std::erase_if(next, [&](const RoomInfo& r) {
    return std::find(delta.keys.begin(), delta.keys.end(), r.name) != delta.keys.end();
  });
  for (size_t i = 0; i < delta.rooms.size(); ++i) {
    const RoomInfo& r = delta.rooms[i];
    // A room still in the list is a changed one: it is replaced where it stands and its index goes
    // unused, as kept rooms keep their order.
    auto it = std::find_if(next.begin(), next.end(), [&](const RoomInfo& o) { return o.name == r.name; });
    if (it != next.end()) {
      *it = r;
      continue;
    }
    // An index past the end appends. The cast to size_t relies on the check above having refused
    // negative places.
    const size_t at = std::min(next.size(), static_cast<size_t>(delta.indices[i]));
    next.insert(next.begin() + static_cast<std::ptrdiff_t>(at), r);
  }
  // Holds the result to the same limit decode sets for a full room list, so repeated deltas cannot
  // grow it further.
  if (next.size() > kMaxListed) return false;
  rooms = std::move(next);
  return true;
}

}  // namespace stomp::net
