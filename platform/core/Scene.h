#pragma once
// Scenes: a registry of builders by build index and name, and the loaded scenes.
#include <functional>
#include <memory>
#include <string>

namespace stomp {

class Runtime;

/// A loaded scene: which builder made it, and whether it is on its way out.
struct Scene {
  int buildIndex = -1;  ///< -1: the scene of objects kept across loads
  /// The builder's name ("menuNovy"); empty for the kept objects' scene.
  std::string name;
  /// Unique per load, so a scene loaded twice is two scenes.
  uint32_t id = 0;
  /// An unload or a replacing load has begun; its objects go at the end of a frame.
  bool unloading = false;
};

/// Creates a scene's objects in the runtime.
using SceneBuilder = std::function<void(Runtime&)>;

/// A registered scene: its build index, name and builder.
struct SceneEntry {
  /// The position in the build list (0 start-up, 1 menu …).
  int buildIndex;
  /// The name loads may use instead of the index.
  std::string name;
  /// Creates the scene's objects.
  SceneBuilder build;
};

/// Replace unloads every loaded scene first; Additive keeps them.
enum class LoadMode { Replace, Additive };

/// An asynchronous scene load or unload. Progress runs 0 … 1 over several frames.
struct AsyncOperation {
  /// 0 … 1 as the load or unload proceeds.
  float progress = 0.0f;
  /// The load or unload has finished (or failed).
  bool isDone = false;
  /// It could not start (no such scene, or unloading one that is not loaded); the reason is logged.
  bool failed = false;
};

}  // namespace stomp
