/*
 * Checks two AI triggers by calling evaluate() directly, and a component that fills the object
 * caches of all state machines while the scene is being built. The trigger tests make a new
 * runtime for each row, so one row's objects cannot be found in the next. The cache test puts in
 * finders that record their calls.
 */
#include <gtest/gtest.h>

#include "platform/ai/AIStateMachine.h"
#include "platform/core/Runtime.h"
#include "rampage/CachePlayerTagsOnAwake.h"
#include "rampage/InSameLayerTrigger.h"
#include "rampage/TriggerSkeleton.h"

using namespace stomp;

TEST(InSameLayerTrigger, FiresWhenAnyFoundObjectSharesTheCharactersLayer) {
  struct Case {
    const char* what;
    int characterLayer;
    std::vector<int> foundLayers;  // objects tagged "Player"
    bool fires;
  };
  // One match is enough, wherever it stands: the row with layers 0 and 3 would fail if only the
  // first object found were compared.
  const std::vector<Case> cases = {
      {"none found", 0, {}, false},
      {"one on the same layer", 8, {8}, true},
      {"one on another layer", 8, {0}, false},
      {"the second matches", 3, {0, 3}, true},
      {"all elsewhere", 3, {0, 1, 2}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    GameObject* ch = rt.createObject("Walker");
    ch->setLayer(c.characterLayer);
    auto* fsm = ch->addComponent<AIStateMachine>();
    auto* trig = ch->addComponent<InSameLayerTrigger>();
    trig->finder->tags = {"Player"};
    for (int layer : c.foundLayers) {
      GameObject* p = rt.createObject("P");
      p->setTag("Player");
      p->setLayer(layer);
    }
    // Untagged objects on the character's layer do not count.
    rt.createObject("Other")->setLayer(c.characterLayer);
    // The tagged objects already exist when this first frame runs, so the finder can pick them up
    // before evaluate() is called.
    rt.frame(0.02f);
    EXPECT_EQ(trig->evaluate(*fsm), c.fires);
    EXPECT_EQ(trig->displayName(), "In Same Layer");
  }
}

TEST(TriggerSkeleton, FiresWhateverTheCharactersState) {
  struct Case {
    float health;
    bool active;
  };
  // The rows are a healthy character, one with no health and an inactive one. No frame runs, so
  // the answer comes from evaluate() alone.
  for (const Case& c : std::vector<Case>{{2.0f, true}, {0.0f, true}, {2.0f, false}}) {
    Runtime rt;
    GameObject* ch = rt.createObject("Walker");
    auto* fsm = ch->addComponent<AIStateMachine>();
    fsm->health = c.health;
    auto* trig = ch->addComponent<TriggerSkeleton>();
    ch->setActive(c.active);
    EXPECT_TRUE(trig->evaluate(*fsm));
    EXPECT_EQ(trig->displayName(), "Skeleton");
  }
}

namespace {

struct CallRecord {
  std::string machine;
  CachePoint point;
};

// Notes each call, then lets the base class do the real caching. It holds a reference to the list,
// so the list has to outlive the finder.
class RecordingFinder : public ObjectFinder {
 public:
  RecordingFinder(std::string name, std::vector<CallRecord>& calls) : name_(std::move(name)), calls_(calls) {}
  void cacheTransforms(Runtime& rt, CachePoint point) override {
    calls_.push_back({name_, point});
    ObjectFinder::cacheTransforms(rt, point);
  }

 private:
  std::string name_;
  std::vector<CallRecord>& calls_;
};

}  // namespace

TEST(CachePlayerTagsOnAwake, FillsEveryMachinesCacheForCreationStateChangeAndEveryFrameInOrder) {
  Runtime rt;
  std::vector<CallRecord> calls;
  rt.createObject("Dino")->setTag("Player");
  // The finders are replaced while the build is open. The recorded calls are already there when
  // endBuild() returns, without a frame being run.
  rt.beginBuild();
  AIStateMachine* machines[2];
  for (int i = 0; i < 2; ++i) {
    machines[i] = rt.createObject("Walker" + std::to_string(i))->addComponent<AIStateMachine>();
    machines[i]->finder = std::make_unique<RecordingFinder>("Walker" + std::to_string(i), calls);
    // The new finder comes without the old one's tags, so they are set again.
    machines[i]->finder->tags = {"Player"};
  }
  rt.createObject("Setup")->addComponent<CachePlayerTagsOnAwake>();
  rt.endBuild();
  // Two machines times three cache points.
  ASSERT_EQ(calls.size(), 6u);
  const CachePoint order[3] = {CachePoint::OnCreation, CachePoint::OnStateChange, CachePoint::EveryFrame};
  for (size_t i = 0; i < calls.size(); ++i) {
    // Calls come machine by machine, three points each: call 4 is Walker1 with OnStateChange.
    EXPECT_EQ(calls[i].machine, "Walker" + std::to_string(i / 3));
    EXPECT_EQ(calls[i].point, order[i % 3]) << i;
  }
  // Each finder caches at its own point: on creation by default.
  EXPECT_TRUE(machines[0]->finder->cached());
  EXPECT_EQ(machines[0]->finder->transforms(rt).size(), 1u);
}
