#pragma once
#include "platform/core/Runtime.h"

namespace stomp {

class Camera;
class Label;
class AudioSource;
class kozaskript;

// The single-player dinosaur of roster index `i` on `dino` (inactive, tagged "Player"): its
// character controller, model, sounds and player controller; and its interface on `ui`: the
// HUD, the joystick and attack button, the combo panel, the pause and game-over panels.
void buildPlayerDinosaur(Runtime& rt, GameObject* dino, GameObject* ui, int i, Camera* camera, GameObject* modeObj);

// The player controller on `dino` with its camera, voices, foot steps, effects and ragdolls;
// single-player and networked dinosaurs alike.
kozaskript* addDinosaurController(GameObject* dino, Camera* camera, AudioSource* steps, AudioSource* attackVoice);

// The lower combo panel ("LowerPanel", hidden) that slides away when a combo closes, with its
// "Combo" label; single-player and networked dinosaurs alike.
struct ComboPanel {
  GameObject* panel;
  Label* combo;
};
ComboPanel addComboPanel(Runtime& rt, GameObject* ui);

// Template names of the town's effects and ragdolls.
inline constexpr const char* kWaterSplash = "Effects/WaterSplash";
inline constexpr const char* kPropExplosion = "Effects/PropExplosion";
inline constexpr const char* kRagdollFemale = "RagdollFemale";
inline constexpr const char* kRagdollMale = "RagdollMale";

}  // namespace stomp
