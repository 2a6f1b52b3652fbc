#include <random>
#include <string>

#include "content/Content.h"
#include "content/Widgets.h"
#include "shell/Roster.h"
#include "shell/typhry.h"

namespace stomp {

namespace {

// Each town lays itself out from its own seed, independent of the game's random stream.
struct TownLayout {
  uint32_t seed;
  int foodPoints;
};
constexpr TownLayout kLayouts[6] = {{1101, 5}, {2202, 6}, {3303, 5}, {4404, 7}, {5505, 6}, {6606, 8}};

}  // namespace

void buildTownScene(Runtime& rt, int town) {
  const TownLayout& layout = kLayouts[town];
  std::mt19937 gen(layout.seed);
  std::uniform_real_distribution<float> spread(-60.0f, 60.0f);

  GameObject* ground = rt.createObject("Ground");
  ground->setLayer(8);
  buildTownQuality(rt, town);

  GameObject* canvas = rt.createObject("TownCanvas");
  GameObject* loadingScreen = rt.createObject("LoadingScreen", canvas);
  addSprite(rt, loadingScreen, "Backdrop", Vec4(0.05f, 0.05f, 0.08f, 1.0f), Anchor::TopLeft, Vec2(0, 0),
            Vec2(4096, 4096));
  addLabel(rt, loadingScreen, "LoadingText", "LOADING", Anchor::Center, Vec2(0, 0), Vec2(400, 60), 40.0f)->order = 1;
  GameObject* setupDone = rt.createObject("SetupDone", canvas);
  setupDone->setActive(false);
  GameObject* roomHolder = rt.createObject("RoomSession");

  GameObject* mpOnly = rt.createObject("MultiplayerObjects");
  GameObject* spOnly = rt.createObject("SinglePlayerObjects");

  GameObject* spawns = rt.createObject("GrandChild");
  for (int i = 0; i < layout.foodPoints; ++i) {
    GameObject* p = rt.createObject("FoodPoint" + std::to_string(i), spawns);
    p->transform().setPosition(Vec3(spread(gen), 0.0f, spread(gen)));
  }

  GameObject* food = rt.createObject("CatMeal");
  food->setTemplateName("CatMeal");
  food->setTag("zradlo");
  food->setActive(false);

  GameObject* dinos = rt.createObject("Dinosaurs");
  GameObject* uis = rt.createObject("DinosaurInterfaces", canvas);

  GameObject* modeObj = rt.createObject("typhry");
  auto* mode = modeObj->addComponent<typhry>();
  for (int i = 0; i < kRosterSize; ++i) {
    GameObject* d = rt.createObject(std::string(kSinglePlayerObjects[static_cast<size_t>(i)]), dinos);
    d->setActive(false);
    GameObject* u = rt.createObject("ui_" + std::string(kSinglePlayerObjects[static_cast<size_t>(i)]), uis);
    u->setActive(false);
    mode->dino.emplace_back(d);
    mode->ui.emplace_back(u);
  }
  mode->MPObjekty = {ObjectRef(mpOnly), ObjectRef(spOnly)};
  mode->CatMealSP = food;
  mode->GrandChild = spawns;
  mode->loading = {ObjectRef(loadingScreen), ObjectRef(setupDone), ObjectRef(roomHolder)};
}

void registerTemplates(Runtime& rt) {
  rt.registerTemplate("CatMeal", [](Runtime& r) {
    GameObject* o = r.createObject("CatMeal(Clone)");
    o->setTag("zradlo");
    return o;
  });
}

}  // namespace stomp
