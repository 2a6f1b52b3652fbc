/*
 * Drives the viewer camera and its side panel through whole frames and checks what they leave on
 * the camera, the creatures and the GUI. Each test builds a small world, puts models in the
 * camera's target list and steps frames with a chosen pointer position, which decides whether the
 * panel is shown. Settings are read from a creature when it loads and written back only while the
 * panel is up, so the order of frames matters. The last test measures the framing of each viewer
 * entry.
 */
#include "creatures/cam_cs.h"

#include <gtest/gtest.h>

#include "creatures/CreatureFixture.h"
#include "platform/gui/GuiSystem.h"
#include "platform/render/LODGroup.h"
#include "platform/render/SkinnedMeshRenderer.h"

using namespace stomp;
using stomp::test::CreatureWorld;

namespace {

// The base class supplies the runtime, so the GUI system and camera exist before the constructor
// body makes any creature. Creatures enter both lists in the same order, so shown[i] is the model
// at target index i.
struct ViewerWorld : CreatureWorld {
  GuiSystem* gui = rt.addSystem<GuiSystem>();
  cam_cs* cam = rt.createObject("Main Camera")->addComponent<cam_cs>();
  std::vector<Creature*> shown;
  explicit ViewerWorld(std::initializer_list<const char*> classes) {
    for (const char* cls : classes) {
      shown.push_back(make(cls));
      cam->target.push_back(shown.back()->gameObject().handle());
    }
  }
  // The default pointer position, 400, keeps the panel hidden; tests pass 2 to bring it up.
  void frame(float mouseX = 400) {
    rt.input().beginFrame();
    rt.input().setMousePosition(Vec2(mouseX, 300));
    rt.frame(1.0f / 60);
  }
};

}  // namespace

TEST(cam_cs, TheFirstPassLoadsTheFirstModelEvenWithThePanelHidden) {
  ViewerWorld w{"rex_cs", "ptera_cs"};
  // Set before the first frame, so finding 0.3 on the camera later shows that loading reads the
  // creature's own scale.
  w.shown[0]->scale = 0.3f;
  w.frame();
  EXPECT_FALSE(w.cam->gui);
  EXPECT_TRUE(w.cam->load);
  EXPECT_EQ(w.cam->name, "Tyrannosaurus Rex");
  EXPECT_EQ(w.cam->rex, w.shown[0]);
  EXPECT_EQ(w.cam->ptera, nullptr);
  EXPECT_EQ(w.cam->yadd, 20);
  EXPECT_EQ(w.cam->distance, 35);
  EXPECT_FLOAT_EQ(w.cam->scale, 0.3f);
}

// Creature values changed after loading survive a hidden panel, but the first frame with the panel
// shown replaces them with the camera's.
TEST(cam_cs, AHiddenPanelLeavesTheControllerAloneAndAShownOneWritesBack) {
  ViewerWorld w{"rap_cs"};
  w.frame();
  Creature* c = w.shown[0];
  c->scale = 0.4f;
  c->AI = true;
  w.frame();
  EXPECT_FLOAT_EQ(c->scale, 0.4f);
  EXPECT_TRUE(c->AI);
  w.frame(2);  // the pointer touches the left edge
  EXPECT_TRUE(w.cam->gui);
  EXPECT_FLOAT_EQ(c->scale, w.cam->scale);
  EXPECT_FALSE(c->AI);
}

TEST(cam_cs, ChangeDinoMovesOnWrapsAroundAndHandsOverTheKeyboard) {
  ViewerWorld w{"rap_cs", "ptera_cs"};
  // The second model starts under AI, so finding it off after the switch proves that the change of
  // model cleared it.
  w.shown[1]->AI = true;
  w.frame(2);
  ASSERT_TRUE(w.gui->click("Rap"));
  w.frame(2);
  w.frame(2);
  EXPECT_EQ(w.cam->dino, 1);
  EXPECT_EQ(w.cam->name, "Pteranodon");
  EXPECT_TRUE(w.shown[0]->AI);
  EXPECT_FALSE(w.shown[1]->AI);
  ASSERT_TRUE(w.gui->click("Ptera"));
  w.frame(2);
  w.frame(2);
  EXPECT_EQ(w.cam->dino, 0);
  EXPECT_EQ(w.cam->name, "Velociraptor");
}

TEST(cam_cs, ZoomInStopsAtTheModelAndZoomOutAtItsBound) {
  ViewerWorld w{"rap_cs"};
  w.frame();
  for (int i = 0; i < 40; ++i) {
    w.rt.input().setAxis("Mouse ScrollWheel", 1);
    w.frame();
  }
  EXPECT_EQ(w.cam->zoom, w.cam->distance);  // 10, reached in steps of 2
  // Far more notches than the range needs, so the final value shows the bound and not where
  // scrolling happened to end.
  for (int i = 0; i < 400; ++i) {
    w.rt.input().setAxis("Mouse ScrollWheel", -1);
    w.frame();
  }
  EXPECT_EQ(w.cam->zoom, -viewer::kMaxPullBack);
}

TEST(cam_cs, TheFreeCameraSitsBehindAndAboveTheModelInItsScale) {
  ViewerWorld w{"rap_cs"};
  w.frame();
  w.frame();
  // The expected offset is 7 up and 10 back times the model's scale: at 0.5 it would be 3.5 and 5.
  const Vec3 d = w.cam->transform().position() - w.shown[0]->transform().position();
  const float s = w.shown[0]->transform().localScale().x;
  EXPECT_NEAR(d.y, 7 * s, 1e-4f);
  EXPECT_NEAR(d.z, -10 * s, 1e-4f);
}

// A level of -1 comes after the last one, so three levels run -1, 0, 1, 2, -1, and a single level
// alternates between -1 and 0.
TEST(cam_cs, TheLodCycleStaysInsideTheGroupsLevels) {
  struct Case { int lod, levels, next; };
  for (const Case k : {Case{-1, 3, 0}, Case{0, 3, 1}, Case{2, 3, -1}, Case{1, 2, -1}, Case{-1, 1, 0}, Case{0, 1, -1}})
    EXPECT_EQ(cam_cs::nextLod(k.lod, k.levels), k.next) << k.lod << " of " << k.levels;
}

TEST(cam_cs, AnEmptyModelListDrawsNothingAndWarnsOnce) {
  ViewerWorld w{};
  for (int i = 0; i < 5; ++i) w.frame(2);
  EXPECT_EQ(w.cam->name, "");
  EXPECT_EQ(w.gui->findControl("button", "Reset World"), nullptr);
  EXPECT_EQ(std::count_if(w.warnings.begin(), w.warnings.end(), [](const std::string& l) { return l.find("cam_cs") != std::string::npos; }), 1);
}

// The model's first child is "Stone", which matches no entry, so load stays false and the name
// empty even with the panel up.
TEST(cam_cs, AFirstChildTheTableDoesNotKnowLoadsNothing) {
  ViewerWorld w{};
  GameObject* odd = w.rt.createObject("Odd");
  w.rt.createObject("Stone", odd);
  w.cam->target.push_back(odd->handle());
  w.frame(2);
  EXPECT_FALSE(w.cam->load);
  EXPECT_EQ(w.cam->name, "");
}

TEST(cam_cs, ALevelOfDetailTheGroupLacksIsClampedAndNotedOnce) {
  ViewerWorld w{"rap_cs"};
  std::vector<std::string> lines;
  Log::setSink([&](LogLevel, const std::string& line) { lines.push_back(line); });
  w.frame(2);
  w.cam->lod = 2;
  auto* group = w.shown[0]->gameObject().getComponent<LODGroup>();
  // Two levels leave 0 and 1 valid. The requested 2 still reaches the creature's LodLevel, while
  // the group is forced to 1.
  ASSERT_TRUE(group->setLODs({LOD{0.25f, {}}, LOD{0.05f, {}}}));
  for (int i = 0; i < 10; ++i) w.frame(2);
  EXPECT_EQ(w.shown[0]->LodLevel, lodselect::Lod_2);
  EXPECT_EQ(group->forcedLOD(), 1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("no level of detail") != std::string::npos; }), 1);
  EXPECT_EQ(cam_cs::nextLod(w.cam->lod, group->lodCount()), -1);
}

TEST(cam_cs, EveryPanelTextFitsItsBoxInsideThePanel) {
  ViewerWorld w{"comp_cs", "brach_cs"};
  w.shown[0]->infos = "123456 triangles";
  w.frame(2);
  w.frame(2);
  ASSERT_TRUE(w.cam->gui);
  int checked = 0;
  for (const GuiControl& c : w.gui->controls()) {
    if (c.text.empty() || c.kind == "box") continue;
    ++checked;
    const float textWidth = measureText(c.text, c.style.fontSize).x + 2 * c.style.padding;
    EXPECT_LE(textWidth, c.rect.width + 0.5f) << c.kind << " \"" << c.text << "\"";
    EXPECT_LE(c.rect.x + c.rect.width, viewer::kPanelWidth) << c.kind << " \"" << c.text << "\"";
    EXPECT_GE(c.style.fontSize, 9.0f) << c.kind << " \"" << c.text << "\" is drawn too small to read";
  }
  // Guards against passing with hardly any controls drawn, since the loop would then check next to
  // nothing.
  EXPECT_GE(checked, 25);
}

TEST(cam_cs, EachSpeciesCameraFramesTheCreatureShown) {
  // The viewer looks down 20 degrees; the camera must stand outside the body and see all of it.
  for (const viewer::Entry& e : viewer::entries()) {
    const species::Row* row = species::byPrefix(e.prefix);
    ASSERT_NE(row, nullptr);
    ViewerWorld w{std::string(row->className).c_str()};
    w.cam->y = 20;
    w.frame();
    w.frame();
    Bounds body;
    bool first = true;
    for (SkinnedMeshRenderer* r : w.shown[0]->gameObject().getComponentsInChildren<SkinnedMeshRenderer>(true)) {
      if (r->gameObject().name() == "lod2") continue;
      const Bounds b = r->bounds();
      // The first renderer seeds the box; growing a default one could stretch it to a place where
      // no mesh is.
      if (first) body = b, first = false;
      body.encapsulate(b.min());
      body.encapsulate(b.max());
    }
    const Vec3 eye = w.cam->transform().position();
    const Vec3 toBody = body.center - eye;
    // The length of the extents is the radius of a sphere around the box. Extents of 3, 4 and 12
    // give 13, so the eye may stand 13 to 52 away.
    const float d = glm::length(toBody), radius = glm::length(body.extents);
    EXPECT_FALSE(body.contains(eye)) << e.prefix << ": the camera stands inside the creature";
    EXPECT_GE(d, radius) << e.prefix << ": the creature does not fit the view";
    EXPECT_LE(d, 4.0f * radius) << e.prefix << ": the creature is lost in the distance";
    // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp.
    const float off = glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(toBody), w.cam->transform().forward()), -1.0f, 1.0f)));
    EXPECT_LE(off, 30.0f) << e.prefix << ": the creature is off the view's centre";
  }
}
