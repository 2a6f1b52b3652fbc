/*
 * Adds the interactive extras to a town that already has its ground, roads, canvas and dinosaurs:
 * stalls, balloon spots, barrels, a bonus treat, street sounds and patrols. Mostly it creates
 * objects and wires pointers into components, which do the work at run time. Two switches from
 * townLifeSwitches gate it: static batching stands alone, while the rest needs `life`. Existing
 * objects are found by name, so this has to run after the code that creates them.
 */
#include <random>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "content/Masses.h"
#include "content/Sounds.h"
#include "content/TownLife.h"
#include "content/TownNavigation.h"
#include "content/TownParts.h"
#include "content/Widgets.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/store/PrefsStore.h"
#include "rampage/Destroy.h"
#include "rampage/RandomSound.h"
#include "rampage/RespawnController.h"
#include "rampage/StaticBatching.h"
#include "rampage/explozeDestroy.h"
#include "rampage/kozaskript.h"
#include "rampage/ocas.h"
#include "rampage/screenshots.h"
#include "rampage/zapniParticle.h"
#include "rampage/zapniPrefab.h"
#include "rampage/zapniPredmet.h"
#include "rampage/zapniPrefab_trigger.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

namespace {

// `at` is relative to the parent, so the parent may be moved before or after. No collider is
// added: pieces are scenery that bodies pass through.
GameObject* piece(Runtime& rt, GameObject* parent, const char* name, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> m, const Vec3& at) {
  GameObject* o = rt.createObject(name, parent);
  o->transform().setLocalPosition(at);
  o->addComponent<MeshRenderer>(std::move(mesh), std::move(m));
  return o;
}

// Meshes and materials shared by the detail groups and balloons. buildTownActivation keeps one
// static instance, so they are made on its first use and reused by later towns.
struct DetailLook {
  std::shared_ptr<Mesh> pot = Mesh::cylinder(0.45f, 0.6f, 8);
  std::shared_ptr<Mesh> bloom = Mesh::sphere(0.4f, 8, 5);
  std::shared_ptr<Mesh> stallPost = Mesh::cylinder(0.1f, 2.6f, 6);
  std::shared_ptr<Mesh> awning = Mesh::box(Vec3(3.2f, 0.2f, 2.2f));
  std::shared_ptr<Mesh> counter = Mesh::box(Vec3(3.0f, 1.0f, 1.2f));
  std::shared_ptr<Mesh> balloon = Mesh::sphere(0.5f, 10, 6);
  std::shared_ptr<Mesh> string = Mesh::cylinder(0.02f, 2.0f, 4);
  std::shared_ptr<Material> clay = Material::make("clay", Vec4(0.75f, 0.42f, 0.28f, 1));
  std::shared_ptr<Material> flower = Material::make("flower", Vec4(0.95f, 0.35f, 0.65f, 1));
  std::shared_ptr<Material> wood = Material::make("stallWood", Vec4(0.6f, 0.45f, 0.3f, 1));
  std::shared_ptr<Material> canvas = Material::make("stallCanvas", Vec4(0.95f, 0.95f, 0.9f, 1));
  std::shared_ptr<Material> balloons[3] = {Material::make("balloonRed", Vec4(0.95f, 0.2f, 0.2f, 1)),
                                          Material::make("balloonBlue", Vec4(0.2f, 0.5f, 0.95f, 1)),
                                          Material::make("balloonYellow", Vec4(0.98f, 0.85f, 0.2f, 1))};
};

// A market stall (far detail) with flower pots round it (near detail), switched by distance.
void detailGroup(Runtime& rt, const DetailLook& look, int n, const Vec3& at) {
  GameObject* holder = rt.createObject("DetailGroup" + std::to_string(n));
  GameObject* far = rt.createObject("FarDetail" + std::to_string(n));
  far->transform().setPosition(at);
  // p % 2 picks the x side and p < 2 the z side, giving the four corners. Posts 2.6 tall centred
  // at 1.3 reach from 0 to 2.6, where the awning's underside lies (2.7 less half of 0.2).
  for (int p = 0; p < 4; ++p)
    piece(rt, far, "Post", look.stallPost, look.wood, Vec3(p % 2 ? 1.4f : -1.4f, 1.3f, p < 2 ? 0.9f : -0.9f));
  piece(rt, far, "Awning", look.awning, look.canvas, Vec3(0, 2.7f, 0));
  piece(rt, far, "Counter", look.counter, look.wood, Vec3(0, 0.5f, 0.4f));
  GameObject* near = rt.createObject("NearDetail" + std::to_string(n));
  near->transform().setPosition(at);
  for (int f = 0; f < 4; ++f) {
    const Vec3 spot(f % 2 ? 2.4f : -2.4f, 0.3f, f < 2 ? 1.8f : -1.8f);
    piece(rt, near, "Pot", look.pot, look.clay, spot);
    piece(rt, near, "Bloom", look.bloom, look.flower, spot + Vec3(0, 0.55f, 0));
  }
  // The stall and the pots hang under two separate roots, so the component can switch a whole set
  // through one pointer.
  auto* z = holder->addComponent<zapniPrefab>();
  z->BlizkyObjekt = near;
  z->VzdalenyObjekt = far;
}

// Balloons that rise round a spot while the dinosaur stands in it, with confetti.
void revealTrigger(Runtime& rt, const DetailLook& look, int n, const Vec3& at) {
  GameObject* zone = rt.createObject("BalloonSpot" + std::to_string(n));
  zone->transform().setPosition(at + Vec3(0, 2.0f, 0));
  zone->addComponent<BoxCollider>(Vec3(10.0f, 4.0f, 10.0f))->isTrigger = true;
  auto* reveal = zone->addComponent<zapniPrefab_trigger>();
  for (int b = 0; b < 6; ++b) {
    GameObject* balloon = rt.createObject("Balloon" + std::to_string(b));
    // 1.047 radians is about 60 degrees, so six balloons close a ring of radius 4. Heights cycle
    // through 3.5, 3.9 and 4.3 in step with the colours, so balloons facing each other across the
    // ring match in both.
    const float a = static_cast<float>(b) * 1.047f;
    balloon->transform().setPosition(at + Vec3(std::cos(a) * 4.0f, 3.5f + 0.4f * static_cast<float>(b % 3), std::sin(a) * 4.0f));
    balloon->addComponent<MeshRenderer>(look.balloon, look.balloons[b % 3]);
    // A string 2 long centred at -1.4 has its top at -0.4, just inside the balloon's 0.5 radius,
    // so no gap shows.
    piece(rt, balloon, "String", look.string, look.canvas, Vec3(0, -1.4f, 0));
    reveal->Hideobjects.emplace_back(balloon);
  }
  ParticleSettings confetti;
  confetti.rateOverTime = 40.0f;
  confetti.startLifetime = MinMax(1.0f, 1.8f);
  confetti.startSpeed = MinMax(4.0f, 7.0f);
  confetti.startSize = MinMax(0.15f, 0.3f);
  confetti.startColor = Vec4(1.0f, 0.3f, 0.6f, 1.0f);
  confetti.startColor2 = Vec4(0.3f, 0.8f, 1.0f, 1.0f);
  confetti.gravityModifier = 0.6f;
  confetti.angle = 25.0f;
  GameObject* popper = rt.createObject("Confetti" + std::to_string(n));
  popper->transform().setPosition(at + Vec3(0, 2.0f, 0));
  // Same centre and size as the balloon zone, so both triggers cover one footprint, from the
  // ground up to 4.
  popper->addComponent<BoxCollider>(Vec3(10.0f, 4.0f, 10.0f))->isTrigger = true;
  popper->addComponent<ParticleSystem>(confetti);
  popper->addComponent<zapniParticle>();
}

// The ground, its edges and the roads never move: one batch per material.
void buildStaticBatch(Runtime& rt) {
  GameObject* batch = rt.createObject("StaticBatch");
  auto* sb = batch->addComponent<StaticBatching>();
  // Matches root objects by name, among those that exist at this moment. A ground, edge or road
  // object that is renamed, given a parent or created later stays out of the batch.
  for (GameObject* o : rt.allObjects()) {
    if (o->parent() || o == batch) continue;
    const std::string& n = o->name();
    if (n == "Ground" || n.starts_with("Edge") || n.starts_with("RoadX") || n.starts_with("RoadZ")) sb->gos.emplace_back(o);
  }
}

// A treat in the square that the HUD's TREAT button puts out; eaten, it gives the food bonus,
// left alone it is hidden 20 s after it first showed (a later press shows it for good).
void bonusTreat(Runtime& rt, const Vec3& at) {
  GameObject* treat = rt.instantiate("CatMeal", at + Vec3(0, 0.6f, 0), kIdentityRotation);
  if (!treat) return;
  treat->setName("BonusTreat");
  // Hidden from the start; the dispenser, a separate object that stays active, holds the pointer
  // needed to show it.
  treat->setActive(false);
  treat->addComponent<explozeDestroy>();
  GameObject* holder = rt.createObject("TreatDispenser");
  holder->addComponent<zapniPredmet>()->obj = treat;
  // Under the score, clear of the stick and the attack button; the game-over panel hides it.
  GameObject* canvas = rt.find("TownCanvas");
  if (!canvas) return;
  // The button reaches its handler through the component and method names, so these strings must
  // change together with the class.
  Button* button = addButton(rt, canvas, "TreatButton", "TREAT", Anchor::TopLeft, Vec2(20, 76), Vec2(120, 40), holder,
                             "zapniPredmet", "zapniObj");
  if (GameObject* dinos = rt.find("Dinosaurs"))
    for (GameObject* dino : dinos->children())
      if (auto* k = dino->getComponent<kozaskript>()) k->hiddenAtEnd.emplace_back(&button->gameObject());
}

}  // namespace

void addDinosaurColliders(Runtime& rt, GameObject* dino, float scale) {
  if (!townLifeSwitches(rt).life) return;
  // Triggers both, so the dinosaur's own controller never stands on its tail.
  GameObject* tail = rt.createObject("Tail", dino);
  tail->transform().setLocalPosition(Vec3(0, 1.0f * scale, -2.6f * scale));
  tail->addComponent<BoxCollider>(Vec3(1.2f, 1.4f, 2.6f) * scale)->isTrigger = true;
  tail->addComponent<Rigidbody>()->setKinematic(true);
  tail->addComponent<ocas>()->ragdoly = {kRagdollFemale, kRagdollMale};

  GameObject* ninja = rt.createObject("PlayerNinja", dino);
  ninja->setTag("PlayerNinja");
  ninja->transform().setLocalPosition(Vec3(0, 1.0f * scale, 0));
  ninja->addComponent<SphereCollider>(0.6f)->isTrigger = true;
  ninja->addComponent<Rigidbody>()->setKinematic(true);
}

// Random choices come from a generator seeded by the town's seed, so a seed repeats its layout.
// Adding, removing or reordering draws moves the groups placed after that point. Batching comes
// first and does not depend on the `life` switch.
void buildTownActivation(Runtime& rt, const TownGrid& g) {
  if (townLifeSwitches(rt).staticBatching) buildStaticBatch(rt);
  if (!townLifeSwitches(rt).life) return;
  std::mt19937 gen(g.seed ^ 0xac71u);
  auto whole = [&](int lo, int hiExclusive) { return std::uniform_int_distribution<int>(lo, hiExclusive - 1)(gen); };
  auto corner = [&](int i, int j) { return Vec3(-g.half + static_cast<float>(i) * g.blockSize, 0, -g.half + static_cast<float>(j) * g.blockSize); };
  static const DetailLook look;

  // Detail groups sit on the pavement just off a crossing, so they never block a road.
  for (int n = 0; n < 4 + g.town % 2; ++n) {
    // One draw a statement (last one first, as before): argument order is the compiler's.
    const int cz = whole(0, g.blocks + 1);
    // The upper bound is exclusive, so blocks + 1 allows indices 0 to blocks: a row of blocks has
    // one more crossing than it has blocks.
    const int cx = whole(0, g.blocks + 1);
    const Vec3 at = corner(cx, cz) + Vec3(6.5f, 0, 6.5f);
    detailGroup(rt, look, n, at);
  }
  // Reveal spots at the central square's corners, where the dinosaur starts.
  const float inner = g.blockSize * 0.5f - 8.0f;
  // The square is centred on the origin. With 40-unit blocks `inner` is 12, so the two spots lie
  // at (12, 12) and (-12, -12); the treat takes the free corner (-12, 12).
  revealTrigger(rt, look, 0, Vec3(inner, 0, inner));
  revealTrigger(rt, look, 1, Vec3(-inner, 0, -inner));

  // Barrels drop in over the square; whatever falls out of town comes back or goes.
  auto barrelLook = Material::make("barrel", Vec4(0.35f, 0.55f, 0.30f, 1));
  auto barrelMesh = Mesh::cylinder(0.5f, 1.2f, 10);
  const float size = g.half * 2.0f + 60.0f;
  // The respawn volume spans heights -30 to -20 and the kill volume -65 to -55, so a falling
  // object meets the respawn volume first. Keep that order, or barrels would reach the kill volume
  // before they could be brought back.
  GameObject* catcher = rt.createObject("RespawnVolume");
  catcher->transform().setPosition(Vec3(0, -25.0f, 0));
  auto* catchBox = catcher->addComponent<BoxCollider>(Vec3(size * 3.0f, 10.0f, size * 3.0f));
  catchBox->isTrigger = true;
  GameObject* kill = rt.createObject("KillVolume");
  kill->transform().setPosition(Vec3(0, -60.0f, 0));
  kill->addComponent<BoxCollider>(Vec3(size * 3.0f, 10.0f, size * 3.0f))->isTrigger = true;
  kill->addComponent<Destroy>();
  for (int b = 0; b < 3; ++b) {
    GameObject* barrel = rt.createObject("Barrel" + std::to_string(b));
    barrel->addComponent<MeshRenderer>(barrelMesh, barrelLook);
    barrel->addComponent<CapsuleCollider>(0.5f, 1.2f);
    barrel->addComponent<Rigidbody>()->setMass(masses::kBarrel);
    barrel->addComponent<AudioSource>()->clip = gameSounds().get("woodHit");
    auto* respawn = barrel->addComponent<RespawnController>();
    // A low corner followed by a full width and depth, not two corners: with `inner` at 12 it is
    // (-12, -12, 24, 24), covering -12 to 12 both ways. The barrels get no other placement here.
    respawn->StartingRange = Vec4(-inner, -inner, inner * 2.0f, inner * 2.0f);
    respawn->RespawnCollider = catchBox;
  }

  GameObject* sound = rt.createObject("StreetSound");
  auto* src = sound->addComponent<AudioSource>();
  src->volume = 0.25f;
  sound->addComponent<RandomSound>()->zvuky = {gameSounds().get("crowdScream"), gameSounds().get("Wind")};
  rt.createObject("Screenshots")->addComponent<screenshots>();
  // The treat is a single-player bonus: online it would be one copy's own, under the scoreboard.
  if (rt.prefs().GetInt(keys::single) == 1) bonusTreat(rt, Vec3(-inner, 0, inner));
  buildTownPatrols(rt, g.town, g.blocks, g.blockSize);
}

}  // namespace stomp
