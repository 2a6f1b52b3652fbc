// Every binding of every interface widget in every scene names an operation its target has,
// with arguments that fit, so no button of the shipped screens is dead.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "platform/controls/Joystick.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/gui/Widgets.h"
#include "platform/store/PrefsStore.h"

using namespace stomp;

namespace {

// One binding with the place it was found. The pointer leads into the widget's own list, so it
// holds only while that scene stays loaded and the list is not changed.
struct Found {
  std::string where;  // "scene/object Kind.list"
  const WidgetBinding* binding;
  bool takesValue;  // a slider or toggle passes its value as one more argument
};

// The loop variable must be a reference: the address of a copy would dangle after each turn.
void addAll(std::vector<Found>& out, const std::string& where, const std::vector<WidgetBinding>& list, bool value) {
  for (const auto& b : list) out.push_back({where, &b, value});
}

// Walks the runtime's objects and gathers the bindings of buttons, sliders, toggles and joysticks,
// marking those whose widget supplies a value itself.
std::vector<Found> bindingsOf(Runtime& rt, const std::string& scene) {
  std::vector<Found> out;
  for (GameObject* o : rt.allObjects()) {
    const std::string at = scene + "/" + o->name() + " ";
    for (auto* b : o->getComponents<Button>()) addAll(out, at + "Button.onClick", b->onClick, false);
    for (auto* s : o->getComponents<Slider>()) addAll(out, at + "Slider.onValueChanged", s->onValueChanged, true);
    for (auto* t : o->getComponents<Toggle>()) addAll(out, at + "Toggle.onValueChanged", t->onValueChanged, true);
    for (auto* j : o->getComponents<Joystick>()) {
      addAll(out, at + "Joystick.onMoveStart", j->onMoveStart, false);
      addAll(out, at + "Joystick.onMoveEnd", j->onMoveEnd, false);
    }
  }
  return out;
}

// Empty when the binding would reach an operation; otherwise why not.
std::string checkBinding(Runtime& rt, const Found& f) {
  // Each step needs the result of the one before: object, component, operation, then argument
  // count. The first that fails gives the reason.
  const WidgetBinding& b = *f.binding;
  GameObject* target = rt.resolve(b.target);
  if (!target) return "its target object is not set or gone";
  Component* c = target->getComponent(b.component);
  if (!c) return "\"" + target->name() + "\" has no " + b.component;
  const Operation* op = c->operations().find(b.operation);
  if (!op) return b.component + " has no operation " + b.operation;
  const size_t given = b.args.size();
  // A slider binding with one fixed argument fits an operation of one parameter or of two, the
  // second taking the slider's value; a button binding with one argument fits only the first.
  if (op->params.size() != given && !(f.takesValue && op->params.size() == given + 1))
    return b.component + "." + b.operation + " takes " + std::to_string(op->params.size()) + " arguments, the binding gives " +
           std::to_string(given);
  return {};
}

}  // namespace

TEST(ButtonBindings, EveryWidgetBindingInEverySceneNamesAnExistingOperation) {
  // Both modes are run because set-up code branches on the stored value.
  for (const int single : {1, 0}) {
    // Declared before the runtime, which keeps its address, so that it is destroyed after it.
    PrefsStore store;
    store.SetInt("single", single);
    Runtime rt(&store);
    LogCapture quiet;
    rt.random().seed(5);
    registerContent(rt);
    int scenes = 0;
    size_t checked = 0;
    // The loop ends at the first index without a scene entry, so a newly registered scene is
    // covered without a change here.
    for (int index = 0; const SceneEntry* e = rt.sceneEntry(index); ++index) {
      rt.loadScene(index);
      // One frame lets the scene's components start before their bindings are read.
      rt.frame(1.0f / 60.0f);
      ++scenes;
      for (const Found& f : bindingsOf(rt, e->name)) {
        ++checked;
        const std::string why = checkBinding(rt, f);
        EXPECT_TRUE(why.empty()) << "single=" << single << " " << f.where << " -> " << f.binding->component << "."
                                 << f.binding->operation << ": " << why;
      }
    }
    EXPECT_GE(scenes, 8) << "start-up, menu and six towns";
    // Without this, a search that found no bindings would pass.
    EXPECT_GT(checked, 0u);
  }
}
