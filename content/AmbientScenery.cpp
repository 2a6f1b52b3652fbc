#include <random>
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
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "rampage/voda.h"

namespace stomp {

namespace {

// Glide, flap or dive, then back through the tagged state, where a new variant is picked.
std::shared_ptr<AnimatorController> birdController() {
  auto c = std::make_shared<AnimatorController>();
  c->addInt("AnimNum");
  auto& l = c->layer(0);
  const int pick = l.addState("Bird|Pick", 0.2f, false, {}, "NewAnim");
  const char* names[3] = {"Bird|Glide", "Bird|Flap", "Bird|Dive"};
  for (int v = 0; v < 3; ++v) {
    const int s = l.addState(names[v], 1.5f + 0.5f * static_cast<float>(v), false);
    l.addTransition(pick, s).when("AnimNum", Cond::Equals, static_cast<float>(v)).exitAt(1.0f).blend(0.1f);
    l.addTransition(s, pick).exitAt(1.0f).blend(0.1f);
  }
  c->finish();
  return c;
}

std::shared_ptr<Mesh> birdMesh() {
  auto m = std::make_shared<Mesh>("bird");
  m->append(*Mesh::sphere(0.45f, 8, 5));
  for (float side : {-0.8f, 0.8f}) m->append(*Mesh::box(Vec3(1.3f, 0.08f, 0.5f)), glm::translate(Mat4(1.0f), Vec3(side, 0.05f, 0)));
  return m;
}

// One mesh per bird, body and wings together, so the flock moves one renderer a bird.
struct BirdLook {
  std::shared_ptr<Mesh> mesh = birdMesh();
  std::shared_ptr<Material> feathers = Material::make("birdFeathers", Vec4(0.15f, 0.15f, 0.2f, 1));
  std::shared_ptr<AnimatorController> controller = birdController();
};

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
    b->addComponent<MeshRenderer>(look->mesh, look->feathers);
    b->addComponent<Animator>(look->controller);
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
