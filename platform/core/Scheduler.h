#pragma once
// Delayed calls by operation name: once or repeating, on scaled time. Scheduling is
// O(log n) (a binary heap); cancelled calls are dropped lazily when they reach the top, or
// all at once when they outnumber the live ones.
//
// Once the containers have reached their working size nothing here allocates: calls live
// in reused slots (a generation tells a reused slot from the call a heap entry was made
// for), operation names are interned (the game has under a hundred operation names; they are kept
// for the scheduler's life), and each owner's calls are a list threaded through the slots,
// headed from an open-addressing table.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace stomp {

/// The delayed calls of one runtime, keyed by owner (a component id) and operation name.
class Scheduler {
 public:
  /// A call that came due: whose, and which operation.
  struct Due {
    /// The id of the component the call belongs to.
    uint64_t owner = 0;
    std::string_view op;  ///< interned: valid as long as the scheduler
  };

  /// Calls `op` on `owner` at scaled time `due`, then every `period` seconds when period > 0.
  void schedule(uint64_t owner, std::string_view op, double due, float period);
  /// Cancels the owner's calls of `op`.
  void cancel(uint64_t owner, std::string_view op);
  /// Cancels every call of the owner.
  void cancelAll(uint64_t owner);
  /// The owner has a call of `op` waiting.
  bool pending(uint64_t owner, std::string_view op) const;
  /// The owner has some call waiting.
  bool pending(uint64_t owner) const;
  /// Live (not cancelled) calls waiting.
  size_t size() const { return live_; }

  /// Pops the next call due at or before now that was scheduled before `seqLimit` (calls
  /// scheduled while due calls run wait for the next frame), rescheduling repeating calls.
  /// Returns false when nothing more is due.
  bool popDue(double now, Due& out, uint64_t seqLimit = UINT64_MAX);
  /// The sequence number the next scheduled call gets (a popDue limit for this frame).
  uint64_t nextSequence() const { return nextSeq_; }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  struct Entry {
    double due;
    uint64_t seq;
    uint32_t slot;
    uint32_t generation;
  };
  struct Slot {
    uint64_t owner = 0;
    float period = 0.0f;  // <= 0: once
    uint32_t name = 0;
    uint32_t generation = 0;  // bumped when the slot is freed
    uint32_t prev = kNone;    // the owner's list
    uint32_t next = kNone;    // the owner's list, or the free list
  };

  // Owner -> first slot of its list. Linear probing with backward-shift erase, so erasing
  // leaves no tombstones and the buckets are kept.
  class OwnerTable {
   public:
    uint32_t head(uint64_t owner) const;
    void setHead(uint64_t owner, uint32_t slot);  // kNone erases
    bool empty() const { return count_ == 0; }

   private:
    struct Bucket {
      uint64_t owner = 0;
      uint32_t head = kNone;  // kNone: empty bucket
    };
    size_t find(uint64_t owner) const;  // the owner's bucket, or the empty one ending its run
    size_t home(uint64_t owner) const;
    void grow();
    std::vector<Bucket> buckets_;
    size_t count_ = 0;
  };

  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  uint32_t intern(std::string_view op);
  uint32_t nameId(std::string_view op) const;  // kNone if never scheduled
  void unlink(uint32_t slot);
  void release(uint32_t slot);
  bool isLive(const Entry& e) const { return slots_[e.slot].generation == e.generation; }
  void push(const Entry& e);
  void pop();
  void dropStaleIfMany();

  std::vector<Entry> heap_;  // min-heap on (due, seq); holds one entry per live call plus stale ones
  std::vector<Slot> slots_;
  uint32_t freeHead_ = kNone;
  size_t live_ = 0;
  OwnerTable owners_;
  std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> nameIds_;
  std::vector<std::string_view> names_;  // views of nameIds_' keys, which never move
  uint64_t nextSeq_ = 1;
};

}  // namespace stomp
