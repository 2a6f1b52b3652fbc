/*
 * Resolves tags to live transforms in two layers: a shared per-tag scan reused within a frame, and
 * each finder's own handle list. Handles are kept instead of pointers, so objects destroyed since
 * the scan drop out when transforms resolves them.
 */
#include "platform/ai/ObjectFinder.h"

#include "platform/core/Runtime.h"

namespace stomp {

// The result refers into entries_, which a new tag can reallocate, so use it before the next call.
const std::vector<ObjectHandle>& TagCache::find(Runtime& rt, const std::string& tag) {
  Entry* e = nullptr;
  for (Entry& x : entries_)
    if (x.tag == tag) e = &x;
  if (!e) {
    entries_.push_back(Entry{tag, -1, {}});
    e = &entries_.back();
  }
  if (e->frame != rt.time().frameCount) {
    e->frame = rt.time().frameCount;
    rt.findAllWithTag(tag, scratch_);
    e->found.clear();
    for (GameObject* o : scratch_) e->found.push_back(o->handle());
  }
  return e->found;
}

void ObjectFinder::search(Runtime& rt, std::vector<ObjectHandle>& out) {
  out.clear();
  TagCache& cache = rt.service<TagCache>();
  for (const std::string& t : tags) {
    const auto& hs = cache.find(rt, t);
    out.insert(out.end(), hs.begin(), hs.end());
  }
}

void ObjectFinder::cacheTransforms(Runtime& rt, CachePoint point) {
  if (point != cachePoint) return;
  search(rt, cache_);
  cached_ = true;
}

// The returned list is reused and overwritten by the next call.
const std::vector<Transform*>& ObjectFinder::transforms(Runtime& rt) {
  const std::vector<ObjectHandle>* from = &cache_;
  if (!cached_) {
    search(rt, scratchHandles_);
    from = &scratchHandles_;
  }
  found_.clear();
  for (ObjectHandle h : *from)
    if (GameObject* o = rt.resolve(h); o && o->activeInHierarchy()) found_.push_back(&o->transform());
  return found_;
}

}  // namespace stomp
