#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "ambient/Bird.h"
#include "ambient/CameraBehaviors.h"
#include "ambient/ScrollingUVs.h"
#include "ambient/Swarm.h"
#include "ambient/SwarmCenter.h"
#include "content/TownLife.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/BodyRig.h"
#include "platform/animation/Clips.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "rampage/voda.h"

namespace stomp {

namespace {

// Wings drawn in and swept back: the stoop of a diving gull.
void diveWings(const BodyRig& rig, float phase, Pose& pose) {
  for (BoneRole side : {BoneRole::RightWing, BoneRole::LeftWing}) {
    const float sign = side == BoneRole::RightWing ? 1.0f : -1.0f;
    const auto& chain = rig.chain(side);
    for (size_t k = 0; k < chain.size(); ++k) {
      const float sweep = k == 0 ? 30.0f : 25.0f;
      const float droop = (k == 0 ? -12.0f : 8.0f) + 2.0f * std::sin(6.2831853f * phase);
      pose.rotation[static_cast<size_t>(chain[k])] =
          angleAxis(sign * sweep, Vec3(0, 1, 0)) * angleAxis(sign * droop, Vec3(0, 0, 1));
    }
  }
}

// Glide, flap or dive, then back through the tagged state, where a new variant is picked.
std::shared_ptr<AnimatorController> birdController() {
  auto c = std::make_shared<AnimatorController>();
  c->addInt("AnimNum");
  auto& l = c->layer(0);
  const int pick = l.addState("Bird|Pick", 0.2f, false, clips::glide(), "NewAnim");
  const char* names[3] = {"Bird|Glide", "Bird|Flap", "Bird|Dive"};
  const ClipGenerator motions[3] = {clips::glide(), clips::fly(5.0f), diveWings};
  for (int v = 0; v < 3; ++v) {
    const int s = l.addState(names[v], 1.5f + 0.5f * static_cast<float>(v), false, motions[v]);
    l.addTransition(pick, s).when("AnimNum", Cond::Equals, static_cast<float>(v)).exitAt(1.0f).blend(0.1f);
    l.addTransition(s, pick).exitAt(1.0f).blend(0.1f);
  }
  c->finish();
  return c;
}

// Triangles with flat normals, gathered and then made into a mesh.
struct Facets {
  std::vector<Vec3> points, normals;
  std::vector<uint32_t> indices;

  // Wound to face `outward`.
  void triangle(const Vec3& a, Vec3 b, Vec3 c, const Vec3& outward) {
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, outward) < 0.0f) {
      std::swap(b, c);
      n = -n;
    }
    n = glm::normalize(n);
    for (const Vec3& p : {a, b, c}) {
      indices.push_back(static_cast<uint32_t>(points.size()));
      points.push_back(p);
      normals.push_back(n);
    }
  }
  // A flat piece seen from above and below: the wings and tail have no thickness.
  void sheet(std::initializer_list<Vec3> outline) {
    const std::vector<Vec3> p(outline);
    for (size_t i = 1; i + 1 < p.size(); ++i)
      for (float up : {1.0f, -1.0f}) triangle(p[0], p[i], p[i + 1], Vec3(0, up, 0));
  }
  std::shared_ptr<Mesh> mesh(const char* name) const {
    auto m = std::make_shared<Mesh>(name);
    m->setGeometry(points, indices, normals);
    return m;
  }
};

// A gull facing +z, wings along x. The body (white, with a yellow beak) hangs on the root
// bone; each wing is an inner panel on "wing0" and a swept outer panel with a black tip on
// "wing1", so the shared wing clips beat, ripple and fold them.
struct BirdLook {
  std::shared_ptr<Mesh> body, inner[2], outer[2];
  std::shared_ptr<Material> white = Material::make("birdWhite", Vec4(0.93f, 0.93f, 0.9f, 1));
  std::shared_ptr<Material> grey = Material::make("birdGrey", Vec4(0.58f, 0.62f, 0.68f, 1));
  std::shared_ptr<Material> black = Material::make("birdWingTip", Vec4(0.1f, 0.1f, 0.12f, 1));
  std::shared_ptr<Material> beak = Material::make("birdBeak", Vec4(0.95f, 0.74f, 0.2f, 1));
  std::shared_ptr<AnimatorController> controller = birdController();

  BirdLook() {
    body = std::make_shared<Mesh>("birdBody");
    body->append(*Mesh::sphere(0.5f, 10, 6), glm::scale(Mat4(1.0f), Vec3(0.2f, 0.18f, 0.5f)));
    body->append(*Mesh::sphere(0.075f, 8, 5), glm::translate(Mat4(1.0f), Vec3(0, 0.05f, 0.25f)));
    Facets tail;
    tail.sheet({Vec3(-0.05f, 0.01f, -0.2f), Vec3(0.05f, 0.01f, -0.2f), Vec3(0.09f, 0.02f, -0.36f), Vec3(-0.09f, 0.02f, -0.36f)});
    body->append(*tail.mesh("birdTail"));
    Facets bill;
    const Vec3 tip(0, 0.035f, 0.41f), centre(0, 0.035f, 0.31f);
    const Vec3 base[4] = {Vec3(-0.02f, 0.05f, 0.31f), Vec3(0.02f, 0.05f, 0.31f), Vec3(0.02f, 0.02f, 0.31f),
                          Vec3(-0.02f, 0.02f, 0.31f)};
    for (int i = 0; i < 4; ++i) bill.triangle(base[i], base[(i + 1) % 4], tip, (base[i] + base[(i + 1) % 4]) * 0.5f - centre);
    body->append(*bill.mesh("birdBeak"), Mat4(1.0f), true);
    for (int side = 0; side < 2; ++side) {
      const float x = side == 0 ? 1.0f : -1.0f;  // 0 right (+x), 1 left
      Facets in, out, end;
      in.sheet({Vec3(0, 0, 0.09f), Vec3(x * 0.36f, 0.05f, 0.07f), Vec3(x * 0.36f, 0.05f, -0.12f), Vec3(0, 0, -0.1f)});
      inner[side] = in.mesh("birdInnerWing");
      out.sheet({Vec3(0, 0, 0.07f), Vec3(x * 0.28f, -0.01f, 0.035f), Vec3(x * 0.24f, -0.01f, -0.12f), Vec3(0, 0, -0.12f)});
      end.sheet({Vec3(x * 0.28f, -0.01f, 0.035f), Vec3(x * 0.46f, -0.02f, -0.16f), Vec3(x * 0.24f, -0.01f, -0.12f)});
      outer[side] = out.mesh("birdOuterWing");
      outer[side]->append(*end.mesh("birdWingTip"), Mat4(1.0f), true);
    }
  }

  // The bird's bones and pieces under `b`, named for the animator to find.
  void build(Runtime& r, GameObject* b) const {
    GameObject* root = r.createObject("root", b);
    root->addComponent<MeshRenderer>(body, white)->setMaterials({white, beak});
    for (int side = 0; side < 2; ++side) {
      const float x = side == 0 ? 1.0f : -1.0f;
      const std::string name = side == 0 ? "right wing" : "left wing";
      GameObject* w0 = r.createObject(name + "0", root);
      w0->transform().setLocalPosition(Vec3(x * 0.06f, 0.03f, 0.0f));
      w0->addComponent<MeshRenderer>(inner[side], grey);
      GameObject* w1 = r.createObject(name + "1", w0);
      w1->transform().setLocalPosition(Vec3(x * 0.36f, 0.05f, 0.0f));
      w1->addComponent<MeshRenderer>(outer[side], grey)->setMaterials({grey, black});
    }
  }
};

// The checker gives the surface a pattern; on one flat colour, moving the texture coordinates
// would show nothing.
std::shared_ptr<Material> scrolling(const char* name, const Vec4& a, const Vec4& b) {
  auto m = Material::make(name, Vec4(1.0f));
  m->setTexture(Material::kMainTexture, Texture::checker(64, 8, a, b));
  return m;
}

// A flock circling a centre high over `at`.
void flock(Runtime& rt, int n, const Vec3& at, float turn, int birds) {
  GameObject* centre = rt.createObject("SwarmCenter" + std::to_string(n));
  centre->transform().setPosition(at);
  centre->addComponent<SwarmCenter>()->speed = turn;
  GameObject* swarm = rt.createObject("Swarm" + std::to_string(n), centre);
  swarm->transform().setLocalPosition(Vec3(18.0f, 0, 0));
  // With a positive turn the flock moves along its own -z: face it round so its birds fly
  // head first.
  if (turn > 0.0f) swarm->transform().setLocalRotation(angleAxis(180.0f, Vec3(0, 1, 0)));
  auto* s = swarm->addComponent<Swarm>();
  s->bird = kBirdTemplate;
  s->birdsCount = birds;
  s->swarmRadius = 6.0f;
  s->birdsDistance = 1.5f;
  s->amplitude = 2.0f;
  s->speed = 40.0f;
}

}  // namespace

void registerAmbientTemplates(Runtime& rt) {
  rt.registerTemplate(kBirdTemplate, [look = std::make_shared<const BirdLook>()](Runtime& r) {
    GameObject* b = r.createObject("Bird(Clone)");
    look->build(r, b);
    b->addComponent<Animator>(look->controller)->setBodyPlan(BodyPlan::discover(b->transform()));
    auto* bird = b->addComponent<Bird>();
    bird->speedX = 35.0f;
    bird->speedY = 60.0f;
    bird->speedZ = 45.0f;
    bird->amplitudeX = 0.8f;
    bird->amplitudeY = 0.5f;
    bird->amplitudeZ = 0.8f;
    return b;
  });
}

void buildTownAmbient(Runtime& rt, const TownGrid& g) {
  if (!townLifeSwitches(rt).life) return;
  std::mt19937 gen(g.seed ^ 0xb12du);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); };
  // Drawn last argument first, the order the game has always used; one draw a statement, as
  // the order of a call's arguments is up to the compiler.
  for (int n = 0; n < 2; ++n) {
    const float speed = uniform(8.0f, 16.0f) * (n % 2 ? -1.0f : 1.0f);
    const float z = uniform(-g.half, g.half) * 0.5f;
    const float y = uniform(8.0f, 11.0f);
    const float x = uniform(-g.half, g.half) * 0.5f;
    flock(rt, n, Vec3(x, y, z), speed, 6);
  }

  // A canal between the outer road and the south wall, its water drifting.
  GameObject* canal = rt.createObject("Canal");
  canal->transform().setPosition(Vec3(0, 0.05f, -(g.half + 16.0f)));
  canal->addComponent<MeshRenderer>(Mesh::plane(Vec2(g.half * 2.0f + 20.0f, 10.0f)),
                                    scrolling("canalWater", Vec4(0.20f, 0.45f, 0.80f, 1), Vec4(0.30f, 0.60f, 0.90f, 1)));
  canal->addComponent<voda>();
  auto* water = canal->addComponent<ScrollingUVs>();
  water->uvAnimationRate = Vec2(0.06f, 0.02f);
}

void buildMenuAmbient(Runtime& rt, GameObject* camera) {
  flock(rt, 0, Vec3(0, 20.0f, 40.0f), 12.0f, 10);

  GameObject* pond = rt.createObject("Pond");
  pond->transform().setPosition(Vec3(-24.0f, 0.05f, 20.0f));
  pond->addComponent<MeshRenderer>(Mesh::plane(Vec2(14.0f, 20.0f)),
                                   scrolling("pondWater", Vec4(0.20f, 0.45f, 0.80f, 1), Vec4(0.30f, 0.60f, 0.90f, 1)));
  pond->addComponent<voda>();
  pond->addComponent<ScrollingUVs>()->uvAnimationRate = Vec2(0.04f, 0.03f);

  // The camera pans a little from the stick, on a rig so its page moves stay as they are.
  if (!camera) return;
  // Without a camera the flock and pond above still stand. The pan drives only the rig, so its
  // offset adds to the camera's own moves instead of overwriting them.
  GameObject* rig = rt.createObject("CameraPan");
  camera->setParent(rig, true);
  auto* pan = rig->addComponent<CameraBehaviors>();
  pan->maxSpeed = 0.15f;
  pan->BoundLeft = -4.0f;
  pan->BoundRight = 4.0f;
  pan->BoundTop = -3.0f;
  pan->BoundBottom = 3.0f;
}

}  // namespace stomp
