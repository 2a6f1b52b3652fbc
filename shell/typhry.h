#pragma once
// A town's mode component: a 2 s loading screen, then the single-player dinosaur and
// interface of the selected species, or the multiplayer objects; food spawning in
// single-player; pause relay, next town and back to the menu.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class typhry : public Component {
  STOMP_COMPONENT(typhry)
 public:
  static void registerOperations(OperationBuilder<typhry>& ops) {
    ops.add("AwakeStart", &typhry::AwakeStart).add("zradlo", &typhry::zradlo);
    ops.add("pause", &typhry::pause).add("menu", &typhry::menu).add("dalsiLevel", &typhry::dalsiLevel);
  }

  // Scene-set.
  std::vector<ObjectRef> ui;          // 32, by roster index
  std::vector<ObjectRef> dino;        // 32, by roster index, inactive in the scene
  std::vector<ObjectRef> MPObjekty;   // [0] multiplayer only, [1] hidden in multiplayer
  ObjectRef CatMealSP;                // food template object
  ObjectRef GrandChild;               // its direct children are the food spawn points
  std::vector<ObjectRef> loading;     // [0] loading screen, [1] shown after set-up, [2] room session holder
  // Working.
  std::vector<ObjectRef> bodyNaZradlo;
  int foodPeriod = 0;  // seconds between food items, drawn once per scene

  void awake() override;
  void start() override;
  void AwakeStart();
  void zradlo();
  void pause();
  void menu();
  void dalsiLevel();

  // Town after `scene` in the rotation "Hra" … "Hra 6" → "Hra"; empty outside the towns.
  static std::string nextTown(const std::string& scene);

 private:
  GameObject* at(const std::vector<ObjectRef>& list, int index) const;
  void setComponentEnabled(GameObject* obj, std::string_view type, bool on);
  void setQualityEnabled(bool on);
  int selected() const;
};

}  // namespace stomp
