#pragma once
// Finds the scene objects that carry given tags, for AI states and triggers. A finder keeps a
// cache of what it found, refreshed at one chosen cache point: when the character is created,
// when its state changes, or every frame. Lists per tag are shared by all finders through the
// runtime's tag cache, so a hundred finders refreshing every frame scan the scene once a tag.
#include <string>
#include <vector>

#include "platform/core/Handle.h"

namespace stomp {

class GameObject;
class Runtime;
class Transform;

/// When a finder refreshes its cache.
enum class CachePoint { OnCreation = 0, OnStateChange = 1, EveryFrame = 2 };

/// Active objects by tag, scanned at most once a frame per tag.
class TagCache {
 public:
  /// The handles of active objects with this tag, scanned at most once a frame.
  const std::vector<ObjectHandle>& find(Runtime& rt, const std::string& tag);

 private:
  struct Entry {
    std::string tag;
    long long frame = -1;
    std::vector<ObjectHandle> found;
  };
  std::vector<Entry> entries_;
  std::vector<GameObject*> scratch_;
};

/// Finds active objects by tag, with a cache refreshed at one cache point.
class ObjectFinder {
 public:
  virtual ~ObjectFinder() = default;

  /// The tags it looks for.
  std::vector<std::string> tags;
  /// When it refreshes its cache.
  CachePoint cachePoint = CachePoint::OnCreation;

  /// Fills the cache now when `point` is this finder's cache point.
  virtual void cacheTransforms(Runtime& rt, CachePoint point);
  /// The cached transforms of objects still alive and active; a fresh search while nothing
  /// has been cached.
  const std::vector<Transform*>& transforms(Runtime& rt);
  /// Something has been cached.
  bool cached() const { return cached_; }

 private:
  void search(Runtime& rt, std::vector<ObjectHandle>& out);
  bool cached_ = false;
  std::vector<ObjectHandle> cache_;
  std::vector<ObjectHandle> scratchHandles_;
  std::vector<Transform*> found_;
};

}  // namespace stomp
