/*
 * Drives a viewer camera around one creature picked from a target list and draws a panel that
 * edits that creature. lateUpdate places the camera from the mouse, the camera mode and the
 * framing offsets, while onGUI loads a species into the panel fields and then writes them back to
 * the creature. The load flag decides the direction: false means the fields are still to be read
 * from the shown creature, true means they may be written to it. Changing creature clears the
 * flag, so the values of one are not copied onto the next. A separate operation builds a sheet
 * with one camera for each recognised target.
 */
#include "creatures/cam_cs.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/ScreenControls.h"
#include "platform/gui/Gui.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/LODGroup.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace stomp {


namespace viewer {

namespace {
// The two numbers are yadd and distance, in unscaled model units; lateUpdate multiplies both by
// the model's scale. The Rex row (20, 35) at scale 0.1 and zoom 0 gives a camera offset of (0, 2,
// -3.5).
constexpr Entry kEntries[] = {
    {"Ptera", "Pteranodon", 10, 15},
    {"Ovi", "Oviraptor", 7, 10},
    {"Steg", "Stegosaurus", 15, 20},
    {"Anky", "Ankylosaurus", 10, 20},
    {"Spino", "Spinosaurus", 20, 35},
    {"Brach", "Brachiosaurus", 20, 40},
    // Our compsognathus is the raptors' body at a smaller scale, so it takes their framing.
    {"Comp", "Compsognathus", 7, 10},
    {"Rex", "Tyrannosaurus Rex", 20, 35},
    {"Rap", "Velociraptor", 7, 10},
    {"Dilo", "Dilophosaurus", 7, 10},
    {"Para", "Parasaurolophus", 15, 20},
    {"Dime", "Dimetrodon", 10, 15},
    {"Tric", "Triceratops", 15, 20},
    // The fixed-step species, framed like their nearest per-frame kin.
    {"Carn", "Carnotaurus", 15, 25},
    {"Bary", "Baryonyx", 15, 25},
    {"Pachy", "Pachycephalosaurus", 10, 15},
    {"Arge", "Argentinosaurus", 25, 50},
    {"Kent", "Kentrosaurus", 10, 20},
    {"Styra", "Styracosaurus", 15, 20},
    {"Proto", "Protoceratops", 7, 12},
    {"Igua", "Iguanodon", 15, 20},
    {"Oura", "Ouranosaurus", 15, 20},
    {"Troo", "Troodon", 7, 10},
    {"Galli", "Gallimimus", 7, 12},
    {"Dimo", "Dimorphodon", 10, 15},
    {"Quet", "Quetzalcoatlus", 15, 20},
};
}  // namespace

std::span<const Entry> entries() { return kEntries; }

// Measures the text at the style's own font size and shrinks that size in proportion, rounding
// down to a tenth. With 90 units of room, a text 120 wide at size 12 gives 12 * 0.75 * 0.97 =
// 8.73, so 8.7. Text that already fits, or a box with no room inside its padding, keeps the
// original size.
GuiStyle fitted(std::string_view kind, std::string_view text, float width) {
  const GuiStyle* base = GuiSkin::builtIn().find(kind);
  GuiStyle s = base ? *base : GuiStyle{};
  const float room = width - 2.0f * s.padding;
  const float w = measureText(text, s.fontSize).x;
  // Text width grows with the font size; a hair under, for the glyphs' rounding.
  if (w > room && w > 0.0f && room > 0.0f) s.fontSize = std::floor(s.fontSize * room / w * 0.97f * 10.0f) / 10.0f;
  return s;
}

// The match is exact and case-sensitive. Callers treat null as "not a species we can frame" and
// skip the model.
const Entry* entryFor(std::string_view prefix) {
  for (const Entry& e : kEntries)
    if (e.prefix == prefix) return &e;
  return nullptr;
}

}  // namespace viewer

// target, menuScene and resetScene are not in this table, so whoever sets up the viewer has to
// fill them by another route.
void cam_cs::registerFields(FieldBuilder<cam_cs>& b) {
  b.add<int>("cammode", &cam_cs::cammode)
      .add<bool>("wireframe", &cam_cs::wireframe)
      .add<bool>("gui", &cam_cs::gui)
      .add<float>("yadd", &cam_cs::yadd)
      .add<float>("distance", &cam_cs::distance)
      .add<float>("zoom", &cam_cs::zoom)
      .add<float>("x", &cam_cs::x)
      .add<float>("y", &cam_cs::y)
      .add<float>("fps", &cam_cs::fps)
      .add<std::string>("name", &cam_cs::name)
      .add<std::string>("infos", &cam_cs::infos)
      .add<int>("lod", &cam_cs::lod)
      .add<int>("body", &cam_cs::body)
      .add<int>("eyes", &cam_cs::eyes)
      .add<int>("dino", &cam_cs::dino)
      .add<float>("scale", &cam_cs::scale)
      .add<bool>("load", &cam_cs::load)
      .add<bool>("AI", &cam_cs::AI);
}

void cam_cs::registerOperations(OperationBuilder<cam_cs>& ops) { ops.add("contactSheet", &cam_cs::contactSheet).add("backToMenu", &cam_cs::backToMenu); }

void cam_cs::contactSheet() {
  const int n = static_cast<int>(target.size());
  if (n == 0) return;
  // The factor 1.5 makes the grid wider than tall. For 26 models, sqrt(39) is about 6.2, giving 7
  // columns, and the rounded-up division below gives 4 rows.
  const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n) * 1.5f)));
  const int rows = (n + cols - 1) / cols;
  for (int i = 0; i < n; ++i) {
    GameObject* m = runtime().resolve(target[static_cast<size_t>(i)]);
    Creature* c = m ? m->getComponent<Creature>() : nullptr;
    const viewer::Entry* e = c ? viewer::entryFor(c->row().prefix) : nullptr;
    // The index still advances, so a target that is skipped leaves its cell of the grid without a
    // camera.
    if (!e) continue;
    c->LodLevel = lodselect::Lod_0;
    GameObject* tile = runtime().createObject("Sheet " + std::string(e->prefix));
    auto* cam = tile->addComponent<Camera>();
    cam->depth = 1.0f + static_cast<float>(i);
    // Rows are counted backwards: with 7 columns and 4 rows, model 0 gets row 3 (viewport y 0.75)
    // and model 25 gets column 4, row 0.
    const float col = static_cast<float>(i % cols), row = static_cast<float>(rows - 1 - i / cols);
    cam->viewport = Vec4(col / static_cast<float>(cols), row / static_cast<float>(rows), 1.0f / static_cast<float>(cols),
                         1.0f / static_cast<float>(rows));
    // Frame the posed body, whatever the species' size.
    Vec3 lo(1e9f), hi(-1e9f);
    // Joins the bounds of the renderers into one box; lo and hi start inverted so that the first
    // renderer sets both.
    for (SkinnedMeshRenderer* r : m->getComponentsInChildren<SkinnedMeshRenderer>()) {
      lo = glm::min(lo, r->bounds().min());
      hi = glm::max(hi, r->bounds().max());
    }
    const Vec3 at = (lo + hi) * 0.5f;
    // Half the box's diagonal, with a floor of 0.3 so a tiny body does not pull the camera right
    // up to it.
    const float radius = std::max(0.3f, glm::length(hi - lo) * 0.5f);
    // The distance at which the radius spans half the field of view, plus 15 percent. A radius of
    // 1 at 60 degrees gives 1 / 0.577 * 1.15, about 2.
    const float away = radius / std::tan(glm::radians(cam->fieldOfView * 0.5f)) * 1.15f;
    tile->transform().setPosition(at + eulerToQuat(Vec3(18, -120, 0)) * Vec3(0, 0, -away));
    tile->transform().lookAt(at);
  }
}

GameObject* cam_cs::shownModel() const {
  // Must come before the clamp, whose upper bound would be -1 for an empty list.
  if (target.empty()) return nullptr;
  return runtime().resolve(target[static_cast<size_t>(std::clamp(dino, 0, static_cast<int>(target.size()) - 1))]);
}

// Stricter than shownModel(): the first child's name must be in the table and equal the creature's
// own row prefix. A model that fails this is still orbited by the camera, but the panel does not
// load or edit it.
Creature* cam_cs::shown() const {
  GameObject* m = shownModel();
  if (!m || m->transform().childCount() == 0) return nullptr;
  Creature* c = m->getComponent<Creature>();
  const std::string& child = m->transform().child(0)->gameObject().name();
  return c && viewer::entryFor(child) && c->row().prefix == child ? c : nullptr;
}

// With 3 levels the cycle runs -1, 0, 1, 2, -1, where -1 stands for automatic selection.
int cam_cs::nextLod(int lod, int levels) { return lod + 1 >= levels ? -1 : lod + 1; }

// A failed dynamic_cast yields null, so each call also clears the pointer left by the previous
// species. A creature of none of these classes leaves them all null.
void cam_cs::setController(Creature* c) {
  anky = dynamic_cast<anky_cs*>(c);
  brach = dynamic_cast<brach_cs*>(c);
  comp = dynamic_cast<comp_cs*>(c);
  dilo = dynamic_cast<dilo_cs*>(c);
  dime = dynamic_cast<dime_cs*>(c);
  ovi = dynamic_cast<ovi_cs*>(c);
  para = dynamic_cast<para_cs*>(c);
  ptera = dynamic_cast<ptera_cs*>(c);
  rap = dynamic_cast<rap_cs*>(c);
  rex = dynamic_cast<rex_cs*>(c);
  spino = dynamic_cast<spino_cs*>(c);
  steg = dynamic_cast<steg_cs*>(c);
  tric = dynamic_cast<tric_cs*>(c);
}

// [SECTION] camera

void cam_cs::lateUpdate() {
  if (runtime().input().getKeyDown("Escape")) backToMenu();
  frame += 1;
  timer += runtime().time().deltaTime;
  // fps is the number of frames counted until the timer passes one second, so it changes about
  // once a second.
  if (timer > 1) {
    fps = frame;
    timer = 0;
    frame = 0;
  }
  GameObject* model = shownModel();
  if (!model) {
    if (!warnedEmpty_) Log::warning("cam_cs: no model to show; give the viewer at least one target");
    warnedEmpty_ = true;
    return;
  }
  const Input& in = runtime().input();
  const float wheel = in.getAxis("Mouse ScrollWheel");
  // In stops at the model; out stops kMaxPullBack past the species' distance.
  if (wheel > 0 && distance > zoom) zoom += 2;
  if (wheel < 0 && zoom > -viewer::kMaxPullBack) zoom -= 2;
  const float s = model->transform().localScale().x;
  // Scaling the offset along with the model keeps the framing the same when the scale slider
  // moves. Zoom counts against distance: at distance 35, zoom 10 leaves 25 units of pull-back.
  distanceVector = Vec3(0, yadd * s, (zoom - distance) * s);

  const bool drag = in.getMouseButton(MouseButton::Middle);
  const Vec3 e = model->transform().eulerAngles();
  float pitch = y;
  switch (cammode) {
    case 0:
      if (drag) {
        x += 5 * in.getAxis("Mouse X");
        y -= 5 * in.getAxis("Mouse Y");
      }
      pitch = y;
      break;
    case 1:
      if (drag) {
        y += -5 * in.getAxis("Mouse Y");
        x += 10 * in.getAxis("Mouse X");
      } else {
        // Each call closes 5 percent of the remaining angle to the model's heading, so a gap of 90
        // degrees shrinks by 4.5 on the first frame. Dragging suspends this, and the view swings
        // back on release.
        x = lerpAngle(x, e.y, 0.05f);
      }
      // The model's tilt goes into the local pitch only; adding it to y would pile it up frame
      // after frame.
      pitch = e.z + y;
      break;
    default:
      transform().lookAt(model->transform().position());
      break;
  }
  // The lock mode is left out because it keeps the camera where it stands and has already turned
  // it with lookAt.
  if (cammode == 0 || cammode == 1) {
    const Quat rotation = eulerToQuat(Vec3(pitch, x, 0));
    transform().setPosition(model->transform().position() + rotation * distanceVector);
    transform().setRotation(rotation);
  }
  if (Camera* cam = gameObject().getComponent<Camera>()) cam->wireframe = wireframe;
}

// [SECTION] panel

void cam_cs::loadSpecies(Creature& c, const viewer::Entry& e) {
  // Copies everything from the creature before load is set at the end, since from then on onGUI
  // writes these same fields back to it.
  setController(&c);
  yadd = e.yadd;
  distance = e.distance;
  name = std::string(e.displayName);
  infos = c.infos;
  AI = c.AI;
  body = static_cast<int>(c.BodySkin);
  eyes = static_cast<int>(c.EyesSkin);
  lod = static_cast<int>(c.LodLevel);
  scale = c.scale;
  load = true;
}

void cam_cs::backToMenu() {
  // leaving_ is never reset, so repeated presses of Escape or the button request the menu scene
  // once. An empty menuScene makes this a no-op.
  if (!menuScene.empty() && !leaving_) {
    leaving_ = true;
    runtime().loadSceneAsync(menuScene);
  }
}

void cam_cs::changeDino() {
  // The keyboard goes with the shown creature; the others idle.
  if (Creature* old = shown()) old->AI = true;
  // Makes the next onGUI call read the new creature's values instead of pushing the old one's onto
  // it.
  load = false;
  dino = dino + 1 < static_cast<int>(target.size()) ? dino + 1 : 0;
  if (Creature* now = shown()) now->AI = false;
}

void cam_cs::onGUI() {
  Gui& g = Gui::of(runtime());
  const Input& in = runtime().input();
  const float mx = in.mousePosition().x;
  // Between 5 and 240 the flag keeps its value, so the panel opens at the left edge and stays open
  // while the mouse is over it.
  if (mx < 5) gui = true;
  else if (mx > 240) gui = false;

  GameObject* model = shownModel();
  if (!model) return;
  Creature* c = shown();
  const viewer::Entry* entry = c ? viewer::entryFor(c->row().prefix) : nullptr;
  if (c && entry) {
    if (!load) {
      loadSpecies(*c, *entry);
    } else if (gui) {
      // infos is refreshed from the creature; the rest goes the other way. The widgets come later
      // in this method, so a click reaches the creature on the next call with the panel still
      // open.
      infos = c->infos;
      c->AI = AI;
      c->BodySkin = static_cast<skinselect>(body);
      c->EyesSkin = static_cast<eyesselect>(eyes);
      c->LodLevel = static_cast<lodselect>(lod);
      c->scale = scale;
    }
  }
  if (!gui || !g.inPass()) return;  // a runtime without a GUI pass loads species only

  const float H = g.screenSize().y;
  // Every text fits its box: lines span the panel (not the screen), labels beside a button
  // stop at it, and a text too long at the usual size is drawn smaller.
  auto label = [&](const Rect& r, std::string_view text) { g.label(r, text, viewer::fitted("label", text, r.width)); };
  auto button = [&](const Rect& r, std::string_view text) { return g.button(r, text, viewer::fitted("button", text, r.width)); };
  auto line = [&](float top, std::string_view text) { label(Rect{5, top, viewer::kPanelWidth - 10, 20}, text); };
  auto beside = [&](float top, std::string_view text) { label(Rect{5, top, 95, 20}, text); };
  const std::string hyphens(viewer::kHyphens, '-');
  g.box(Rect{0, 0, viewer::kPanelWidth, H}, name, viewer::fitted("box", name, viewer::kPanelWidth));
  g.contentColor = Vec4(1, 1, 0, 1);
  line(20, "KEYS:");
  line(30, hyphens);
  line(40, "Middle Mouse = Camera/Zoom");
  line(60, "Right Mouse = Spine move");
  line(80, "Left Mouse = Attack/Rise");
  line(100, "W,A,S,D = Moves");
  line(120, "LeftShift = Run/Landing/Fly Down");
  line(140, "Space = Steps/Jump/Takeoff/Fly Up");
  line(160, "E = Growl");
  line(180, "Num 1-9 = Idles/Eat/Drink/Sit/Sleep/Die");
  line(220, "SCREEN:");
  line(230, hyphens);
  label(Rect{5, 250, 55, 20}, "Fps " + std::to_string(static_cast<int>(fps)));
  if (button(Rect{60, 250, 120, 20}, "Fullscreen")) runtime().service<ScreenControls>().toggleFullscreen();
  static constexpr const char* kModes[] = {"Cam Free", "Cam Chase", "Cam Lock"};
  if (button(Rect{60, 270, 120, 20}, kModes[std::clamp(cammode, 0, 2)])) cammode = (cammode + 1) % 3;
  if (button(Rect{60, 290, 120, 20}, wireframe ? "Wireframe : ON" : "Wireframe : OFF")) wireframe = !wireframe;
  if (button(Rect{60, 310, 120, 20}, "Reset World")) {
    // Scene 0 is the start-up scene here: reload the viewer itself.
    if (!resetScene.empty()) runtime().loadSceneAsync(resetScene);
  }
  if (button(Rect{60, 330, 120, 20}, "MENU")) backToMenu();
  line(360, "MODEL:");
  line(370, hyphens);
  beside(390, infos);
  const std::string lodText = lod == -1 ? "LOD_Auto" : "LOD_" + std::to_string(lod);
  if (button(Rect{100, 390, 120, 20}, lodText)) {
    const LODGroup* group = model->getComponent<LODGroup>();
    // A model without a LODGroup is cycled as if it had 3 levels.
    lod = nextLod(lod, group ? group->lodCount() : 3);
  }
  beside(430, "Dino AI");
  if (button(Rect{100, 430, 120, 20}, AI ? "True" : "False")) AI = !AI;
  beside(450, "Body skin");
  if (button(Rect{100, 450, 120, 20}, "Skin " + std::to_string(body))) body = (body + 1) % 3;
  beside(470, "Eyes skin");
  if (button(Rect{100, 470, 120, 20}, "Type " + std::to_string(eyes))) eyes = (eyes + 1) % 16;
  beside(490, "Model Scale");
  scale = g.horizontalSlider(Rect{100, 490, 120, 20}, scale, 0.05f, 0.5f);
  beside(510, "Change Dino");
  // Taken from the model rather than from shown(), so the button still works on a model the table
  // does not know and the user can move past it.
  const std::string child = model->transform().childCount() > 0 ? model->transform().child(0)->gameObject().name() : "";
  if (button(Rect{100, 510, 120, 20}, child)) changeDino();
}

}  // namespace stomp
