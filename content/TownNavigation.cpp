#include "content/TownNavigation.h"

#include <string>

#include "platform/ai/AIStateMachine.h"
#include "platform/ai/FleeState.h"
#include "platform/ai/NavAgent.h"
#include "platform/ai/NavCrowd.h"
#include "platform/ai/ProximityTrigger.h"
#include "platform/ai/WanderState.h"
#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "rampage/CachePlayerTagsOnAwake.h"

namespace stomp {

namespace {

// Roads are drawn, not collided with: their strips come from the meshes of the "Road…" objects.
void markRoads(Runtime& rt, NavBakeInput& in) {
  for (GameObject* o : rt.allObjects()) {
    if (o->name().rfind("Road", 0) != 0) continue;
    auto* r = o->getComponent<MeshRenderer>();
    if (!r || !r->sharedMesh()) continue;
    const Bounds& b = r->sharedMesh()->bounds();
    const Vec3 c = o->transform().position() + b.center;
    const Vec3 e = b.extents * o->transform().lossyScale();
    NavPolygon strip;
    strip.points = {c + Vec3(-e.x, 0, -e.z), c + Vec3(e.x, 0, -e.z), c + Vec3(e.x, 0, e.z), c + Vec3(-e.x, 0, e.z)};
    strip.yMin = c.y - 2.0f;
    strip.yMax = c.y + 2.0f;
    strip.area = kNavAreaRoad;
    in.areas.push_back(strip);
  }
}

}  // namespace

void buildTownNavigation(Runtime& rt, int town) {
  NavBakeInput in = collectStaticGeometry(rt);
  markRoads(rt, in);
  std::string error;
  auto mesh = NavMesh::bake(in, NavBakeSettings{}, &error);
  GameObject* nav = rt.createObject("Navigation");
  nav->addComponent<CachePlayerTagsOnAwake>();
  if (!mesh) {
    Log::error("navigation: town " + std::to_string(town + 1) + " has no surface (" + error + "); its people stand still");
    return;
  }
  // The bake time is measured by the benchmark: a clock reading in the log would make two runs
  // of one seed differ.
  Log::info("navigation: town " + std::to_string(town + 1) + " baked: " + std::to_string(mesh->polygonCount()) +
            " polygons, " + std::to_string(in.obstacles.size()) + " obstacles carved out");
  nav->addComponent<NavCrowd>()->setMesh(std::move(mesh));
}

void addPedestrianAI(Runtime& rt, GameObject* ped, float speed) {
  auto* agent = ped->addComponent<NavAgent>();
  agent->speed = speed;
  agent->radius = 0.35f;
  agent->baseOffset = 0.9f;  // the capsule's centre stands 0.9 above the ground
  agent->stoppingDistance = 0.4f;
  auto* fsm = ped->addComponent<AIStateMachine>();
  fsm->finder->tags = {"Player"};

  GameObject* states = rt.createObject("States", ped);
  auto* walk = states->addComponent<WanderState>();
  walk->speed = speed;
  auto* flee = states->addComponent<FleeState>();
  flee->finder->tags = {"Player"};
  flee->speed = speed * 2.6f;
  auto* near = states->addComponent<ProximityTrigger>();
  near->finder->tags = {"Player"};
  near->distance = 9.0f;
  near->transition = flee;
  auto* far = states->addComponent<ProximityTrigger>();
  far->finder->tags = {"Player"};
  far->distance = 18.0f;
  far->whenNear = false;
  far->transition = walk;
  walk->triggers = {near};
  flee->triggers = {far};
  fsm->initialState = walk;
}

}  // namespace stomp
