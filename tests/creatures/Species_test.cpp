/*
 * Checks the species table against what the rest of the program builds from it: the bones a
 * creature binds, its animator states and its sound clips. It then tests the lookups made from
 * plain values, which turn held keys into State and Idle codes, posing triples into rotations, and
 * roster numbers into rows. Only the first two tests build creatures; the others call the
 * functions directly.
 */
#include "creatures/Species.h"

#include <gtest/gtest.h>

#include <cmath>

#include "content/Sounds.h"
#include "vocabulary/Roster.h"
#include "creatures/CreatureFixture.h"

using namespace stomp;
using namespace stomp::species;
using stomp::test::CreatureWorld;

TEST(Species, EveryRowBindsItsBonesHoldsItsStatesAndFindsItsClips) {
  ASSERT_EQ(rows().size(), 26u);
  for (const Row& r : rows()) {
    CreatureWorld w;
    Creature* c = w.make(r.className);
    ASSERT_NE(c, nullptr) << r.className;
    // The row with prefix Arge binds nothing until the scene starts, so it has 0 here and its full
    // count after the first frame.
    EXPECT_EQ(c->boundBones, r.prefix == "Arge" ? 0 : boundBoneCount(r)) << r.className << " binds on creation";
    w.rt.frame(0.02f);  // the scene starts: arge_cs binds now
    EXPECT_EQ(c->typeName(), r.className);
    EXPECT_EQ(c->boundBones, boundBoneCount(r)) << r.className;
    // A bone or clip that is looked up and not found may leave just a warning, so the list has to
    // be empty for every row.
    EXPECT_TRUE(w.warnings.empty()) << r.className << ": " << (w.warnings.empty() ? "" : w.warnings[0]);
    const AnimatorLayer& layer = creatureController(r)->layer(0);
    for (std::string_view n : words(r.vocabulary))
      EXPECT_GE(layer.findState(std::string(r.prefix) + "|" + std::string(n)), 0) << r.className << " " << n;
    for (std::string_view clip : words(r.clips)) EXPECT_TRUE(gameSounds().has(clip)) << r.className << " " << clip;
    // Every clip a cue can play is one of the row's clip fields.
    for (const FixedCue& cue : r.fixedCues) {
      // A cue can name several clips separated by "|", on land and in water. They are joined and
      // the bars turned into spaces, so "A|B" can be split by words like the row's own list.
      std::string alts = std::string(cue.clips) + "|" + std::string(cue.water);
      for (char& ch : alts) ch = ch == '|' ? ' ' : ch;
      for (std::string_view clip : words(alts)) EXPECT_TRUE(listHas(r.clips, clip)) << r.className << " " << clip;
    }
    for (const FrameCue& cue : r.frameCues) {
      // "step" is not a clip name in itself, so it is not expected in the row's clip list.
      if (cue.clip != "step") {
        EXPECT_TRUE(listHas(r.clips, cue.clip)) << r.className << " " << cue.clip;
      }
    }
  }
}

TEST(Species, TheExemplarsBindThirteenAndTwentyFiveBonesAndHoldTheirWholeVocabulary) {
  CreatureWorld w;
  Creature* carn = w.make("carn_cs");
  Creature* rap = w.make("rap_cs");
  EXPECT_EQ(carn->boundBones, 13);
  EXPECT_EQ(rap->boundBones, 25);
  EXPECT_EQ(words(byClass("carn_cs")->vocabulary).size(), 49u);
  EXPECT_EQ(words(byClass("rap_cs")->vocabulary).size(), 41u);
  // The same number as the vocabulary above, so the controller holds no state beyond the listed
  // ones.
  EXPECT_EQ(creatureController(*byClass("carn_cs"))->layer(0).states.size(), 49u);
  EXPECT_EQ(creatureController(*byClass("rap_cs"))->layer(0).states.size(), 41u);
  EXPECT_EQ(bonePaths(*byClass("carn_cs"), Bone::Head)[0], "Carn/root/spine0/spine1/spine2/spine3/neck0/neck1/neck2/head");
  EXPECT_EQ(bonePaths(*byClass("rap_cs"), Bone::Tail)[0], "Rap/root/pelvis/tail0");
  EXPECT_EQ(bonePaths(*byClass("rap_cs"), Bone::Arm1)[0], "Rap/root/spine0/spine1/spine2/spine3/spine4/spine5/left arm0");
  EXPECT_EQ(bonePaths(*byClass("anky_cs"), Bone::Neck)[0], "Anky/root/spine0/spine1/spine2/spine3/spine4/neck0");
  EXPECT_EQ(bonePaths(*byClass("dimo_cs"), Bone::Tail)[0], "Dimo/root/low spine0/low spine1/pelvis/tail0");
  // The first tail bone bound here is tail1, although tail0 is on its path. For rap_cs the binding
  // begins at tail0.
  EXPECT_EQ(bonePaths(*byClass("carn_cs"), Bone::Tail)[0], "Carn/root/tail0/tail1");
}

namespace {
Keys keys(const char* held) {
  // Keys not named stay up, and an unknown word is ignored without an error, so a misspelt key in
  // a table acts as if it were not held.
  Keys k;
  std::string_view h = held;
  for (std::string_view w : words(h)) {
    if (w == "W") k.W = true;
    if (w == "S") k.S = true;
    if (w == "A") k.A = true;
    if (w == "D") k.D = true;
    if (w == "Space") k.Space = true;
    if (w == "Shift") k.Shift = true;
    if (w == "Ctrl") k.Ctrl = true;
    if (w == "E") k.E = true;
    // The digit itself is the index, so "7" sets digit[7]. "0" is left out.
    if (w.size() == 1 && w[0] >= '1' && w[0] <= '9') k.digit[w[0] - '0'] = true;
  }
  return k;
}
}  // namespace

TEST(Species, StateSchemesOneAndTwoTakeTheFirstMatchingRow) {
  struct Case { int scheme; const char* held; int state; };
  // Several rows may match the held keys and the earlier one wins. In scheme 2, "Shift Ctrl W"
  // gives 4 because Shift is tried before Ctrl, and in scheme 1 "A D" gives 10 because A comes
  // before D.
  const Case cases[] = {
      {1, "Space W", 2}, {1, "Shift W", 3}, {1, "W", 1}, {1, "S", -2}, {1, "A", 10}, {1, "D", -10}, {1, "", 0},
      {1, "Ctrl", 0},    {1, "A D", 10},
      {2, "Space Shift W", 2}, {2, "Shift W", 4}, {2, "Ctrl W", 3}, {2, "W", 1}, {2, "S", -1}, {2, "A", 10},
      {2, "D", -10},     {2, "Ctrl", -4}, {2, "", 0}, {2, "Shift Ctrl W", 4},
      {8, "A", 4},       {8, "D", -4}, {8, "Shift W", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(stateFor(c.scheme, keys(c.held)), c.state) << c.scheme << " [" << c.held << "]";
}

TEST(Species, IdleMapsGiveTheirCodesAndTheLastKeyMinusOne) {
  struct Case { int map; const char* held; int idle; };
  // The last key of a map gives -1, the code that sends rap_cs into its death state. Which key
  // that is depends on the map: 8 in map 1, 7 in map 4 and 6 in map 7. With no key held the answer
  // is kNoIdleKey.
  const Case cases[] = {{1, "E", 1}, {1, "7", 7}, {1, "8", -1}, {2, "E", 2}, {2, "8", -1}, {3, "E", 3},
                        {4, "7", -1}, {4, "E", 1}, {5, "E", 3}, {6, "E", 2}, {6, "7", -1}, {7, "Space", 4},
                        {7, "6", -1}, {8, "6", -1}, {8, "5", 5}, {1, "", kNoIdleKey}};
  for (const Case& c : cases) EXPECT_EQ(idleFor(c.map, keys(c.held)), c.idle) << c.map << " [" << c.held << "]";
}

TEST(Species, PosingRowTriplesTurnOurBonesTheWayTheyMean) {
  // Yaw: a row's bend z = -y turns the bone's forward towards +x (right) by y degrees.
  const Vec3 f = partEuler(0, 0, -20) * Vec3(0, 0, 1);
  // The bend of -20 in z becomes 20 degrees to the right, so x is sin 20, about 0.342, and the
  // height must stay at zero.
  EXPECT_NEAR(f.x, std::sin(glm::radians(20.0f)), 1e-5f);
  EXPECT_NEAR(f.y, 0.0f, 1e-5f);
  // Pitch: x = -p lifts the nose for a positive look pitch.
  const Vec3 up = partEuler(-10, 0, 0) * Vec3(0, 0, 1);
  EXPECT_NEAR(up.y, std::sin(glm::radians(10.0f)), 1e-5f);
  // Roll: the row's y is our roll about the bone's length.
  const Vec3 side = partEuler(0, 30, 0) * Vec3(1, 0, 0);
  EXPECT_NEAR(side.y, std::sin(glm::radians(30.0f)), 1e-5f);
  // Rolling turns the bone about its own length, so the forward axis must stay where it is while
  // the side axis rises by sin 30 = 0.5.
  EXPECT_NEAR((partEuler(0, 30, 0) * Vec3(0, 0, 1)).z, 1.0f, 1e-5f);
}

TEST(Species, RosterEntriesPlayTheirOwnRowOrTheNearestBody) {
  EXPECT_EQ(rowForRoster(0).className, "carn_cs");
  EXPECT_EQ(rowForRoster(15).className, "rap_cs");
  EXPECT_EQ(rowForRoster(4).className, "brach_cs");  // the apatosaur has no class of its own
  EXPECT_EQ(rowForRoster(31).className, "arge_cs");
  // Every roster species needs a row, including those that borrow another body.
  for (int i = 0; i < kRosterSize; ++i) EXPECT_NE(byPrefix(kRosterSpecies[static_cast<size_t>(i)]), nullptr) << i;
  // Objects named like a prefix (or with a trailing 2) play that prefix's row.
  for (int i = 0; i < kRosterSize; ++i) {
    std::string object(kSinglePlayerObjects[static_cast<size_t>(i)]);
    if (object.back() == '2') object.pop_back();
    // An object name without a row of its own is passed over here.
    if (const Row* own = byPrefix(object)) {
      // The addresses are compared, so it must be the very same row and not one with equal
      // contents.
      EXPECT_EQ(&rowForRoster(i), own) << object;
    }
  }
}
