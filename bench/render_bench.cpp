// Rendering cost: a town-sized scene of 2,000 meshes drawn at 1280 x 720 in a real window
// (under a private Xvfb with Mesa's software rasteriser when there is no display), the
// headless visibility pass over the same scene, and particle simulation.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/BenchWindow.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"

using namespace stomp;

namespace {

// 2,000 meshes on a 50 x 40 grid in front of the camera: four primitive shapes, eight
// materials, each object turned and sized a little differently.
void buildTown(Runtime& rt) {
  const std::shared_ptr<Mesh> shapes[4] = {Mesh::box(), Mesh::cylinder(0.5f, 2.0f), Mesh::sphere(0.6f),
                                           Mesh::capsule(0.4f, 1.6f)};
  std::vector<std::shared_ptr<Material>> mats;
  // Named by insert: GCC 12 raises a false -Wrestrict on "m" + a temporary string.
  for (int i = 0; i < 8; ++i)
    mats.push_back(Material::make(std::to_string(i).insert(0, 1, 'm'), Vec4(0.3f + 0.08f * i, 0.8f - 0.07f * i, 0.4f, 1.0f)));
  GameObject* cam = rt.createObject("camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 25, -30});
  cam->transform().lookAt({0, 0, 40});
  cam->addComponent<Camera>()->farClipPlane = 300.0f;
  rt.createObject("ground")->addComponent<MeshRenderer>(Mesh::plane({200, 200}, 8), Material::make("g", {0.3f, 0.6f, 0.25f, 1}));
  for (int i = 0; i < 2000; ++i) {
    GameObject* o = rt.createObject("prop");
    const int gx = i % 50, gz = i / 50;
    o->transform().setPosition({(gx - 25) * 2.2f, 1.0f, gz * 2.2f});
    o->transform().setRotation(angleAxis(static_cast<float>(i * 37 % 360), {0, 1, 0}));
    o->transform().setLocalScale(Vec3(0.8f + 0.1f * (i % 5)));
    o->addComponent<MeshRenderer>(shapes[i % 4], mats[(i / 4) % 8]);
  }
}

void BM_Render2000Meshes(benchmark::State& state) {
  Window window;
  if (!bench::openBenchWindow(state, window)) return;
  {
    Runtime rt;
    RenderSettings::of(rt).fog = true;
    rt.setScreenSize(window.size());
    RenderSystem* rs = rt.addSystem<RenderSystem>(&window);
    buildTown(rt);
    rt.frame(1.0f / 60.0f);  // first uploads outside the timing
    glFinish();
    for (auto _ : state) {
      rt.frame(1.0f / 60.0f);
      glFinish();
      window.swap();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["visible"] = rs->stats().visible;
    state.counters["batches"] = rs->stats().batches;
    state.counters["triangles"] = rs->stats().triangles;
    state.SetLabel(window.glRenderer());
  }
  window.close();
}
BENCHMARK(BM_Render2000Meshes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_VisibilityPass2000MeshesHeadless(benchmark::State& state) {
  Runtime rt;
  RenderSystem* rs = rt.addSystem<RenderSystem>();
  buildTown(rt);
  for (auto _ : state) rs->render(rt);
  state.counters["visible"] = rs->stats().visible;
}
BENCHMARK(BM_VisibilityPass2000MeshesHeadless)->Unit(benchmark::kMicrosecond);

void BM_Simulate20ParticleSystemsOf200(benchmark::State& state) {
  Runtime rt;
  std::vector<ParticleSystem*> systems;
  ParticleSettings s;
  s.rateOverTime = 200.0f;
  s.startLifetime = 1.0f;
  s.gravityModifier = 0.3f;
  s.drag = 0.5f;
  for (int i = 0; i < 20; ++i) systems.push_back(rt.createObject("fx")->addComponent<ParticleSystem>(s));
  for (int i = 0; i < 60; ++i)
    for (auto* ps : systems) ps->simulate(1.0f / 60.0f);
  for (auto _ : state)
    for (auto* ps : systems) ps->simulate(1.0f / 60.0f);
  int n = 0;
  for (auto* ps : systems) n += ps->particleCount();
  state.counters["particles"] = n;
}
BENCHMARK(BM_Simulate20ParticleSystemsOf200)->Unit(benchmark::kMicrosecond);

}  // namespace
