#pragma once
// A runtime with a GuiSystem and one component whose onGUI runs a test-supplied screen.
#include <functional>

#include "platform/core/Runtime.h"
#include "platform/gui/GuiSystem.h"
#include "platform/input/Input.h"

namespace stomp::testing {

class Screen : public Component {
  STOMP_COMPONENT(Screen)
 public:
  std::function<void(Gui&)> draw;
  void onGUI() override {
    if (draw) draw(Gui::of(runtime()));
  }
};

struct GuiFixture {
  Runtime rt;
  GuiSystem* gui = rt.addSystem<GuiSystem>();
  Screen* screen = rt.createObject("screen")->addComponent<Screen>();
  GuiFixture() { rt.setScreenSize({800, 600}); }
  // One frame; `input` sets this frame's input after the previous frame's edges are cleared.
  void frame(const std::function<void(Input&)>& input = {}) {
    rt.input().beginFrame();
    if (input) input(rt.input());
    rt.frame(1.0f / 60.0f);
  }
  void mouseAt(Vec2 p) {
    frame([&](Input& in) { in.setMousePosition(p); });
  }
  void mouseClick(Vec2 p) {
    frame([&](Input& in) {
      in.setMousePosition(p);
      in.setMouseButton(MouseButton::Left, true);
    });
    frame([&](Input& in) { in.setMouseButton(MouseButton::Left, false); });
  }
};

}  // namespace stomp::testing
