#pragma once
// The procedural clip library shared by every species. Each function returns a generator
// that poses a BodyRig by role (legs, arms, spine, neck, head, jaw, tail, wings), so the
// same walk serves any body plan; bones a species lacks are simply not there to move.
//
// Conventions: bone offsets are rotations about the bone's own axes (X pitch, nose down
// positive; Y yaw; Z roll), legs hang along -Y and swing forward along +Z, wings spread
// along +-X. Root lifts and lunges scale with BodyRig::height().
#include "platform/animation/AnimatorController.h"
#include "platform/animation/BodyRig.h"

namespace stomp::clips {

/// Holds the rest pose.
ClipGenerator rest();
/// Standing, breathing; `breath` scales the motion.
ClipGenerator idle(float breath = 1.0f);
/// One full stride per cycle (two footfalls). A negative stride walks backwards.
ClipGenerator walk(float stride = 1.0f);
/// A run cycle: one full stride per cycle, with a flight phase.
ClipGenerator run(float stride = 1.0f);
/// Side steps; +1 to the right, -1 to the left.
ClipGenerator strafe(float side = 1.0f);
/// A lunge with open jaws, peaking at 40 % of the clip.
ClipGenerator attack(float reach = 1.0f);
/// Head down, chewing three times per cycle.
ClipGenerator eat();
/// Snout up, jaws wide, a shake of the head.
ClipGenerator growl();
/// Looking left and right with short sniffs.
ClipGenerator sniff();
/// Lying curled up, slow breathing.
ClipGenerator sleep();
/// Sitting on the haunches, breathing.
ClipGenerator sit();
/// Up on the hind legs.
ClipGenerator rear();
/// Falling onto the side; ends lying still.
ClipGenerator die();
/// Airborne: legs tucked, tail up.
ClipGenerator jump();
/// Wing beats, `flaps` per cycle.
ClipGenerator fly(float flaps = 2.0f);
/// Wings held out with a slow ripple.
ClipGenerator glide();
/// Fast, deep wing beats with the body upright.
ClipGenerator hover();

/// Combinators.
/// Body from `body`, neck, head and jaw from `head` (a walk that growls, a run that bites).
ClipGenerator headOver(ClipGenerator body, ClipGenerator head);
/// Plays the clip backwards (a rise after a fall, standing up after sitting down).
ClipGenerator reversed(ClipGenerator clip);
/// Eases from the rest pose into `pose` (sampled at its start) over the clip: lying down,
/// sitting down. reversed(settle(x)) gets back up.
ClipGenerator settle(ClipGenerator pose);

}  // namespace stomp::clips
