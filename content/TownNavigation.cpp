#include "content/TownNavigation.h"

#include <string>
#include <vector>

#include "platform/ai/AIStateMachine.h"
#include "platform/ai/FleeState.h"
#include "platform/ai/NavAgent.h"
#include "platform/ai/NavCrowd.h"
#include "platform/ai/PatrolState.h"
#include "platform/ai/ProximityTrigger.h"
#include "platform/ai/WanderState.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/core/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "rampage/CachePlayerTagsOnAwake.h"
#include "rampage/IsOnJammedTrigger.h"
#include "rampage/SetPatrolPoints.h"
#include "rampage/zapniEnemy.h"

namespace stomp {

namespace {

// Roads are drawn, not collided with: their strips come from the meshes of the "Road…" objects.
void markRoads(Runtime& rt, NavBakeInput& in) {
  for (GameObject* o : rt.allObjects()) {
    // Searching back from position 0 makes this a prefix test: "Road3" passes, "SideRoad" does
    // not.
    if (o->name().rfind("Road", 0) != 0) continue;
    auto* r = o->getComponent<MeshRenderer>();
    if (!r || !r->sharedMesh()) continue;
    const Bounds& b = r->sharedMesh()->bounds();
    const Vec3 c = o->transform().position() + b.center;
    // Extents are half sizes, so a strip 8 wide reaches 4 to each side of its centre. Rotation is
    // not applied: a road has to get its direction from its mesh or scale, not from a turned
    // transform.
    const Vec3 e = b.extents * o->transform().lossyScale();
    NavPolygon strip;
    strip.points = {c + Vec3(-e.x, 0, -e.z), c + Vec3(e.x, 0, -e.z), c + Vec3(e.x, 0, e.z), c + Vec3(-e.x, 0, e.z)};
    // The strip is flat, so it gets a height band of 2 units either way around the road's centre.
    strip.yMin = c.y - 2.0f;
    strip.yMax = c.y + 2.0f;
    strip.area = kNavAreaRoad;
    in.areas.push_back(strip);
  }
}

}  // namespace

// The road areas have to be in the input before the bake. The "Navigation" object and its tag
// cache are created even when the bake fails; only the crowd is then left out.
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
  // The move empties the local pointer, so the polygon count is logged before it.
  nav->addComponent<NavCrowd>()->setMesh(std::move(mesh));
}

// Wander and flee each hold a trigger that leads to the other, so both states are created before
// the triggers are linked. The machine starts in wander.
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
  // A pedestrian strolling at 1.4 flees at 3.64.
  flee->speed = speed * 2.6f;
  auto* near = states->addComponent<ProximityTrigger>();
  near->finder->tags = {"Player"};
  near->distance = 9.0f;
  near->transition = flee;
  auto* far = states->addComponent<ProximityTrigger>();
  far->finder->tags = {"Player"};
  // Twice the distance that starts the flight. Between 9 and 18 units neither trigger fires: at
  // 12, a stroller keeps strolling and a runner keeps running, so nobody flickers between states
  // at one boundary.
  far->distance = 18.0f;
  far->whenNear = false;
  far->transition = walk;
  walk->triggers = {near};
  flee->triggers = {far};
  fsm->initialState = walk;
}

namespace {
constexpr float kWallBeyondTown = 30.0f;  // the town's walls stand this far outside its outer roads
constexpr float kFieldBeyondWall = 15.0f; // farther from the town's surface than any destination can be
}  // namespace

void buildTownPatrols(Runtime& rt, int town, int blocks, float blockSize) {
  static const struct {
    std::shared_ptr<Mesh> torso = Mesh::capsule(0.3f, 1.3f);
    std::shared_ptr<Mesh> head = Mesh::sphere(0.22f);
    std::shared_ptr<Mesh> helmet = Mesh::cylinder(0.26f, 0.14f, 10);
    std::shared_ptr<Material> jacket = Material::make("hiVis", Vec4(1.0f, 0.55f, 0.05f, 1));
    std::shared_ptr<Material> skin = Material::make("workerSkin", Vec4(0.90f, 0.72f, 0.56f, 1));
    std::shared_ptr<Material> hat = Material::make("hardHat", Vec4(0.98f, 0.90f, 0.15f, 1));
  } look;
  const float half = static_cast<float>(blocks) * blockSize * 0.5f;
  // Just inside the kerb: roads are 8 wide, houses keep well back from the pavement's edge.
  const float kerb = blockSize * 0.5f - 5.0f;
  // Outer blocks, away from the square where the dinosaur starts.
  const int outer = blocks - 1;
  const int route[3][2] = {{0, 0}, {outer, outer}, {0, outer}};
  const int workers = 2 + town % 2;
  for (int n = 0; n < workers; ++n) {
    const Vec3 centre(-half + (static_cast<float>(route[n][0]) + 0.5f) * blockSize, 0,
                      -half + (static_cast<float>(route[n][1]) + 0.5f) * blockSize);
    GameObject* points = rt.createObject("PatrolRoute" + std::to_string(n));
    points->transform().setPosition(centre);
    // Round the block, every other worker the other way.
    const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
    std::vector<Vec3> route;
    for (int k = 0; k < 4; ++k) {
      const int c = n % 2 ? 3 - k : k;
      route.push_back(centre + Vec3(sx[c] * kerb, 0, sz[c] * kerb));
    }
    // Half way along the last leg, so the first point is a walk away.
    const Vec3 start = (route[0] + route[3]) * 0.5f;
    if (n == 2) {
      // The third worker's round also takes in the town wall (beside the surface: it is
      // skipped) and a surveyor's mark in the field beyond it (no path reaches it: left standing
      // with no path, the worker is found stuck and moves on).
      const Vec3 wall(-half - kWallBeyondTown, 0, centre.z);
      const Vec3 field(-half - kWallBeyondTown - kFieldBeyondWall, 0, centre.z);
      route.insert(route.begin() + 1, {wall, field});
    }
    for (size_t k = 0; k < route.size(); ++k)
      rt.createObject("Point" + std::to_string(k), points)->transform().setPosition(route[k]);

    GameObject* w = rt.createObject("Worker" + std::to_string(n));
    w->transform().setPosition(start + Vec3(0, 0.9f, 0));
    w->addComponent<CapsuleCollider>(0.35f, 1.8f);
    auto* rb = w->addComponent<Rigidbody>();
    rb->setMass(80.0f);
    rb->setFreezeRotation(true);
    GameObject* body = rt.createObject("Body", w);
    GameObject* torso = rt.createObject("Torso", body);
    torso->addComponent<MeshRenderer>(look.torso, look.jacket);
    torso->transform().setLocalPosition(Vec3(0, -0.2f, 0));
    GameObject* head = rt.createObject("Head", body);
    head->addComponent<MeshRenderer>(look.head, look.skin);
    head->transform().setLocalPosition(Vec3(0, 0.68f, 0));
    GameObject* hat = rt.createObject("Helmet", head);
    hat->addComponent<MeshRenderer>(look.helmet, look.hat);
    hat->transform().setLocalPosition(Vec3(0, 0.16f, 0));

    // A stride's bob, which zapniEnemy stops with the states when no dinosaur is near.
    auto* clips = w->addComponent<LegacyAnimation>();
    LegacyClip walk;
    walk.name = "walk";
    walk.wrap = WrapMode::Loop;
    walk.position("Body", 0.0f, Vec3(0)).position("Body", 0.25f, Vec3(0, 0.06f, 0)).position("Body", 0.5f, Vec3(0));
    clips->addClip(std::move(walk));
    clips->defaultClip = "walk";
    clips->playAutomatically = true;

    auto* agent = w->addComponent<NavAgent>();
    agent->speed = 1.4f;
    agent->radius = 0.35f;
    agent->baseOffset = 0.9f;
    agent->stoppingDistance = 0.5f;
    auto* fsm = w->addComponent<AIStateMachine>();
    GameObject* states = rt.createObject("States", w);
    auto* patrol = states->addComponent<PatrolState>();
    patrol->speed = agent->speed;
    auto* jam = states->addComponent<IsOnJammedTrigger>();
    jam->IsPatrol = true;
    jam->transition = patrol;
    patrol->triggers = {jam};
    fsm->initialState = patrol;
    w->addComponent<SetPatrolPoints>()->patrolPoints = points;
    w->addComponent<zapniEnemy>();
  }
}

}  // namespace stomp
