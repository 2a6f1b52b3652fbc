#pragma once
// How the towns look beyond their rules: house facades and roofs, the streets' pavements,
// kerbs, markings, lamps, gardens, the sky and the light. Nothing here has a collider or
// touches the game's random stream, so a town plays exactly as it would bare.
#include "platform/core/Math.h"
#include "platform/core/Runtime.h"

namespace stomp {

// The street grid as the town scene laid it out.
struct StreetGrid {
  int blocks = 3;          // blocks per side
  float blockSize = 30.0f; // metres between road centres
  float roadWidth = 8.0f;
  float half() const { return static_cast<float>(blocks) * blockSize * 0.5f; }
  // Centre of road line i (0 … blocks) along either axis.
  float line(int i) const { return -half() + static_cast<float>(i) * blockSize; }
};

// Windows, door, trims and a roof in the town's style on a house box of `size` (the house
// object's origin at the box centre), and its walls repainted from the town's palette.
void dressHouse(Runtime& rt, GameObject* house, const Vec3& size, int town, int n);

// Pavements, kerbs, markings, crossings, lamps and gardens along the town's streets; the
// town's sky, fog and light; blob shadows under everything that moves or stands alone.
void buildTownDressing(Runtime& rt, int town, const StreetGrid& grid);

// One straight road's dressing in a town's style: pavements and kerbs on both sides of a road
// `width` wide running along z from `z0` to `z1` through x = 0, its top at `roadTop`, a dashed
// centre line and, from `firstLamp` on, a lamp every `lampEvery` metres on each side. One
// renderer, a submesh per material; the pavements a shade darker than the towns', for the
// menu's labels over them.
void dressStraightRoad(Runtime& rt, GameObject* parent, int town, float width, float roadTop, float z0, float z1,
                       float firstLamp, float lampEvery);

// The sky and light of a town (0 … 5); the menu uses town 0's.
void applyTownAtmosphere(Runtime& rt, int town);

}  // namespace stomp
