#pragma once
// What a scene object needs from the multiplayer session to keep its copies on every peer in
// step: remote calls by operation name. The session delivers a call to each copy through the
// copy's named operations, between frames, the sender's own copy included.
#include <string_view>

#include "platform/core/Value.h"

namespace stomp {

/// What a scene object needs from the session to keep its copies in step.
class NetworkedObjectHandle {
 public:
  virtual ~NetworkedObjectHandle() = default;
  /// Every peer, the sender too; kept by the room and replayed to peers who join later.
  virtual void rpcAllBuffered(std::string_view method, const Args& args = {}) = 0;
  /// Whether the change being made now came from this peer: while a remote call runs, whether
  /// this peer sent it; true outside a remote call (a change made here directly).
  virtual bool callSentHere() const { return true; }
};

}  // namespace stomp
