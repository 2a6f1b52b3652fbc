#pragma once
#include "platform/core/Runtime.h"

namespace stomp {

// Bakes the town's navigation surface from its static geometry (houses and walls carved out,
// the "Road…" strips marked as roads) and puts a crowd on it, on an object "Navigation".
void buildTownNavigation(Runtime& rt, int town);

// Makes a pedestrian walk the town: a navigation agent and an AI state machine that strolls
// the pavements, crossing roads where it must, and flees a dinosaur ("Player") that comes near.
void addPedestrianAI(Runtime& rt, GameObject* pedestrian, float speed);

// Workers in hi-vis jackets who walk the pavements round a few outer blocks of the town, from
// patrol point to patrol point, their states switched off while no dinosaur is within 15 units.
// Their routes are "PatrolRoute<n>" objects whose children are the points.
void buildTownPatrols(Runtime& rt, int town, int blocks, float blockSize);

}  // namespace stomp
