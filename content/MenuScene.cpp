#include <array>

#include "content/Content.h"
#include "content/Widgets.h"
#include "shell/menuskript.h"

namespace stomp {

// Build index 1, "menuNovy": the menu with the six town buttons and the load progress.
void buildMenuScene(Runtime& rt) {
  GameObject* menuObj = rt.createObject("Menu");
  auto* menu = menuObj->addComponent<menuskript>();
  GameObject* canvas = rt.createObject("MenuCanvas");
  addLabel(rt, canvas, "Title", "STOMPTOWN", Anchor::Top, Vec2(0, 40), Vec2(600, 80), 56.0f);
  static const std::array<const char*, 6> towns = {"Hra", "Hra 2", "Hra 3", "Hra 4", "Hra 5", "Hra 6"};
  for (int i = 0; i < 6; ++i) {
    const float x = -300.0f + 120.0f * static_cast<float>(i);
    addButton(rt, canvas, std::string("Town") + std::to_string(i + 1), "TOWN " + std::to_string(i + 1),
              Anchor::Center, Vec2(x + 10.0f, 40), Vec2(110, 50), menuObj, "menuskript", "LoadLevel",
              {std::string(towns[static_cast<size_t>(i)])});
  }
  GameObject* loadingObj = rt.createObject("LoadingObject", canvas);
  addLabel(rt, loadingObj, "LoadingText", "LOADING", Anchor::Bottom, Vec2(0, -100), Vec2(400, 40), 28.0f);
  Sprite* bar = addSprite(rt, loadingObj, "LoadingBar", Vec4(0.95f, 0.6f, 0.1f, 1.0f), Anchor::Bottom,
                          Vec2(0, -60), Vec2(600, 24));
  bar->fillAmount = 0.0f;
  loadingObj->setActive(false);
  menu->loadingobject = loadingObj;
  menu->loadingUI = bar;
}

}  // namespace stomp
