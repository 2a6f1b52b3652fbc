#pragma once
// A headless game with the menu open on a machine of a chosen memory size.
#include <gtest/gtest.h>

#include <optional>

#include "content/Content.h"
#include "platform/animation/AnimationSystem.h"
#include "multiplayer/Protocol.h"
#include "platform/core/Log.h"
#include "platform/net/NetSession.h"
#include "platform/input/Input.h"
#include "platform/render/QualitySettings.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/Settings.h"
#include "shell/GetMemory.h"
#include "shell/menuskript.h"

namespace stomp::testing {

class MenuGame : public ::testing::Test {
 protected:
  MenuGame() : rt(&store) {
    rt.random().seed(7);
    rt.addSystem<AnimationSystem>();
    registerContent(rt);
    // The lobby connects as the game does: the game's vocabulary, the embedded server.
    rt.service<NetSession>().setSchema(&gameProtocol());
  }
  // Builds the menu scene; it starts on the next frame.
  void openMenu(int memoryMB = 2048) {
    rt.loadScene(1);
    GetMemory* m = rt.findComponent<GetMemory>();
    ASSERT_NE(m, nullptr);
    m->reader = [memoryMB] { return memoryMB; };
    step();
  }
  void step() {
    rt.input().beginFrame();
    rt.frame(1.0f / 60.0f);
  }
  void runFor(double seconds) {
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) step();
  }
  void tapKey(const char* key) {
    rt.input().beginFrame();
    rt.input().setKey(key, true);
    rt.frame(1.0f / 60.0f);
    rt.input().beginFrame();
    rt.input().setKey(key, false);
    rt.frame(1.0f / 60.0f);
  }
  menuskript* menu() { return rt.findComponent<menuskript>(); }
  bool shown(int section) { return menu()->sekce[static_cast<size_t>(section)]->activeInHierarchy(); }
  bool shown(const ObjectRef& r) { return r.get() && r->activeInHierarchy(); }
  std::string firstLabelText(const ObjectRef& r) {
    Label* l = r->getComponentInChildren<Label>(true);
    return l ? l->text : "<no label>";
  }
  // Main page to species page, and wait until its buttons are accepted.
  void toSpeciesPage() {
    menu()->Play();
    runFor(2.1);
  }

  PrefsStore store;
  Runtime rt;
  LogCapture log;
};

}  // namespace stomp::testing
