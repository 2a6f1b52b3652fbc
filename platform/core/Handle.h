#pragma once
// Generational handle of a scene object: a destroyed object's handle resolves to nothing.
#include <cstdint>
#include <functional>

namespace stomp {

/// Names a scene object by slot and generation; resolves to nothing once the object is gone.
struct ObjectHandle {
  /// The object's slot in its runtime.
  uint32_t index = 0;
  uint32_t generation = 0;  ///< 0 is never issued, so a default handle is invalid
  /// Names some object (which may since have been destroyed).
  bool valid() const { return generation != 0; }
  friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

/// A player of a multiplayer room, named by its actor number (-1: nobody).
struct PlayerRef {
  /// The player's actor number in the room.
  int actorNumber = -1;
  friend bool operator==(const PlayerRef&, const PlayerRef&) = default;
};

}  // namespace stomp

/// Hashes a handle for unordered containers.
template <>
struct std::hash<stomp::ObjectHandle> {
  /// Mixes generation and slot.
  size_t operator()(const stomp::ObjectHandle& h) const noexcept {
    return (static_cast<size_t>(h.generation) << 32) ^ h.index;
  }
};
