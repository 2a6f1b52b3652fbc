#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Sequence.h"

namespace stomp {

/// Owns running sequences and steps them once per frame.
class SequenceRunner {
 public:
  /// Names one started sequence.
  using SequenceId = uint64_t;

  /// Starts s at once (it runs up to its first wait) on behalf of owner.
  SequenceId start(uint64_t owner, Sequence s, double now, long long frame);
  /// Stops (destroys) one sequence and the ones it awaits.
  void stop(SequenceId id);
  /// Stops every sequence of the owner.
  void stopAllOf(uint64_t owner);
  /// The sequence has not ended.
  bool running(SequenceId id) const { return roots_.count(id) != 0; }
  /// Running sequences.
  size_t count() const { return roots_.size(); }
  /// Running sequences of one owner.
  size_t countOf(uint64_t owner) const;

  /// Resumes every sequence whose wait is over. `paused` owners (inactive objects) are skipped.
  template <class SkipFn>
  void step(double now, long long frame, SkipFn skip);

  /// Called by SequenceWait::await_suspend.
  void registerWait(std::coroutine_handle<> h, const SequenceWait& w);
  /// The runner stepping right now (a sequence's wait registers with it); null outside.
  static SequenceRunner* current() { return current_; }

  ~SequenceRunner();

 private:
  struct Root {
    uint64_t owner;
    Sequence seq;
  };
  struct Waiting {
    std::coroutine_handle<> handle;
    SequenceId root;
    SequenceWait::Kind kind;
    double due;
    long long frame;
    std::function<bool()> predicate;
  };
  void resume(Waiting& w, double now, long long frame);
  void finishIfDone(SequenceId id);

  std::unordered_map<SequenceId, Root> roots_;
  std::vector<Waiting> waiting_;
  // Kept between steps so a frame with waiting sequences does not allocate.
  std::vector<Waiting> keep_;
  std::vector<Waiting> ready_;
  std::vector<SequenceId> orphaned_;
  SequenceId next_ = 1;
  SequenceId running_ = 0;
  double now_ = 0.0;
  long long frame_ = 0;
  static inline SequenceRunner* current_ = nullptr;
};

template <class SkipFn>
void SequenceRunner::step(double now, long long frame, SkipFn skip) {
  std::vector<Waiting>& ready = ready_;
  std::vector<Waiting>& keep = keep_;
  ready.clear();
  keep.clear();
  for (auto& w : waiting_) {
    auto it = roots_.find(w.root);
    if (it == roots_.end()) continue;
    bool due = false;
    if (!skip(it->second.owner)) {
      switch (w.kind) {
        case SequenceWait::Kind::Seconds: due = now + 1e-6 >= w.due; break;
        case SequenceWait::Kind::NextFrame: due = frame > w.frame; break;
        case SequenceWait::Kind::Until: due = frame > w.frame && w.predicate(); break;
      }
    }
    (due ? ready : keep).push_back(std::move(w));
  }
  waiting_.swap(keep);
  keep.clear();
  for (size_t i = 0; i < ready.size(); ++i) {
    if (!roots_.count(ready[i].root)) continue;  // stopped by an earlier resume this frame
    resume(ready[i], now, frame);
  }
  ready.clear();
}

}  // namespace stomp
