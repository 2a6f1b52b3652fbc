#pragma once
// A copy of the game standing in a town of a room: the room session with its feed, two spawn
// points, and the networked templates; with the lookups the room tests ask of it.
#include <string>
#include <variant>

#include "content/Content.h"
#include "multiplayer/RoomMultiplayerMenu.h"
#include "multiplayer/WhoKilledWho.h"
#include "platform/net/NetworkedObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "support/NetCopy.h"

namespace stomp::testing {

struct RoomPeer {
  RoomPeer(uint16_t port, const std::string& nick) : c(port, nick) {
    c.rt.addSystem<PhysicsSystem>();
    registerNetDinosaurs(c.rt);
  }
  // The ground, spawn points at ±spawnX on x, and the room session on them.
  void buildTown(float spawnX = 10.0f) {
    GameObject* floor = c.rt.createObject("Ground");
    floor->setLayer(8);
    floor->addComponent<BoxCollider>(Vec3(200, 1, 200), Vec3(0, -0.5f, 0));
    GameObject* points = c.rt.createObject("GrandChild");
    c.rt.createObject("P0", points)->transform().setPosition(Vec3(spawnX, 0, 0));
    c.rt.createObject("P1", points)->transform().setPosition(Vec3(-spawnX, 0, 0));
    GameObject* holder = c.rt.createObject("RoomSession");
    buildRoomSession(c.rt, holder, points);
    room = holder->getComponent<RoomMultiplayerMenu>();
    feed = holder->getComponent<WhoKilledWho>();
  }
  GameObject* player() const { return room ? room->Player.get() : nullptr; }
  int playerView() const {
    GameObject* p = player();
    return p ? p->getComponent<NetworkedObject>()->viewId : 0;
  }
  // This copy's object of a view, or null.
  GameObject* copyOf(int view) const {
    auto it = c.s.views().find(view);
    return it != c.s.views().end() && it->second.object ? &it->second.object->gameObject() : nullptr;
  }
  // A player's integer property, or −12345 when it has none.
  int intProp(int actor, const char* key) const {
    const net::Props* p = c.s.playerProperties(actor);
    if (!p || !p->count(key) || !std::holds_alternative<int32_t>(p->at(key))) return -12345;
    return std::get<int32_t>(p->at(key));
  }
  // The room's integer property, or −12345 when it has none.
  int roomInt(const char* key) const {
    auto it = c.s.roomProperties().find(key);
    return it != c.s.roomProperties().end() && std::holds_alternative<int32_t>(it->second) ? std::get<int32_t>(it->second)
                                                                                          : -12345;
  }
  Copy c;
  RoomMultiplayerMenu* room = nullptr;
  WhoKilledWho* feed = nullptr;
};

}  // namespace stomp::testing
