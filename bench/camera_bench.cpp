// The chase camera's share of a rampage frame in the busiest town: the same frame with the
// camera on and off, on a street (the usual place is clear) and backed against a house (the
// camera looks round for a place every frame). Run the cases interleaved and compare each
// pair: --benchmark_enable_random_interleaving=true --benchmark_repetitions=5.
#include <benchmark/benchmark.h>

#include "BusiestTown.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "rampage/ChaseCamera.h"

using namespace stomp;
using namespace stomp::bench;

static void BM_TownFrameChaseCamera(benchmark::State& state) {
  BusiestTown town;
  auto* chase = town.rt->findComponent<ChaseCamera>();
  if (!town.ok() || !chase) {
    state.SkipWithError("no town");
    return;
  }
  chase->setEnabled(state.range(0) != 0);
  GameObject& dino = town.dino->gameObject();
  Vec3 at(0.0f, 0.2f, 0.0f);
  Quat turn = kIdentityRotation;
  if (state.range(1) != 0) {
    // Up against the +z face of the first house, facing away from it.
    GameObject* house = town.rt->findWithTag("Rigid");
    const BoxCollider* box = house ? house->getComponent<BoxCollider>() : nullptr;
    if (!box) {
      state.SkipWithError("no house");
      return;
    }
    const Vec3 face = house->transform().rotation() * Vec3(0, 0, 1);
    at = Vec3(house->transform().position().x, 0.2f, house->transform().position().z) + face * (box->size.z * 0.5f + 1.3f);
    turn = angleAxis(glm::degrees(std::atan2(face.x, face.z)), Vec3(0, 1, 0));
  }
  for (auto _ : state) {
    dino.transform().setPosition(at);
    dino.transform().setRotation(turn);
    town.rt->frame(kTownDt);
  }
}
// Args: camera on, backed against a house.
BENCHMARK(BM_TownFrameChaseCamera)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1500)
    ->Unit(benchmark::kMicrosecond);
