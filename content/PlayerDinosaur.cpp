/*
 * Builds the dinosaur played offline, with its on-screen interface, and shares two pieces of that
 * work with the networked templates. buildPlayerDinosaur puts body, sounds and controller on
 * `dino`, hangs the widgets under `ui`, and ends by giving the controller references to them.
 * Control comes back the other way: buttons and joystick call operations by name on the dinosaur's
 * `kozaskript` or on the mode object's `typhry`. Panels that are not wanted at the start are built
 * in full and then switched off.
 */
#include "content/SpeciesModels.h"
#include "content/Sounds.h"
#include "content/TownParts.h"
#include "content/Widgets.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/controls/Joystick.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"
#include "rampage/WallSlide.h"
#include "rampage/kozaskript.h"

namespace stomp {

namespace {

// Component and operation are plain strings, so the compiler won't catch a misspelt or renamed
// one; change them together with the component they name.
WidgetBinding bind(GameObject* target, const char* component, const char* op) {
  return WidgetBinding{target->handle(), component, op, {}};
}

}  // namespace

// Fills only what the offline and networked dinosaurs have in common. The joystick, labels and
// panels stay unset here, so each caller must assign them after building its own interface.
// `steps` and `attackVoice` should be separate sources, so that setting the volume of one leaves
// the other alone.
kozaskript* addDinosaurController(GameObject* dino, Camera* camera, AudioSource* steps, AudioSource* attackVoice) {
  const SoundBank& sounds = gameSounds();
  auto* k = dino->addComponent<kozaskript>();
  k->Kamera = camera;
  k->dupani = steps;
  k->utok = attackVoice;
  k->klipy = {sounds.get("eat")};
  k->footStepKlipy = {sounds.get("footstep1"), sounds.get("footstep2"), sounds.get("footstep3"), sounds.get("footstep4")};
  k->utokkliky = {sounds.get("attack1"), sounds.get("attack2")};
  k->Partikly = {kWaterSplash, kPropExplosion};
  k->ragdoly = {kRagdollFemale, kRagdollMale};
  return k;
}

// Returns the panel already switched off, together with its label. Both callers store the panel as
// `objDole` and the label as the first entry of `labely`.
ComboPanel addComboPanel(Runtime& rt, GameObject* ui) {
  GameObject* panel = rt.createObject("LowerPanel", ui);
  auto* back = panel->addComponent<Sprite>();
  back->color = Vec4(0.1f, 0.1f, 0.12f, 0.7f);
  back->anchor = Anchor::Bottom;
  back->offset = Vec2(0, -110);
  back->size = Vec2(320, 70);
  // Same anchor, offset and size as the backing sprite, so the text sits inside it; order 1 lifts
  // it above.
  Label* combo = addLabel(rt, panel, "Combo", "", Anchor::Bottom, Vec2(0, -110), Vec2(320, 70), 44.0f);
  combo->color = Vec4(1.0f, 0.85f, 0.2f, 1.0f);
  combo->order = 1;
  auto* slide = panel->addComponent<LegacyAnimation>();
  LegacyClip out;
  out.name = "LabelDole";
  // Moves the panel 200 units along y in 0.6 s.
  out.position("", 0.0f, Vec3(0)).position("", 0.6f, Vec3(0, 200, 0));
  LegacyClip in;
  in.name = "LAbelDoleZnova";
  // Both keys are zero, so this clip puts the panel back at its starting place within 0.01 s
  // instead of sliding it back.
  in.position("", 0.0f, Vec3(0)).position("", 0.01f, Vec3(0));
  slide->addClip(out);
  slide->addClip(in);
  panel->setActive(false);
  return {panel, combo};
}

// `i` is the roster index that picks scale, model and bleat. `modeObj` must carry the `typhry`
// component that the pause and next-town buttons call.
void buildPlayerDinosaur(Runtime& rt, GameObject* dino, GameObject* ui, int i, Camera* camera, GameObject* modeObj) {
  const float scale = speciesScale(i);
  const SoundBank& sounds = gameSounds();
  // The centre is half the height, which keeps the capsule's foot at the dinosaur's origin for any
  // scale: at 0.5 it is 1.6 tall, centred at 0.8.
  auto* cc = dino->addComponent<CharacterController>(0.9f * scale, 3.2f * scale, Vec3(0, 1.6f * scale, 0));
  cc->stepOffset = 0.5f;
  buildSpeciesModel(rt, dino, i);

  // The first source bleats (its clip) and eats; then footsteps and attacks.
  auto* voice = dino->addComponent<AudioSource>();
  // Odd roster indices get bleat1 and even ones bleat2, so neighbours in the roster sound
  // different.
  voice->clip = sounds.get(i % 2 ? "bleat1" : "bleat2");
  auto* steps = dino->addComponent<AudioSource>();
  steps->volume = 0.6f;
  auto* attackVoice = dino->addComponent<AudioSource>();

  kozaskript* k = addDinosaurController(dino, camera, steps, attackVoice);

  // HUD: time and total score at the top, the pause button at the top right.
  GameObject* top = rt.createObject("TopBar", ui);
  Label* time = addLabel(rt, top, "Time", "3:30", Anchor::Top, Vec2(0, 16), Vec2(200, 48), 40.0f);
  Label* total = addLabel(rt, top, "Score", "0", Anchor::TopLeft, Vec2(20, 16), Vec2(260, 48), 36.0f);
  total->alignment = TextAlign::MiddleLeft;
  // The speed bonus under the clock while it lasts, with its seconds left.
  Label* bonus = addLabel(rt, top, "SpeedBonus", "", Anchor::Top, Vec2(0, 62), Vec2(420, 34), 28.0f);
  bonus->color = Vec4(0.55f, 1.0f, 0.45f, 1.0f);
  bonus->gameObject().setActive(false);
  // The first game's hints, one line at a time on a dark band.
  GameObject* hint = rt.createObject("Hint", top);
  // The bonus line above covers 62 to 96, so a hint starting at 104 stays clear of it.
  addSprite(rt, hint, "Band", Vec4(0, 0, 0, 0.45f), Anchor::Top, Vec2(0, 104), Vec2(900, 44));
  addLabel(rt, hint, "Text", "", Anchor::Top, Vec2(0, 104), Vec2(900, 44), 26.0f)->order = 1;
  hint->setActive(false);
  // A child of `ui`, not of the top bar, which is why `pauseObj` lists it separately below.
  GameObject* pauseButton = rt.createObject("PauseButton", ui);
  auto* pb = pauseButton->addComponent<Button>();
  pb->text = "PAUSE";
  pb->anchor = Anchor::TopRight;
  pb->offset = Vec2(-20, 16);
  pb->size = Vec2(120, 48);
  // Pausing goes through the mode object, while the pause panel's Resume button calls the
  // dinosaur's own controller.
  pb->onClick.push_back(bind(modeObj, "typhry", "pause"));

  const auto [panel, combo] = addComboPanel(rt, ui);

  // The start countdown in the middle of the screen; its first text comes from here.
  Label* countdown = addLabel(rt, ui, "Countdown", "3", Anchor::Center, Vec2(0, -40), Vec2(300, 160), 120.0f);
  countdown->color = Vec4(1.0f, 0.9f, 0.3f, 1.0f);

  // The joystick and the attack button drive this dinosaur.
  OnScreenControls controls = createOnScreenControls(rt, dino->handle(), bind(dino, "kozaskript", "attack"), ui);
  controls.joystick->onMoveStart.push_back(bind(dino, "kozaskript", "pohyb"));
  controls.joystick->onMoveEnd.push_back(bind(dino, "kozaskript", "pohyb2"));
  // The callback holds a Ref and asks it for the controller on each move, doing nothing if it
  // yields null.
  Ref<CharacterController> mover = cc;
  controls.joystick->mover = [mover](Vec3 d) {
    // Multiplying by the frame time makes the turn along a wall depend on elapsed time, not on
    // frame rate.
    if (CharacterController* c = mover.get()) moveAlongWalls(*c, d, kWallTurnRate * c->runtime().time().deltaTime);
  };

  // Pause panel.
  GameObject* pausePanel = rt.createObject("PausePanel", ui);
  // Oversized from the top-left corner to cover the screen. Order 10 puts it over the HUD, and the
  // panel's text and buttons use 11 to stay above it.
  addSprite(rt, pausePanel, "Shade", Vec4(0, 0, 0, 0.55f), Anchor::TopLeft, Vec2(0), Vec2(4096, 4096))->order = 10;
  addLabel(rt, pausePanel, "Title", "PAUSED", Anchor::Center, Vec2(0, -120), Vec2(400, 80), 64.0f)->order = 11;
  addButton(rt, pausePanel, "Resume", "RESUME", Anchor::Center, Vec2(0, 0), Vec2(260, 60), dino, "kozaskript", "pauza")
      ->order = 11;
  addButton(rt, pausePanel, "Menu", "MENU", Anchor::Center, Vec2(0, 80), Vec2(260, 60), dino, "kozaskript", "tomenu")
      ->order = 11;
  pausePanel->setActive(false);

  // Game-over panel.
  GameObject* over = rt.createObject("GameOver", ui);
  addSprite(rt, over, "Shade", Vec4(0, 0, 0, 0.6f), Anchor::TopLeft, Vec2(0), Vec2(4096, 4096))->order = 10;
  addLabel(rt, over, "Title", "GAME OVER", Anchor::Center, Vec2(0, -250), Vec2(500, 90), 72.0f)->order = 11;
  GameObject* scoreHolder = rt.createObject("FinalScore", over);
  auto* finalScore = scoreHolder->addComponent<Label>();
  finalScore->anchor = Anchor::Center;
  finalScore->offset = Vec2(0, -175);
  finalScore->size = Vec2(500, 64);
  finalScore->fontSize = 48.0f;
  finalScore->alignment = TextAlign::MiddleCenter;
  finalScore->order = 11;
  // What this game did: its score, a new best or not, the experience, the level.
  std::vector<Ref<Label>> lines;
  for (int n = 0; n < 4; ++n) {
    // Rows are 40 apart and 38 tall, at -118, -78, -38 and 2, which ends them above the Menu
    // button at 85. The last is set smaller.
    Label* line = addLabel(rt, over, "Line" + std::to_string(n), "", Anchor::Center, Vec2(0, -118 + 40.0f * n),
                           Vec2(1000, 38), n == 3 ? 26.0f : 30.0f);
    line->order = 11;
    // Row 1 is the new-best line, so it alone is gold.
    if (n == 1) line->color = Vec4(1.0f, 0.85f, 0.3f, 1.0f);
    lines.push_back(line);
  }
  addButton(rt, over, "Menu", "MENU", Anchor::Center, Vec2(0, 85), Vec2(260, 60), dino, "kozaskript", "tomenu")
      ->order = 11;
  addButton(rt, over, "NextTown", "NEXT TOWN", Anchor::Center, Vec2(0, 160), Vec2(260, 60), modeObj, "typhry",
            "dalsiLevel")
      ->order = 11;
  over->setActive(false);

  // The lists below are positional, so keep their order: `labely` is combo then total, as in the
  // networked interface, and `konecHry` is the panel then its score holder.
  k->joystick = controls.joystick;
  k->ovladani = {ObjectRef(&controls.joystick->gameObject()), ObjectRef(&controls.attack->gameObject())};
  k->pauseObj = {ObjectRef(pausePanel), ObjectRef(top), ObjectRef(pauseButton)};
  k->labely = {Ref<Label>(combo), Ref<Label>(total)};
  k->objDole = panel;
  k->odpocetCasuLabel = time;
  k->odpocetLabel = countdown;
  k->konecHry = {ObjectRef(over), ObjectRef(scoreHolder)};
  k->konecRadky = lines;
  k->bonusLabel = bonus;
  k->napoveda = hint;
}

}  // namespace stomp
