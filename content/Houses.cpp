#include <algorithm>
#include <random>

#include "content/Content.h"
#include "content/ModelKit.h"
#include "content/TownDressing.h"
#include "content/EffectsHouses.h"
#include "content/Sounds.h"
#include "platform/core/Log.h"
#include "platform/net/NetworkedObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "rampage/Destrukce_domu.h"

namespace stomp {

// Gives a town house its destruction component; `sceneValue` sets its points (× 4).
void addHouseComponent(Runtime& rt, GameObject* house, int sceneValue, int viewId) {
  if (!house) {
    Log::error("addHouseComponent: no house");
    return;
  }
  auto* d = house->addComponent<Destrukce_domu>();
  if (sceneValue > 0) {
    d->zivotnost = sceneValue;
  } else {
    Log::error("house " + house->name() + ": scene value " + std::to_string(sceneValue) + " is not positive, keeping " +
               std::to_string(d->zivotnost));
  }
  const SoundBank& sounds = gameSounds();
  for (const char* name : {"houseHit1", "houseHit2", "houseHit3"})
    if (AudioClipRef clip = sounds.get(name)) d->zvuky.push_back(clip);
  if (viewId == 0) return;
  if (viewId < kFirstHouseView || viewId >= kFirstCarView) {
    // Past its range a house would take a car's calls, or the room session's.
    Log::error("house " + house->name() + ": view " + std::to_string(viewId) + " is outside the houses' " +
               std::to_string(kFirstHouseView) + " … " + std::to_string(kFirstCarView - 1) + ": it stays offline");
    return;
  }
  auto* view = house->addComponent<NetworkedObject>();
  view->viewId = viewId;
  d->networkedObject = handleOf(*view);
}

// The effect templates a collapsing house loads by path.
void registerHouseEffects(Runtime& rt) {
  rt.registerTemplate(Destrukce_domu::kExplosionPath, buildHouseExplosion);
  rt.registerTemplate(Destrukce_domu::kEmitterPath, buildBuildingDust);
}

}  // namespace stomp

// [SECTION] house looks

namespace stomp {

namespace {

enum class RoofShape { Gable, Hip, Flat };

// One town's house style: roof shape and colours, wall palette, trims and glass.
struct HouseStyle {
  RoofShape roof;
  RoofShape alternate;  // every third house, for variety within a street
  Vec4 roofColour;
  Vec4 trim;
  Vec4 glass;
  Vec4 door;
  Vec4 walls[4];
};

const HouseStyle kStyles[6] = {
    // Meadow village: cream and peach walls under red gables.
    {RoofShape::Gable, RoofShape::Hip, {0.78f, 0.26f, 0.20f, 1}, {0.97f, 0.95f, 0.90f, 1}, {0.33f, 0.52f, 0.72f, 1},
     {0.45f, 0.25f, 0.15f, 1},
     {{0.98f, 0.90f, 0.74f, 1}, {0.96f, 0.80f, 0.66f, 1}, {0.92f, 0.93f, 0.86f, 1}, {0.99f, 0.85f, 0.55f, 1}}},
    // Harbour town: blue and white houses, slate hips.
    {RoofShape::Hip, RoofShape::Gable, {0.32f, 0.38f, 0.48f, 1}, {0.98f, 0.98f, 0.98f, 1}, {0.25f, 0.45f, 0.65f, 1},
     {0.15f, 0.30f, 0.55f, 1},
     {{0.74f, 0.84f, 0.95f, 1}, {0.95f, 0.96f, 0.97f, 1}, {0.60f, 0.78f, 0.88f, 1}, {0.86f, 0.92f, 0.98f, 1}}},
    // Desert town: adobe walls, flat roofs with parapets.
    {RoofShape::Flat, RoofShape::Flat, {0.78f, 0.58f, 0.40f, 1}, {0.90f, 0.78f, 0.60f, 1}, {0.25f, 0.40f, 0.50f, 1},
     {0.50f, 0.30f, 0.18f, 1},
     {{0.93f, 0.74f, 0.55f, 1}, {0.88f, 0.66f, 0.48f, 1}, {0.96f, 0.84f, 0.66f, 1}, {0.85f, 0.58f, 0.42f, 1}}},
    // Forest town: timber colours, dark green gables.
    {RoofShape::Gable, RoofShape::Gable, {0.22f, 0.36f, 0.26f, 1}, {0.45f, 0.30f, 0.18f, 1}, {0.40f, 0.55f, 0.65f, 1},
     {0.55f, 0.20f, 0.15f, 1},
     {{0.93f, 0.88f, 0.76f, 1}, {0.80f, 0.62f, 0.45f, 1}, {0.88f, 0.80f, 0.62f, 1}, {0.72f, 0.55f, 0.40f, 1}}},
    // City: grey and brick blocks, flat roofs with tanks; some hips.
    {RoofShape::Flat, RoofShape::Hip, {0.40f, 0.40f, 0.44f, 1}, {0.85f, 0.85f, 0.82f, 1}, {0.38f, 0.55f, 0.70f, 1},
     {0.20f, 0.22f, 0.26f, 1},
     {{0.78f, 0.78f, 0.80f, 1}, {0.72f, 0.42f, 0.34f, 1}, {0.86f, 0.84f, 0.78f, 1}, {0.60f, 0.64f, 0.70f, 1}}},
    // Seaside resort: pastel walls, bright gables.
    {RoofShape::Gable, RoofShape::Hip, {0.20f, 0.55f, 0.65f, 1}, {1.00f, 1.00f, 1.00f, 1}, {0.35f, 0.60f, 0.75f, 1},
     {0.90f, 0.45f, 0.30f, 1},
     {{0.99f, 0.82f, 0.84f, 1}, {0.82f, 0.95f, 0.86f, 1}, {1.00f, 0.95f, 0.70f, 1}, {0.84f, 0.86f, 1.00f, 1}}},
};

constexpr float kStorey = 3.0f;

// A window with its frame and sill on the wall at `c` facing n (right runs along the wall).
void window(ModelKit& glass, ModelKit& trim, const Vec3& c, const Vec3& n, const Vec3& right) {
  trim.panel(c + n * 0.02f, n, right, Vec2(1.35f, 1.55f));
  glass.panel(c + n * 0.04f, n, right, Vec2(1.05f, 1.25f));
  // The bar across makes it read as a window at any distance.
  trim.panel(c + n * 0.05f, n, right, Vec2(1.05f, 0.08f));
  const Vec3 sill = c + n * 0.12f - Vec3(0, 0.82f, 0);
  const Vec3 along = glm::abs(right) * 1.5f;
  trim.box(sill, along + glm::abs(n) * 0.24f + Vec3(0, 0.1f, 0));
}

void roof(ModelKit& kit, RoofShape shape, const Vec3& size, float over) {
  const float top = size.y * 0.5f;
  const float w = size.x * 0.5f + over, d = size.z * 0.5f + over;
  const float rise = std::min(size.x, size.z) * 0.38f;
  switch (shape) {
    case RoofShape::Gable: {
      // The ridge runs along the longer side.
      const bool alongZ = size.z >= size.x;
      const float a = alongZ ? w : d, b = alongZ ? d : w;
      auto p = [&](float across, float y, float along) {
        return alongZ ? Vec3(across, y, along) : Vec3(along, y, across);
      };
      const Vec3 ax = alongZ ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
      kit.quad(p(-a, top, -b), p(0, top + rise, -b), p(0, top + rise, b), p(-a, top, b), -ax + Vec3(0, 1, 0));
      kit.quad(p(a, top, -b), p(0, top + rise, -b), p(0, top + rise, b), p(a, top, b), ax + Vec3(0, 1, 0));
      const Vec3 az = alongZ ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
      const float g = b - over;  // the gable ends stand on the walls
      const float ga = a - over;
      kit.tri(p(-ga, top, -g), p(ga, top, -g), p(0, top + rise * ga / a, -g), -az);
      kit.tri(p(-ga, top, g), p(ga, top, g), p(0, top + rise * ga / a, g), az);
      break;
    }
    case RoofShape::Hip: {
      const Vec3 apex(0, top + rise * 0.8f, 0);
      const Vec3 c[4] = {{-w, top, -d}, {w, top, -d}, {w, top, d}, {-w, top, d}};
      for (int i = 0; i < 4; ++i) {
        const Vec3 mid = (c[i] + c[(i + 1) % 4]) * 0.5f;
        kit.tri(c[i], c[(i + 1) % 4], apex, Vec3(mid.x, 0, mid.z) + Vec3(0, 1, 0));
      }
      break;
    }
    case RoofShape::Flat: {
      kit.box(Vec3(0, top + 0.08f, 0), Vec3(size.x - 0.1f, 0.16f, size.z - 0.1f));
      break;
    }
  }
}

}  // namespace

void dressHouse(Runtime& rt, GameObject* house, const Vec3& size, int town, int n) {
  if (!house) return;
  const HouseStyle& style = kStyles[static_cast<size_t>(std::clamp(town, 0, 5))];
  // Its own little generator: the look never draws from the town's layout stream.
  std::mt19937 gen(0x40u + static_cast<uint32_t>(town) * 1009u + static_cast<uint32_t>(n) * 7919u);
  auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(gen); };
  if (auto* r = house->getComponent<MeshRenderer>(); r && r->material())
    r->material()->setColor(style.walls[pick(4)]);

  ModelKit glass, trim, door, roofKit;
  const Vec3 h = size * 0.5f;
  const int storeys = std::max(1, static_cast<int>(size.y / kStorey));
  const float storey = size.y / static_cast<float>(storeys);
  // Four walls: outward normal, the direction along the wall, its half width, its half depth.
  const struct Wall {
    Vec3 n, right;
    float half, depth;
  } walls[4] = {{{0, 0, -1}, {1, 0, 0}, h.x, h.z},
                {{0, 0, 1}, {-1, 0, 0}, h.x, h.z},
                {{-1, 0, 0}, {0, 0, -1}, h.z, h.x},
                {{1, 0, 0}, {0, 0, 1}, h.z, h.x}};
  const int front = pick(4);
  for (int wi = 0; wi < 4; ++wi) {
    const Wall& wall = walls[wi];
    const int columns = std::max(1, static_cast<int>((wall.half * 2.0f - 0.8f) / 2.3f));
    const float step = wall.half * 2.0f / static_cast<float>(columns);
    for (int f = 0; f < storeys; ++f) {
      const float y = -h.y + storey * (static_cast<float>(f) + 0.55f);
      for (int c = 0; c < columns; ++c) {
        const float x = -wall.half + step * (static_cast<float>(c) + 0.5f);
        // The door takes the middle of the front's ground floor.
        if (wi == front && f == 0 && c == columns / 2) continue;
        window(glass, trim, wall.n * wall.depth + wall.right * x + Vec3(0, y, 0), wall.n, wall.right);
      }
    }
    if (wi == front) {
      const float x = columns % 2 ? 0.0f : -wall.half + step * (static_cast<float>(columns / 2) + 0.5f);
      const Vec3 base = wall.n * wall.depth + wall.right * x + Vec3(0, -h.y, 0);
      trim.panel(base + wall.n * 0.02f + Vec3(0, 1.3f, 0), wall.n, wall.right, Vec2(1.7f, 2.6f));
      door.panel(base + wall.n * 0.04f + Vec3(0, 1.15f, 0), wall.n, wall.right, Vec2(1.2f, 2.3f));
      // A step and a small canopy over the door.
      trim.box(base + wall.n * 0.35f + Vec3(0, 0.08f, 0), glm::abs(wall.right) * 2.0f + glm::abs(wall.n) * 0.7f + Vec3(0, 0.16f, 0));
      roofKit.box(base + wall.n * 0.45f + Vec3(0, 2.75f, 0), glm::abs(wall.right) * 2.2f + glm::abs(wall.n) * 0.9f + Vec3(0, 0.12f, 0));
    }
  }
  // Plinth at the foot and a cornice at the top of the walls.
  trim.box(Vec3(0, -h.y + 0.25f, 0), Vec3(size.x + 0.16f, 0.5f, size.z + 0.16f));
  trim.box(Vec3(0, h.y - 0.15f, 0), Vec3(size.x + 0.3f, 0.3f, size.z + 0.3f));

  const RoofShape shape = n % 3 == 2 ? style.alternate : style.roof;
  roof(roofKit, shape, size, 0.45f);
  if (shape == RoofShape::Flat) {
    // Parapet walls and a box of machinery or a water tank on top.
    const float t = 0.3f, ph = 0.7f;
    trim.box(Vec3(0, h.y + ph * 0.5f, -h.z + t * 0.5f), Vec3(size.x, ph, t));
    trim.box(Vec3(0, h.y + ph * 0.5f, h.z - t * 0.5f), Vec3(size.x, ph, t));
    trim.box(Vec3(-h.x + t * 0.5f, h.y + ph * 0.5f, 0), Vec3(t, ph, size.z));
    trim.box(Vec3(h.x - t * 0.5f, h.y + ph * 0.5f, 0), Vec3(t, ph, size.z));
    // One draw a statement (last one first, as before): argument order is the compiler's.
    const float sideZ = pick(2) ? 1.0f : -1.0f;
    const float sideX = pick(2) ? 1.0f : -1.0f;
    const Vec3 at(h.x * 0.35f * sideX, h.y, h.z * 0.3f * sideZ);
    if (pick(2)) roofKit.column(at, 0.9f, 1.8f, 8);
    else trim.box(at + Vec3(0, 0.5f, 0), Vec3(1.6f, 1.0f, 1.2f));
  }

  auto glassMat = Material::make("glass", style.glass);
  glassMat->setEmission(Vec3(style.glass) * 0.15f);
  // Windows, doors and trims lie flat on the walls: they shade nothing, so they stay out of the
  // shadow map, where their many small faces would cost the most.
  GameObject* facade = rt.createObject("Facade", house);
  auto* details =
      facade->addComponent<MeshRenderer>(combineKits("facade" + std::to_string(n), {&glass, &trim, &door}), nullptr);
  details->setMaterials({glassMat, Material::make("trim", style.trim), Material::make("door", style.door)});
  details->castShadows = false;
  GameObject* top = rt.createObject("Roof", house);
  auto* roofR = top->addComponent<MeshRenderer>(roofKit.mesh("roof" + std::to_string(n)), Material::make("roof", style.roofColour));
  // Between the chase camera and the dinosaur a house thins out, roof, walls and all.
  roofR->fadeInSightLine = details->fadeInSightLine = true;
  if (auto* r = house->getComponent<MeshRenderer>()) r->fadeInSightLine = true;
}

}  // namespace stomp
