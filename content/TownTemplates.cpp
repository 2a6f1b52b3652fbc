/*
 * Registers the builders for objects that are spawned by name during play: food, water splash,
 * prop explosion and the two ragdolls. Registration stores a callable, and a later spawn runs it
 * to assemble a new object and return its root. Meshes and materials for food and ragdolls are
 * made once at registration and held by the callables, so instances share them, while the particle
 * settings are filled in on each spawn.
 */
#include "content/Content.h"
#include "content/Particles.h"
#include "content/TownLife.h"
#include "content/TownParts.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "rampage/ChaseCamera.h"
#include "rampage/Time_destroy.h"

namespace stomp {

namespace {

// Pairs the particles with a Time_destroy that is given the life value, so spawned effects do not
// pile up in the scene. No position is set here.
GameObject* burst(Runtime& rt, const char* name, const ParticleSettings& s, int life) {
  GameObject* o = rt.createObject(name);
  o->addComponent<ParticleSystem>(s);
  o->addComponent<Time_destroy>()->cas = life;
  return o;
}

struct RagdollPiece {
  const char* name;
  Vec3 size;
  Vec3 at;
  bool skin;
};
const RagdollPiece kRagdollPieces[] = {{"Torso", {0.6f, 0.8f, 0.35f}, {0, 1.1f, 0}, false},
                                       {"Head", {0.35f, 0.35f, 0.35f}, {0, 1.75f, 0}, true},
                                       {"LegL", {0.22f, 0.8f, 0.22f}, {-0.17f, 0.4f, 0}, false},
                                       {"LegR", {0.22f, 0.8f, 0.22f}, {0.17f, 0.4f, 0}, false}};
// Taken from the table, so a new row reaches both the mesh array and the loops without another
// edit.
constexpr size_t kRagdollPieceCount = sizeof(kRagdollPieces) / sizeof(kRagdollPieces[0]);

// Built once per runtime and shared by every ragdoll of a kind: nothing changes a
// template's meshes or materials once an instance exists.
struct RagdollLook {
  // Parallel to kRagdollPieces: mesh i has the size of row i, and ragdoll() relies on that match.
  std::shared_ptr<Mesh> meshes[kRagdollPieceCount];
  std::shared_ptr<Material> cloth;
  std::shared_ptr<Material> skin = Material::make("ragdollSkin", Vec4(0.95f, 0.78f, 0.62f, 1));
  RagdollLook(const char* name, const Vec4& shirt) : cloth(Material::make(std::string(name) + "Shirt", shirt)) {
    for (size_t i = 0; i < kRagdollPieceCount; ++i) meshes[i] = Mesh::box(kRagdollPieces[i].size);
  }
};

GameObject* ragdoll(Runtime& rt, const char* name, const RagdollLook& look) {
  GameObject* root = rt.createObject(name);
  for (size_t i = 0; i < kRagdollPieceCount; ++i) {
    const RagdollPiece& p = kRagdollPieces[i];
    GameObject* o = rt.createObject(p.name, root);
    o->transform().setLocalPosition(p.at);
    o->addComponent<MeshRenderer>(look.meshes[i], p.skin ? look.skin : look.cloth);
    o->addComponent<BoxCollider>(p.size);
    auto* rb = o->addComponent<Rigidbody>();
    rb->setMass(10.0f);
    // The pieces are not jointed here, so each flies on its own. The position term makes higher
    // pieces leave faster and the legs part sideways: the head gets 3 + 1.75 * 0.8 = 4.4 upwards,
    // a leg 3.32.
    rb->addForce(Vec3(0, 3.0f, 0) + p.at * 0.8f, ForceMode::VelocityChange);
  }
  return root;
}

}  // namespace

void registerTemplates(Runtime& rt) {
  // Food keeps appearing all game long; every piece shares one look.
  rt.registerTemplate("CatMeal", [meatMesh = Mesh::sphere(0.6f), meat = Material::make("meat", Vec4(0.85f, 0.25f, 0.2f, 1)),
                                  boneMesh = Mesh::cylinder(0.12f, 1.6f),
                                  boneLook = Material::make("bone", Vec4(0.95f, 0.93f, 0.85f, 1))](Runtime& r) {
    GameObject* o = r.createObject("CatMeal(Clone)");
    o->setTag("zradlo");
    o->addComponent<MeshRenderer>(meatMesh, meat);
    // Twice the meat's radius and only a trigger, so a piece is reached before the mesh is touched
    // and does not block the way.
    o->addComponent<SphereCollider>(1.2f)->isTrigger = true;
    GameObject* bone = r.createObject("Bone", o);
    bone->addComponent<MeshRenderer>(boneMesh, boneLook);
    // The cylinder stands along y; turned onto x, its 1.6 length shows 0.2 beyond the meat on
    // either side.
    bone->transform().setLocalEulerAngles(Vec3(0, 0, 90));
    return o;
  });
  rt.registerTemplate(kWaterSplash, [](Runtime& r) {
    ParticleSettings s = oneShotBurst(0.6f, 60);
    s.startLifetime = MinMax(0.6f, 1.2f);
    s.startSpeed = MinMax(4.0f, 8.0f);
    s.startSize = MinMax(0.2f, 0.45f);
    s.startColor = Vec4(0.6f, 0.8f, 1.0f, 0.9f);
    s.startColor2 = Vec4(0.9f, 0.95f, 1.0f, 0.7f);
    s.gravityModifier = 1.0f;
    s.shape = EmitShape::Cone;
    s.angle = 20.0f;
    s.radius = 0.3f;
    return burst(r, "WaterSplash", s, 2);
  });
  rt.registerTemplate(kPropExplosion, [](Runtime& r) {
    ParticleSettings fire = oneShotBurst(0.4f, 70);
    fire.startLifetime = MinMax(0.4f, 0.9f);
    fire.startSpeed = MinMax(2.0f, 7.0f);
    fire.startSize = MinMax(0.8f, 1.8f);
    fire.startColor = Vec4(1.0f, 0.85f, 0.3f, 1.0f);
    fire.startColor2 = Vec4(1.0f, 0.35f, 0.05f, 1.0f);
    // Upward, so the fire rises, where the splash above is pulled down by gravity.
    fire.acceleration = Vec3(0, 2.0f, 0);
    fire.drag = 1.5f;
    fire.shape = EmitShape::Sphere;
    fire.radius = 0.5f;
    fire.blend = ParticleBlend::Additive;
    fire.colorOverLifetime = Gradient::linear(Vec4(1), Vec4(0.3f, 0.3f, 0.3f, 0.0f));
    // The shake belongs to building the object, so creating an explosion ahead of its use would
    // shake the camera at that moment.
    ChaseCamera::shakeActive(r, 0.2f);
    return burst(r, "PropExplosion", fire, 2);
  });
  // The look is held through a shared pointer, so copies of this callable still refer to one set
  // of meshes and materials.
  rt.registerTemplate(kRagdollFemale, [look = std::make_shared<const RagdollLook>("RagdollFemale", Vec4(0.85f, 0.3f, 0.55f, 1))](
                                          Runtime& r) { return ragdoll(r, "RagdollFemale", *look); });
  rt.registerTemplate(kRagdollMale, [look = std::make_shared<const RagdollLook>("RagdollMale", Vec4(0.2f, 0.35f, 0.75f, 1))](
                                        Runtime& r) { return ragdoll(r, "RagdollMale", *look); });
  registerHouseEffects(rt);
  registerAmbientTemplates(rt);
}

}  // namespace stomp
