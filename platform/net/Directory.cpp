// The fleet's lobby directory on Redis.
//
// [SECTION] scripts (each runs atomically in Redis; times are Redis's own clock)
// [SECTION] addresses
// [SECTION] the room server's side (queues and the snapshot)
// [SECTION] the directory thread
#include "platform/net/Directory.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/core/Log.h"

namespace stomp::net {

namespace {

// [SECTION] scripts (each runs atomically in Redis; times are Redis's own clock)
#define STOMP_NOW "local t = redis.call('TIME') local now = t[1] * 1000 + math.floor(t[2] / 1000) "

// KEYS room, rooms; ARGV name, target server, this server, hold ms. {1, holder} when the name
// is now held for the target (or already by this server, whose old room is gone), {0, holder}
// when another server holds it.
const char* kClaim = STOMP_NOW
    "local cur = redis.call('HGET', KEYS[1], 'server') "
    "if cur then "
    "  if cur == ARGV[3] then return {1, cur} end "
    "  return {0, cur} "
    "end "
    "redis.call('HSET', KEYS[1], 'server', ARGV[2], 'reserved', '1') "
    "redis.call('PEXPIRE', KEYS[1], ARGV[4]) "
    "redis.call('ZADD', KEYS[2], string.format('%d', now + ARGV[4]), ARGV[1]) "
    "return {1, ARGV[2]}";

// KEYS room, rooms, version; ARGV name, this server, ttl ms, info. 0 when another server holds
// the name. The version counts changes of the list, so a reader can skip an unchanged one.
const char* kPublish = STOMP_NOW
    "local cur = redis.call('HGET', KEYS[1], 'server') "
    "if cur and cur ~= ARGV[2] then return 0 end "
    "if redis.call('HGET', KEYS[1], 'info') ~= ARGV[4] or redis.call('HEXISTS', KEYS[1], 'reserved') == 1 then "
    "  redis.call('INCR', KEYS[3]) "
    "end "
    "redis.call('HSET', KEYS[1], 'server', ARGV[2], 'info', ARGV[4]) "
    "redis.call('HDEL', KEYS[1], 'reserved') "
    "redis.call('PEXPIRE', KEYS[1], ARGV[3]) "
    "redis.call('ZADD', KEYS[2], string.format('%d', now + ARGV[3]), ARGV[1]) "
    "return 1";

// KEYS room, rooms, version; ARGV name, this server. Only the holder removes a room.
const char* kWithdraw =
    "if redis.call('HGET', KEYS[1], 'server') == ARGV[2] then "
    "  redis.call('DEL', KEYS[1]) redis.call('ZREM', KEYS[2], ARGV[1]) redis.call('INCR', KEYS[3]) "
    "end "
    "return 1";

// KEYS server, servers; ARGV address, ttl ms, load, online (ttl 0: remove).
const char* kServer = STOMP_NOW
    "if ARGV[2] == '0' then redis.call('DEL', KEYS[1]) redis.call('ZREM', KEYS[2], ARGV[1]) return 1 end "
    "redis.call('HSET', KEYS[1], 'load', ARGV[3], 'online', ARGV[4]) "
    "redis.call('PEXPIRE', KEYS[1], ARGV[2]) "
    "redis.call('ZADD', KEYS[2], string.format('%d', now + ARGV[2]), ARGV[1]) "
    "return 1";

// KEYS rooms, servers, version; ARGV prefix, the version the reader holds. Drops what
// expired, then {{server, info, …} of every created room, or {} when the version is the
// reader's, {address, load, online, …} of every live server, the version, 1 when rooms are
// listed}.
const char* kList = STOMP_NOW
    "if redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', now) > 0 then redis.call('INCR', KEYS[3]) end "
    "redis.call('ZREMRANGEBYSCORE', KEYS[2], '-inf', now) "
    "local version = redis.call('GET', KEYS[3]) or '0' "
    "local rooms = {} "
    "local listed = 0 "
    "if version ~= ARGV[2] then "
    "  listed = 1 "
    "  for _, n in ipairs(redis.call('ZRANGE', KEYS[1], 0, -1)) do "
    "    local h = redis.call('HMGET', ARGV[1] .. 'room:' .. n, 'server', 'info') "
    "    if h[1] and h[2] then rooms[#rooms + 1] = h[1] rooms[#rooms + 1] = h[2] end "
    "  end "
    "end "
    "local servers = {} "
    "for _, s in ipairs(redis.call('ZRANGE', KEYS[2], 0, -1)) do "
    "  local h = redis.call('HMGET', ARGV[1] .. 'server:' .. s, 'load', 'online') "
    "  if h[1] then servers[#servers + 1] = s servers[#servers + 1] = h[1] servers[#servers + 1] = h[2] or '0' end "
    "end "
    "return {rooms, servers, version, listed}";

#undef STOMP_NOW

// Indexes both kScripts and sha_, so the order here and in kScripts must stay the same, and the
// loop in connect() must cover every entry.
enum Script { kClaimScript, kPublishScript, kWithdrawScript, kServerScript, kListScript };
const char* const kScripts[] = {kClaim, kPublish, kWithdraw, kServer, kList};

// Steady clock, so the retry, heartbeat and refresh timers don't jump when the system time is set.
// The values mean nothing outside this process; expiry in the scripts uses Redis's clock instead.
double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Owns one hiredis reply and frees it on scope exit. Copying is deleted because two owners would
// free the same reply twice. The pointer is null when the connection failed, which ok() treats
// like an error reply.
struct Reply {
  redisReply* r = nullptr;
  explicit Reply(void* p) : r(static_cast<redisReply*>(p)) {}
  ~Reply() {
    if (r) freeReplyObject(r);
  }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  bool ok() const { return r && r->type != REDIS_REPLY_ERROR; }
  std::string error() const { return r && r->type == REDIS_REPLY_ERROR ? std::string(r->str, r->len) : "no reply"; }
};

// Copies by length, so room entries with zero bytes survive. Nil and other reply types become an
// empty string.
std::string text(const redisReply* r) {
  return r && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS) ? std::string(r->str, r->len) : "";
}
// Accepts both forms the scripts return: Lua numbers arrive as integers, while hash fields such as
// a server's load arrive as strings ("12" gives 12). Anything else counts as 0.
long long number(const redisReply* r) {
  if (!r) return 0;
  if (r->type == REDIS_REPLY_INTEGER) return r->integer;
  if (r->type == REDIS_REPLY_STRING) return std::strtoll(r->str, nullptr, 10);
  return 0;
}

// Stores a room as an ordinary RoomList message holding one room, so the directory entry uses the
// same encoding as the network protocol. The string carries raw bytes, not text.
std::string encodeEntry(const RoomInfo& info) {
  Message m;
  m.type = MsgType::RoomList;
  m.rooms.push_back(info);
  const std::vector<uint8_t> b = encode(m);
  return std::string(b.begin(), b.end());
}

// The reverse of encodeEntry(). Bytes that don't decode, or that hold anything but exactly one
// room, are refused and leave out untouched.
bool decodeEntry(const std::string& bytes, RoomInfo& out) {
  Message m;
  std::string why;
  if (!decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), m, why)) return false;
  if (m.type != MsgType::RoomList || m.rooms.size() != 1) return false;
  out = std::move(m.rooms[0]);
  return true;
}

// Runs one script by its digest; argv after the key count.
void appendScript(redisContext* c, const std::string& sha, const std::vector<std::string>& keys,
                  const std::vector<std::string>& args) {
  // Only queues the command in the context; nothing is read here. Each call must be matched by one
  // nextReply(), in the same order, or later replies would be taken for the wrong command. The
  // pointers in argv refer to strings in all, which must not change after they are taken.
  std::vector<std::string> all = {"EVALSHA", sha, std::to_string(keys.size())};
  all.insert(all.end(), keys.begin(), keys.end());
  all.insert(all.end(), args.begin(), args.end());
  std::vector<const char*> argv;
  std::vector<size_t> lens;
  for (const std::string& s : all) argv.push_back(s.data()), lens.push_back(s.size());
  redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data());
}

// Sends whatever is still queued, then waits for the next reply. A null Reply means the connection
// failed, and the reason is then in the context's errstr.
Reply nextReply(redisContext* c) {
  void* r = nullptr;
  if (redisGetReply(c, &r) != REDIS_OK) return Reply(nullptr);
  return Reply(r);
}

}  // namespace

// [SECTION] addresses
bool parseHostPort(const std::string& t, std::string& host, int& port, std::string& why) {
  // The last colon splits, so a host that contains colons itself stays whole. An empty host or an
  // empty port is refused.
  const size_t colon = t.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == t.size()) {
    why = quotedForLog(t) + " is not HOST:PORT";
    return false;
  }
  char* end = nullptr;
  const long p = std::strtol(t.c_str() + colon + 1, &end, 10);
  // The whole rest must be digits up to the end: "80x" fails. Port 0 is accepted, since started()
  // replaces it with the bound port; parseRedisUrl() refuses it for Redis.
  if (*end != '\0' || p < 0 || p > 65535) {
    why = quotedForLog(t) + " has no port 0 to 65535";
    return false;
  }
  host = t.substr(0, colon);
  port = static_cast<int>(p);
  return true;
}

bool parseRedisUrl(const std::string& url, std::string& host, int& port, std::string& why) {
  const std::string scheme = "redis://";
  if (url.rfind(scheme, 0) != 0) {
    why = quotedForLog(url) + " is not redis://HOST:PORT";
    return false;
  }
  const std::string rest = url.substr(scheme.size());
  // Paths and credentials are not part of the accepted form; the password comes from the config
  // and is sent by connect().
  if (rest.empty() || rest.find('/') != std::string::npos || rest.find('@') != std::string::npos) {
    why = quotedForLog(url) + " is not redis://HOST:PORT";
    return false;
  }
  if (rest.find(':') == std::string::npos) {
    host = rest;
    port = 6379;
    return true;
  }
  if (!parseHostPort(rest, host, port, why)) return false;
  if (port == 0) {
    why = quotedForLog(url) + " has port 0";
    return false;
  }
  return true;
}

// [SECTION] the room server's side (queues and the snapshot)
std::shared_ptr<Directory> Directory::create(DirectoryConfig config, std::string& why) {
  std::string host;
  int port = 0;
  if (!parseRedisUrl(config.url, host, port, why)) return nullptr;
  std::string ahost;
  int aport = 0;
  if (!parseHostPort(config.advertise, ahost, aport, why)) return nullptr;
  // Entries are renewed once per heartbeat, so with an equal or shorter time-to-live they would
  // expire between two renewals and rooms would flicker off the list.
  if (config.ttlMs <= config.heartbeatMs) {
    why = "the time-to-live must be longer than the heartbeat";
    return nullptr;
  }
  return std::make_shared<Directory>(std::move(config));
}

// Parses the URL again to fill host_ and port_. The result is not looked at because create() has
// already refused a config that doesn't parse.
Directory::Directory(DirectoryConfig config) : cfg_(std::move(config)) {
  std::string why;
  parseRedisUrl(cfg_.url, host_, port_, why);
  self_ = cfg_.advertise;
}

// Joins the thread and takes this server's entries out of Redis; after an earlier stop() this does
// nothing more.
Directory::~Directory() { stop(true); }

// Runs on the directory thread for most messages, and publishAll() calls it with m_ held, so a log
// callback must not call back into methods that lock m_.
void Directory::say(const std::string& line) const {
  if (cfg_.log) {
    cfg_.log(line);
  } else {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
}

void Directory::started(uint16_t boundPort) {
  std::lock_guard l(m_);
  std::string host, why;
  int port = 0;
  // An advertised "game:0" with bound port 7001 becomes "game:7001". This happens before the
  // thread starts, so the first registration already carries the real port.
  if (parseHostPort(cfg_.advertise, host, port, why) && port == 0) self_ = host + ":" + std::to_string(boundPort);
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

std::string Directory::self() const {
  std::lock_guard l(m_);
  return self_;
}

void Directory::publish(const RoomInfo& room) {
  std::lock_guard l(m_);
  Record& r = rooms_[room.name];
  r.info = encodeEntry(room);
  r.dirty = true;
  // A room closed and reopened under the same name before the thread ran must not be withdrawn
  // after all.
  std::erase(withdrawn_, room.name);
  wake_ = true;
  cv_.notify_one();
}

void Directory::withdraw(const std::string& name) {
  std::lock_guard l(m_);
  // Forgetting the record stops the heartbeat from renewing the room; the queued name lets step()
  // remove it from Redis.
  rooms_.erase(name);
  withdrawn_.push_back(name);
  wake_ = true;
  cv_.notify_one();
}

// Doesn't wake the thread: the numbers go out with the next heartbeat.
void Directory::load(int playersInRooms, int online) {
  std::lock_guard l(m_);
  load_ = playersInRooms;
  online_ = online;
}

// Queues the request and returns at once. The answer comes later through takeClaims(), matched by
// ticket, and may be Unavailable when Redis can't be asked.
void Directory::claim(uint64_t ticket, const std::string& name, const std::string& server) {
  std::lock_guard l(m_);
  claims_.push_back({ticket, name, server});
  wake_ = true;
  cv_.notify_one();
}

std::vector<Claim> Directory::takeClaims() {
  // Lets a caller poll often without taking the lock. The flag is set and cleared under m_,
  // together with answers_, so an answer added meanwhile is found on a later call.
  if (!answered_.load(std::memory_order_acquire)) return {};
  std::lock_guard l(m_);
  answered_ = false;
  return std::exchange(answers_, {});
}

// The thread swaps in a new snapshot rather than editing the published one, so a caller can keep
// reading its copy of the pointer without a lock.
std::shared_ptr<const FleetSnapshot> Directory::snapshot() const {
  std::lock_guard l(m_);
  return snapshot_;
}

// Reading consumes the flag, so two callers would take changes from each other. The plain load
// first avoids the costlier exchange when nothing happened.
bool Directory::changed() { return changed_.load(std::memory_order_relaxed) && changed_.exchange(false); }

bool Directory::connectedNow() const {
  std::lock_guard l(m_);
  return connected_;
}

void Directory::stop(bool cleanly) {
  {
    std::lock_guard l(m_);
    // A second call, such as the destructor's after an explicit stop, finds the thread already
    // joined and has nothing left to do.
    if (stop_ && !thread_.joinable()) return;
    stop_ = true;
    cv_.notify_one();
  }
  // After the join no other thread uses ctx_, so the goodbye below can use the connection
  // directly.
  if (thread_.joinable()) thread_.join();
  if (ctx_ && cleanly) {
    // A server that stops in order leaves the directory at once rather than at its time-to-live.
    std::vector<std::string> names;
    for (const auto& [n, r] : rooms_) names.push_back(n);
    // Names whose withdrawal was queued but not yet sent are included, or they would stay listed
    // until they expire.
    names.insert(names.end(), withdrawn_.begin(), withdrawn_.end());
    for (const std::string& n : names)
      appendScript(ctx_, sha_[kWithdrawScript], {cfg_.prefix + "room:" + n, cfg_.prefix + "rooms", cfg_.prefix + "version"}, {n, self_});
    // A time-to-live of 0 tells the server script to remove the entry.
    appendScript(ctx_, sha_[kServerScript], {cfg_.prefix + "server:" + self_, cfg_.prefix + "servers"}, {self_, "0", "0", "0"});
    // One reply per name plus one for the server, hence <=: three names mean four replies. Waiting
    // for them makes sure the commands are sent before the connection is freed.
    for (size_t i = 0; i <= names.size(); ++i) Reply r = nextReply(ctx_);
  }
  if (ctx_) redisFree(ctx_);
  ctx_ = nullptr;
}

// [SECTION] the directory thread
void Directory::run() {
  std::unique_lock l(m_);
  while (!stop_) {
    // step() does network calls and takes m_ itself, so it must run unlocked; callers of publish()
    // or claim() then don't wait on Redis.
    l.unlock();
    step();
    l.lock();
    // Writes and claims wake the thread at once; the timers need no finer step than this.
    cv_.wait_for(l, std::chrono::milliseconds(50), [this] { return stop_ || wake_; });
    // Cleared only after the wait: a request that arrives during step() leaves wake_ set, the wait
    // returns at once, and the next step serves it.
    wake_ = false;
  }
}

// Connects, signs in and loads the scripts. It returns true only with ctx_ ready for use; on each
// failure the local context is freed and ctx_ stays null, so step() tries again later.
bool Directory::connect() {
  timeval tv{0, 300 * 1000};
  redisContext* c = redisConnectWithTimeout(host_.c_str(), port_, tv);
  // hiredis returns null when it can't allocate, or a context with err set, which still has to be
  // freed.
  if (!c || c->err) {
    const std::string why = c ? c->errstr : "out of memory";
    if (c) redisFree(c);
    if (!everConnected_ && !saidDown_) {
      say("directory: redis://" + host_ + ":" + std::to_string(port_) + " is out of reach (" + why +
          "); serving this server's rooms and retrying");
      saidDown_ = true;
    }
    return false;
  }
  // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 µs.
  timeval ct{cfg_.commandTimeoutMs / 1000, (cfg_.commandTimeoutMs % 1000) * 1000};
  redisSetTimeout(c, ct);
  if (!cfg_.password.empty()) {
    // %b takes a pointer and a length, so spaces or odd bytes in the password stay within one
    // argument.
    Reply auth(redisCommand(c, "AUTH %b", cfg_.password.data(), cfg_.password.size()));
    if (!auth.ok()) {
      if (!saidDown_) say("directory: redis://" + host_ + ":" + std::to_string(port_) + " refused the password: " + auth.error());
      saidDown_ = true;
      redisFree(c);
      return false;
    }
  }
  for (int i = 0; i < 5; ++i) {
    // Done on each connect, since a restarted Redis has forgotten its scripts. %s passes the
    // script as one argument in spite of its spaces, and the reply is the digest EVALSHA needs.
    Reply r(redisCommand(c, "SCRIPT LOAD %s", kScripts[i]));
    if (!r.ok()) {
      // Said once per outage, like the others: the retries would repeat it every half second.
      const bool noAuth = r.error().rfind("NOAUTH", 0) == 0;
      if (!saidDown_)
        say("directory: redis://" + host_ + ":" + std::to_string(port_) +
            (noAuth ? " wants a password (STOMPTOWN_REDIS_PASSWORD): " : " refused a script: ") + r.error());
      saidDown_ = true;
      redisFree(c);
      return false;
    }
    sha_[i] = text(r.r);
  }
  // Set only now, so a non-null ctx_ means the scripts are loaded and sha_ is filled.
  ctx_ = c;
  listVersion_.clear();  // a restarted Redis counts from 0 again
  size_t rooms = 0;
  {
    std::lock_guard l(m_);
    connected_ = true;
    // Redis may have lost its data, so each room is due for publishing again, and a name conflict
    // may be reported anew.
    for (auto& [n, r] : rooms_) r.dirty = true, r.warnedHeld = false;
    rooms = rooms_.size();
  }
  if (!everConnected_) {
    say("directory: redis://" + host_ + ":" + std::to_string(port_) + ", this server is " + self());
  } else {
    say("directory: redis://" + host_ + ":" + std::to_string(port_) + " is back; registering " + std::to_string(rooms) +
        " rooms again");
  }
  everConnected_ = true;
  saidDown_ = false;
  // Zero makes both timers due, so the step that connected also sends the heartbeat, registers the
  // rooms and reads the list.
  nextHeartbeat_ = nextRefresh_ = 0;
  return true;
}

// Said once per outage; the rooms here keep playing and are registered again on return.
void Directory::down(const std::string& why) {
  // Frees the context, so callers must return without touching it. Passing ctx_->errstr as the
  // reason works because it is copied into a std::string before this line.
  if (ctx_) redisFree(ctx_);
  ctx_ = nullptr;
  if (!saidDown_) {
    say("directory: lost redis://" + host_ + ":" + std::to_string(port_) + " (" + why +
        "); serving this server's rooms until it returns");
    saidDown_ = true;
  }
  std::lock_guard l(m_);
  connected_ = false;
  // Replaces the last list with an empty one, so readers don't go on offering rooms on servers
  // that can't be checked any more.
  snapshot_ = std::make_shared<FleetSnapshot>();
  changed_ = true;
  nextRetry_ = nowMs() + cfg_.retryMs;
}

// One round of the thread: reconnect if needed, answer claims and withdrawals, renew or publish
// rooms, then read the fleet's list. Any loss of the connection goes through down() and ends the
// round.
void Directory::step() {
  const double t = nowMs();
  if (!ctx_) {
    if (t >= nextRetry_ && !connect()) {
      std::lock_guard l(m_);
      nextRetry_ = t + cfg_.retryMs;
    }
    if (!ctx_) {
      // Nobody to ask: every claim is answered at once, and the room opens here.
      std::lock_guard l(m_);
      for (const Pending& p : claims_) answers_.push_back({p.ticket, ClaimResult::Unavailable, ""});
      if (!claims_.empty()) answered_ = true;
      claims_.clear();
      withdrawn_.clear();  // gone with the outage's data or expiring on their own
      return;
    }
  }
  std::vector<Pending> claims;
  std::vector<std::string> withdrawn;
  {
    // Takes the queues in one go and releases the lock, so the round trips below don't hold up
    // callers.
    std::lock_guard l(m_);
    claims.swap(claims_);
    withdrawn.swap(withdrawn_);
  }
  const std::string me = self();
  if (!claims.empty() || !withdrawn.empty()) {
    // Everything is queued before the first reply is read, which costs one round trip rather than
    // one per command. Replies come back in this order: with two claims and one withdrawal, the
    // third belongs to the withdrawal.
    for (const Pending& p : claims)
      appendScript(ctx_, sha_[kClaimScript], {cfg_.prefix + "room:" + p.name, cfg_.prefix + "rooms"},
                   {p.name, p.server, me, std::to_string(cfg_.holdMs)});
    for (const std::string& n : withdrawn)
      appendScript(ctx_, sha_[kWithdrawScript], {cfg_.prefix + "room:" + n, cfg_.prefix + "rooms", cfg_.prefix + "version"}, {n, me});
    std::vector<Claim> answers;
    for (const Pending& p : claims) {
      Reply r = nextReply(ctx_);
      if (!r.ok() || r.r->type != REDIS_REPLY_ARRAY || r.r->elements != 2) {
        std::lock_guard l(m_);
        // A claim without a proper answer is still answered, so the caller waiting on its ticket
        // isn't left hanging.
        answers_.push_back({p.ticket, ClaimResult::Unavailable, ""});
        answered_ = true;
        continue;
      }
      const std::string holder = text(r.r->element[1]);
      // With this server "a": {0, "b"} is Taken, {1, "a"} is Here and {1, "b"} is There. Here can
      // also come back when another target was asked for, if this server already held the name.
      const ClaimResult res = number(r.r->element[0]) == 0 ? ClaimResult::Taken
                              : holder == me               ? ClaimResult::Here
                                                           : ClaimResult::There;
      answers.push_back({p.ticket, res, holder});
    }
    for (size_t i = 0; i < withdrawn.size(); ++i) Reply r = nextReply(ctx_);
    {
      std::lock_guard l(m_);
      answers_.insert(answers_.end(), answers.begin(), answers.end());
      if (!answers_.empty()) answered_ = true;
    }
    // Checked only after the answers are handed over, because down() ends the step.
    if (ctx_->err) return down(ctx_->errstr);
  }
  if (t >= nextHeartbeat_) {
    nextHeartbeat_ = t + cfg_.heartbeatMs;
    if (!heartbeat()) return;
    // Room keys expire like the server's, so each heartbeat renews them all; between heartbeats
    // only changed rooms are sent.
    if (!publishAll(true)) return;
  } else if (!publishAll(false)) {
    return;
  }
  // Comes after publishing, so a room opened here can show up in the list read in the same step.
  if (t >= nextRefresh_) {
    nextRefresh_ = t + cfg_.refreshMs;
    refresh();
  }
}

bool Directory::heartbeat() {
  int load = 0, online = 0;
  {
    std::lock_guard l(m_);
    load = load_, online = online_;
  }
  // self() locks m_, so it is called after the block above has released it.
  const std::string me = self();
  appendScript(ctx_, sha_[kServerScript], {cfg_.prefix + "server:" + me, cfg_.prefix + "servers"},
               {me, std::to_string(cfg_.ttlMs), std::to_string(load), std::to_string(online)});
  Reply r = nextReply(ctx_);
  if (!r.ok()) {
    // An error reply is treated as an outage too. Reconnecting loads the scripts again, which
    // helps when Redis no longer knows a digest.
    down(r.r ? r.error() : ctx_ && ctx_->err ? ctx_->errstr : "no reply");
    return false;
  }
  return true;
}

// Every room on a heartbeat (their time-to-live), else only those that changed.
bool Directory::publishAll(bool everyRoom) {
  std::vector<std::pair<std::string, std::string>> out;
  {
    std::lock_guard l(m_);
    for (auto& [n, r] : rooms_)
      if (everyRoom || r.dirty) {
        out.push_back({n, r.info});
        // Cleared while copying, not after sending: a publish() that arrives during the network
        // calls sets it again, and the newer entry goes out next time.
        r.dirty = false;
      }
  }
  if (out.empty()) return true;
  const std::string me = self();
  for (const auto& [n, info] : out)
    appendScript(ctx_, sha_[kPublishScript], {cfg_.prefix + "room:" + n, cfg_.prefix + "rooms", cfg_.prefix + "version"},
                 {n, me, std::to_string(cfg_.ttlMs), info});
  std::vector<std::string> held;
  std::string failure;
  for (const auto& [n, info] : out) {
    Reply r = nextReply(ctx_);
    // Reading goes on after a failure, so the loop handles each queued command once; the last
    // reason is the one reported. A reply of 0 means another server holds the name.
    if (!r.ok()) failure = r.r ? r.error() : ctx_->err ? ctx_->errstr : "no reply";
    else if (number(r.r) == 0) held.push_back(n);
  }
  if (!failure.empty()) {
    {
      std::lock_guard l(m_);
      for (const auto& [n, info] : out)
        if (auto it = rooms_.find(n); it != rooms_.end()) it->second.dirty = true;
    }
    // down() takes m_ itself, so the lock above has to end first.
    down(failure);
    return false;
  }
  for (const std::string& n : held) {
    // Opened here while the directory was out of reach, and taken meanwhile elsewhere: it keeps
    // playing, unlisted, and is listed once the other room is gone.
    std::lock_guard l(m_);
    auto it = rooms_.find(n);
    // warnedHeld keeps this to one message per connection, although the publish is tried again on
    // each heartbeat.
    if (it == rooms_.end() || it->second.warnedHeld) continue;
    it->second.warnedHeld = true;
    say("directory: another server holds the name " + quotedForLog(n) + "; the room here stays off the fleet's list");
  }
  return true;
}

double Directory::lastRefreshMs() const {
  std::lock_guard l(m_);
  return lastRefreshMs_;
}

// Reads the list and swaps in a new snapshot only if something differs. Sending the version held
// lets Redis leave out the rooms when they haven't changed.
bool Directory::refresh() {
  const double began = nowMs();
  // "-" can't equal a counter, so the first read after connecting gets the full room list.
  Reply r(redisCommand(ctx_, "EVALSHA %s 3 %s %s %s %s %s", sha_[kListScript].c_str(), (cfg_.prefix + "rooms").c_str(),
                       (cfg_.prefix + "servers").c_str(), (cfg_.prefix + "version").c_str(), cfg_.prefix.c_str(),
                       listVersion_.empty() ? "-" : listVersion_.c_str()));
  if (!r.ok() || r.r->type != REDIS_REPLY_ARRAY || r.r->elements != 4) {
    down(r.r ? r.error() : ctx_->err ? ctx_->errstr : "no reply");
    return false;
  }
  auto snap = std::make_shared<FleetSnapshot>();
  snap->live = true;
  const bool listed = number(r.r->element[3]) == 1;
  if (listed) {
    const redisReply* rooms = r.r->element[0];
    for (size_t i = 0; i + 1 < rooms->elements; i += 2) {
      FleetRoom fr;
      fr.server = text(rooms->element[i]);
      // An entry that doesn't decode is left out, and the rest of the list is still used.
      if (decodeEntry(text(rooms->element[i + 1]), fr.info)) snap->rooms.push_back(std::move(fr));
    }
    // Redis returns rooms by expiry time, which shifts with each renewal. Sorting by name gives a
    // steady order, which the position-by-position comparison below relies on.
    std::sort(snap->rooms.begin(), snap->rooms.end(), [](const FleetRoom& a, const FleetRoom& b) { return a.info.name < b.info.name; });
  }
  listVersion_ = text(r.r->element[2]);
  const redisReply* servers = r.r->element[1];
  for (size_t i = 0; i + 2 < servers->elements; i += 3)
    snap->servers.push_back({text(servers->element[i]), static_cast<int>(number(servers->element[i + 1])),
                             static_cast<int>(number(servers->element[i + 2]))});
  // Said when it changes: an operator (and fleet.sh) can tell when the fleet has formed.
  if (snap->servers.size() != saidServers_) {
    saidServers_ = snap->servers.size();
    say("directory: the fleet has " + std::to_string(saidServers_) + (saidServers_ == 1 ? " server" : " servers"));
  }
  std::lock_guard l(m_);
  // Refers into the object snapshot_ owns, so it must not be used after the new snapshot is moved
  // in.
  const FleetSnapshot& old = *snapshot_;
  // After down() the old snapshot isn't live, so the first read after an outage counts as a change
  // even if the fleet is empty.
  bool sameServers = old.live && old.servers.size() == snap->servers.size();
  for (size_t i = 0; sameServers && i < snap->servers.size(); ++i)
    sameServers = old.servers[i].address == snap->servers[i].address && old.servers[i].online == snap->servers[i].online &&
                  old.servers[i].load == snap->servers[i].load;
  if (!listed) {
    // The rooms are as they were at the last reading: only the servers may be new.
    lastRefreshMs_ = nowMs() - began;
    if (sameServers) return true;
    // Snapshots are replaced whole, so the rooms are carried over. They can't come from down()'s
    // empty snapshot, because connect() clears listVersion_ and forces a full listing first.
    snap->rooms = old.rooms;
  }
  bool same = sameServers && old.rooms.size() == snap->rooms.size();
  for (size_t i = 0; same && i < snap->rooms.size(); ++i)
    same = old.rooms[i].server == snap->rooms[i].server && old.rooms[i].info == snap->rooms[i].info;
  if (!same) changed_ = true;
  snapshot_ = std::move(snap);
  lastRefreshMs_ = nowMs() - began;
  return true;
}

}  // namespace stomp::net
