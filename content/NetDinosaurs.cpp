// The networked player templates: one per roster dinosaur (named as the room session's
// `dinousi`) and the team template "playerTemplate". Each is a whole dinosaur (controller,
// model, sounds, colliders and its own interface) with the replication, score, damage and
// name-label components, and a ragdoll left where one dies.
#include <string>

#include "content/Content.h"
#include "content/SpeciesModels.h"
#include "content/Sounds.h"
#include "content/TownLife.h"
#include "content/TownParts.h"
#include "content/Widgets.h"
#include "multiplayer/DinoRagdoll.h"
#include "multiplayer/DrawPlayerName.h"
#include "multiplayer/PlayerDamage.h"
#include "multiplayer/PlayerNetworkController.h"
#include "multiplayer/Protocol.h"
#include "multiplayer/prenosinfa2.h"
#include "multiplayer/skriptnaMP.h"
#include "platform/animation/Animator.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/controls/Joystick.h"
#include "platform/net/NetworkedObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "rampage/WallSlide.h"
#include "rampage/kozaskript.h"
#include "vocabulary/Roster.h"

namespace stomp {

namespace {

constexpr const char* kDinoRagdoll = "DinoRagdoll";

WidgetBinding bind(GameObject* target, const char* component, const char* op) {
  return WidgetBinding{target->handle(), component, op, {}};
}

// The owner's interface: total score, the combo panel, the joystick and the attack button.
// Pausing online is the room session's window, so there is no pause or game-over panel.
struct NetInterface {
  GameObject* root;
  Joystick* joystick;
  Button* attack;
};

NetInterface buildInterface(Runtime& rt, GameObject* dino, kozaskript* k) {
  GameObject* ui = rt.createObject("ui", dino);
  ui->setTag("EnableHelper");  // the room session hides the owner's controls behind its pause window
  // Below the room's pause button, clear of its scoreboard, clock and feed.
  Label* total = addLabel(rt, ui, "Score", "0", Anchor::TopRight, Vec2(-20, 44), Vec2(200, 40), 32.0f);
  total->alignment = TextAlign::MiddleRight;
  const auto [panel, combo] = addComboPanel(rt, ui);

  OnScreenControls controls = createOnScreenControls(rt, dino->handle(), bind(dino, "kozaskript", "attack"), ui);
  controls.joystick->onMoveStart.push_back(bind(dino, "kozaskript", "pohyb"));
  controls.joystick->onMoveEnd.push_back(bind(dino, "kozaskript", "pohyb2"));
  Ref<CharacterController> mover = dino->getComponent<CharacterController>();
  controls.joystick->mover = [mover](Vec3 d) {
    if (CharacterController* c = mover.get()) moveAlongWalls(*c, d, kWallTurnRate * c->runtime().time().deltaTime);
  };
  k->joystick = controls.joystick;
  k->ovladani = {ObjectRef(&controls.joystick->gameObject()), ObjectRef(&controls.attack->gameObject())};
  k->labely = {Ref<Label>(combo), Ref<Label>(total)};
  k->objDole = panel;
  return {ui, controls.joystick, controls.attack};
}

// Clips the team template's arms play; the dinosaur has no arms to move, so they hold still.
LegacyAnimation* armClips(GameObject* o) {
  auto* clips = o->addComponent<LegacyAnimation>();
  for (const char* name : {"axe_hit1", "holdingmeele1h", "idlemp5"}) {
    LegacyClip c;
    c.name = name;
    c.position("", 0.0f, Vec3(0)).position("", 0.5f, Vec3(0));
    clips->addClip(c);
  }
  return clips;
}

GameObject* buildNetDinosaur(Runtime& rt, int i, const std::string& name, bool teamTemplate) {
  const float scale = speciesScale(i);
  const SoundBank& sounds = gameSounds();
  GameObject* dino = rt.createObject(name);
  dino->setTag("Player");
  // These two start before the components they switch off or remove on a remote copy.
  PlayerNetworkController* pnc = teamTemplate ? dino->addComponent<PlayerNetworkController>() : nullptr;
  auto* mp = dino->addComponent<skriptnaMP>();
  auto* cc = dino->addComponent<CharacterController>(0.9f * scale, 3.2f * scale, Vec3(0, 1.6f * scale, 0));
  cc->stepOffset = 0.5f;
  buildSpeciesModel(rt, dino, i);
  auto* voice = dino->addComponent<AudioSource>();
  voice->clip = sounds.get(i % 2 ? "bleat1" : "bleat2");
  voice->spatialBlend = 1.0f;
  auto* steps = dino->addComponent<AudioSource>();
  steps->volume = 0.6f;
  steps->spatialBlend = 1.0f;
  auto* attackVoice = dino->addComponent<AudioSource>();
  attackVoice->spatialBlend = 1.0f;

  kozaskript* k = addDinosaurController(dino, Camera::main(rt), steps, attackVoice);
  const NetInterface ui = buildInterface(rt, dino, k);

  auto* score = dino->addComponent<prenosinfa2>();
  auto* damage = dino->addComponent<PlayerDamage>();
  damage->ragdoll = kDinoRagdoll + std::to_string(i);
  GameObject* hit = rt.createObject("HitBox", dino);
  hit->transform().setLocalPosition(Vec3(0, 1.6f * scale, 0));
  auto* box = hit->addComponent<BoxCollider>(Vec3(1.8f, 3.0f, 3.6f) * scale);
  box->isTrigger = true;
  damage->hitBoxes.push_back(HitBoxes{box, 1.0f});
  GameObject* anchor = rt.createObject("NameAnchor", dino);
  anchor->transform().setLocalPosition(Vec3(0, 4.2f * scale, 0));
  auto* label = dino->addComponent<DrawPlayerName>();
  label->positionDisplay = anchor;
  addDinosaurColliders(rt, dino, scale);

  mp->kozaskript_ = k;
  mp->obj = {ObjectRef(ui.root), ObjectRef(&ui.joystick->gameObject()), ObjectRef(&ui.attack->gameObject())};
  // The tail sweep and the activation trigger act for the player who owns the dinosaur.
  for (const char* owner : {"Tail", "PlayerNinja"})
    for (GameObject* child : dino->children())
      if (child->name() == owner) mp->obj.emplace_back(child);
  mp->anim = dino->getComponentInChildren<Animator>();
  mp->player = dino;

  auto* view = dino->addComponent<NetworkedObject>();
  if (pnc) {
    GameObject* look = rt.createObject("LookTarget", dino);
    look->transform().setLocalPosition(Vec3(0, 2.0f * scale, 6.0f * scale));
    look->setActive(false);
    pnc->lookTarget = look;
    GameObject* weapons = rt.createObject("ThirdPersonWeapons", dino);
    pnc->thirdPersonWeapons = weapons;
    pnc->ruce = armClips(weapons);
    pnc->nohy = armClips(anchor);
    pnc->drawPlayerName = label;
    pnc->playerDamage = damage;
    pnc->localObjectsToDeactivate = {ObjectRef(look)};
    view->observed = {pnc, mp, score};
  } else {
    view->observed = {mp, score};
  }
  return dino;
}

// A heap of the dinosaur's colours that tumbles where it fell.
GameObject* dinoRagdoll(Runtime& rt, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& look) {
  GameObject* root = rt.createObject(kDinoRagdoll);
  root->addComponent<DinoRagdoll>();
  const Vec3 parts[] = {{0, 1.2f, 0}, {0, 1.6f, 1.4f}, {0, 1.0f, -1.4f}, {0.6f, 0.5f, 0}, {-0.6f, 0.5f, 0}};
  for (const Vec3& at : parts) {
    GameObject* o = rt.createObject("Part", root);
    o->transform().setLocalPosition(at);
    o->addComponent<MeshRenderer>(mesh, look);
    o->addComponent<BoxCollider>(Vec3(0.9f));
    auto* rb = o->addComponent<Rigidbody>();
    rb->setMass(30.0f);
    rb->addForce(Vec3(0, 4.0f, 0) + at, ForceMode::VelocityChange);
  }
  return root;
}

// The species' own body lying on its side, one rigid body that tumbles where it fell; the heap
// of parts when no model of the species was built in this runtime.
GameObject* speciesRagdoll(Runtime& rt, int i, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& look) {
  const SpeciesBody body = speciesBody(i);
  if (!body.mesh) return dinoRagdoll(rt, mesh, look);
  GameObject* root = rt.createObject(kDinoRagdoll);
  root->addComponent<DinoRagdoll>();
  GameObject* lying = rt.createObject("Body", root);
  lying->transform().setLocalPosition(Vec3(0, 0.5f, 0));
  lying->transform().setLocalRotation(angleAxis(80.0f, Vec3(0, 0, 1)));
  GameObject* model = rt.createObject("Model", lying);
  model->transform().setLocalScale(Vec3(body.scale));
  auto* r = model->addComponent<MeshRenderer>(body.mesh, nullptr);
  r->setMaterials(body.materials);
  const Bounds b = body.mesh->bounds();
  lying->addComponent<BoxCollider>(glm::max(b.size() * body.scale, Vec3(0.3f)), b.center * body.scale);
  auto* rb = lying->addComponent<Rigidbody>();
  rb->setMass(150.0f);
  rb->addForce(Vec3(0, 3.0f, 0), ForceMode::VelocityChange);
  return root;
}

}  // namespace

void registerNetDinosaurs(Runtime& rt) {
  for (int i = 0; i < kRosterSize; ++i) {
    const std::string name(kNetworkTemplates[static_cast<size_t>(i)]);
    rt.registerTemplate(name, [i, name](Runtime& r) { return buildNetDinosaur(r, i, name, false); });
  }
  rt.registerTemplate(protocol::kPlayerTemplate,
                      [](Runtime& r) { return buildNetDinosaur(r, 0, protocol::kPlayerTemplate, true); });
  rt.registerTemplate(kDinoRagdoll, [mesh = Mesh::box(Vec3(0.9f)), look = Material::make("dinoRagdoll", Vec4(0.45f, 0.6f, 0.3f, 1))](
                                        Runtime& r) { return dinoRagdoll(r, mesh, look); });
  for (int i = 0; i < kRosterSize; ++i)
    rt.registerTemplate(kDinoRagdoll + std::to_string(i),
                        [i, mesh = Mesh::box(Vec3(0.9f)), look = Material::make("dinoRagdoll", Vec4(0.45f, 0.6f, 0.3f, 1))](
                            Runtime& r) { return speciesRagdoll(r, i, mesh, look); });
}

}  // namespace stomp
