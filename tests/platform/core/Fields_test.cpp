/*
 * Checks how components expose their members by name, type and printable text. A component
 * registers fields through a builder; the resulting table is searched by name, and the formatter
 * reads the value from the instance it is given. Gauges covers the field types under test, and
 * Plain shows a component that registers none.
 */
#include "platform/core/Fields.h"

#include <gtest/gtest.h>

#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

// Busy is 3 rather than 1, so a test can tell the stored number from the position in the list.
enum class Phase { Idle = 0, Busy = 3 };

class Gauges : public Component {
  STOMP_COMPONENT(Gauges)
 public:
  // The order of registration is the order in which dumpFields prints.
  static void registerFields(FieldBuilder<Gauges>& f) {
    f.add("score", &Gauges::score)
        .add("left", &Gauges::left)
        .add("paused", &Gauges::paused)
        .add("who", &Gauges::who)
        .add("at", &Gauges::at)
        .add("turn", &Gauges::turn)
        .add("phase", &Gauges::phase)
        .add("target", &Gauges::target)
        .add("partner", &Gauges::partner);
  }
  int score = 120;
  float left = 0.3f;
  bool paused = true;
  // The embedded quotes make the formatter escape them.
  std::string who = "Rex \"2\"";
  Vec3 at{1.5f, 0.0f, -2.0f};
  Quat turn{1.0f, 0.0f, 0.5f, 0.0f};
  Phase phase = Phase::Busy;
  ObjectRef target;
  Ref<Gauges> partner;
};

class Plain : public Component {
  STOMP_COMPONENT(Plain)
 public:
  int hidden = 7;
};

}  // namespace

TEST(Fields, EachFieldReadsWithItsTypeAndStoreFormatting) {
  Runtime rt;
  GameObject* house = rt.createObject("House 1");
  auto* g = rt.createObject("Rex")->addComponent<Gauges>();
  g->target = house;
  // Points at the Gauges on the house, not at Rex's own. A component reference prints the name of
  // the object it sits on, so it reads the same as target.
  g->partner = house->addComponent<Gauges>();

  struct Case {
    const char* name;
    ValueType type;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"score", ValueType::Int, "int 120"},
      {"left", ValueType::Float, "float 0.3"},
      {"paused", ValueType::Bool, "bool true"},
      {"who", ValueType::String, "string \"Rex \\\"2\\\"\""},
      {"at", ValueType::Vector3, "vector 1.5,0,-2"},
      {"turn", ValueType::Quaternion, "quaternion 1,0,0.5,0"},
      {"phase", ValueType::Int, "int 3"},
      {"target", ValueType::Object, "object \"House 1\""},
      {"partner", ValueType::Object, "object \"House 1\""},
  };
  const FieldTable& table = g->fields();
  // Equal sizes mean a newly registered field fails here until it has a case of its own.
  ASSERT_EQ(table.all().size(), cases.size());
  for (const auto& c : cases) {
    const Field* f = table.find(c.name);
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->type, c.type) << c.name;
    EXPECT_EQ(formatFieldValue(*f, *g), c.text) << c.name;
  }
  EXPECT_EQ(table.find("nothing"), nullptr);
}

TEST(Fields, ReadsFollowTheLiveValue) {
  Runtime rt;
  auto* g = rt.createObject("Rex")->addComponent<Gauges>();
  const Field* score = g->fields().find("score");
  ASSERT_NE(score, nullptr);
  // Changed after the lookup: the Field describes how to reach the member and holds no copy of its
  // value.
  g->score = -4;
  EXPECT_EQ(formatFieldValue(*score, *g), "int -4");
  g->left = 2.5e-7f;
  EXPECT_EQ(formatFieldValue(*g->fields().find("left"), *g), "float 2.5e-07");
}

TEST(Fields, ADestroyedOrUnsetReferenceReadsAsNull) {
  Runtime rt;
  GameObject* house = rt.createObject("House");
  auto* g = rt.createObject("Rex")->addComponent<Gauges>();
  EXPECT_EQ(formatFieldValue(*g->fields().find("target"), *g), "object null");
  g->target = house;
  // The test never clears target itself; the reference reads as null because its object is gone.
  rt.destroyImmediate(house);
  EXPECT_EQ(formatFieldValue(*g->fields().find("target"), *g), "object null");
}

TEST(Fields, DumpListsEveryFieldInOrderAndAClassWithoutFieldsIsEmpty) {
  Runtime rt;
  GameObject* o = rt.createObject("Rex");
  auto* g = o->addComponent<Gauges>();
  const std::string dump = dumpFields(*g);
  // rfind with position 0 matches only at the very start, so this checks the first two lines and
  // their order.
  EXPECT_EQ(dump.rfind("Gauges.score = int 120\nGauges.left = float 0.3\n", 0), 0u) << dump;
  // The newlines on both sides require a complete line.
  EXPECT_NE(dump.find("\nGauges.partner = object null\n"), std::string::npos) << dump;
  auto* p = o->addComponent<Plain>();
  EXPECT_TRUE(p->fields().all().empty());
  EXPECT_EQ(dumpFields(*p), "");
}
