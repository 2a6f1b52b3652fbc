#pragma once
// What makes a town live: traffic, the dinosaur's tail and reveal collider, detail switched
// by distance, reveal triggers, a respawn volume, static batching and ambient motion.
#include <cstdint>
#include <string>

#include "platform/core/Runtime.h"

namespace stomp {

// The road grid a town was laid out on: road centre lines at -half + i × blockSize.
struct TownGrid {
  int town = 0;
  uint32_t seed = 0;
  int blocks = 3;
  float blockSize = 34.0f;
  float half = 51.0f;
};

// What the town builders add; a benchmark switches them off to measure a town without them.
// One set per runtime (a service), read when a town is built.
struct TownLifeSwitches {
  bool life = true;            // traffic, tail and reveal colliders, activation helpers, ambient motion
  bool staticBatching = true;  // merging the ground, edges and roads
};
TownLifeSwitches& townLifeSwitches(Runtime& rt);

// One car, tagged "auto", with its kinematic body, trigger volume, path follower, sounds and
// inactive explosion child, not yet on a path. With a `viewId` (kFirstCarView + n) it also
// gets its networked object, through which it shares its knock-off and explosion online.
GameObject* buildCar(Runtime& rt, const std::string& name, int paint, int viewId = 0);
// Cars on closed loops of the town's roads.
void buildTownTraffic(Runtime& rt, const TownGrid& grid);

// The tail collider (`ocas`) and the "PlayerNinja" collider, both following the dinosaur.
void addDinosaurColliders(Runtime& rt, GameObject* dino, float scale);

// Near and far detail groups, reveal triggers with objects and particles, a respawn volume,
// the random sound, the screenshot key and the static batching of the town's geometry.
void buildTownActivation(Runtime& rt, const TownGrid& grid);

// Bird flocks and scrolling water and clouds over a town.
void buildTownAmbient(Runtime& rt, const TownGrid& grid);
// Birds over the menu and its camera panning from the stick.
void buildMenuAmbient(Runtime& rt, GameObject* camera);

// Template name of the bird the flocks spawn.
inline constexpr const char* kBirdTemplate = "Ambient/Bird";
void registerAmbientTemplates(Runtime& rt);

}  // namespace stomp
