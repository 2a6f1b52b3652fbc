/*
 * Runs coroutines and records what each one waits for. start and resume publish the runner, the
 * root sequence and the clock in current_, running_, now_ and frame_ while the coroutine executes;
 * a wait inside it reaches them through SequenceWait::await_suspend and is queued by registerWait.
 * After each run finishIfDone destroys the root if it has ended or was orphaned.
 */
#include "platform/core/SequenceRunner.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace stomp {

// Returning from here lets the coroutine reach its final suspend, so a failed nested sequence
// counts as finished and its parent carries on.
void Sequence::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::error(std::string("sequence ended by an exception: ") + e.what());
  } catch (...) {
    Log::error("sequence ended by an unknown exception");
  }
}

void SequenceWait::await_suspend(std::coroutine_handle<> h) {
  SequenceRunner* r = SequenceRunner::current();
  if (!r) {
    Log::error("a sequence waited outside the runtime; it will never resume");
    return;
  }
  r->registerWait(h, *this);
}

SequenceRunner::~SequenceRunner() {
  waiting_.clear();
  roots_.clear();
}

void SequenceRunner::registerWait(std::coroutine_handle<> h, const SequenceWait& w) {
  // The handle may belong to a nested coroutine, while the root is the outermost sequence, the one
  // that stop works on.
  Waiting entry{h, running_, w.kind, now_ + w.seconds, frame_, w.predicate};
  waiting_.push_back(std::move(entry));
}

SequenceRunner::SequenceId SequenceRunner::start(uint64_t owner, Sequence s, double now, long long frame) {
  if (!s.valid() || s.finished()) return 0;
  const SequenceId id = next_++;
  auto h = s.handle();
  roots_.emplace(id, Root{owner, std::move(s)});
  SequenceRunner* prev = current_;
  const SequenceId prevRunning = running_;
  current_ = this;
  running_ = id;
  now_ = now;
  frame_ = frame;
  h.resume();
  // Restored before finishIfDone, because stop refuses the id in running_. Saving the previous
  // values also lets one sequence start another.
  running_ = prevRunning;
  current_ = prev;
  finishIfDone(id);
  return roots_.count(id) ? id : 0;
}

void SequenceRunner::resume(Waiting& w, double now, long long frame) {
  SequenceRunner* prev = current_;
  const SequenceId prevRunning = running_;
  current_ = this;
  running_ = w.root;
  now_ = now;
  frame_ = frame;
  w.handle.resume();
  running_ = prevRunning;
  current_ = prev;
  finishIfDone(w.root);
}

void SequenceRunner::finishIfDone(SequenceId id) {
  if (auto o = std::find(orphaned_.begin(), orphaned_.end(), id); o != orphaned_.end()) {
    orphaned_.erase(o);
    stop(id);
    return;
  }
  auto it = roots_.find(id);
  if (it != roots_.end() && it->second.seq.finished()) roots_.erase(it);
}

void SequenceRunner::stop(SequenceId id) {
  // Destroying the root frame destroys nested sequences it is awaiting; their waits go stale
  // and are dropped because their root is gone.
  if (id == running_) {
    Log::error("a sequence cannot stop itself; return from it instead");
    return;
  }
  roots_.erase(id);
  std::erase_if(waiting_, [id](const Waiting& w) { return w.root == id; });
}

void SequenceRunner::stopAllOf(uint64_t owner) {
  // Collected first, because stop erases from roots_, which would invalidate the iterator of the
  // loop below.
  std::vector<SequenceId> ids;
  for (auto& [id, r] : roots_) {
    if (r.owner != owner) continue;
    if (id == running_) orphaned_.push_back(id);  // stopped once it suspends
    else ids.push_back(id);
  }
  for (SequenceId id : ids) stop(id);
}

size_t SequenceRunner::countOf(uint64_t owner) const {
  size_t n = 0;
  for (auto& [id, r] : roots_)
    if (r.owner == owner) ++n;
  return n;
}

}  // namespace stomp
