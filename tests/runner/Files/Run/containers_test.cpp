// Pointer arrays and the code-address map.
#include <gtest/gtest.h>

#include "Files/Run/CodeAddressMap.h"
#include "Files/Run/PointerArray.h"
#include "Files/Code/RefString.h"

namespace {
int s_alive = 0;

struct Tracked {
  Tracked() { ++s_alive; }
  virtual ~Tracked() { --s_alive; }
};

TEST(PointerArrayTest, OwningArraysDeleteWhatLeavesThem) {
  s_alive = 0;
  auto* a = new cOwningArrayDelete<Tracked*>();
  a->SetLength(4);
  for (int i = 0; i < 4; ++i) a->Set(i, new Tracked());
  EXPECT_EQ(s_alive, 4);

  EXPECT_FALSE(a->ReleaseElement(4));  // index equal to the length
  EXPECT_EQ(s_alive, 4);
  EXPECT_TRUE(a->ReleaseElement(1));
  EXPECT_EQ(a->Get(1), nullptr);
  EXPECT_EQ(s_alive, 3);

  a->SetLength(3);  // deletes exactly element 3
  EXPECT_EQ(s_alive, 2);
  Tracked* kept = a->Get(0);
  a->SetLength(6);  // keeps the old elements, adds null slots
  EXPECT_EQ(a->Get(0), kept);
  EXPECT_EQ(a->Get(5), nullptr);
  EXPECT_EQ(s_alive, 2);

  a->SetLength(0);
  EXPECT_EQ(a->items, nullptr);
  EXPECT_EQ(s_alive, 0);
  EXPECT_FALSE(a->ReleaseElement(0));

  a->SetLength(2);
  a->Set(0, new Tracked());
  delete static_cast<cArray<Tracked*>*>(a);  // through the base: the owning release still runs
  EXPECT_EQ(s_alive, 0);
}

TEST(PointerArrayTest, PlainArraysLeaveTheirElementsAlive) {
  s_alive = 0;
  Tracked one, two;
  {
    cArray<Tracked*> a;
    a.SetLength(2);
    a.Set(0, &one);
    a.Set(1, &two);
    a.SetLength(1);
  }
  EXPECT_EQ(s_alive, 2);

  cOwningArrayFree<char*> texts;
  texts.SetLength(2);
  texts.Set(0, QXStrDup("freed by the array"));
  EXPECT_TRUE(texts.ReleaseElement(0));
  texts.Set(1, QXStrDup("and this one at the end"));
}

TEST(CodeAddressMapTest, ReplacingKeepsTheCountAndGrowthDoublesFirst) {
  static int s_replaced;
  s_replaced = 0;
  CCodeAddressMap map(8);
  map.SetCallback([](uint64_t*, void**) { ++s_replaced; });
  int values[8];
  for (int i = 0; i < 5; ++i) map.Insert(0x400000ull + 16 * (uint64_t)i, &values[i]);
  EXPECT_EQ(map.Count(), 5);
  EXPECT_EQ(map.Capacity(), 8);  // five entries: above trunc(8 x 0.6) = 4, so the next insert grows

  map.Insert(0x400000ull, &values[7]);
  EXPECT_EQ(map.Count(), 5);
  EXPECT_EQ(s_replaced, 1);
  EXPECT_EQ(*map.Find(0x400000ull), &values[7]);
  EXPECT_EQ(map.Capacity(), 16);  // doubled before the insert, even though it only replaced

  for (int i = 1; i < 5; ++i) EXPECT_EQ(*map.Find(0x400000ull + 16 * (uint64_t)i), &values[i]);
  EXPECT_EQ(map.Find(0x123ull), nullptr);
}

}  // namespace
