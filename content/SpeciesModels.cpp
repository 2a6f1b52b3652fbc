#include "content/SpeciesModels.h"

#include <array>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "shell/Roster.h"

namespace stomp {

namespace {

enum class Plan { Theropod, Quadruped, Sauropod, Small };

struct SpeciesLook {
  Plan plan;
  float scale;
  Vec4 skin;
  Vec4 belly;
};

// One look per roster index: a body plan, a size and two colours.
SpeciesLook lookOf(int i) {
  static const std::array<Plan, kRosterSize> plans = {
      Plan::Theropod,  Plan::Quadruped, Plan::Small,     Plan::Quadruped, Plan::Sauropod,  Plan::Quadruped,
      Plan::Theropod,  Plan::Theropod,  Plan::Theropod,  Plan::Theropod,  Plan::Sauropod,  Plan::Small,
      Plan::Quadruped, Plan::Small,     Plan::Theropod,  Plan::Small,     Plan::Theropod,  Plan::Theropod,
      Plan::Quadruped, Plan::Quadruped, Plan::Quadruped, Plan::Small,     Plan::Quadruped, Plan::Quadruped,
      Plan::Theropod,  Plan::Theropod,  Plan::Quadruped, Plan::Theropod,  Plan::Small,     Plan::Theropod,
      Plan::Theropod,  Plan::Sauropod};
  const Plan p = plans[static_cast<size_t>(i)];
  const float scale = p == Plan::Sauropod ? 1.6f : p == Plan::Small ? 0.7f : 1.0f;
  const float hue = static_cast<float>((i * 37) % 32) / 32.0f;
  const Vec3 rgb = glm::clamp(Vec3(std::abs(hue * 6.0f - 3.0f) - 1.0f, 2.0f - std::abs(hue * 6.0f - 2.0f),
                                   2.0f - std::abs(hue * 6.0f - 4.0f)),
                              0.0f, 1.0f);
  const Vec3 skin = glm::mix(Vec3(0.35f, 0.45f, 0.25f), rgb, 0.55f);
  return {p, scale, Vec4(skin, 1.0f), Vec4(glm::mix(skin, Vec3(0.95f, 0.9f, 0.75f), 0.6f), 1.0f)};
}

GameObject* part(Runtime& rt, GameObject* parent, const char* name, const Vec3& size, const Vec3& at,
                 const std::shared_ptr<Material>& m) {
  GameObject* o = rt.createObject(name, parent);
  o->transform().setLocalPosition(at);
  o->addComponent<MeshRenderer>(Mesh::box(size), m);
  return o;
}

// Four legs under the body at (±x, ±z), named like a four-legged rig.
void fourLegs(Runtime& rt, GameObject* root, float x, float z, const Vec3& size, const std::shared_ptr<Material>& m) {
  static const char* names[4] = {"legFL", "legFR", "legBL", "legBR"};
  for (int k = 0; k < 4; ++k)
    part(rt, root, names[k], size, Vec3(k % 2 ? x : -x, size.y * 0.5f, k < 2 ? z : -z), m);
}

}  // namespace

GameObject* buildSpeciesModel(Runtime& rt, GameObject* parent, int rosterIndex) {
  const SpeciesLook look = lookOf(rosterIndex);
  auto skin = Material::make("skin" + std::to_string(rosterIndex), look.skin);
  auto belly = Material::make("belly" + std::to_string(rosterIndex), look.belly);
  auto dark = Material::make("eye", Vec4(0.08f, 0.06f, 0.05f, 1.0f));
  GameObject* model = rt.createObject("Model", parent);
  model->transform().setLocalScale(Vec3(look.scale));
  GameObject* root = rt.createObject("root", model);
  GameObject* body = nullptr;
  switch (look.plan) {
    case Plan::Theropod:
    case Plan::Small: {
      body = part(rt, root, "spine0", Vec3(1.4f, 1.3f, 2.6f), Vec3(0, 1.9f, 0), skin);
      GameObject* neck = part(rt, body, "neck0", Vec3(0.7f, 0.8f, 0.9f), Vec3(0, 0.6f, 1.5f), skin);
      GameObject* head = part(rt, neck, "head", Vec3(0.8f, 0.8f, 1.4f), Vec3(0, 0.4f, 0.8f), skin);
      part(rt, head, "jaw", Vec3(0.7f, 0.25f, 1.1f), Vec3(0, -0.45f, 0.1f), belly);
      part(rt, head, "eyeL", Vec3(0.12f), Vec3(-0.38f, 0.2f, 0.3f), dark);
      part(rt, head, "eyeR", Vec3(0.12f), Vec3(0.38f, 0.2f, 0.3f), dark);
      GameObject* tail = part(rt, body, "tail0", Vec3(0.8f, 0.7f, 1.6f), Vec3(0, 0.1f, -2.0f), skin);
      part(rt, tail, "tail1", Vec3(0.45f, 0.4f, 1.6f), Vec3(0, 0, -1.5f), skin);
      part(rt, body, "armL", Vec3(0.2f, 0.6f, 0.2f), Vec3(-0.6f, -0.5f, 1.0f), skin);
      part(rt, body, "armR", Vec3(0.2f, 0.6f, 0.2f), Vec3(0.6f, -0.5f, 1.0f), skin);
      part(rt, root, "legL", Vec3(0.45f, 1.4f, 0.6f), Vec3(-0.5f, 0.7f, -0.2f), skin);
      part(rt, root, "legR", Vec3(0.45f, 1.4f, 0.6f), Vec3(0.5f, 0.7f, -0.2f), skin);
      break;
    }
    case Plan::Quadruped: {
      body = part(rt, root, "spine0", Vec3(1.8f, 1.3f, 3.0f), Vec3(0, 1.4f, 0), skin);
      part(rt, body, "plates", Vec3(0.3f, 0.6f, 2.4f), Vec3(0, 0.9f, 0), belly);
      GameObject* head = part(rt, body, "head", Vec3(0.9f, 0.8f, 1.0f), Vec3(0, 0.0f, 1.9f), skin);
      part(rt, head, "horn", Vec3(0.15f, 0.15f, 0.6f), Vec3(0, 0.3f, 0.6f), belly);
      part(rt, head, "eyeL", Vec3(0.12f), Vec3(-0.43f, 0.2f, 0.2f), dark);
      part(rt, head, "eyeR", Vec3(0.12f), Vec3(0.43f, 0.2f, 0.2f), dark);
      part(rt, body, "tail0", Vec3(0.6f, 0.5f, 1.8f), Vec3(0, 0.1f, -2.2f), skin);
      fourLegs(rt, root, 0.7f, 1.0f, Vec3(0.45f, 0.9f, 0.45f), skin);
      break;
    }
    case Plan::Sauropod: {
      body = part(rt, root, "spine0", Vec3(2.0f, 1.6f, 3.4f), Vec3(0, 2.2f, 0), skin);
      GameObject* neck = part(rt, body, "neck0", Vec3(0.6f, 0.6f, 2.6f), Vec3(0, 1.2f, 2.4f), skin);
      neck->transform().setLocalEulerAngles(Vec3(-40, 0, 0));
      GameObject* head = part(rt, neck, "head", Vec3(0.7f, 0.6f, 1.0f), Vec3(0, 0.1f, 1.6f), skin);
      part(rt, head, "eyeL", Vec3(0.1f), Vec3(-0.33f, 0.15f, 0.2f), dark);
      part(rt, head, "eyeR", Vec3(0.1f), Vec3(0.33f, 0.15f, 0.2f), dark);
      part(rt, body, "tail0", Vec3(0.6f, 0.5f, 3.0f), Vec3(0, 0.2f, -3.0f), skin);
      fourLegs(rt, root, 0.8f, 1.2f, Vec3(0.6f, 1.5f, 0.6f), skin);
      break;
    }
  }
  return model;
}

float speciesScale(int rosterIndex) { return lookOf(rosterIndex).scale; }

}  // namespace stomp
