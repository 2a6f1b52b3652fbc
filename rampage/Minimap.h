#pragma once
// A small map of the town in a corner of the HUD, north (+z) up: the roads, every house
// (standing or fallen), the cars, the food out, the player's dinosaur with its heading, and
// in an online room the other players. It reads the scene a few times a second and draws
// what it read; it changes nothing.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/gui/Widgets.h"

namespace stomp {

class Minimap : public Widget {
  STOMP_COMPONENT(Minimap)
 public:
  Minimap();

  float refresh = 0.1f;   // seconds between readings of the scene (unscaled)
  float extent = 0.0f;    // half the side of the square shown, metres; 0: up to the town's walls

  void start() override;
  void update() override;

  // Where a world point falls on the map drawn in r.
  Vec2 toMap(const Vec3& world, const Rect& r) const;

  int housesStanding() const { return standing_; }
  int housesFallen() const { return static_cast<int>(houses_.size()) - standing_; }
  int cars() const { return static_cast<int>(cars_.size()); }
  int food() const { return static_cast<int>(food_.size()); }
  int otherPlayers() const { return static_cast<int>(others_.size()); }
  bool hasPlayer() const { return hasPlayer_; }
  Vec3 playerPosition() const { return player_; }

  std::string_view kind() const override { return "minimap"; }
  std::string shownText() const override;
  void writeShownText(std::string& out) const override;
  void draw(Painter& p, const Rect& r) const override;

 private:
  struct House {
    ObjectRef object;
    Vec2 centre, half;  // world x/z footprint
    bool standing = true;
  };
  struct Strip {
    Vec2 centre, half;
  };
  void read();

  std::vector<House> houses_;
  std::vector<Strip> roads_;
  std::vector<Vec2> cars_, food_, others_;
  Vec3 player_{0.0f}, heading_{0, 0, 1};
  bool hasPlayer_ = false;
  int standing_ = 0;
  float clock_ = 0.0f;
  std::vector<GameObject*> scratch_;
};

}  // namespace stomp
