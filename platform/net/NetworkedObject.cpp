/*
 * Connects a scene object to the session that tracks views by id. The session pointer is fetched
 * in awake; until then, calls are dropped and ownership reads as false. Remote calls go through
 * the session without touching the local copy here, and streamed() picks the components that make
 * up the object's stream.
 */
#include "platform/net/NetworkedObject.h"

#include <typeinfo>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetSession.h"

namespace stomp {

void NetworkedObject::registerFields(FieldBuilder<NetworkedObject>& f) {
  f.add("viewId", &NetworkedObject::viewId).add("owner", &NetworkedObject::owner);
}

void NetworkedObject::awake() {
  session_ = &runtime().service<NetSession>();
  if (viewId != 0) session_->attach(*this);
}

// A scene builder sets the id after adding the component.
void NetworkedObject::start() {
  // An id set before awake reaches attach a second time here, so attach must tolerate the same
  // object twice.
  if (viewId != 0) session_->attach(*this);
}

void NetworkedObject::onDestroy() {
  if (session_) session_->detach(*this);
}

bool NetworkedObject::isMine() const {
  // Owner 0 follows the master, so the answer can change when the master does.
  return session_ && (owner == 0 ? session_->isMasterClient() : owner == session_->localPlayer().actorNumber);
}

void NetworkedObject::rpc(std::string_view method, net::Target target, const Args& args) {
  if (session_) session_->rpc(viewId, std::string(method), target, args);
}

void NetworkedObject::rpcAllBuffered(std::string_view method, const Args& args) {
  rpc(method, net::Target::AllBuffered, args);
}

// For local actor 2, sender 2 gives true and sender 3 false; sender 0 means no remote call is
// running.
bool NetworkedObject::callSentHere() const {
  if (!session_ || session_->callSender() == 0) return true;
  return session_->callSender() == session_->localPlayer().actorNumber;
}

namespace {
class ViewHandle : public NetworkedObjectHandle {
 public:
  explicit ViewHandle(NetworkedObject& obj) : obj_(&obj) {}
  void rpcAllBuffered(std::string_view method, const Args& args) override {
    if (NetworkedObject* o = obj_.get()) o->rpcAllBuffered(method, args);
  }
  bool callSentHere() const override {
    NetworkedObject* o = obj_.get();
    // With the object gone, this answers true, as for a change made outside a remote call.
    return !o || o->callSentHere();
  }

 private:
  Ref<NetworkedObject> obj_;
};
}  // namespace

std::shared_ptr<NetworkedObjectHandle> handleOf(NetworkedObject& obj) { return std::make_shared<ViewHandle>(obj); }

std::vector<NetStreamed*> NetworkedObject::streamed() const {
  if (!observed.empty()) return observed;
  // Asked of every view at each send, most of them houses and cars that stream nothing: the
  // cross-cast is made once per component class, keyed by its exact type.
  thread_local std::unordered_map<const std::type_info*, bool> streams;
  std::vector<NetStreamed*> out;
  for (const auto& c : gameObject().components()) {
    const Component& comp = *c;
    auto [it, added] = streams.try_emplace(&typeid(comp), false);
    if (added) it->second = dynamic_cast<NetStreamed*>(c.get()) != nullptr;
    // The cache holds only yes or no; the pointer belongs to this instance, so it is cast again.
    if (it->second) out.push_back(dynamic_cast<NetStreamed*>(c.get()));
  }
  return out;
}

}  // namespace stomp
