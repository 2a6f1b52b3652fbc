#pragma once
// Loading templates from the game's resources by path ("Effects/ExplosionDefault_Prefab").
// The template registry is the resource folder: a path is a registered template name.
#include <string>
#include <string_view>

namespace stomp {

class Runtime;
class GameObject;

/// The name a loaded instance takes: the part of the path after the first "/" (the whole
/// path when it has none).
std::string resourceInstanceName(std::string_view path);

/// Builds one instance of the template at `path` at the origin, named by
/// resourceInstanceName. Returns null, logging nothing, when there is no such resource: the
/// caller knows whether that is an error worth reporting.
GameObject* loadResource(Runtime& rt, std::string_view path);

}  // namespace stomp
