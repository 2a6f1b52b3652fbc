#pragma once
// Delayed calls by operation name: once or repeating, on scaled time. Scheduling is
// O(log n) (a binary heap); cancelled calls are dropped lazily when they reach the top.
#include <cstdint>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace stomp {

class Scheduler {
 public:
  struct Due {
    uint64_t owner;
    std::string op;
  };

  void schedule(uint64_t owner, std::string_view op, double due, float period);
  void cancel(uint64_t owner, std::string_view op);
  void cancelAll(uint64_t owner);
  bool pending(uint64_t owner, std::string_view op) const;
  bool pending(uint64_t owner) const;
  size_t size() const { return live_.size(); }

  // Pops the next call due at or before now that was scheduled before `seqLimit` (calls
  // scheduled while due calls run wait for the next frame), rescheduling repeating calls.
  // Returns false when nothing more is due.
  bool popDue(double now, Due& out, uint64_t seqLimit = UINT64_MAX);
  uint64_t nextSequence() const { return nextSeq_; }

 private:
  struct Entry {
    double due;
    uint64_t seq;
    uint64_t id;
    bool operator>(const Entry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };
  struct Call {
    uint64_t owner;
    std::string op;
    float period;  // <= 0: once
  };
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap_;
  std::unordered_map<uint64_t, Call> live_;
  std::unordered_map<uint64_t, std::unordered_set<uint64_t>> byOwner_;
  uint64_t nextId_ = 1;
  uint64_t nextSeq_ = 1;
  void forget(uint64_t id);
};

}  // namespace stomp
