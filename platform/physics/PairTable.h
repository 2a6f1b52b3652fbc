#pragma once
// A hash map from a pair of collider ids to a small value, for the contact bookkeeping that
// is rebuilt every step. Open addressing in one array that only grows: clearing is a stamp
// bump, so a steady world allocates nothing from step to step.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace stomp {

/// Names the contact of two colliders, solid or as a trigger.
struct PairKey {
  uint64_t a = 0, b = 0;  ///< collider ids, a < b
  /// The contact is a trigger overlap, not a solid one.
  bool trigger = false;
  bool operator==(const PairKey&) const = default;
  /// Orders keys by ids, then by kind.
  bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b != o.b ? b < o.b : trigger < o.trigger; }
};

/// Open-addressing map from a PairKey to a small value; clear() is a stamp bump.
template <class V>
class PairTable {
 public:
  /// Entries held.
  size_t size() const { return live_; }

  /// Forgets every entry without touching the array (unless the stamp wraps).
  void clear() {
    live_ = 0;
    used_ = 0;
    if (++stamp_ == 0) {  // wrapped: no old stamp may look current
      for (Slot& s : slots_) s.stamp = 0;
      stamp_ = 1;
    }
  }

  /// The value under `k`; null when there is none.
  V* find(const PairKey& k) {
    if (slots_.empty()) return nullptr;
    for (size_t i = index(k);; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (s.stamp != stamp_) return nullptr;
      if (!s.dead && s.key == k) return &s.value;
    }
  }
  /// The value under `k`; null when there is none.
  const V* find(const PairKey& k) const { return const_cast<PairTable*>(this)->find(k); }

  /// Inserts or returns the existing value; `fresh` says which.
  V& emplace(const PairKey& k, const V& v, bool& fresh) {
    if (V* found = find(k)) {
      fresh = false;
      return *found;
    }
    fresh = true;
    if ((used_ + 1) * 2 > slots_.size()) grow();
    size_t i = index(k);
    while (slots_[i].stamp == stamp_) i = (i + 1) & mask();
    slots_[i] = Slot{k, v, stamp_, false};
    ++live_;
    ++used_;
    return slots_[i].value;
  }

  /// Erases every entry for which pred(key, value) holds.
  template <class Pred>
  void eraseIf(Pred&& pred) {
    for (Slot& s : slots_)
      if (s.stamp == stamp_ && !s.dead && pred(s.key, s.value)) {
        s.dead = true;  // a tombstone keeps later probes going; clear() sweeps it
        --live_;
      }
  }

  /// Calls fn(key, value) for every entry.
  template <class Fn>
  void forEach(Fn&& fn) const {
    for (const Slot& s : slots_)
      if (s.stamp == stamp_ && !s.dead) fn(s.key, s.value);
  }

  /// Swaps contents with `o`, so last step's table is kept beside this one's.
  void swap(PairTable& o) noexcept {
    slots_.swap(o.slots_);
    std::swap(live_, o.live_);
    std::swap(used_, o.used_);
    std::swap(stamp_, o.stamp_);
  }

 private:
  struct Slot {
    PairKey key;
    V value;
    uint32_t stamp = 0;
    bool dead = false;
  };
  size_t mask() const { return slots_.size() - 1; }
  size_t index(const PairKey& k) const {
    uint64_t h = k.a * 0x9E3779B97F4A7C15ull ^ (k.b + 0x632BE59BD9B4E019ull + (k.trigger ? 1 : 0));
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<size_t>(h) & mask();
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const uint32_t oldStamp = stamp_;
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    stamp_ = 1;
    live_ = 0;
    used_ = 0;
    for (const Slot& s : old)
      if (s.stamp == oldStamp && !s.dead) {
        size_t i = index(s.key);
        while (slots_[i].stamp == stamp_) i = (i + 1) & mask();
        slots_[i] = Slot{s.key, s.value, stamp_, false};
        ++live_;
        ++used_;
      }
  }

  std::vector<Slot> slots_;
  size_t live_ = 0;
  size_t used_ = 0;  // live and dead slots of the current stamp
  uint32_t stamp_ = 1;
};

}  // namespace stomp
