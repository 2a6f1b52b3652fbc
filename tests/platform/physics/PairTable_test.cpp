#include "platform/physics/PairTable.h"

#include <gtest/gtest.h>

#include <map>

using namespace stomp;

namespace {

PairKey key(uint64_t a, uint64_t b, bool trigger = false) { return PairKey{a, b, trigger}; }

}  // namespace

TEST(PairTable, FindsWhatWasInsertedThroughGrowthErasureAndClearing) {
  PairTable<int> t;
  std::map<PairKey, int> want;
  bool fresh = false;
  // Enough to grow the table several times; ids collide on purpose in a and b.
  for (int i = 0; i < 3000; ++i) {
    const PairKey k = key(static_cast<uint64_t>(i % 97), static_cast<uint64_t>(i), i % 3 == 0);
    t.emplace(k, i, fresh);
    EXPECT_TRUE(fresh);
    want[k] = i;
  }
  EXPECT_EQ(t.emplace(key(0, 0, true), -1, fresh), 0);
  EXPECT_FALSE(fresh);
  // Erase a third; the rest must still be found past the holes they leave.
  t.eraseIf([](const PairKey& k, int) { return k.b % 3 == 1; });
  std::erase_if(want, [](const auto& e) { return e.first.b % 3 == 1; });
  EXPECT_EQ(t.size(), want.size());
  for (const auto& [k, v] : want) {
    const int* found = t.find(k);
    ASSERT_NE(found, nullptr) << k.a << "," << k.b;
    EXPECT_EQ(*found, v);
  }
  EXPECT_EQ(t.find(key(1, 1)), nullptr);
  EXPECT_EQ(t.find(key(0, 0, false)), nullptr);  // the trigger flag is part of the key
  size_t seen = 0;
  t.forEach([&](const PairKey& k, int v) {
    ++seen;
    EXPECT_EQ(want.at(k), v);
  });
  EXPECT_EQ(seen, want.size());

  t.clear();
  EXPECT_EQ(t.size(), 0u);
  EXPECT_EQ(t.find(key(0, 0, true)), nullptr);
  t.emplace(key(5, 6), 56, fresh);
  EXPECT_TRUE(fresh);
  EXPECT_EQ(*t.find(key(5, 6)), 56);
}

TEST(PairTable, SwappedTablesKeepTheirOwnEntries) {
  PairTable<int> a, b;
  bool fresh = false;
  a.emplace(key(1, 2), 12, fresh);
  b.emplace(key(3, 4), 34, fresh);
  b.emplace(key(5, 6), 56, fresh);
  a.swap(b);
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(*a.find(key(3, 4)), 34);
  EXPECT_EQ(a.find(key(1, 2)), nullptr);
  EXPECT_EQ(*b.find(key(1, 2)), 12);
  b.clear();
  EXPECT_EQ(*a.find(key(5, 6)), 56);
}
