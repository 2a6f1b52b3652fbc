#pragma once
// Scenes: a registry of builders by build index and name, and the loaded scenes.
#include <functional>
#include <memory>
#include <string>

namespace stomp {

class Runtime;

struct Scene {
  int buildIndex = -1;  ///< -1: the scene of objects kept across loads
  std::string name;
  uint32_t id = 0;
  bool unloading = false;
};

using SceneBuilder = std::function<void(Runtime&)>;

struct SceneEntry {
  int buildIndex;
  std::string name;
  SceneBuilder build;
};

enum class LoadMode { Replace, Additive };

/// An asynchronous scene load or unload. Progress runs 0 … 1 over several frames.
struct AsyncOperation {
  float progress = 0.0f;
  bool isDone = false;
  bool failed = false;
};

}  // namespace stomp
