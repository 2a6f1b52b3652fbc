/*
 * Builds the town's cars and sets them driving round closed loops. buildTownTraffic draws a
 * rectangle of blocks for each car, rounds its corners, and gives the result to the PathFollower
 * that buildCar has attached. buildCar knows nothing of routes: it puts together the mesh,
 * colliders, kinematic body, crash effects and, for an id in the cars' range, the network object.
 * Mesh and materials come from one shared CarLook, so a change to any of them shows on the other
 * cars too.
 */
#include <random>

#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "content/Content.h"
#include "content/Masses.h"
#include "content/Particles.h"
#include "content/Sounds.h"
#include "content/TownLife.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/net/NetworkedObject.h"
#include "ambient/CarBrakes.h"
#include "platform/paths/PathFollower.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "multiplayer/WhoKilledWho.h"
#include "rampage/ExplosionDamage.h"
#include "rampage/explozeAuta.h"

namespace stomp {

namespace {

// Width, height and length. The cabin and wheel positions in carMesh are plain numbers chosen to
// suit it, so resizing the body means adjusting them as well.
constexpr Vec3 kBodySize(2.0f, 1.0f, 4.2f);
constexpr float kLane = 2.0f;  // cars keep this far inside the road's centre line

// Shared by every car: one mesh (body, glass, tyres as three submeshes) under a few paints,
// so a driving car moves one renderer.
std::shared_ptr<Mesh> carMesh() {
  auto m = std::make_shared<Mesh>("car");
  // The body becomes the first submesh; true opens a second for the glass, and the first wheel
  // opens a third that the other wheels join. buildCar lists its materials in this same order.
  m->append(*Mesh::box(kBodySize));
  Mat4 cabin = glm::translate(Mat4(1.0f), Vec3(0, 0.9f, -0.3f));
  m->append(*Mesh::box(Vec3(1.8f, 0.8f, 2.2f)), cabin, true);
  auto wheel = Mesh::cylinder(0.4f, 0.3f, 10);
  for (int w = 0; w < 4; ++w) {
    Mat4 at = glm::translate(Mat4(1.0f), Vec3(w % 2 ? 1.0f : -1.0f, -0.45f, w < 2 ? 1.3f : -1.3f));
    // A cylinder stands along y; a quarter turn about z lays its axle across the car.
    at = glm::rotate(at, glm::radians(90.0f), Vec3(0, 0, 1));
    m->append(*wheel, at, w == 0);
  }
  return m;
}
struct CarLook {
  std::shared_ptr<Mesh> mesh = carMesh();
  std::shared_ptr<Material> glass = Material::make("carGlass", Vec4(0.55f, 0.75f, 0.90f, 1));
  std::shared_ptr<Material> tyre = Material::make("carTyre", Vec4(0.1f, 0.1f, 0.1f, 1));
  std::shared_ptr<Material> paints[5] = {
      Material::make("carRed", Vec4(0.90f, 0.20f, 0.15f, 1)), Material::make("carBlue", Vec4(0.20f, 0.40f, 0.90f, 1)),
      Material::make("carYellow", Vec4(0.95f, 0.80f, 0.20f, 1)), Material::make("carGreen", Vec4(0.25f, 0.70f, 0.30f, 1)),
      Material::make("carWhite", Vec4(0.92f, 0.92f, 0.90f, 1))};
};
// Created on the first call and kept until the program ends.
const CarLook& carLook() {
  static const CarLook look;
  return look;
}

ParticleSettings carFire() {
  ParticleSettings fire = oneShotBurst(0.5f, 90);
  fire.startLifetime = MinMax(0.5f, 1.1f);
  fire.startSpeed = MinMax(3.0f, 9.0f);
  fire.startSize = MinMax(1.0f, 2.4f);
  fire.startColor = Vec4(1.0f, 0.85f, 0.3f, 1.0f);
  fire.startColor2 = Vec4(1.0f, 0.35f, 0.05f, 1.0f);
  fire.acceleration = Vec3(0, 2.5f, 0);
  fire.drag = 1.5f;
  fire.shape = EmitShape::Sphere;
  fire.radius = 0.8f;
  fire.blend = ParticleBlend::Additive;
  fire.colorOverLifetime = Gradient::linear(Vec4(1), Vec4(0.25f, 0.25f, 0.25f, 0.0f));
  return fire;
}

// Grey smoke from the bonnet; it stays at rate 0 until the car's hits raise it.
ParticleSettings carSmoke() {
  ParticleSettings smoke;
  smoke.looping = true;
  smoke.playOnAwake = false;
  smoke.rateOverTime = 0.0f;
  smoke.startLifetime = MinMax(1.2f, 2.2f);
  smoke.startSpeed = MinMax(0.6f, 1.6f);
  smoke.startSize = MinMax(0.7f, 1.4f);
  smoke.startColor = Vec4(0.35f, 0.35f, 0.37f, 0.75f);
  smoke.startColor2 = Vec4(0.15f, 0.15f, 0.16f, 0.8f);
  smoke.acceleration = Vec3(0, 1.5f, 0);
  smoke.drag = 0.5f;
  smoke.shape = EmitShape::Cone;
  smoke.radius = 0.4f;
  smoke.angle = 15.0f;
  smoke.sizeOverLifetime = Curve::linear(0.6f, 2.2f);
  smoke.colorOverLifetime = Gradient::linear(Vec4(1), Vec4(1, 1, 1, 0));
  // With the longest life of 2.2 s, 200 particles allow a steady rate of about 90 a second before
  // the cap holds new ones back.
  smoke.maxParticles = 200;
  return smoke;
}

// A closed loop with each corner replaced by a quarter arc, so cars turn instead of pivoting.
std::vector<Vec3> roundCorners(const std::vector<Vec3>& loop, float radius, int segments) {
  // Each corner yields segments + 1 points, so 4 corners with 4 segments give 20. Neighbouring
  // corners must differ, or normalize divides by zero, and a side needs at least twice the radius,
  // or two arcs overlap. The traffic loops have sides of 24 m or more against a radius of 4.
  std::vector<Vec3> out;
  const size_t n = loop.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec3& prev = loop[(i + n - 1) % n];
    const Vec3& at = loop[i];
    const Vec3& next = loop[(i + 1) % n];
    const Vec3 in = glm::normalize(at - prev), out_ = glm::normalize(next - at);
    // The arc starts radius before the corner and ends radius after it. Arriving along +x at the
    // origin and leaving along +z with radius 4, a is (-4, 0, 0), b is (0, 0, 4), and t = 0.5
    // gives (-1, 0, 1), cutting the corner on the inside.
    const Vec3 a = at - in * radius, b = at + out_ * radius;
    // A quadratic curve through the corner stays inside the lane's turn.
    for (int k = 0; k <= segments; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(segments);
      out.push_back(a * (1 - t) * (1 - t) + at * 2.0f * t * (1 - t) + b * t * t);
    }
  }
  return out;
}

}  // namespace

// A viewId of 0 asks for an offline car. An id outside the cars' range is logged and leaves out
// only the network part; the caller gets a car either way. paint wraps round the five colours.
GameObject* buildCar(Runtime& rt, const std::string& name, int paint, int viewId) {
  const CarLook& look = carLook();
  const SoundBank& sounds = gameSounds();
  GameObject* car = rt.createObject(name);
  car->setTag("auto");
  auto* body = car->addComponent<MeshRenderer>(look.mesh, nullptr);
  body->setMaterials({look.paints[static_cast<size_t>(paint) % 5], look.glass, look.tyre});
  // Covers body and cabin: 1.9 high and raised by 0.45, it runs from the body's underside at -0.5
  // to 1.4, just over the cabin roof at 1.3.
  car->addComponent<BoxCollider>(kBodySize + Vec3(0, 0.9f, 0), Vec3(0, 0.45f, 0));
  // A trigger reaching 1 m past the body on each side, for noticing what comes near.
  car->addComponent<BoxCollider>(kBodySize + Vec3(2.0f, 2.0f, 2.0f))->isTrigger = true;
  auto* rb = car->addComponent<Rigidbody>();
  rb->setMass(masses::kCar);
  // Kinematic, so the path moves the car and pushes from other bodies don't.
  rb->setKinematic(true);
  car->addComponent<PathFollower>();
  car->addComponent<CarBrakes>();
  auto* src = car->addComponent<AudioSource>();
  src->clip = sounds.get("carCrash");
  src->spatialBlend = 1.0f;

  GameObject* boom = rt.createObject("exploze", car);
  // Inactive from the start, so neither the burst nor the damage begins with the car.
  boom->setActive(false);
  boom->transform().setLocalPosition(Vec3(0, 0.8f, 0));
  boom->addComponent<ParticleSystem>(carFire());
  boom->addComponent<ExplosionDamage>();

  GameObject* smoke = rt.createObject("dym", car);
  smoke->transform().setLocalPosition(Vec3(0, 1.0f, 0.9f));
  auto* k = car->addComponent<explozeAuta>();
  k->exploze = boom;
  k->dym = smoke->addComponent<ParticleSystem>(carSmoke());
  k->zvuky = {sounds.get("carHit1"), sounds.get("carHit2"), sounds.get("carHit3")};
  k->Vybuch = {sounds.get("explosion1"), sounds.get("explosion2"), sounds.get("explosion3")};
  if (viewId == 0) return car;
  if (viewId < kFirstCarView || viewId >= WhoKilledWho::kViewId) {
    Log::error("car " + name + ": view " + std::to_string(viewId) + " is outside the cars' " + std::to_string(kFirstCarView) +
               " … " + std::to_string(WhoKilledWho::kViewId - 1) + ": it stays offline");
    return car;
  }
  auto* view = car->addComponent<NetworkedObject>();
  view->viewId = viewId;
  k->networkedObject = handleOf(*view);
  return car;
}

TownLifeSwitches& townLifeSwitches(Runtime& rt) { return rt.service<TownLifeSwitches>(); }

void buildTownTraffic(Runtime& rt, const TownGrid& g) {
  if (!townLifeSwitches(rt).life) return;
  // A generator of its own, derived from the town's seed: the traffic repeats for a given town,
  // and its draws leave the town layout's stream alone.
  std::mt19937 gen(g.seed ^ 0x7a11u);
  auto whole = [&](int lo, int hiExclusive) { return std::uniform_int_distribution<int>(lo, hiExclusive - 1)(gen); };
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); };
  auto line = [&](int i) { return -g.half + static_cast<float>(i) * g.blockSize; };
  GameObject* traffic = rt.createObject("Traffic");
  // Gives 4 to 6 cars, depending on the town number.
  const int cars = 4 + g.town % 3;
  for (int n = 0; n < cars; ++n) {
    // A loop round one or more blocks, driven on the lane just inside its roads.
    const int x0 = whole(0, g.blocks), z0 = whole(0, g.blocks);
    // The second line is drawn above the first, so a loop spans at least one block: with 3 blocks
    // and x0 = 1, x1 is 2 or 3.
    const int x1 = whole(x0 + 1, g.blocks + 1), z1 = whole(z0 + 1, g.blocks + 1);
    // Roads at -51 and -17 give a lane from -49 to -19.
    const float ax = line(x0) + kLane, bx = line(x1) - kLane;
    const float az = line(z0) + kLane, bz = line(z1) - kLane;
    const float y = kBodySize.y * 0.5f + 0.45f;
    std::vector<Vec3> loop = {Vec3(ax, y, az), Vec3(ax, y, bz), Vec3(bx, y, bz), Vec3(bx, y, az)};
    // Odd cars drive their loop the other way round.
    if (n % 2) std::reverse(loop.begin(), loop.end());
    GameObject* car = buildCar(rt, "Car" + std::to_string(n), whole(0, 5), kFirstCarView + n);
    car->setParent(traffic, false);
    auto* path = car->getComponent<PathFollower>();
    path->speed = uniform(5.0f, 9.0f);
    path->setPath(roundCorners(loop, 4.0f, 4));
    // Must follow setPath, since the length belongs to the path just set. The random start spreads
    // the cars along their routes.
    path->placeAt(uniform(0.0f, path->length()));
  }
}

}  // namespace stomp
