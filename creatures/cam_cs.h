#pragma once
// The creature viewer's camera and debug panel: orbits, chases or watches one model of a list,
// and lets a person drive the shown creature's AI flag, skins, level of detail and scale.
// It recognises a model by the name of its first child, the species prefix.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "creatures/CreatureClasses.h"
#include "platform/gui/Gui.h"
#include "platform/core/Handle.h"

namespace stomp {

namespace viewer {

// A species the viewer can show: its display name and camera offsets in model-scale units.
struct Entry {
  std::string_view prefix, displayName;
  float yadd, distance;
};
// The per-frame species first, as the viewer has always listed them, then the fixed-step ones.
std::span<const Entry> entries();
const Entry* entryFor(std::string_view prefix);

inline constexpr float kMaxPullBack = 100.0f;  // zoom never goes below -kMaxPullBack
inline constexpr int kHyphens = 57;
inline constexpr float kPanelWidth = 240.0f;

// The built-in style of `kind` with its font made small enough for `text` to fit `width`.
GuiStyle fitted(std::string_view kind, std::string_view text, float width);

}  // namespace viewer

class cam_cs : public Component {
  STOMP_COMPONENT(cam_cs)

 public:
  // The shown model's controller, by class (only the one of the shown species is set).
  anky_cs* anky = nullptr;
  brach_cs* brach = nullptr;
  comp_cs* comp = nullptr;
  dilo_cs* dilo = nullptr;
  dime_cs* dime = nullptr;
  ovi_cs* ovi = nullptr;
  para_cs* para = nullptr;
  ptera_cs* ptera = nullptr;
  rap_cs* rap = nullptr;
  rex_cs* rex = nullptr;
  spino_cs* spino = nullptr;
  steg_cs* steg = nullptr;
  tric_cs* tric = nullptr;
  int cammode = 0;  // 0 free orbit, 1 chase, 2 lock
  bool wireframe = false;
  bool gui = false;
  float yadd = 0, distance = 0, zoom = 0;
  float x = 0, y = 0;
  Vec3 distanceVector{0.0f};
  float timer = 0, frame = 0, fps = 0;
  std::vector<ObjectHandle> target;
  std::string name, infos;
  int lod = 0, body = 0, eyes = 0, dino = 0;
  float scale = 0;
  bool load = false;
  bool AI = false;
  // Ours: the scene "Reset World" reloads (this viewer, not the start-up scene), and the one
  // Escape and the panel's "MENU" go back to.
  std::string resetScene, menuScene;

  void lateUpdate() override;
  void onGUI() override;

  static void registerFields(FieldBuilder<cam_cs>& b);
  static void registerOperations(OperationBuilder<cam_cs>& ops);

  // Tiles the screen with one camera per model, each framing its model in three-quarter view
  // at full detail (for a contact sheet of every species).
  void contactSheet();
  // Loads the menu scene (Escape, or the panel's "MENU").
  void backToMenu();

  // The shown creature, or null (no models, or a first child the table does not know).
  Creature* shown() const;
  GameObject* shownModel() const;
  // The panel's LOD cycle: -1, 0 … the group's last level, -1.
  static int nextLod(int lod, int levels);

 private:
  void loadSpecies(Creature& c, const viewer::Entry& e);
  void setController(Creature* c);
  void changeDino();
  bool warnedEmpty_ = false;
  bool leaving_ = false;
};

}  // namespace stomp
