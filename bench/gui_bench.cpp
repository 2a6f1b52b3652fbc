// Cost of one headless GUI pass: a lobby-like laid-out screen (area, rows, a scroll view of
// room rows, text field) plus a HUD of retained widgets, recorded and laid out every frame.
#include <benchmark/benchmark.h>

#include <functional>

#include "platform/controls/Joystick.h"
#include "platform/core/Runtime.h"
#include "platform/gui/GuiSystem.h"
#include "platform/input/Input.h"

using namespace stomp;

namespace {
class Lobby : public Component {
  STOMP_COMPONENT(Lobby)
 public:
  int rooms = 40;
  std::string nick = "PLAYER 123";
  Vec2 scroll{0.0f};
  void onGUI() override {
    Gui& g = Gui::of(runtime());
    g.beginArea({100, 80, 600, 500}, "box");
    g.space(10);
    g.beginHorizontal();
    g.label("PLAYER NAME: ", {.width = 150});
    nick = g.textField(nick, 15);
    g.endHorizontal();
    scroll = g.beginScrollView(scroll, {.width = 580, .height = 300});
    for (int i = 0; i < rooms; ++i) {
      g.beginHorizontal("box");
      g.label("ROOM " + std::to_string(i), {.width = 150});
      g.label("MILITARY BASE", {.width = 135});
      g.label("2/4", {.width = 60});
      g.flexibleSpace();
      g.button("JOIN ROOM", {.width = 100});
      g.endHorizontal();
    }
    g.endScrollView();
    g.endArea();
  }
};

void GuiPassOfALobbyAndHud(benchmark::State& state) {
  Runtime rt;
  rt.addSystem<GuiSystem>();
  rt.createObject("lobby")->addComponent<Lobby>()->rooms = static_cast<int>(state.range(0));
  for (int i = 0; i < 20; ++i) {
    auto* l = rt.createObject("hud")->addComponent<Label>();
    l->text = "SCORE: " + std::to_string(i);
    l->offset = {10.0f, 30.0f * i};
  }
  createOnScreenControls(rt, rt.createObject("dino")->handle(), {});
  for (auto _ : state) {
    rt.input().beginFrame();
    rt.frame(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GuiPassOfALobbyAndHud)->Arg(10)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);

// A component that is no widget, standing in for the houses, props and pedestrians of a town.
class Prop : public Component {
  STOMP_COMPONENT(Prop)
};

// The GUI pass of a town: a HUD of 30 widgets among `range(0)` other components (a town holds
// about 2,600). The pass should cost the widgets, not the size of the scene.
void GuiPassOfAHudInATown(benchmark::State& state) {
  Runtime rt;
  GuiSystem* gui = rt.addSystem<GuiSystem>();
  for (int i = 0; i < state.range(0); ++i) rt.createObject("prop")->addComponent<Prop>();
  for (int i = 0; i < 24; ++i) {
    auto* l = rt.createObject("hud")->addComponent<Label>();
    l->text = "SCORE: " + std::to_string(i);
    l->offset = {10.0f, 30.0f * i};
  }
  createOnScreenControls(rt, rt.createObject("dino")->handle(), {});
  rt.frame(1.0f / 60.0f);
  // The GUI system's own pass only; the runtime's walk of the components is not the GUI's cost.
  for (auto _ : state) {
    rt.input().beginFrame();
    gui->beginGui(rt);
    gui->endGui(rt);
  }
  benchmark::DoNotOptimize(gui->widgets().size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GuiPassOfAHudInATown)->Arg(0)->Arg(2600)->Unit(benchmark::kMicrosecond);
}  // namespace
