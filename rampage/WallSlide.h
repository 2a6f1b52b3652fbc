#pragma once
// The player's dinosaur against walls. The character controller already slides the capsule
// along what it meets, but the joystick only ever pushes along the dinosaur's heading: driven
// into the town's wall nearly head on it would grind there, barely moving, until the player
// steered away. So a wall that blocks the way turns the dinosaur, a little each frame, towards
// the wall's direction nearest its heading, and it goes on along the wall.
#include "platform/core/Math.h"

namespace stomp {

class CharacterController;

// Moves by `step` (the joystick's displacement along the heading, forward or back) with the
// controller; if a wall stopped it, turns the controller's object by at most `maxTurn`
// degrees towards the wall's direction.
void moveAlongWalls(CharacterController& cc, const Vec3& step, float maxTurn);

// Degrees per second a blocking wall turns the dinosaur at full stick.
inline constexpr float kWallTurnRate = 160.0f;

}  // namespace stomp
