// The species table read against the written table, one line per class: identity, series,
// bound chains, clip fields, the size of the state vocabulary, the no-look list and the
// fixed-step speeds. The expectations are written out here, not derived from the rows.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "creatures/CreatureFixture.h"
#include "creatures/Species.h"

using namespace stomp;
using namespace stomp::species;
using stomp::test::animOf;
using stomp::test::CreatureWorld;

namespace {

// One species as it should be. The lists are words separated by spaces and are compared as sets,
// so their order is free, and the number of states is given apart because a set would hide a
// repeated name.
struct Line {
  const char* cls;
  const char* prefix;
  Series series;
  // A range includes both ends, and its first number matters: Tail1-6 says that slot 0 of the tail
  // is not bound, while Tail0-5 names six bones starting from slot 0.
  const char* bones;  // the bound chains, as written
  const char* clips;
  size_t states;
  // States named without the species prefix, as in the row. Each of them must also appear in the
  // row's vocabulary.
  const char* noLook;
};

constexpr Series F = Series::FixedStep, P = Series::PerFrame;

// These are macros because neighbouring string literals join into one, which lets a line add its
// own clips to a shared list. The added part must start with a space: without it, Sniff1 and Carn1
// would fuse into the single word Sniff1Carn1.
#define CARN_CLIPS "Medstep Medsplash Largestep Largesplash Idlecarn Bite Swallow Sniff1"
#define REX_CLIPS "Bigstep Largesplash Idlecarn Carngrowl1 Carngrowl2 Bite Swallow Sniff1"
#define KENT_CLIPS "Medstep Medsplash Sniff2 Chew Largestep Largesplash Idleherb"
#define STYRA_CLIPS "Medstep Medsplash Sniff2 Chew Slip Largestep Largesplash Idleherb"
#define IGUA_CLIPS "Medstep Medsplash Chew Largestep Largesplash Sniff2 Idleherb"
#define RAP_CLIPS "Smallstep Smallsplash Swallow Sniff1 Bite"
#define OVI_CLIPS "Smallstep Smallsplash Swallow Idlecarn Bite"
// The look lists are shared whole, with nothing added, by species whose states carry the same
// names.
#define CARN_LOOK "EatA EatB EatC Die1 Die2 SleepLoop Stand2B Stand2D"
#define RAP_LOOK "SleepLoop Die StandE EatA EatB StandEat GroundAttack"
#define DIMO_LOOK "EatA EatB EatC StandB SleepLoop Fall Die1 Die2"

// Lines are looked up by class, so their order does not matter. A new species needs a line here,
// since the test compares the number of lines with the number of rows before it looks at any of
// them.
const Line kLines[] = {
    {"carn_cs", "Carn", F, "Spine0-2 Neck0-2 Head Tail1-6", CARN_CLIPS " Carn1 Carn2 Carn3 Carn4", 49, CARN_LOOK},
    {"bary_cs", "Bary", F, "Spine0-2 Neck0-2 Head Tail1-6", CARN_CLIPS " Bary1 Bary2 Bary3 Bary4", 49, CARN_LOOK},
    {"rex_cs", "Rex", P, "Spine0-2 Neck0-2 Head Tail1-6", REX_CLIPS " Rex1 Rex2", 49, CARN_LOOK},
    {"spino_cs", "Spino", P, "Spine0-2 Neck0-2 Head Tail1-6", REX_CLIPS " Spino1 Spino2", 49, CARN_LOOK},
    {"pachy_cs", "Pachy", F, "Spine0-2 Neck0-2 Head Tail1-6", "Medstep Medsplash Sniff2 Chew Idleherb Pachy1 Pachy2 Pachy3 Pachy4",
     22, "EatC Die SleepLoop StandC"},
    {"arge_cs", "Arge", F, "Spine0-2 Neck0-16 Head Tail0-8", "Largestep Largesplash Idleherb Chew Arge1 Arge2 Arge3 Arge4", 22,
     "EatB Sleep Die"},
    {"brach_cs", "Brach", P, "Spine0-2 Neck0-16 Head Tail0-8",
     "Largestep Largesplash Idleherb Chew Brach1 Brach2 Brach3 Brach4", 24, "EatB"},
    {"kent_cs", "Kent", F, "Spine0-2 Neck0-3 Head Tail0-8", KENT_CLIPS " Kent1 Kent2 Kent3", 45, "Stand2C EatC SleepLoop Die1 Die2"},
    {"anky_cs", "Anky", P, "Spine0-2 Neck0-3 Head Tail0-5",
     "Medstep Medsplash Idleherb Sniff1 Chew Largestep Largesplash Anky1 Anky2 Anky3 Anky4", 46, "EatC"},
    {"steg_cs", "Steg", P, "Spine0-2 Neck0-3 Head Tail0-8", KENT_CLIPS " Steg1 Steg2 Steg3", 46, "EatC"},
    {"styra_cs", "Styra", F, "Spine0-2 Neck0-3 Head Tail0-8", STYRA_CLIPS " Styra1 Styra2 Styra3 Styra4", 48,
     "Stand2C EatC SleepLoop Die1 Die2"},
    {"tric_cs", "Tric", P, "Spine0-2 Neck0-3 Head Tail0-8", STYRA_CLIPS " Tric1 Tric2 Tric3 Tric4", 44, "EatC"},
    {"proto_cs", "Proto", F, "Spine0-2 Neck0-3 Head Tail0-8", STYRA_CLIPS " Proto1 Proto2 Proto3 Proto4", 26,
     "StandB EatC SleepLoop Die"},
    {"igua_cs", "Igua", F, "Spine0-2 Neck0-3 Head Tail0-8", IGUA_CLIPS " Igua1 Igua2 Igua3", 50,
     "Stand1D EatC Rise1 Rise2 Rise1- Rise2- Die1 Die2"},
    {"oura_cs", "Oura", F, "Spine0-2 Neck0-3 Head Tail0-8", IGUA_CLIPS " Oura1 Oura2 Oura3", 50,
     "Stand1D EatC Rise1 Rise2 Rise1- Rise2- Die1 Die2"},
    {"para_cs", "Para", P, "Spine0-2 Neck0-3 Head Tail0-8", IGUA_CLIPS " Para1 Para2 Para3 Para4", 51,
     "Stand1D EatC Rise1 Rise2 Rise1-"},
    {"dime_cs", "Dime", P, "Spine0-3 Neck0-2 Head Tail0-8",
     "Medstep Medsplash Sniff2 Bite Swallow Largestep Largesplash Idlecarn Dime1 Dime2 Dime3", 41,
     "EatA EatB EatC Stand2C Stand2ToSleep"},
    {"rap_cs", "Rap", P, "Spine0-5 Neck0-3 Head Tail0-11 Arm1 Arm2", RAP_CLIPS " Rap1 Rap2 Rap3 Rap4 Rap5 Rap6", 41, RAP_LOOK},
    {"dilo_cs", "Dilo", P, "Spine0-5 Neck0-3 Head Tail0-11 Arm1 Arm2", RAP_CLIPS " Dilo1 Dilo2 Dilo3 Dilo4 Dilo5 Dilo6", 41,
     RAP_LOOK},
    {"ovi_cs", "Ovi", P, "Spine0-5 Neck0-3 Head Tail0-11 Arm1 Arm2", OVI_CLIPS " Ovi1 Ovi2 Ovi3 Ovi4 Ovi5 Ovi6", 41, RAP_LOOK},
    {"troo_cs", "Troo", F, "Spine0-5 Neck0-3 Head Tail0-11 Arm1 Arm2", OVI_CLIPS " Troo1 Troo2 Troo3 Troo4 Troo5 Troo6", 36,
     RAP_LOOK},
    {"comp_cs", "Comp", P, "Spine0-5 Neck0-3 Head Tail0-8 Arm1 Arm2", "Smallstep Smallsplash Bite Comp1 Comp2 Comp3 Comp4 Comp5",
     33, RAP_LOOK},
    {"galli_cs", "Galli", F, "Spine0-5 Neck0-3 Head Tail0-11",
     "Smallstep Smallsplash Swallow Idlecarn Bite Galli1 Galli2 Galli3 Galli4", 27, "SleepLoop Die EatA EatB EatC"},
    {"dimo_cs", "Dimo", F, "Root WingR WingL Neck0-3 Head Tail0-5",
     "Smallstep Smallsplash Idlecarn Bite Sniff2 Swallow Wind Medstep Medsplash Dimo1 Dimo2 Dimo3", 34, DIMO_LOOK},
    // quet_cs had no no-look list; it takes dimo_cs's.
    {"quet_cs", "Quet", F, "Root WingR WingL Neck0-6 Head",
     "Medstep Medsplash Swallow Idlecarn Sniff2 Wind Bigstep Largesplash Quet1 Quet2 Quet3", 34, DIMO_LOOK},
    {"ptera_cs", "Ptera", P, "Root WingR WingL Neck0-6 Head",
     "Smallstep Smallsplash Idlecarn Bite Sniff2 Wind Bigstep Largesplash Ptera1 Ptera2", 29, "StandB"},
};

// "Neck0-3" -> Neck0 Neck1 Neck2 Neck3.
std::set<std::string> expand(std::string_view list) {
  std::set<std::string> out;
  for (std::string_view w : words(list)) {
    const size_t dash = w.find('-');
    // A word without a dash is a whole bone name and goes in unchanged, so Head and Arm1 are not
    // split at their digits.
    if (dash == std::string_view::npos) {
      out.emplace(w);
      continue;
    }
    // Walks back from the dash over the digits to find where the stem ends. In Neck0-16 the dash
    // is at 5 and the walk stops at 4, giving stem Neck, first 0 and last 16, which makes 17
    // names.
    size_t digits = dash;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(w[digits - 1]))) --digits;
    const std::string stem(w.substr(0, digits));
    // stoi throws on text without a number, so each dash needs digits on both sides. This suits
    // bone lists only; a state name such as Walk- has nothing after its dash and must go through
    // asSet instead.
    const int first = std::stoi(std::string(w.substr(digits, dash - digits)));
    const int last = std::stoi(std::string(w.substr(dash + 1)));
    for (int i = first; i <= last; ++i) out.insert(stem + std::to_string(i));
  }
  return out;
}

// Turns the bound chains back into names that can be compared with the written list. The slot
// number becomes the number in the name, so an empty slot is skipped but still counts: a tail with
// slot 0 empty gives Tail1 onwards, not Tail0.
std::set<std::string> boundNames(const Creature& c) {
  static constexpr std::pair<Bone, const char*> kChains[] = {
      {Bone::Spine, "Spine"}, {Bone::Neck, "Neck"}, {Bone::Head, "Head"}, {Bone::Tail, "Tail"}, {Bone::Arm1, "Arm1"},
      {Bone::Arm2, "Arm2"},   {Bone::Root, "Root"}, {Bone::WingR, "WingR"}, {Bone::WingL, "WingL"}};
  std::set<std::string> out;
  for (auto [bone, name] : kChains) {
    const auto& chain = c.bones(bone);
    // Spine, neck and tail are numbered chains. The other bones are named without their slot, and
    // the 1 and 2 in Arm1 and Arm2 belong to the name itself.
    const bool single = bone != Bone::Spine && bone != Bone::Neck && bone != Bone::Tail;
    for (size_t i = 0; i < chain.size(); ++i)
      if (chain[i]) out.insert(single ? std::string(name) : name + std::to_string(i));
  }
  return out;
}

std::set<std::string> asSet(std::string_view list) {
  // Order and repeats are lost here, so two lists match when they hold the same words. Where
  // repeats matter, the caller also compares the size with a count.
  std::set<std::string> out;
  for (std::string_view w : words(list)) out.emplace(w);
  return out;
}

}  // namespace

TEST(SpeciesTable, EveryClassMatchesItsWrittenLine) {
  // Each line below must find its row, but that alone would not notice a row with no line. Equal
  // counts close that gap, as long as no class is written twice.
  ASSERT_EQ(std::size(kLines), rows().size());
  for (const Line& k : kLines) {
    SCOPED_TRACE(k.cls);
    const Row* r = byClass(k.cls);
    // The rest of the loop reads through r, so a class that is not found ends the test here
    // instead of going on with a null row.
    ASSERT_NE(r, nullptr);
    // Compares addresses, not contents: looking up by class and by prefix must lead to the very
    // same row.
    EXPECT_EQ(r, byPrefix(k.prefix));
    EXPECT_EQ(r->series, k.series);
    CreatureWorld w;
    Creature* c = w.make(k.cls);
    w.rt.frame(0.02f);
    EXPECT_EQ(c->typeName(), k.cls);
    EXPECT_EQ(c->gameObject().transform().child(0)->gameObject().name(), k.prefix);
    EXPECT_EQ(boundNames(*c), expand(k.bones));
    // boundNames gives a set, in which two bones of one name count once. Comparing the creature's
    // own counter with the size of the written list checks the number separately.
    EXPECT_EQ(static_cast<size_t>(c->boundBones), expand(k.bones).size());
    EXPECT_EQ(asSet(r->clips), asSet(k.clips));
    // The first count includes repeats and the second does not. A vocabulary with one name missing
    // and another written twice passes the first and fails the second.
    EXPECT_EQ(words(r->vocabulary).size(), k.states);
    EXPECT_EQ(asSet(r->vocabulary).size(), k.states) << "a state named twice";
    EXPECT_EQ(asSet(r->noLook), asSet(k.noLook));
    // Every no-look state is one the controller can be in.
    for (std::string_view n : words(r->noLook)) EXPECT_TRUE(listHas(r->vocabulary, n)) << n;
    // The animator's states are exactly the vocabulary.
    const AnimatorLayer& layer = animOf(c).controller()->layer(0);
    EXPECT_EQ(layer.states.size(), k.states);
  }
}

TEST(SpeciesTable, TheFixedStepSpeedsAreTheWrittenTargetsAndFactors) {
  // Each pair is a target and the share of the gap closed per step. Carn's walk of 0.3 and 0.1
  // gives 0.03 after one step from rest and 0.057 after two. Negative targets are for walking
  // backwards.
  struct Speed4 { float walk, walkF, back, backF, run, runF, strafe, strafeF, stop; };
  // Dimo and quet are fixed-step species too but have no line here, because their walking, running
  // and flying speeds are checked by running the engine in the flight tests.
  const std::pair<const char*, Speed4> lines[] = {
      {"carn_cs", {0.3f, 0.1f, -0.3f, 0.1f, 0.5f, 0.1f, 0.01f, 0.1f, 0.5f}},
      {"bary_cs", {0.3f, 0.1f, -0.3f, 0.1f, 0.5f, 0.1f, 0.01f, 0.1f, 0.5f}},
      {"pachy_cs", {0.2f, 0.1f, -0.175f, 0.1f, 0.45f, 0.5f, 0.001f, 0.1f, 0.5f}},
      {"arge_cs", {0.085f, 0.1f, -0.085f, 0.1f, 0.3f, 0.1f, 0.01f, 0.1f, 0.1f}},
      {"kent_cs", {0.05f, 0.1f, -0.05f, 0.1f, 0.2f, 0.1f, 0.001f, 0.1f, 0.1f}},
      {"igua_cs", {0.05f, 0.1f, -0.05f, 0.1f, 0.4f, 0.1f, 0.001f, 0.1f, 0.1f}},
      {"oura_cs", {0.05f, 0.1f, -0.05f, 0.1f, 0.4f, 0.1f, 0.001f, 0.1f, 0.1f}},
      {"styra_cs", {0.05f, 0.25f, -0.05f, 0.1f, 0.4f, 0.1f, 0.001f, 0.1f, 0.25f}},
      {"proto_cs", {0.05f, 0.1f, -0.05f, 0.1f, 0.4f, 0.1f, 0.001f, 0.1f, 0.25f}},
      {"galli_cs", {0.2f, 0.1f, -0.2f, 0.1f, 0.8f, 0.15f, 0.001f, 0.1f, 0.1f}},
      {"troo_cs", {0.2f, 0.1f, -0.2f, 0.1f, 0.8f, 0.15f, 0.001f, 0.1f, 0.1f}},
  };
  for (const auto& [cls, k] : lines) {
    SCOPED_TRACE(cls);
    const Speeds& s = byClass(cls)->speeds;
    EXPECT_FLOAT_EQ(s.walk.target, k.walk);
    EXPECT_FLOAT_EQ(s.walk.factor, k.walkF);
    EXPECT_FLOAT_EQ(s.back.target, k.back);
    EXPECT_FLOAT_EQ(s.back.factor, k.backF);
    EXPECT_FLOAT_EQ(s.run.target, k.run);
    EXPECT_FLOAT_EQ(s.run.factor, k.runF);
    EXPECT_FLOAT_EQ(s.strafe.target, k.strafe);
    EXPECT_FLOAT_EQ(s.strafe.factor, k.strafeF);
    EXPECT_FLOAT_EQ(s.stop, k.stop);
    // Styra is the one class in this list that turns at half rate while walking; the others must
    // have exactly 1. The test below checks the same factor in motion.
    EXPECT_FLOAT_EQ(s.walkTurn, std::string_view(cls) == "styra_cs" ? 0.5f : 1.0f);
  }
  EXPECT_FLOAT_EQ(byClass("carn_cs")->speeds.otherStop, 0.1f);
}

TEST(SpeciesTable, StyraWalksAndBacksTurningAtHalfItsAng) {
  // Turning is ang times the row's walkTurn, so ang 2 at 0.5 gives 1 degree per step. Walking
  // backwards flips the sign, and the body then turns the other way for the same ang.
  for (auto [state, State, sign] : {std::tuple{"Styra|Walk", 1, 1.0f}, std::tuple{"Styra|Walk-", -1, -1.0f}}) {
    CreatureWorld w;
    // motionStep is reached through FixedStepCreature, so the cast is needed. It works because the
    // styra row belongs to the fixed-step series.
    auto* c = dynamic_cast<FixedStepCreature*>(w.make("styra_cs", true));
    animOf(c).play(state);
    animOf(c).setInteger("State", State);
    w.rt.frame(0.0f);
    // ang is set after the zero-length frame and directly before the measured step, so nothing
    // that runs in a frame can change it in between.
    c->ang = 2;
    const float yaw0 = c->transform().eulerAngles().y;
    c->motionStep();
    EXPECT_NEAR(deltaAngle(yaw0, c->transform().eulerAngles().y), sign * 1.0f, 1e-3f) << state;
  }
}
