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

class NetworkedObject : public Component, public NetworkedObjectHandle {
  STOMP_COMPONENT(NetworkedObject)
 public:
  static void registerFields(FieldBuilder<NetworkedObject>& fields);

  int viewId = 0;
  int owner = 0;  ///< actor number; 0 for a scene view
  /// In write order; empty: every NetStreamed component of the object, in component order.
  std::vector<NetStreamed*> observed;

  void awake() override;
  void start() override;
  void onDestroy() override;

  bool isMine() const;
  void rpc(std::string_view method, net::Target target, const Args& args = {});
  void rpcAllBuffered(std::string_view method, const Args& args = {}) override;
  bool callSentHere() const override;
  std::vector<NetStreamed*> streamed() const;

 private:
  NetSession* session_ = nullptr;
};

/// The remote-call handle of `obj` for a component that keeps it in a field: it forwards while
/// the networked object exists and does nothing once it is gone, so the field never dangles.
std::shared_ptr<NetworkedObjectHandle> handleOf(NetworkedObject& obj);

}  // namespace stomp
