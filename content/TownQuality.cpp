#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "content/Content.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Terrain.h"
#include "shell/QualityScript.h"

namespace stomp {

namespace {

// Without a ground to measure, the band of countryside lies here.
constexpr float kDefaultOuter = 95.0f;
constexpr float kBandWidth = 22.0f;
// Decor groups, coarsest first: VeryLow hides all three, Low the first two, Medium the first.
constexpr int kDecorGroups = 3;

MeshRenderer* solid(Runtime& rt, GameObject* parent, const std::string& name, std::shared_ptr<Mesh> mesh,
                    const std::shared_ptr<Material>& mat, Vec3 pos, Vec3 scale = Vec3(1.0f)) {
  GameObject* o = rt.createObject(name, parent);
  o->transform().setLocalPosition(pos);
  o->transform().setLocalScale(scale);
  return o->addComponent<MeshRenderer>(std::move(mesh), mat);
}

}  // namespace

// The terrain of a town with its quality presets, and what the presets act on: trees, bushes
// and grass tufts drawn by the terrain's vegetation settings, and groups of small decor that
// the lower presets hide. They stand in the countryside between the street grid and the town
// wall, so they never block a road. Laid out from the town's own seed: a town looks the same
// every time.
void buildTownQuality(Runtime& rt, int town) {
  std::mt19937 gen(0x5eed0u + static_cast<uint32_t>(town) * 7919u);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // The ground, made just before, reaches to the wall; keep two metres off it.
  float outer = kDefaultOuter;
  if (GameObject* g = rt.find("Ground"))
    if (auto* r = g->getComponent<MeshRenderer>(); r && r->sharedMesh()) outer = r->bounds().extents.x - 2.0f;
  const float inner = outer - kBandWidth;
  // A point of the square band inner … outer around the town centre.
  auto band = [&] {
    for (;;) {
      // One draw a statement (last one first, as before): argument order is the compiler's.
      const float pz = (unit(gen) * 2.0f - 1.0f) * outer;
      const float px = (unit(gen) * 2.0f - 1.0f) * outer;
      const Vec3 p(px, 0.0f, pz);
      if (std::max(std::abs(p.x), std::abs(p.z)) >= inner) return p;
    }
  };

  GameObject* terrainObj = rt.createObject("Terrain");
  terrainObj->setLayer(8);
  auto* terrain = terrainObj->addComponent<Terrain>();
  auto* quality = terrainObj->addComponent<QualityScript>();

  // Shared geometry and colours: hundreds of renderers, a handful of meshes.
  auto trunkMesh = Mesh::cylinder(0.35f, 3.0f, 8);
  auto crownMesh = Mesh::sphere(1.8f, 10, 6);
  auto bushMesh = Mesh::sphere(0.8f, 8, 5);
  auto tuftMesh = Mesh::cylinder(0.25f, 0.5f, 5);
  auto trunk = Material::make("trunk", Vec4(0.42f, 0.28f, 0.16f, 1));
  auto crown = Material::make("crown", Vec4(0.17f, 0.45f + 0.04f * static_cast<float>(town % 4), 0.19f, 1));
  auto bush = Material::make("bush", Vec4(0.24f, 0.52f, 0.2f, 1));
  auto tuft = Material::make("tuft", Vec4(0.45f, 0.7f, 0.3f, 1));

  GameObject* trees = rt.createObject("Trees", terrainObj);
  for (int i = 0; i < 60; ++i) {
    const Vec3 at = band();
    const float s = 0.8f + 0.5f * unit(gen);
    GameObject* tree = rt.createObject("Tree" + std::to_string(i), trees);
    tree->transform().setLocalPosition(at);
    tree->transform().setLocalScale(Vec3(s));
    // Thinned out when they stand between the chase camera and the dinosaur, as the street trees are.
    for (MeshRenderer* r : {solid(rt, tree, "Trunk", trunkMesh, trunk, Vec3(0, 1.5f, 0)),
                            solid(rt, tree, "Crown", crownMesh, crown, Vec3(0, 3.8f, 0))}) {
      r->fadeInSightLine = true;
      terrain->addTree(*r);
    }
  }
  GameObject* details = rt.createObject("Details", terrainObj);
  for (int i = 0; i < 50; ++i) {
    const Vec3 at = band();
    terrain->addDetail(*solid(rt, details, "Bush" + std::to_string(i), bushMesh, bush, at + Vec3(0, 0.4f, 0),
                              Vec3(1.0f, 0.7f + 0.4f * unit(gen), 1.0f)));
  }
  for (int i = 0; i < 220; ++i) {
    const Vec3 at = band();
    terrain->addDetail(*solid(rt, details, "Grass" + std::to_string(i), tuftMesh, tuft, at + Vec3(0, 0.25f, 0)));
  }

  // Decor the presets switch off: rocks, flower boxes and fence posts.
  auto rock = Material::make("rock", Vec4(0.55f, 0.55f, 0.52f, 1));
  auto flowers = Material::make("flowers", Vec4(0.9f, 0.45f, 0.6f, 1));
  auto fence = Material::make("fence", Vec4(0.85f, 0.8f, 0.7f, 1));
  auto rockMesh = Mesh::box(Vec3(1.2f, 0.7f, 0.9f));
  auto boxMesh = Mesh::box(Vec3(1.4f, 0.5f, 0.5f));
  auto postMesh = Mesh::box(Vec3(0.2f, 1.1f, 0.2f));
  GameObject* decor[kDecorGroups];
  for (int g = 0; g < kDecorGroups; ++g) {
    decor[g] = rt.createObject("Decor" + std::to_string(g), terrainObj);
    for (int i = 0; i < 24; ++i) {
      const Vec3 at = band();
      switch (g) {
        case 0: solid(rt, decor[g], "Rock", rockMesh, rock, at + Vec3(0, 0.35f, 0)); break;
        case 1: solid(rt, decor[g], "FlowerBox", boxMesh, flowers, at + Vec3(0, 0.25f, 0)); break;
        default: solid(rt, decor[g], "FencePost", postMesh, fence, at + Vec3(0, 0.55f, 0)); break;
      }
    }
  }
  QualityPreset* presets[] = {&quality->verylow, &quality->low, &quality->medium};
  for (int level = 0; level < 3; ++level)
    for (int g = 0; g < kDecorGroups - level; ++g) presets[level]->HideObjects[static_cast<size_t>(g)] = decor[g];
}

}  // namespace stomp
