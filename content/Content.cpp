#include "content/Content.h"

#include <array>
#include <string>

namespace stomp {

void registerContent(Runtime& rt) {
  static const std::array<const char*, 6> towns = {"Hra", "Hra 2", "Hra 3", "Hra 4", "Hra 5", "Hra 6"};
  rt.registerScene(0, "Start", buildStartupScene);
  rt.registerScene(1, "menuNovy", buildMenuScene);
  for (int i = 0; i < 6; ++i)
    rt.registerScene(kFirstTownIndex + i, towns[static_cast<size_t>(i)], [i](Runtime& r) { buildTownScene(r, i); });
  registerTemplates(rt);
}

}  // namespace stomp
