// Each runtime owns its services: what one runtime draws, sets or reads leaves another untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/gui/Gui.h"
#include "platform/gui/GuiSystem.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Registry.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/Settings.h"

using namespace stomp;

namespace {

// Drawing moves the generator on, so a second call on the same one continues its sequence. Equal
// results from two generators therefore mean equal seeds and no draws in between.
std::vector<int> draws(Random& r, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(r.range(0, 1000000));
  return out;
}

// Notes in a journal outside both runtimes when it goes.
struct Probe {
  // Not owned, and null until a test sets it; a probe without a journal goes silently. The journal
  // has to outlive the runtime that holds the probe.
  std::vector<std::string>* journal = nullptr;
  int touches = 0;
  ~Probe() {
    if (journal) journal->push_back("probe gone after " + std::to_string(touches) + " touches");
  }
};

class TouchesProbeOnDestroy : public Component {
  STOMP_COMPONENT(TouchesProbeOnDestroy)
 public:
  std::vector<std::string>* journal = nullptr;
  ~TouchesProbeOnDestroy() override {
    // Reaches for a service from a destructor, which works only while the runtime still holds its
    // services. The touch is counted before the journal entry, so the probe's own line can report
    // it.
    ++runtime().service<Probe>().touches;
    journal->push_back("component gone");
  }
};

// Records which Gui it is handed, and which one another runtime would hand out meanwhile.
class GuiWitness : public Component {
  STOMP_COMPONENT(GuiWitness)
 public:
  Runtime* other = nullptr;
  std::string text;
  Gui* seen = nullptr;
  Gui* otherSeen = nullptr;
  void onGUI() override {
    // Both lookups happen inside this runtime's GUI pass, since what a runtime hands out depends
    // on whether its pass is running.
    seen = &Gui::of(runtime());
    otherSeen = &Gui::of(*other);
    // Drawn through the Gui just handed out, so that finding the button later by its text shows
    // which system received it.
    seen->button(Rect{0, 0, 100, 30}, text);
  }
};

}  // namespace

TEST(RuntimeServices, TwoRuntimesDrawFromTheirOwnGenerators) {
  Runtime a, b;
  a.random().seed(42);
  b.random().seed(42);
  const std::vector<int> first = draws(a.random(), 20);
  // With one shared generator b would go on from where a stopped.
  EXPECT_EQ(draws(b.random(), 20), first);
  // Seeding a with 7 between b's two runs must neither shift b's sequence nor leave a on the old
  // one.
  a.random().seed(7);
  b.random().seed(42);
  EXPECT_EQ(draws(b.random(), 20), first);
  EXPECT_NE(draws(a.random(), 20), first);
}

TEST(RuntimeServices, TwoRuntimesKeepTheirOwnQuality) {
  Runtime a, b;
  ASSERT_TRUE(a.quality().setQualityLevel(1));
  a.quality().setMasterTextureLimit(2);
  EXPECT_EQ(a.quality().qualityLevel(), 1);
  EXPECT_EQ(a.quality().current().name, "Low");
  EXPECT_EQ(b.quality().qualityLevel(), 4);
  EXPECT_EQ(b.quality().masterTextureLimit(), 0);
  // Resetting b would also clear a's limit of 2 if the two shared their quality settings.
  b.quality().reset();
  EXPECT_EQ(a.quality().masterTextureLimit(), 2);
}

TEST(RuntimeServices, TwoRuntimesKeepTheirOwnSettingsAndStores) {
  Runtime a, b;
  std::string error;
  ASSERT_TRUE(Settings::parse(R"({"flag": true})", a.settings(), error));
  EXPECT_TRUE(a.settings().getBool("flag", false));
  EXPECT_FALSE(b.settings().has("flag"));
  a.prefs().SetInt("level", 3);
  EXPECT_FALSE(b.prefs().HasKey("level"));
  PrefsStore shared;
  // A store passed in is used itself and not copied: the addresses match, and the 5 written
  // through the runtime is read back from the store. It is declared first so that it outlives the
  // runtime.
  Runtime c(&shared);
  c.prefs().SetInt("level", 5);
  EXPECT_EQ(&c.prefs(), &shared);
  EXPECT_EQ(shared.GetInt("level"), 5);
}

TEST(RuntimeServices, TwoRuntimesLightTheirOwnScenes) {
  const RenderSettings defaults;
  {
    // The inner block ends both runtimes before the next one is made, so lighting left behind in
    // anything longer-lived would show up there.
    Runtime a, b;
    RenderSettings::of(a).fog = true;
    RenderSettings::of(a).skyColor = Vec4(0.1f, 0.2f, 0.3f, 1.0f);
    EXPECT_EQ(&RenderSettings::of(a), &a.service<RenderSettings>());
    EXPECT_FALSE(RenderSettings::of(b).fog);
    EXPECT_EQ(RenderSettings::of(b).skyColor, defaults.skyColor);
    EXPECT_TRUE(RenderSettings::of(a).fog);
  }
  // A runtime made after one that changed its lighting starts from the defaults.
  Runtime c;
  EXPECT_FALSE(RenderSettings::of(c).fog);
  EXPECT_EQ(RenderSettings::of(c).skyColor, defaults.skyColor);
}

TEST(RuntimeServices, ComponentListsBelongToTheirRuntime) {
  Runtime a, b;
  Camera* cam = a.createObject("cam")->addComponent<Camera>();
  EXPECT_EQ(Registry<Camera>::of(a).items(), std::vector<Camera*>{cam});
  EXPECT_TRUE(Registry<Camera>::of(b).items().empty());
  EXPECT_EQ(Camera::main(b), nullptr);
  a.destroy(&cam->gameObject());
  // destroy() only marks the object; the end of this frame removes it and takes the camera off the
  // list.
  a.frame(1.0f / 60.0f);
  EXPECT_TRUE(Registry<Camera>::of(a).items().empty());
}

TEST(RuntimeServices, EachRuntimeHandsOutItsOwnGuiPass) {
  Runtime a, b;
  GuiSystem* guiA = a.addSystem<GuiSystem>();
  GuiSystem* guiB = b.addSystem<GuiSystem>();
  auto* wa = a.createObject("wa")->addComponent<GuiWitness>();
  auto* wb = b.createObject("wb")->addComponent<GuiWitness>();
  wa->other = &b;
  wa->text = "A";
  wb->other = &a;
  wb->text = "B";
  // While a runs its frame, b is outside its own pass, which is the case that otherSeen records
  // for wa.
  a.frame(1.0f / 60.0f);
  b.frame(1.0f / 60.0f);
  EXPECT_EQ(wa->seen, &guiA->gui());
  EXPECT_EQ(wb->seen, &guiB->gui());
  // Outside its own pass a runtime hands out its detached GUI, never the other's pass.
  EXPECT_NE(wa->otherSeen, &guiB->gui());
  EXPECT_NE(wa->otherSeen, &guiA->gui());
  EXPECT_NE(guiA->findControl("button", "A"), nullptr);
  EXPECT_EQ(guiA->findControl("button", "B"), nullptr);
  EXPECT_NE(guiB->findControl("button", "B"), nullptr);
}

TEST(RuntimeServices, ServicesOutliveTheObjectsOfTheirRuntime) {
  std::vector<std::string> journal;
  {
    // The block ends the runtime while the journal still stands, so both destructors can write to
    // it.
    Runtime rt;
    rt.service<Probe>().journal = &journal;
    rt.createObject("o")->addComponent<TouchesProbeOnDestroy>()->journal = &journal;
  }
  // The order is the point: the component goes first and can still reach the probe, whose line
  // then counts that one touch.
  EXPECT_EQ(journal, (std::vector<std::string>{"component gone", "probe gone after 1 touches"}));
}

TEST(RuntimeServices, AProvidedServiceIsUsedInPlaceOfAMadeOne) {
  Runtime rt;
  QualitySettings mine;
  mine.setMasterTextureLimit(3);
  rt.provide(mine);
  EXPECT_EQ(&rt.quality(), &mine);
  EXPECT_EQ(rt.quality().masterTextureLimit(), 3);
}
