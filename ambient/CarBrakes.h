#pragma once
// Makes a car on a path brake for what stands in its lane ahead (a crate, a gas tank, a
// pedestrian) and drive on when the lane is clear, instead of shoving it along at full speed.
// A car kept waiting for long creeps forward at walking pace, nudging the thing aside, so a
// prop left on the road never stops the traffic for good. The dinosaur is not waited for.
#include <vector>

#include "platform/core/Component.h"

namespace stomp {

class Collider;

class CarBrakes : public Component {
  STOMP_COMPONENT(CarBrakes)
 public:
  static void registerFields(FieldBuilder<CarBrakes>& fields);

  float cruiseSpeed = 8.0f;   // the path's speed when the lane is clear; taken from it at start
  float lookAhead = 3.0f;     // metres from the car's front to the centre of the probe
  float probeRadius = 1.6f;   // about half a lane
  float halfLength = 2.1f;    // from the car's centre to its front
  float braking = 16.0f;      // m/s², hard but short of an emergency stop
  float creepAfter = 4.0f;    // seconds of waiting before creeping
  float creepSpeed = 1.0f;
  bool blocked = false;       // something stood ahead at the last probe
  float waited = 0.0f;

  void start() override;
  void fixedUpdate() override;

 private:
  bool laneBlocked();
  float probeIn_ = 0.0f;
  std::vector<Collider*> ahead_;  // the probe's finds, kept so a probe allocates nothing
};

}  // namespace stomp
