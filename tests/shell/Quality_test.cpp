/*
 * Runs the shell headlessly and checks how a quality level reaches the screen: from the menu
 * slider into the store and the runtime, then into a town's terrain, decor and camera. The town
 * tests set a level, open a town and let simulated time pass, because the preset is applied only
 * about 2.5 s after the scene opens. The menu tests start the menu with a stored slider position
 * or a given memory size and read back the texture limit and warnings. The seed and placement
 * tests look at where vegetation stands, whatever the level.
 */
#include <gtest/gtest.h>

#include "platform/ads/LocalAdService.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Terrain.h"
#include "shell/MenuFixture.h"
#include "shell/QualityScript.h"

using namespace stomp;
using stomp::testing::MenuGame;

namespace {

// Adds town loading and lookups by name to the menu fixture, so one test can move from the slider
// to a loaded town with the same store and runtime.
class QualityGame : public MenuGame {
 protected:
  // Steps until the named scene is active, giving up after ten steps. The camera is created only
  // once the town is active. A failed ASSERT in here leaves just this helper, so the calling test
  // carries on.
  void openTown(const char* name) {
    rt.loadSceneAsync(name);
    for (int i = 0; i < 10 && (!rt.activeScene() || rt.activeScene()->name != name); ++i) step();
    ASSERT_NE(rt.activeScene(), nullptr);
    ASSERT_EQ(rt.activeScene()->name, name);
    // The player's camera comes with the dinosaur; the presets only need a main camera.
    GameObject* cam = rt.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<Camera>();
  }
  // Walks the full object list and returns the first match, or null when none has the name; the
  // memory tests dereference the result at once.
  GameObject* named(const char* name) {
    for (GameObject* o : rt.allObjects())
      if (o->name() == name) return o;
    return nullptr;
  }
  Terrain* terrain() { return Terrain::activeTerrain(rt); }
};

}  // namespace

TEST_F(QualityGame, SliderAtHalfGivesMediumInTheNextTown) {
  rt.service<LocalAdConfig>().lengthSeconds = 0.0;  // the town's start advert would stand its clock still
  openMenu();
  // The slider has five positions from 0 to 1, so a value maps to value * 4: 0.5 gives level 2.
  menu()->SetQualityLevelSlider->setValue(0.5f);
  EXPECT_EQ(rt.quality().qualityLevel(), 2);
  EXPECT_EQ(store.GetFloat("SetQualityLevel"), 0.5f);
  store.SetInt("single", 1);
  openTown("Hra 2");
  ASSERT_NE(terrain(), nullptr);
  // A copy, not a reference: the preset changes the terrain's settings in place, and the old
  // values are needed for the comparison.
  const TerrainSettings untouched = terrain()->settings;
  runFor(2.3);  // enabled at 2 s, applied half a second later
  EXPECT_EQ(terrain()->settings.basemapDistance, untouched.basemapDistance);
  // Brings the total to 2.7 s, past the 2.5 s mark; the check before it, at 2.3 s, falls between
  // enabling and applying.
  runFor(0.4);
  const TerrainSettings& s = terrain()->settings;
  EXPECT_EQ(s.basemapDistance, 250.0f);
  EXPECT_EQ(s.heightmapPixelError, 45.0f);
  EXPECT_EQ(s.detailObjectDistance, 40.0f);
  EXPECT_FLOAT_EQ(s.detailObjectDensity, 0.25f);
  EXPECT_EQ(s.treeDistance, 200.0f);
  EXPECT_EQ(s.treeBillboardDistance, 30.0f);
  EXPECT_TRUE(s.drawTreesAndFoliage);
  EXPECT_EQ(Camera::main(rt)->farClipPlane, 55.0f);
}

TEST_F(QualityGame, EachLevelChangesWhatTheTownDraws) {
  struct Case {
    int level;
    float farClip;
    bool vegetation;
    // Indexed by the number in the object's name: element 0 is Decor0. Decor2 is the first to
    // appear as the level rises, at level 1, then Decor1 at 2 and Decor0 at 3.
    std::vector<bool> decorShown;
  };
  const std::vector<Case> cases = {{0, 48.0f, false, {false, false, false}},
                                   {1, 50.0f, true, {false, false, true}},
                                   {2, 55.0f, true, {false, true, true}},
                                   {3, 55.0f, true, {true, true, true}},
                                   {4, 55.0f, true, {true, true, true}}};
  for (const auto& c : cases) {
    // The level has to be in place before the town's 2.5 s mark, when the preset is read.
    ASSERT_TRUE(rt.quality().setQualityLevel(c.level));
    openTown("Hra 4");
    runFor(2.7);
    ASSERT_NE(terrain(), nullptr);
    EXPECT_EQ(Camera::main(rt)->farClipPlane, c.farClip) << c.level;
    EXPECT_EQ(terrain()->settings.drawTreesAndFoliage, c.vegetation) << c.level;
    for (int g = 0; g < 3; ++g)
      EXPECT_EQ(rt.find("Decor" + std::to_string(g)) != nullptr, c.decorShown[static_cast<size_t>(g)])
          << "level " << c.level << " decor " << g;
  }
}

TEST_F(QualityGame, TheTerrainSettingsDecideWhichVegetationIsDrawn) {
  ASSERT_TRUE(rt.quality().setQualityLevel(1));
  openTown("Hra");
  runFor(2.7);
  Terrain* t = terrain();
  ASSERT_NE(t, nullptr);
  int trees = 0, details = 0, keptNear = 0, keptFar = 0, treesFar = 0;
  // Asks the terrain about each renderer at chosen distances instead of drawing a frame, so the
  // counts depend only on the settings and not on where a camera stands.
  for (Renderer* r : t->gameObject().getComponentsInChildren<Renderer>()) {
    if (r->vegetation() == Vegetation::Tree) {
      ++trees;
      treesFar += t->allows(*r, 150.0f) ? 1 : 0;
    } else if (r->vegetation() == Vegetation::Detail) {
      ++details;
      // 10 lies inside Low's detail distance of 20, so only the density thins the details here; 30
      // lies beyond it, so distance alone must reject them.
      keptNear += t->allows(*r, 10.0f) ? 1 : 0;
      keptFar += t->allows(*r, 30.0f) ? 1 : 0;
    }
  }
  // These floors give the later checks something to measure: with no trees, treesFar would equal
  // trees at 0. The density check allows 0.12 to 0.18, which for 300 details means 36 to 54 kept.
  EXPECT_GT(trees, 50);
  EXPECT_GT(details, 200);
  EXPECT_EQ(treesFar, trees);  // Low still draws trees out to 200
  // Low keeps about 15 % of the details, and none beyond 20.
  EXPECT_NEAR(static_cast<double>(keptNear) / details, 0.15, 0.03);
  EXPECT_EQ(keptFar, 0);
}

TEST_F(QualityGame, TownsLayOutTheirVegetationFromTheirOwnSeed) {
  // A town without a Tree0 yields the same marker position as any other such town, so if both
  // lacked one the inequality at the end would fail. Visiting another town in between makes the
  // second look at the first a fresh load.
  auto firstTree = [&](const char* town) {
    openTown(town);
    GameObject* tree = rt.find("Tree0");
    return tree ? tree->transform().position() : Vec3(-1.0f);
  };
  const Vec3 a = firstTree("Hra");
  const Vec3 b = firstTree("Hra 3");
  const Vec3 again = firstTree("Hra");
  EXPECT_EQ(a, again);
  EXPECT_NE(a, b);
}

TEST_F(QualityGame, HiddenObjectsStayHiddenAtAHigherLevelAndNoTerrainMeansNothing) {
  ASSERT_TRUE(rt.quality().setQualityLevel(0));
  openTown("Hra 5");
  runFor(2.7);
  ASSERT_EQ(rt.find("Decor2"), nullptr);
  ASSERT_TRUE(rt.quality().setQualityLevel(4));
  auto* q = rt.findComponent<QualityScript>();
  ASSERT_NE(q, nullptr);
  // Applies the preset directly instead of waiting for the town's timer. Raising the level
  // beforehand does not bring the decor back, and neither does this call.
  q->Quality();
  EXPECT_EQ(rt.find("Decor2"), nullptr);
  // Shows that the call did take effect on the terrain, so the decor staying hidden is not just a
  // preset that never ran.
  EXPECT_EQ(terrain()->settings.treeDistance, 250.0f);
  // Without a terrain the preset changes nothing, not even the camera.
  q->teren = nullptr;
  // A marker that no preset uses; level 0 would write 48, so finding 123 afterwards proves the
  // camera was left alone.
  Camera::main(rt)->farClipPlane = 123.0f;
  ASSERT_TRUE(rt.quality().setQualityLevel(0));
  q->Quality();
  EXPECT_EQ(Camera::main(rt)->farClipPlane, 123.0f);
}

TEST_F(QualityGame, OnlyTheFiveSliderPositionsChangeTheLevel) {
  openMenu();
  Slider* s = menu()->SetQualityLevelSlider.get();
  // The middle position, 0.5, is covered by the first test. The values run upwards, so the last
  // one leaves level 4 behind for the check that follows.
  const std::vector<std::pair<float, int>> steps = {{0.0f, 0}, {0.25f, 1}, {0.75f, 3}, {1.0f, 4}};
  for (const auto& [v, level] : steps) {
    s->setValue(v);
    EXPECT_EQ(rt.quality().qualityLevel(), level) << v;
    EXPECT_EQ(store.GetFloat("SetQualityLevel"), v);
  }
  s->numberOfSteps = 0;  // a free slider can stop between positions
  s->setValue(0.3f);
  // Still 4 from the slider's last full position: 0.3 matches none of the five, so the level stays
  // while the stored value follows the slider.
  EXPECT_EQ(rt.quality().qualityLevel(), 4);
  EXPECT_FLOAT_EQ(store.GetFloat("SetQualityLevel"), 0.3f);
}

TEST_F(QualityGame, TheStoredSliderPositionIsAppliedAtMenuStart) {
  store.SetInt("ad", 0);
  // Must be stored before the menu opens, since the menu reads it as it starts; 0.25 is the second
  // position, level 1.
  store.SetFloat("SetQualityLevel", 0.25f);
  openMenu();
  EXPECT_EQ(menu()->SetQualityLevelSlider->value(), 0.25f);
  EXPECT_EQ(rt.quality().qualityLevel(), 1);
}

TEST_F(QualityGame, A850MegabyteDeviceHalvesTexturesWithoutAWarning) {
  openMenu(850);
  EXPECT_EQ(store.GetInt("ram"), 850);
  EXPECT_EQ(rt.quality().masterTextureLimit(), 1);
  EXPECT_FALSE(rt.findComponent<GetMemory>() == nullptr);
  EXPECT_FALSE(named("MemoryCheck")->getComponent<Label>()->enabled());
  // Twelve seconds outlast the whole blink sequence, which ends after 10 s, so a late warning
  // would be caught as well.
  for (int i = 0; i < 12; ++i) {
    runFor(1.0);
    EXPECT_FALSE(shown(menu()->pamet)) << i;
  }
}

TEST_F(QualityGame, A700MegabyteDeviceShowsBothWarningsAndBlinks) {
  openMenu(700);
  EXPECT_EQ(store.GetInt("ram"), 700);
  EXPECT_EQ(rt.quality().masterTextureLimit(), 1);
  auto* check = named("MemoryCheck")->getComponent<Label>();
  EXPECT_TRUE(check->enabled());
  EXPECT_EQ(check->text, "Your ram memery is only 700 mb, texture quality will be reduced");
  EXPECT_EQ(firstLabelText(menu()->pamet), "Your ram memory is only 700 mb, texture quality will be reduced");
  // Blink: hidden 1 s, shown 1, hidden 1, shown 1, hidden 1, shown 5, hidden.
  const std::vector<std::pair<double, bool>> timeline = {{0.5, false}, {1.5, true}, {2.5, false}, {3.5, true},
                                                         {4.5, false}, {5.5, true}, {9.5, true},  {10.5, false},
                                                         {12.0, false}};
  // The table holds absolute times, so each run covers only the difference: from 5.5 to 9.5 it
  // advances 4 s. Most samples sit mid-phase, away from the moments of switching.
  double at = 0.0;
  for (const auto& [t, on] : timeline) {
    runFor(t - at);
    at = t;
    EXPECT_EQ(shown(menu()->pamet), on) << "at " << t;
  }
}

TEST_F(QualityGame, SinglePlayerStopsTheBlink) {
  openMenu(700);
  runFor(1.5);
  ASSERT_TRUE(shown(menu()->pamet));
  menu()->Play();
  EXPECT_FALSE(shown(menu()->pamet));
  // Ends 6.5 s after the menu opened, inside the long shown phase from 5 to 10 s, so a blink that
  // was still running would be visible now.
  runFor(5.0);
  EXPECT_FALSE(shown(menu()->pamet));
}

TEST_F(QualityGame, AnAbsentMemoryReadingCountsAsNoMemory) {
  // The menu started before any memory check: "ram" reads 0.
  rt.loadScene(1);
  // Has to happen before the first step, or the component could store a reading and "ram" would no
  // longer be missing.
  rt.findComponent<GetMemory>()->setEnabled(false);
  step();
  EXPECT_EQ(firstLabelText(menu()->pamet), "Your ram memory is only 0 mb, texture quality will be reduced");
  EXPECT_EQ(rt.quality().masterTextureLimit(), 1);
}

TEST_F(QualityGame, VegetationStandsOffTheStreetsAndInsideTheWalls) {
  for (const char* town : {"Hra", "Hra 2", "Hra 3", "Hra 4", "Hra 5", "Hra 6"}) {
    openTown(town);
    std::vector<Bounds> builtUp;
    Bounds ground;
    for (GameObject* o : rt.allObjects()) {
      auto* r = o->getComponent<Renderer>();
      if (!r) continue;
      // If no Ground is found the bounds keep their default, which the extents check below is
      // there to catch.
      if (o->name() == "Ground") ground = r->bounds();
      if (o->name().rfind("Road", 0) == 0 || o->name().rfind("House", 0) == 0) builtUp.push_back(r->bounds());
    }
    ASSERT_GT(ground.extents.x, 10.0f) << town;
    ASSERT_FALSE(builtUp.empty()) << town;
    int plants = 0;
    for (Renderer* r : terrain()->gameObject().getComponentsInChildren<Renderer>(true)) {
      const Vec3 p = r->gameObject().transform().position();
      ++plants;
      // Compares both x and z with the half-width in x, which relies on a square ground centred on
      // the origin.
      EXPECT_LT(std::max(std::abs(p.x), std::abs(p.z)), ground.extents.x) << town << " " << r->gameObject().name();
      for (const Bounds& b : builtUp) {
        // A footprint test seen from above, ignoring height. The comparisons are strict, so a
        // plant exactly on the edge of a road or house passes.
        const bool inside = p.x > b.min().x && p.x < b.max().x && p.z > b.min().z && p.z < b.max().z;
        EXPECT_FALSE(inside) << town << " " << r->gameObject().name() << " at " << p.x << "," << p.z;
      }
    }
    EXPECT_GT(plants, 300) << town;
  }
}
