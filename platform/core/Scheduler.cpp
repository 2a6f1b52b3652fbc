#include "platform/core/Scheduler.h"

#include <algorithm>

namespace stomp {

void Scheduler::schedule(uint64_t owner, std::string_view op, double due, float period) {
  const uint64_t id = nextId_++;
  live_.emplace(id, Call{owner, std::string(op), period});
  byOwner_[owner].insert(id);
  heap_.push(Entry{due, nextSeq_++, id});
}

void Scheduler::forget(uint64_t id) {
  auto it = live_.find(id);
  if (it == live_.end()) return;
  auto o = byOwner_.find(it->second.owner);
  if (o != byOwner_.end()) {
    o->second.erase(id);
    if (o->second.empty()) byOwner_.erase(o);
  }
  live_.erase(it);
}

void Scheduler::cancel(uint64_t owner, std::string_view op) {
  auto o = byOwner_.find(owner);
  if (o == byOwner_.end()) return;
  std::vector<uint64_t> ids;
  for (uint64_t id : o->second)
    if (live_.at(id).op == op) ids.push_back(id);
  for (uint64_t id : ids) forget(id);
}

void Scheduler::cancelAll(uint64_t owner) {
  auto o = byOwner_.find(owner);
  if (o == byOwner_.end()) return;
  for (uint64_t id : o->second) live_.erase(id);
  byOwner_.erase(o);
}

bool Scheduler::pending(uint64_t owner, std::string_view op) const {
  auto o = byOwner_.find(owner);
  if (o == byOwner_.end()) return false;
  for (uint64_t id : o->second)
    if (live_.at(id).op == op) return true;
  return false;
}

bool Scheduler::pending(uint64_t owner) const { return byOwner_.count(owner) != 0; }

bool Scheduler::popDue(double now, Due& out, uint64_t seqLimit) {
  while (!heap_.empty()) {
    const Entry top = heap_.top();
    auto it = live_.find(top.id);
    if (it == live_.end()) {
      heap_.pop();
      continue;
    }
    // Frame times are floats: a call due within a microsecond of now is due now.
    if (top.due > now + 1e-6 || top.seq >= seqLimit) return false;
    heap_.pop();
    out.owner = it->second.owner;
    out.op = it->second.op;
    if (it->second.period > 0.0f) {
      heap_.push(Entry{top.due + it->second.period, nextSeq_++, top.id});
    } else {
      forget(top.id);
    }
    return true;
  }
  return false;
}

}  // namespace stomp
