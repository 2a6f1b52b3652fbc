#pragma once
// Flight for dimo_cs, quet_cs (fixed-step) and ptera_cs (per-frame). A flyer is airborne only
// as far as its animation state says: the state picks a motion group, the group moves velZ,
// velY, flyRoll and flyPitch, and the posing pass tilts the root and spreads the wings.
#include <string_view>

#include "creatures/Creature.h"

namespace stomp {

namespace flight {

// The numbers in which quet_cs differs from dimo_cs.
struct Numbers {
  float walk, back, run, runToFlight, flightToRun;
  float cruiseRoll, cruiseRollFactor;  // flyRoll -> ang * cruiseRoll
  float pitchPerVelY;                  // velY -> flyPitch / -pitchPerVelY
  float cruiseSpeed;                   // velZ -> cruiseSpeed - |velY|
  float cruiseTurn;                    // times ang
};
const Numbers& numbersFor(std::string_view prefix);

bool hovering(std::string_view state);
bool cruising(std::string_view state);

// The root's tilt, and the body's travel for a step's speeds: a climb goes up and forward, a
// dive down and forward, from their first step on.
Quat rootTilt(float flyRoll, float flyPitch);
Vec3 travel(float velY, float velZ, bool cruise);

}  // namespace flight

class FlyingFixedStep : public FixedStepCreature {
 public:
  using FixedStepCreature::FixedStepCreature;
  void fixedUpdate() override;
  void flightStep();

 protected:
  void poseBones(float p, float y, float r, float b) override;
};

class FlyingPerFrame : public PerFrameCreature {
 public:
  using PerFrameCreature::PerFrameCreature;
  void update() override;
  void flightStep(float dt);

 protected:
  void poseBones(float p, float y, float r, float b) override;
};

}  // namespace stomp
