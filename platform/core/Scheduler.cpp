/*
 * Splits each pending call in two: a heap entry decides when it fires, a slot says what it is.
 * schedule fills a slot, puts it at the front of its owner's list and pushes an entry stamped with
 * the slot's generation; popDue takes entries off in due order. Cancelling frees the slot and
 * bumps its generation, which makes the entry left in the heap stale until popDue or a sweep
 * discards it.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

namespace stomp {

namespace {

// Earlier due first, then earlier scheduled: a total order, so the firing order never
// depends on how the heap happens to be laid out.
struct Later {
  template <class E>
  bool operator()(const E& a, const E& b) const {
    // The standard heap functions keep the greatest element in front, so comparing with
    // greater-than puts the earliest call there.
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
  }
};

// home keeps just the low bits of the result, so the high bits of an owner have to be folded down
// into them.
uint64_t mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

// [SECTION] owner table

size_t Scheduler::OwnerTable::home(uint64_t owner) const { return mix(owner) & (buckets_.size() - 1); }

// The loop ends because setHead keeps at least a quarter of the buckets empty. buckets_ must have
// been allocated, which is why head and the erase path test count_ first.
size_t Scheduler::OwnerTable::find(uint64_t owner) const {
  const size_t mask = buckets_.size() - 1;
  size_t i = home(owner);
  while (buckets_[i].head != kNone && buckets_[i].owner != owner) i = (i + 1) & mask;
  return i;
}

uint32_t Scheduler::OwnerTable::head(uint64_t owner) const {
  if (count_ == 0) return kNone;
  return buckets_[find(owner)].head;
}

void Scheduler::OwnerTable::grow() {
  std::vector<Bucket> old;
  old.swap(buckets_);
  buckets_.assign(old.empty() ? 16 : old.size() * 2, Bucket{});
  for (const Bucket& b : old)
    if (b.head != kNone) buckets_[find(b.owner)] = b;
}

void Scheduler::OwnerTable::setHead(uint64_t owner, uint32_t slot) {
  if (slot == kNone) {
    if (count_ == 0) return;
    size_t i = find(owner);
    if (buckets_[i].head == kNone) return;
    --count_;
    // Pull back any later member of the probe run that would be unreachable past the hole.
    const size_t mask = buckets_.size() - 1;
    for (size_t j = (i + 1) & mask; buckets_[j].head != kNone; j = (j + 1) & mask) {
      const size_t h = home(buckets_[j].owner);
      // A member stays if its home lies cyclically after the hole i and no later than its own
      // position j. With i = 3 and j = 5, home 4 stays, but home 2 moves into bucket 3, since a
      // probe from 2 would stop at the hole.
      const bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
      if (stays) continue;
      buckets_[i] = buckets_[j];
      i = j;
    }
    buckets_[i].head = kNone;
    return;
  }
  // With 16 buckets the twelfth owner fits (48 > 48 is false) and the thirteenth doubles the table
  // (52 > 48). A table not yet allocated grows here too, as 4 > 0.
  if ((count_ + 1) * 4 > buckets_.size() * 3) grow();
  Bucket& b = buckets_[find(owner)];
  if (b.head == kNone) ++count_;
  b.owner = owner;
  b.head = slot;
}

// [SECTION] names

uint32_t Scheduler::nameId(std::string_view op) const {
  auto it = nameIds_.find(op);
  return it == nameIds_.end() ? kNone : it->second;
}

uint32_t Scheduler::intern(std::string_view op) {
  if (const uint32_t id = nameId(op); id != kNone) return id;
  const uint32_t id = static_cast<uint32_t>(names_.size());
  auto it = nameIds_.emplace(std::string(op), id).first;
  names_.push_back(it->first);
  return id;
}

// [SECTION] heap

void Scheduler::push(const Entry& e) {
  heap_.push_back(e);
  std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void Scheduler::pop() {
  std::pop_heap(heap_.begin(), heap_.end(), Later{});
  heap_.pop_back();
}

void Scheduler::dropStaleIfMany() {
  // Each live call has exactly one entry; the rest belong to cancelled calls. Sweeping once
  // they outnumber the live ones keeps the heap within twice its live size for O(1) a cancel.
  const size_t stale = heap_.size() - live_;
  // With 100 live entries, 100 stale ones are left alone and 101 are swept; the floor of 64 spares
  // small heaps.
  if (stale < 64 || stale <= live_) return;
  heap_.erase(std::remove_if(heap_.begin(), heap_.end(), [this](const Entry& e) { return !isLive(e); }), heap_.end());
  std::make_heap(heap_.begin(), heap_.end(), Later{});
}

// [SECTION] calls

void Scheduler::schedule(uint64_t owner, std::string_view op, double due, float period) {
  uint32_t index;
  if (freeHead_ != kNone) {
    index = freeHead_;
    freeHead_ = slots_[index].next;
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.owner = owner;
  s.period = period;
  s.name = intern(op);
  s.prev = kNone;
  s.next = owners_.head(owner);
  if (s.next != kNone) slots_[s.next].prev = index;
  owners_.setHead(owner, index);
  ++live_;
  push(Entry{due, nextSeq_++, index, s.generation});
}

void Scheduler::unlink(uint32_t index) {
  Slot& s = slots_[index];
  if (s.prev != kNone)
    slots_[s.prev].next = s.next;
  else
    owners_.setHead(s.owner, s.next);
  if (s.next != kNone) slots_[s.next].prev = s.prev;
}

// The slot must already be off its owner's list, or that whole list must be going, because next
// now becomes the free list link. Callers walking a list read next beforehand for the same reason.
void Scheduler::release(uint32_t index) {
  Slot& s = slots_[index];
  ++s.generation;
  s.prev = kNone;
  s.next = freeHead_;
  freeHead_ = index;
  --live_;
}

void Scheduler::cancel(uint64_t owner, std::string_view op) {
  const uint32_t name = nameId(op);
  if (name == kNone) return;
  bool any = false;
  for (uint32_t i = owners_.head(owner); i != kNone;) {
    const uint32_t next = slots_[i].next;
    if (slots_[i].name == name) {
      unlink(i);
      release(i);
      any = true;
    }
    i = next;
  }
  if (any) dropStaleIfMany();
}

void Scheduler::cancelAll(uint64_t owner) {
  uint32_t i = owners_.head(owner);
  if (i == kNone) return;
  while (i != kNone) {
    const uint32_t next = slots_[i].next;
    release(i);
    i = next;
  }
  owners_.setHead(owner, kNone);
  dropStaleIfMany();
}

bool Scheduler::pending(uint64_t owner, std::string_view op) const {
  const uint32_t name = nameId(op);
  if (name == kNone) return false;
  for (uint32_t i = owners_.head(owner); i != kNone; i = slots_[i].next)
    if (slots_[i].name == name) return true;
  return false;
}

bool Scheduler::pending(uint64_t owner) const { return owners_.head(owner) != kNone; }

bool Scheduler::popDue(double now, Due& out, uint64_t seqLimit) {
  while (!heap_.empty()) {
    const Entry top = heap_.front();
    if (!isLive(top)) {
      pop();
      continue;
    }
    // Frame times are floats: a call due within a microsecond of now is due now.
    if (top.due > now + 1e-6 || top.seq >= seqLimit) return false;
    pop();
    const Slot& s = slots_[top.slot];
    out.owner = s.owner;
    out.op = names_[s.name];
    if (s.period > 0.0f) {
      // Counts from the scheduled time, not from now, so late frames cause no drift: due 1.0 with
      // period 0.5, popped at 1.02, comes next at 1.5. The new sequence number keeps the repeat
      // behind a seqLimit taken earlier from nextSequence.
      push(Entry{top.due + s.period, nextSeq_++, top.slot, top.generation});
    } else {
      unlink(top.slot);
      release(top.slot);
    }
    return true;
  }
  return false;
}

}  // namespace stomp
