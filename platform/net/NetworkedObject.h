#pragma once
// A scene object that exists on every peer of a room: its view id, its owner and the
// components whose state its stream carries. It is the remote-call handle of houses and cars.
// A copy made by NetSession.instantiate or by a peer's instantiation gets its id at once; a
// scene view (1 … 999) is numbered by the scene builder, in build order.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Operations.h"
#include "platform/net/NetworkedObjectHandle.h"
#include "platform/net/Wire.h"

namespace stomp {

class NetSession;
class NetStreamed;

/// Keeps the copies of one object in step on every peer: a view id, an owner, streams and remote calls.
class NetworkedObject : public Component, public NetworkedObjectHandle {
  STOMP_COMPONENT(NetworkedObject)
 public:
  /// Lists the view id and owner for scripts and dumps.
  static void registerFields(FieldBuilder<NetworkedObject>& fields);

  /// Unique in the room; 0 until the session assigns one.
  int viewId = 0;
  int owner = 0;  ///< actor number; 0 for a scene view
  /// In write order; empty: every NetStreamed component of the object, in component order.
  std::vector<NetStreamed*> observed;

  void awake() override;
  void start() override;
  void onDestroy() override;

  /// This peer owns the object (its owner, or the master for a scene view).
  bool isMine() const;
  /// Sends a remote call of `method` to `target`; every copy runs it through its operations.
  void rpc(std::string_view method, net::Target target, const Args& args = {});
  void rpcAllBuffered(std::string_view method, const Args& args = {}) override;
  bool callSentHere() const override;
  /// The components whose state rides in its stream, in write order.
  std::vector<NetStreamed*> streamed() const;

 private:
  NetSession* session_ = nullptr;
};

/// The remote-call handle of `obj` for a component that keeps it in a field: it forwards while
/// the networked object exists and does nothing once it is gone, so the field never dangles.
std::shared_ptr<NetworkedObjectHandle> handleOf(NetworkedObject& obj);

}  // namespace stomp
