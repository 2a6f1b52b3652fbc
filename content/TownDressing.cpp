/*
 * Turns a town's street grid into static scenery and sets its sky, light and fog. Boxes, panels
 * and trees are first collected in ModelKits, one set per block, and then merged into meshes whose
 * material slots follow the order of the kits. buildTownDressing also reads the scene: house
 * positions decide where gardens go, and tags decide who gets a blob shadow, so houses, characters
 * and props must already be placed. dressStraightRoad does the same job for a single stretch of
 * road without a grid. Both colour tables have six rows, and the town index is clamped to them.
 */
#include "content/TownDressing.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "content/ModelKit.h"
#include "platform/core/GameObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

// Guide: the street furniture of a town is gathered into a handful of static renderers per
// block (one mesh per kind, one draw per material) under "StreetDressing", so it costs a few
// draws however many lamps and kerbs there are, and a block out of view is culled whole. None
// of it has a collider: the dinosaur, the pedestrians and the cars move exactly as on the bare
// grid.

namespace stomp {

namespace {

// The table rows fill these fields by position, so reordering the fields changes what the numbers
// mean. sunDirection need not have unit length; it is normalised when applied.
struct Atmosphere {
  Vec3 zenith, horizon, sun, skyLight, groundLight;
  Vec3 sunDirection;
};

// Bright midday everywhere; each town has its own tint of sky and bounce light.
const Atmosphere kAtmospheres[6] = {
    {{0.33f, 0.60f, 0.92f}, {0.80f, 0.89f, 0.97f}, {1.00f, 0.95f, 0.84f}, {0.50f, 0.56f, 0.66f}, {0.40f, 0.40f, 0.30f},
     {-0.45f, -1.0f, 0.55f}},
    {{0.28f, 0.55f, 0.90f}, {0.78f, 0.88f, 0.96f}, {1.00f, 0.97f, 0.90f}, {0.50f, 0.58f, 0.70f}, {0.38f, 0.40f, 0.34f},
     {-0.50f, -1.0f, 0.40f}},
    {{0.40f, 0.62f, 0.90f}, {0.93f, 0.88f, 0.78f}, {1.00f, 0.92f, 0.78f}, {0.54f, 0.54f, 0.60f}, {0.50f, 0.42f, 0.30f},
     {-0.35f, -1.0f, 0.60f}},
    {{0.30f, 0.56f, 0.85f}, {0.76f, 0.86f, 0.90f}, {0.98f, 0.95f, 0.85f}, {0.46f, 0.54f, 0.62f}, {0.32f, 0.38f, 0.26f},
     {-0.55f, -1.0f, 0.45f}},
    {{0.36f, 0.58f, 0.86f}, {0.82f, 0.86f, 0.92f}, {1.00f, 0.96f, 0.88f}, {0.50f, 0.54f, 0.62f}, {0.38f, 0.38f, 0.36f},
     {-0.40f, -1.0f, 0.50f}},
    {{0.25f, 0.62f, 0.95f}, {0.85f, 0.93f, 0.98f}, {1.00f, 0.96f, 0.86f}, {0.52f, 0.58f, 0.68f}, {0.45f, 0.44f, 0.36f},
     {-0.45f, -1.0f, 0.65f}},
};

struct StreetColours {
  Vec4 pavement, kerb, marking, lampPost, lampLight, trunk, crown, fence, flowers, bench;
};
// Rows use the same town index as kAtmospheres, and the ten colours follow the field order of
// StreetColours.
const StreetColours kStreet[6] = {
    {{0.78f, 0.76f, 0.72f, 1}, {0.92f, 0.92f, 0.90f, 1}, {0.97f, 0.97f, 0.95f, 1}, {0.20f, 0.25f, 0.22f, 1},
     {1.0f, 0.95f, 0.75f, 1}, {0.45f, 0.30f, 0.18f, 1}, {0.30f, 0.62f, 0.25f, 1}, {0.98f, 0.98f, 0.96f, 1},
     {0.95f, 0.40f, 0.55f, 1}, {0.55f, 0.35f, 0.20f, 1}},
    {{0.80f, 0.80f, 0.80f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.98f, 0.98f, 0.98f, 1}, {0.15f, 0.25f, 0.45f, 1},
     {1.0f, 0.97f, 0.85f, 1}, {0.45f, 0.32f, 0.20f, 1}, {0.28f, 0.58f, 0.30f, 1}, {0.90f, 0.92f, 0.96f, 1},
     {0.95f, 0.85f, 0.30f, 1}, {0.30f, 0.40f, 0.60f, 1}},
    {{0.86f, 0.76f, 0.60f, 1}, {0.92f, 0.86f, 0.74f, 1}, {0.98f, 0.92f, 0.70f, 1}, {0.35f, 0.25f, 0.18f, 1},
     {1.0f, 0.90f, 0.65f, 1}, {0.50f, 0.38f, 0.22f, 1}, {0.45f, 0.60f, 0.25f, 1}, {0.70f, 0.55f, 0.38f, 1},
     {0.95f, 0.50f, 0.25f, 1}, {0.60f, 0.42f, 0.25f, 1}},
    {{0.70f, 0.70f, 0.66f, 1}, {0.85f, 0.85f, 0.82f, 1}, {0.96f, 0.96f, 0.92f, 1}, {0.22f, 0.20f, 0.18f, 1},
     {1.0f, 0.92f, 0.70f, 1}, {0.40f, 0.26f, 0.15f, 1}, {0.18f, 0.45f, 0.22f, 1}, {0.55f, 0.40f, 0.25f, 1},
     {0.85f, 0.30f, 0.35f, 1}, {0.45f, 0.30f, 0.18f, 1}},
    {{0.72f, 0.72f, 0.74f, 1}, {0.88f, 0.88f, 0.90f, 1}, {0.98f, 0.90f, 0.35f, 1}, {0.18f, 0.18f, 0.20f, 1},
     {1.0f, 0.96f, 0.85f, 1}, {0.40f, 0.30f, 0.20f, 1}, {0.28f, 0.55f, 0.28f, 1}, {0.30f, 0.32f, 0.36f, 1},
     {0.90f, 0.35f, 0.30f, 1}, {0.25f, 0.35f, 0.30f, 1}},
    {{0.90f, 0.86f, 0.78f, 1}, {0.98f, 0.98f, 0.96f, 1}, {0.98f, 0.98f, 0.98f, 1}, {0.95f, 0.95f, 0.95f, 1},
     {1.0f, 0.95f, 0.80f, 1}, {0.50f, 0.36f, 0.22f, 1}, {0.30f, 0.66f, 0.36f, 1}, {0.98f, 0.98f, 0.98f, 1},
     {1.00f, 0.55f, 0.70f, 1}, {0.30f, 0.65f, 0.80f, 1}},
};

constexpr float kPavementWidth = 2.2f;
constexpr float kPavementHeight = 0.12f;
constexpr float kRoadTop = 0.04f;

// Builds a seven-sided tree standing on `at`, with all its dimensions multiplied by `s`. A
// conifer's two cones start at 1.2s and 2.5s and peak at 3.4s and 4.7s, so the upper one sits
// inside the lower. A round crown is widest at 2.95s and ends at 3.9s.
void tree(ModelKit& trunk, ModelKit& crown, const Vec3& at, float s, bool conifer) {
  trunk.column(at, 0.18f * s, 1.6f * s, 6);
  const Vec3 c = at + Vec3(0, (conifer ? 1.2f : 2.6f) * s, 0);
  const int n = 7;
  const float r = (conifer ? 1.3f : 1.5f) * s;
  for (int i = 0; i < n; ++i) {
    const float a0 = 6.2831853f * static_cast<float>(i) / n, a1 = 6.2831853f * static_cast<float>(i + 1) / n;
    const Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
    // Points through the middle of the sector and serves as the facing direction of its sides.
    // This needs at least three sectors: with two, d0 and d1 cancel out and there is nothing to
    // normalise.
    const Vec3 out = glm::normalize(d0 + d1);
    if (conifer) {
      // Two stacked cones.
      for (int tier = 0; tier < 2; ++tier) {
        const Vec3 b = c + Vec3(0, 1.3f * s * static_cast<float>(tier), 0);
        const float rr = r * (1.0f - 0.3f * static_cast<float>(tier));
        crown.tri(b + d0 * rr, b + d1 * rr, b + Vec3(0, 2.2f * s, 0), out + Vec3(0, 0.5f, 0));
        crown.tri(b + d0 * rr, b + d1 * rr, b, Vec3(0, -1, 0));
      }
    } else {
      const Vec3 top = c + Vec3(0, 1.3f * s, 0), bottom = c - Vec3(0, 0.9f * s, 0);
      const Vec3 u0 = c + Vec3(0, 0.35f * s, 0) + d0 * r, u1 = c + Vec3(0, 0.35f * s, 0) + d1 * r;
      const Vec3 l0 = c - Vec3(0, 0.3f * s, 0) + d0 * r * 0.9f, l1 = c - Vec3(0, 0.3f * s, 0) + d1 * r * 0.9f;
      crown.tri(u0, u1, top, out + Vec3(0, 1, 0));
      crown.quad(l0, l1, u1, u0, out);
      crown.tri(l0, l1, bottom, out - Vec3(0, 1, 0));
    }
  }
}

// A street lamp on the pavement at `at`, its arm reaching towards the road along `toRoad`.
void lamp(ModelKit& post, ModelKit& light, const Vec3& at, const Vec3& toRoad) {
  post.column(at, 0.09f, 4.4f, 6);
  const Vec3 arm = at + Vec3(0, 4.3f, 0) + toRoad * 0.6f;
  // `toRoad` must be a unit vector along x or z. The sum then gives 1.2 along it and 0.1 across:
  // (-1, 0, 0) yields a box of (1.2, 0.1, 0.1). Centred 0.6 out, the arm runs from the post to
  // 1.2, and the light hangs near its end at 1.15.
  post.box(arm, glm::abs(toRoad) * 1.2f + (Vec3(1.0f) - glm::abs(toRoad)) * Vec3(0.1f, 0.0f, 0.1f) + Vec3(0, 0.1f, 0));
  light.box(arm + toRoad * 0.55f - Vec3(0, 0.12f, 0), Vec3(0.45f, 0.18f, 0.45f), true);
}

// A picket fence round a rectangle (centre, half sizes), open on one side for a gate.
void fence(ModelKit& kit, const Vec3& c, float hx, float hz) {
  const Vec3 corners[4] = {c + Vec3(-hx, 0, -hz), c + Vec3(hx, 0, -hz), c + Vec3(hx, 0, hz), c + Vec3(-hx, 0, hz)};
  for (int s = 0; s < 4; ++s) {
    const Vec3 a = corners[s], b = corners[(s + 1) % 4];
    const float len = glm::length(b - a);
    // Both half sizes must be above zero, because a side without length would divide by zero here.
    const Vec3 dir = (b - a) / len;
    // A side 10 long gives 8 intervals, so posts stand 1.25 apart. The minimum of 2 keeps short
    // sides from dividing by zero below.
    const int posts = std::max(2, static_cast<int>(len / 1.2f));
    for (int p = 0; p <= posts; ++p) {
      const float t = static_cast<float>(p) / static_cast<float>(posts);
      if (s == 0 && std::abs(t - 0.5f) < 0.12f) continue;  // the gate
      kit.box(glm::mix(a, b, t) + Vec3(0, 0.45f, 0), Vec3(0.12f, 0.9f, 0.12f));
    }
    const Vec3 mid = (a + b) * 0.5f;
    // The same axis trick as the lamp's arm: full length along the side, 0.06 across it.
    const Vec3 size = glm::abs(dir) * len + (Vec3(1.0f) - glm::abs(dir)) * Vec3(0.06f, 0.0f, 0.06f);
    for (float y : {0.35f, 0.7f}) kit.box(mid + Vec3(0, y, 0), size + Vec3(0, 0.08f, 0));
  }
}

// Trees are merged into their block's mesh and have no object of their own, so a shadow needs a
// separate one, placed in world space.
void blob(Runtime& rt, GameObject* parent, const Vec3& at, float radius) {
  GameObject* o = rt.createObject("BlobShadow", parent);
  o->transform().setPosition(at);
  o->addComponent<BlobShadow>(radius);
}

}  // namespace

// Town indices outside 0 to 5 use the nearest row.
void applyTownAtmosphere(Runtime& rt, int town) {
  const Atmosphere& a = kAtmospheres[static_cast<size_t>(std::clamp(town, 0, 5))];
  RenderSettings& rs = RenderSettings::of(rt);
  // `rs` is a reference, so this resets the live settings. Without it, values that are not set
  // below would carry over from the previous scene.
  rs = RenderSettings();
  rs.skyGradient = true;
  rs.skyColor = Vec4(a.zenith, 1.0f);
  rs.skyHorizonColor = Vec4(a.horizon, 1.0f);
  rs.sunColor = a.sun;
  rs.sunDirection = glm::normalize(a.sunDirection);
  rs.ambientColor = a.skyLight;
  rs.hemisphericAmbient = true;
  rs.groundAmbientColor = a.groundLight;
  // The far edge of the view melts into the horizon, whatever the quality's far plane.
  rs.fog = true;
  rs.fogColor = a.horizon;
  rs.fogToFarPlane = true;
}

// Dresses a road that runs along z, centred on x = 0, from z0 to z1. With a width of 8 the kerb
// covers 4 to 4.22 on either side, the pavement 4 to 6.2, and the lamps stand at 4.6 facing
// inwards. lampEvery must be positive, or the lamp loop never reaches z1.
void dressStraightRoad(Runtime& rt, GameObject* parent, int town, float width, float roadTop, float z0, float z1,
                       float firstLamp, float lampEvery) {
  const StreetColours& col = kStreet[static_cast<size_t>(std::clamp(town, 0, 5))];
  ModelKit pave, kerb, mark, post, light;
  const float rw = width * 0.5f, pw = kPavementWidth, ph = kPavementHeight, kw = 0.22f, kh = ph + 0.04f;
  const float len = z1 - z0, cz = (z0 + z1) * 0.5f;
  for (const float side : {-1.0f, 1.0f}) {
    pave.box(Vec3(side * (rw + pw * 0.5f), ph * 0.5f, cz), Vec3(pw, ph, len));
    kerb.box(Vec3(side * (rw + kw * 0.5f), kh * 0.5f, cz), Vec3(kw, kh, len));
    for (float z = firstLamp; z < z1; z += lampEvery)
      lamp(post, light, Vec3(side * (rw + 0.6f), ph, z), Vec3(-side, 0, 0));
  }
  // Dashes are 2 long with gaps of 2.5, and one that would not fit whole is dropped: from 0 to 12
  // they cover 2 to 4 and 6.5 to 8.5.
  for (float z = z0 + 2.0f; z + 2.0f < z1; z += 4.5f)
    mark.panel(Vec3(0, roadTop + 0.006f, z + 1.0f), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec2(2.0f, 0.18f));
  auto glow = Material::make("lampLight", col.lampLight);
  glow->setEmission(Vec3(col.lampLight) * 0.5f);
  GameObject* o = rt.createObject("RoadDressing", parent);
  // The kits are listed in the order of the materials set below; change both lists together.
  auto* r = o->addComponent<MeshRenderer>(combineKits("RoadDressing", {&pave, &kerb, &mark, &post, &light}), nullptr);
  // A shade darker than the towns': the menu's white labels stand over these pavements.
  const Vec4 shade(0.72f, 0.72f, 0.72f, 1.0f);
  r->setMaterials({Material::make("pavement", col.pavement * shade), Material::make("kerb", col.kerb * shade),
                   Material::make("marking", col.marking), Material::make("lampPost", col.lampPost), glow});
}

// Works in passes: pavements and lamps, road markings, gardens, merging into renderers, then
// shadow settings. The generator depends on the town alone, but plots with a house take no draws,
// so adding or removing a house also changes the gardens that come after it.
void buildTownDressing(Runtime& rt, int town, const StreetGrid& grid) {
  applyTownAtmosphere(rt, town);
  const StreetColours& col = kStreet[static_cast<size_t>(std::clamp(town, 0, 5))];
  std::mt19937 gen(0xd7e55u + static_cast<uint32_t>(town) * 131u);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  GameObject* root = rt.createObject("StreetDressing");
  const float rw = grid.roadWidth * 0.5f;
  const int n = grid.blocks;
  // One set of kits per block; a marking belongs to the block nearest to it.
  struct Chunk {
    ModelKit pave, kerb, mark, post, light, trunk, crown, fences, flowers;
  };
  // Stored as bx * n + bz; chunkAt and the block loops must agree on this.
  std::vector<Chunk> chunks(static_cast<size_t>(n * n));
  const auto chunkAt = [&](const Vec3& p) -> Chunk& {
    const auto cell = [&](float v) {
      // With five blocks of 40 and half() at 100, a point at -102 gives -1 and one at 100 gives 5.
      // The clamp brings them to 0 and 4, so markings on the outer roads join the border blocks.
      return std::clamp(static_cast<int>(std::floor((v + grid.half()) / grid.blockSize)), 0, n - 1);
    };
    return chunks[static_cast<size_t>(cell(p.x) * n + cell(p.z))];
  };

  // Pavements and kerbs ring every block.
  for (int bx = 0; bx < n; ++bx)
    for (int bz = 0; bz < n; ++bz) {
      // The block's own ground, without the halves of the roads around it: lines at -20 and 20
      // with a road 8 wide leave -16 to 16.
      const float x0 = grid.line(bx) + rw, x1 = grid.line(bx + 1) - rw;
      const float z0 = grid.line(bz) + rw, z1 = grid.line(bz + 1) - rw;
      const float cx = (x0 + x1) * 0.5f, cz = (z0 + z1) * 0.5f, sx = x1 - x0, sz = z1 - z0;
      Chunk& ch = chunks[static_cast<size_t>(bx * n + bz)];
      ModelKit &pave = ch.pave, &kerb = ch.kerb, &post = ch.post, &light = ch.light;
      const float pw = kPavementWidth, ph = kPavementHeight;
      pave.box(Vec3(cx, ph * 0.5f, z0 + pw * 0.5f), Vec3(sx, ph, pw));
      pave.box(Vec3(cx, ph * 0.5f, z1 - pw * 0.5f), Vec3(sx, ph, pw));
      // Shortened by a strip's width at both ends, since the two strips above already fill the
      // corners; full-length strips would overlap there and flicker.
      pave.box(Vec3(x0 + pw * 0.5f, ph * 0.5f, cz), Vec3(pw, ph, sz - 2 * pw));
      pave.box(Vec3(x1 - pw * 0.5f, ph * 0.5f, cz), Vec3(pw, ph, sz - 2 * pw));
      // The kerb shares its ground with the pavement's outer edge, so it has to stand 0.04 higher
      // to be seen.
      const float kw = 0.22f, kh = ph + 0.04f;
      kerb.box(Vec3(cx, kh * 0.5f, z0 + kw * 0.5f), Vec3(sx, kh, kw));
      kerb.box(Vec3(cx, kh * 0.5f, z1 - kw * 0.5f), Vec3(sx, kh, kw));
      kerb.box(Vec3(x0 + kw * 0.5f, kh * 0.5f, cz), Vec3(kw, kh, sz - 2 * kw));
      kerb.box(Vec3(x1 - kw * 0.5f, kh * 0.5f, cz), Vec3(kw, kh, sz - 2 * kw));
      // A lamp at each corner of the block, on the pavement.
      const float in = 0.6f;
      // The four lamps face -x, -z, +x and +z in turn, one to each road around the block.
      lamp(post, light, Vec3(x0 + in, ph, z0 + in), Vec3(-1, 0, 0));
      lamp(post, light, Vec3(x1 - in, ph, z0 + in), Vec3(0, 0, -1));
      lamp(post, light, Vec3(x1 - in, ph, z1 - in), Vec3(1, 0, 0));
      lamp(post, light, Vec3(x0 + in, ph, z1 - in), Vec3(0, 0, 1));
    }

  // Dashed centre lines between the crossings, and zebra crossings at each end.
  const float y = kRoadTop + 0.006f;
  for (int line = 0; line <= n; ++line)
    for (int seg = 0; seg < n; ++seg) {
      // Each pass handles two roads, one along x and one along z, at the same offset c. The range
      // a to b leaves out the crossings.
      const float c = grid.line(line);
      const float a = grid.line(seg) + rw, b = grid.line(seg + 1) - rw;
      for (int axis = 0; axis < 2; ++axis) {
        auto at = [&](float along, float across) {
          return axis == 0 ? Vec3(along, y, c + across) : Vec3(c + across, y, along);
        };
        const Vec3 alongDir = axis == 0 ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
        // The margins keep dashes clear of the zebra stripes. From -16 to 16 the first dash starts
        // at -12 and the last ends at 12.5, while the stripes lie within 2.5 of either end.
        for (float s = a + 4.0f; s + 2.0f < b - 3.0f; s += 4.5f) {
          const Vec3 p = at(s + 1.0f, 0.0f);
          chunkAt(p).mark.panel(p, Vec3(0, 1, 0), alongDir, Vec2(2.0f, 0.18f));
        }
        for (const float end : {a + 1.4f, b - 1.4f})
          for (int k = 0; k < 5; ++k) {
            // On a road 8 wide the stripes fall at -3, -1.5, 0, 1.5 and 3. The count and step are
            // fixed, so another width needs new ones to stay centred.
            const Vec3 p = at(end, -rw + 1.0f + 1.5f * static_cast<float>(k));
            chunkAt(p).mark.panel(p, Vec3(0, 1, 0), alongDir, Vec2(2.2f, 0.55f));
          }
      }
    }

  // Gardens where a block's corner has no house: a fence, a tree or two and flowers.
  std::vector<Vec3> houses;
  for (GameObject* o : rt.allObjects())
    if (o->compareTag("Rigid") && o->name().rfind("House", 0) == 0) houses.push_back(o->transform().position());
  const bool conifers = town == 3;
  GameObject* shadows = rt.createObject("BlobShadows", root);
  for (int bx = 0; bx < n; ++bx)
    for (int bz = 0; bz < n; ++bz) {
      const Vec3 centre(grid.line(bx) + grid.blockSize * 0.5f, 0, grid.line(bz) + grid.blockSize * 0.5f);
      // With 40-unit blocks and roads of 8 this is 28. Plot centres then lie 7 from the middle and
      // fences reach 5.6 around them, from 1.4 to 12.6, which stays inside the pavement at 13.8.
      const float inner = grid.blockSize - grid.roadWidth - 4.0f;
      Chunk& ch = chunks[static_cast<size_t>(bx * n + bz)];
      ModelKit &trunk = ch.trunk, &crown = ch.crown, &fences = ch.fences, &flowers = ch.flowers;
      if (bx == n / 2 && bz == n / 2) {
        // The square where the dinosaur starts: trees in its corners only, the middle free.
        for (int q = 0; q < 4; ++q) {
          const Vec3 at = centre + Vec3((q % 2 ? 0.4f : -0.4f) * inner, 0, (q < 2 ? 0.4f : -0.4f) * inner);
          tree(trunk, crown, at, 1.0f, conifers);
          blob(rt, shadows, at, 1.6f);
        }
        continue;
      }
      for (int q = 0; q < 4; ++q) {
        const Vec3 at = centre + Vec3((q % 2 ? 0.25f : -0.25f) * inner, 0, (q < 2 ? 0.25f : -0.25f) * inner);
        // A plot counts as built when a house stands within 1 unit of its centre on both axes, so
        // the 0.25 offsets must match where houses are placed.
        const bool built = std::any_of(houses.begin(), houses.end(), [&](const Vec3& h) {
          return std::abs(h.x - at.x) < 1.0f && std::abs(h.z - at.z) < 1.0f;
        });
        if (built) continue;
        const float half = inner * 0.2f;
        fence(fences, at, half, half);
        // A draw below 0.5 gives one tree, a higher one gives two. Their offsets stay within half
        // of `half`, so the trunks stand inside the fence.
        const int trees = 1 + static_cast<int>(unit(gen) * 2.0f);
        for (int t = 0; t < trees; ++t) {
          // One draw a statement (last one first, as before): argument order is the compiler's.
          const float dz = (unit(gen) - 0.5f) * half;
          const float dx = (unit(gen) - 0.5f) * half;
          const Vec3 p = at + Vec3(dx, 0, dz);
          const float s = 0.8f + 0.4f * unit(gen);
          // In the conifer town the test stops at `conifers` and takes no draw, so reordering it
          // would change that town's gardens.
          tree(trunk, crown, p, s, conifers || unit(gen) < 0.25f);
          blob(rt, shadows, p, 1.5f * s);
        }
        flowers.box(at + Vec3(0, 0.15f, half * 0.7f), Vec3(half * 1.4f, 0.3f, 0.5f));
      }
    }

  auto mat = [&](const char* name, const Vec4& c) { return Material::make(name, c); };
  auto glow = mat("lampLight", col.lampLight);
  glow->setEmission(Vec3(col.lampLight) * 0.5f);
  const auto pavement = mat("pavement", col.pavement), kerbMat = mat("kerb", col.kerb), marking = mat("marking", col.marking);
  const auto lampPost = mat("lampPost", col.lampPost), trunkMat = mat("trunk", col.trunk);
  const auto crownMat = mat("crown", col.crown), fenceMat = mat("fence", col.fence), flowerMat = mat("flowers", col.flowers);
  // kits[i] is drawn with mats[i]. The materials are made once and shared by the blocks, so
  // altering one alters it across the town.
  struct Part {
    const char* name;
    std::vector<const ModelKit*> kits;
    std::vector<std::shared_ptr<Material>> mats;
    bool casts;
  };
  for (int bx = 0; bx < n; ++bx)
    for (int bz = 0; bz < n; ++bz) {
      const Chunk& ch = chunks[static_cast<size_t>(bx * n + bz)];
      const std::string block = "Block" + std::to_string(bx) + "_" + std::to_string(bz);
      GameObject* holder = rt.createObject(block, root);
      const Part parts[] = {
          {"Pavements", {&ch.pave, &ch.kerb}, {pavement, kerbMat}, false},
          {"RoadMarkings", {&ch.mark}, {marking}, false},
          {"StreetLamps", {&ch.post, &ch.light}, {lampPost, glow}, true},
          {"Gardens", {&ch.trunk, &ch.crown, &ch.fences, &ch.flowers}, {trunkMat, crownMat, fenceMat, flowerMat}, true},
      };
      for (const Part& p : parts) {
        // A part is left out only when all its kits are empty, such as the gardens of a block with
        // a house on every plot. Otherwise the full kit and material lists go in together, in
        // matching order.
        if (std::all_of(p.kits.begin(), p.kits.end(), [](const ModelKit* k) { return k->empty(); })) continue;
        GameObject* o = rt.createObject(p.name, holder);
        auto* r = o->addComponent<MeshRenderer>(combineKits(block + p.name, p.kits), nullptr);
        r->setMaterials(p.mats);
        r->castShadows = p.casts;
        r->fadeInSightLine = p.casts;  // lamps and trees, not what lies on the ground
      }
    }
  // The ground and the roads under everything receive shadows but cast none worth a pass.
  for (GameObject* o : rt.allObjects())
    if (o->name() == "Ground" || o->name().rfind("Road", 0) == 0)
      if (auto* r = o->getComponent<MeshRenderer>()) r->castShadows = false;

  // Blob shadows (drawn only where the quality has no shadow map) under the dinosaurs, the
  // pedestrians (on the body that hides when they fall) and the loose props.
  for (GameObject* o : rt.allObjects()) {
    if (o->compareTag("Player")) {
      const auto* cc = o->getComponent<CharacterController>();
      // The shadow follows the controller's width, so a radius of 1 gives 1.6; a player without a
      // controller gets 1.5.
      o->addComponent<BlobShadow>(cc ? cc->radius * 1.6f : 1.5f);
    } else if (o->compareTag("male") || o->compareTag("female")) {
      if (Transform* body = o->transform().find("Body")) body->gameObject().addComponent<BlobShadow>(0.55f);
    } else if (o->compareTag("wood") || o->compareTag("voda") || o->compareTag("exploze")) {
      o->addComponent<BlobShadow>(0.9f);
    }
  }
}

}  // namespace stomp
