#pragma once
// Masses of the town's loose things. The game's pushes are one-step forces (Rigidbody's
// ForceMode::Force: a force F for one 0.02 s step changes a body's speed by F · 0.02 / mass), and
// their numbers were chosen for light bodies: the knock-off lift (0, 550, 0) throws a car of 2
// up at 5.5 m/s, about 1.5 m, and the attack blast's 1200 sends a crate of 2 off at up to 12 m/s.
// Heavier masses would make both a twitch (a car of 10 rose 5 cm).
namespace stomp::masses {

constexpr float kCar = 2.0f;
constexpr float kCrate = 2.0f;
constexpr float kCanister = 4.0f;  // hydrants and gas tanks
constexpr float kBarrel = 3.0f;

}  // namespace stomp::masses
