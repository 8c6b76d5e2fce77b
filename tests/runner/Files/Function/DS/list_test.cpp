// ds_list: growth, handles, positions, searching, sorting, marks and the nested destroy
// cascade, and the shared handle and precision rules.
#include <set>

#include "DSWorld.h"

namespace dstest {
namespace {

class ListTest : public DSWorld {
 protected:
  std::vector<std::string> Items(int list) {
    std::vector<std::string> out;
    const int n = (int)Number("ds_list_size", {Real(list)});
    for (int i = 0; i < n; ++i) out.push_back(Text("ds_list_find_value", {Real(list), Real(i)}));
    return out;
  }
  int ListOf(std::vector<RValue> values) {
    const int list = New("ds_list_create");
    values.insert(values.begin(), Real(list));
    Call("ds_list_add", values);
    return list;
  }
};

TEST_F(ListTest, AppendsGrowBySixteenThenByAnEighth) {
  const int list = New("ds_list_create");
  std::vector<int> capacities;
  for (int i = 0; i < 200; ++i) {
    Call("ds_list_add", {Real(list), Real(i)});
    const int c = DsList_Find(list)->m_capacity;
    if (capacities.empty() || capacities.back() != c) capacities.push_back(c);
  }
  EXPECT_EQ(capacities, (std::vector<int>{16, 32, 48, 64, 80, 96, 112, 128, 144, 162, 182, 204}));
  EXPECT_EQ(Number("ds_list_size", {Real(list)}), 200);
  EXPECT_EQ(Text("ds_list_find_value", {Real(list), Real(199)}), "real 199");
}

TEST_F(ListTest, TheLowestFreeHandleIsReusedAndTheTableOnlyGrows) {
  const int a = New("ds_list_create"), b = New("ds_list_create"), c = New("ds_list_create");
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{0, 1, 2}));
  Call("ds_list_destroy", {Real(b)});
  EXPECT_EQ(New("ds_list_create"), 1);
  int highest = 0, slots = 0;
  EXPECT_EQ(DsList_CountInUse(&highest, &slots), 3);
  EXPECT_EQ(slots, 3);
  EXPECT_EQ(highest, 2);
  // An emptied slot inside the table is no error for ds_list_destroy; outside it is.
  Call("ds_list_destroy", {Real(c)});
  EXPECT_EQ(ErrorOf([&] { Call("ds_list_destroy", {Real(c)}); }), "(no error)");
  EXPECT_EQ(ErrorOf([&] { Call("ds_list_destroy", {Real(3)}); }), "Data structure with index does not exist.");
  EXPECT_EQ(ErrorOf([&] { Call("ds_list_size", {Real(c)}); }), "Data structure with index does not exist.");
}

TEST_F(ListTest, DsExistsAnswersPerKindNumber) {
  const int map = New("ds_map_create");
  const int grid = (int)Number("ds_grid_create", {Real(1), Real(1)});
  EXPECT_EQ(Number("ds_exists", {Real(map), Real(1)}), 1);
  EXPECT_EQ(Number("ds_exists", {Real(grid), Real(5)}), 1);
  EXPECT_EQ(Number("ds_exists", {Real(map), Real(2)}), 0);  // no list 0
  Call("ds_map_destroy", {Real(map)});
  EXPECT_EQ(Number("ds_exists", {Real(map), Real(1)}), 0);
  EXPECT_EQ(Number("ds_exists", {Real(grid), Real(7)}), 0);
  EXPECT_EQ(Number("ds_exists", {Real(-1), Real(5)}), 0);
}

TEST_F(ListTest, SettingPastTheEndExposesTheSpareSlots) {
  const int fresh = New("ds_list_create");
  Call("ds_list_set", {Real(fresh), Real(5), Str("x")});
  EXPECT_EQ(Items(fresh), (std::vector<std::string>{"real 0", "real 0", "real 0", "real 0", "real 0", "string x"}));
  EXPECT_GT(DsList_Find(fresh)->m_capacity, 6);

  const int post = New("ds_list_create");
  EXPECT_EQ(Text("ds_list_set_post", {Real(post), Real(5), Real(7)}), "real 0");
  EXPECT_EQ(Text("ds_list_set_pre", {Real(post), Real(5), Real(8)}), "real 8");
  EXPECT_EQ(Text("ds_list_find_value", {Real(post), Real(5)}), "real 8");

  // A clear leaves undefined behind in the storage it keeps.
  const int cleared = ListOf({Real(1), Real(2), Real(3)});
  Call("ds_list_clear", {Real(cleared)});
  Call("ds_list_set", {Real(cleared), Real(2), Real(9)});
  EXPECT_EQ(Items(cleared), (std::vector<std::string>{"undefined", "undefined", "real 9"}));
}

TEST_F(ListTest, NegativeAndHugeSetPositions) {
  const int list = ListOf({Real(1)});
  Call("ds_list_set", {Real(list), Real(-2), Real(5)});
  EXPECT_EQ(Log(), (std::vector<std::string>{"LIST 0 index is negative (-2)\n"}));
  EXPECT_EQ(ErrorOf([&] { Call("ds_list_set_post", {Real(list), Real(-1), Real(5)}); }),
            "DS_LIST index is negative (-1)\n");
  g_Error.suppressErrors = true;
  EXPECT_EQ(Text("ds_list_set_pre", {Real(list), Real(-1), Real(5)}), "real 5");
  g_Error.suppressErrors = false;
  // Far past the end would ask for more memory than a list may have.
  EXPECT_EQ(ErrorOf([&] { Call("ds_list_set", {Real(list), Real(2000000000), Real(5)}); }),
            "DS_LIST index is too large (2000000000)\n");
  EXPECT_EQ(Items(list), (std::vector<std::string>{"real 1"}));
}

TEST_F(ListTest, InsertReplaceAndDeleteOnlyInsideTheList) {
  const int list = ListOf({Real(1), Real(2)});
  Call("ds_list_insert", {Real(list), Real(2), Real(3)});   // at the size: appends
  Call("ds_list_insert", {Real(list), Real(4), Real(99)});  // past it: nothing
  Call("ds_list_insert", {Real(list), Real(0), Real(0)});
  Call("ds_list_replace", {Real(list), Real(9), Real(99)});
  Call("ds_list_replace", {Real(list), Real(1), Str("one")});
  EXPECT_EQ(Items(list), (std::vector<std::string>{"real 0", "string one", "real 2", "real 3"}));
  Call("ds_list_delete", {Real(list), Real(3)});
  Call("ds_list_delete", {Real(list), Real(-1)});
  EXPECT_EQ(Items(list), (std::vector<std::string>{"real 0", "string one", "real 2"}));
  EXPECT_EQ(Describe(DsList_Find(list)->m_pElements[3]), "real 0");
  EXPECT_EQ(Text("ds_list_find_value", {Real(list), Real(3)}), "undefined");
}

TEST_F(ListTest, FindIndexComparesWithTheContainerPrecision) {
  const int list = ListOf({Str("a"), Real(0.3), Real(3), Real(1)});
  EXPECT_EQ(Number("ds_list_find_index", {Real(list), Real(0.1 + 0.2)}), 1);
  EXPECT_EQ(Number("ds_list_find_index", {Real(list), Str("3")}), 2);
  EXPECT_EQ(Number("ds_list_find_index", {Real(list), Real(1.4)}), -1);
  Call("ds_set_precision", {Real(-0.5)});
  EXPECT_EQ(g_DsPrecision, 0.5);
  EXPECT_EQ(Number("ds_list_find_index", {Real(list), Real(1.4)}), 3);
}

TEST_F(ListTest, SortAndShuffleKeepEveryElement) {
  const int list = ListOf({Real(3), Real(1), Real(2)});
  Call("ds_list_sort", {Real(list), Bool(true)});
  EXPECT_EQ(Items(list), (std::vector<std::string>{"real 1", "real 2", "real 3"}));
  Call("ds_list_sort", {Real(list), Bool(false)});
  EXPECT_EQ(Items(list), (std::vector<std::string>{"real 3", "real 2", "real 1"}));

  // Mixed kinds order as the comparison says; whatever it answers, the sort neither
  // loses nor duplicates anything.
  const int mixed = New("ds_list_create");
  std::multiset<std::string> before;
  for (int i = 0; i < 300; ++i) {
    RValue v = i % 3 == 0 ? Str(("t" + std::to_string(i)).c_str()) : i % 3 == 1 ? Real(i % 17) : Undefined();
    before.insert(Describe(v));
    Call("ds_list_add", {Real(mixed), v});
  }
  Call("ds_list_sort", {Real(mixed), Bool(true)});
  std::vector<std::string> sorted = Items(mixed);
  EXPECT_EQ(std::multiset<std::string>(sorted.begin(), sorted.end()), before);
  Call("ds_list_shuffle", {Real(mixed)});
  std::vector<std::string> shuffled = Items(mixed);
  EXPECT_EQ(std::multiset<std::string>(shuffled.begin(), shuffled.end()), before);
  EXPECT_NE(shuffled, sorted);

  // The same seed shuffles the same way.
  const int a = ListOf({Real(1), Real(2), Real(3), Real(4), Real(5)});
  const int b = ListOf({Real(1), Real(2), Real(3), Real(4), Real(5)});
  Random_SetSeed(7);
  Call("ds_list_shuffle", {Real(a)});
  Random_SetSeed(7);
  Call("ds_list_shuffle", {Real(b)});
  EXPECT_EQ(Items(a), Items(b));
}

TEST_F(ListTest, MarksAreKeptOnTheElementAndStrippedFromResults) {
  const int map = New("ds_map_create");
  const int list = ListOf({Real(map), Real(5)});
  EXPECT_EQ(Text("ds_list_mark_as_map", {Real(list), Real(0)}), "real 0");
  EXPECT_EQ(Text("ds_list_mark_as_map", {Real(list), Real(2)}), "real -1");
  EXPECT_EQ(Text("ds_list_find_value", {Real(list), Real(0)}), "real 0");
  EXPECT_EQ(Text("ds_list_is_map", {Real(list), Real(0)}), "bool 1");
  EXPECT_EQ(Text("ds_list_is_list", {Real(list), Real(0)}), "bool 0");
  EXPECT_EQ(Text("ds_list_is_map", {Real(list), Real(2)}), "undefined");
  EXPECT_EQ(Describe(DsList_Find(list)->m_pElements[0]), "map-marked real 0");

  // A copy carries the marks but shares the nested map.
  const int copy = New("ds_list_create");
  Call("ds_list_copy", {Real(copy), Real(list)});
  EXPECT_EQ(Describe(DsList_Find(copy)->m_pElements[0]), "map-marked real 0");
  Call("ds_list_copy", {Real(list), Real(list)});
  EXPECT_EQ(Items(list), (std::vector<std::string>{"real 0", "real 5"}));
  Call("ds_list_destroy", {Real(copy)});
  EXPECT_EQ(Number("ds_exists", {Real(map), Real(1)}), 0);
}

TEST_F(ListTest, ClearingAndDestroyingCascadeThroughMarkedContainersOnce) {
  // A marked map goes with the list; the same number without a mark is left alone.
  const int inner = New("ds_map_create");
  const int plain = ListOf({Real(inner)});
  const int owner = ListOf({Real(inner)});
  Call("ds_list_mark_as_map", {Real(owner), Real(0)});
  Call("ds_list_destroy", {Real(plain)});
  EXPECT_EQ(Number("ds_exists", {Real(inner), Real(1)}), 1);
  Call("ds_list_destroy", {Real(owner)});
  EXPECT_EQ(Number("ds_exists", {Real(inner), Real(1)}), 0);

  // A map that holds itself and a cycle of a map and a list: each destroyed once, and
  // a clear leaves its own container in place.
  const int self = New("ds_map_create");
  Call("ds_map_add_map", {Real(self), Str("me"), Real(self)});
  Call("ds_map_clear", {Real(self)});
  EXPECT_EQ(Number("ds_exists", {Real(self), Real(1)}), 1);
  Call("ds_map_add_map", {Real(self), Str("me"), Real(self)});
  Call("ds_map_destroy", {Real(self)});
  EXPECT_EQ(Number("ds_exists", {Real(self), Real(1)}), 0);

  const int m = New("ds_map_create");
  const int l = ListOf({Real(m)});
  Call("ds_list_mark_as_map", {Real(l), Real(0)});
  Call("ds_map_add_list", {Real(m), Str("back"), Real(l)});
  const int survivor = New("ds_list_create");
  Call("ds_map_destroy", {Real(m)});
  EXPECT_EQ(Number("ds_exists", {Real(l), Real(2)}), 0);
  EXPECT_EQ(Number("ds_exists", {Real(survivor), Real(2)}), 1);

  // A marked text names nothing; releasing it is all the cascade does.
  const int target = New("ds_list_create");
  const int texts = ListOf({Str(std::to_string(target).c_str())});
  Call("ds_list_mark_as_list", {Real(texts), Real(0)});
  Call("ds_list_destroy", {Real(texts)});
  EXPECT_EQ(Number("ds_exists", {Real(target), Real(2)}), 1);
}

TEST_F(ListTest, MissingArgumentsAndListsAreReported) {
  const int list = New("ds_list_create");
  EXPECT_EQ(ErrorOf([&] { Call("ds_list_add", {Real(list)}); }), "Data structure with index does not exist.");
  EXPECT_EQ(ErrorOf([&] { Call("ds_list_add", {Real(7), Real(1)}); }), "Data structure with index does not exist.");
  // A fixed argument left out reads as undefined.
  Call("ds_list_insert", {Real(list), Real(0)});
  EXPECT_EQ(Text("ds_list_find_value", {Real(list), Real(0)}), "undefined");
  // No handle at all: the handle getter's own type error, nothing read past the arguments.
  EXPECT_NE(ErrorOf([&] { Call("ds_list_find_value", {}); }).find("expecting a Number"), std::string::npos);
  g_Error.suppressErrors = true;
  EXPECT_EQ(Text("ds_list_size", {Real(42)}), "real 0");
}

}  // namespace
}  // namespace dstest
