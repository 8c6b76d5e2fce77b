// Array search, higher-order, set, sort, reverse and shuffle built-ins.
#include "Files/Code/Array.h"
#include "MathsWorld.h"

namespace {
using namespace mtest;

using ArrayExt = MathsTest;

TEST_F(ArrayExt, SearchesWalkTheirRange) {
  RValue a = Arr({Real(1), Real(2), Real(3), Real(2)});
  EXPECT_EQ(Text("array_get_index", {a, Real(2)}), "1");
  EXPECT_EQ(Text("array_get_index", {a, Real(2), Real(-1), Real(-4)}), "3") << "walks 3, 2, 1, 0";
  EXPECT_EQ(Text("array_get_index", {a, Real(9)}), "-1");
  // From the length backward: the length itself is skipped.
  EXPECT_EQ(Text("array_get_index", {a, Real(3), Real(9), Real(-2)}), "-1");
  EXPECT_EQ(Text("array_get_index", {a, Real(3), Real(9), Real(-3)}), "2");
  EXPECT_EQ(Text("array_contains", {Arr({Real(1), Real(2)}), Real(2.000001)}), "true") << "within the epsilon";
  EXPECT_EQ(Text("array_contains", {a, Real(1), Real(1)}), "false");
  EXPECT_EQ(Text("array_contains", {Arr({Str("x")}), Str("x")}), "true");
  EXPECT_EQ(Text("array_contains_ext", {a, Arr({})}), "true");
  EXPECT_EQ(Text("array_contains_ext", {Arr({Real(1), Real(1)}), Arr({Real(1), Real(2)}), Bool(true)}), "true");
  EXPECT_EQ(Text("array_contains_ext", {Arr({Real(1), Real(3)}), Arr({Real(1), Real(2)}), Bool(true)}), "false");
  EXPECT_EQ(Text("array_contains_ext", {Arr({Real(5), Real(3)}), Arr({Real(1), Real(3)})}), "true");
  EXPECT_EQ(Text("array_find_index", {a, Fn(SCRIPT_IS_EVEN)}), "1");
  EXPECT_EQ(Text("array_find_index", {a, Fn(SCRIPT_IS_EVEN), Real(-1), Real(-2)}), "3");
  EXPECT_EQ(Text("array_any", {Arr({}), Fn(SCRIPT_IS_EVEN)}), "false");
  EXPECT_EQ(Text("array_all", {Arr({}), Fn(SCRIPT_IS_EVEN)}), "true");
  EXPECT_EQ(Text("array_any", {a, Fn(SCRIPT_IS_EVEN)}), "true");
  EXPECT_EQ(Text("array_all", {a, Fn(SCRIPT_IS_EVEN)}), "false");
  EXPECT_EQ(Text("array_all", {a, Fn(SCRIPT_IS_EVEN), Real(1), Real(1)}), "true");
  EXPECT_EQ(Error("array_any", {a, Str("f")}), "array_any :: argument 1 is neither a method or a function");
  EXPECT_EQ(Error("array_contains", {Real(1), Real(1)}), "array_contains :: argument 0 is not an array");
}

TEST_F(ArrayExt, HigherOrderCallsSeeElementAndPosition) {
  RValue a = Arr({Real(1), Real(2), Real(3), Real(4)});
  Call("array_foreach", {a, Fn(SCRIPT_RECORD), Real(-1), Real(-2)});
  EXPECT_EQ(Trace(), (std::vector<std::string>{"(4,3)", "(3,2)"}));
  EXPECT_EQ(Text("array_map", {a, Fn(SCRIPT_DOUBLE)}), "[2, 4, 6, 8]");
  EXPECT_EQ(Text("array_filter", {a, Fn(SCRIPT_IS_EVEN), Real(-1), Real(-4)}), "[4, 2]");
  EXPECT_EQ(Text("array_copy_while", {Arr({Real(2), Real(4), Real(5), Real(6)}), Fn(SCRIPT_IS_EVEN)}), "[2, 4]");
  EXPECT_EQ(Text("array_reduce", {a, Fn(SCRIPT_ADD)}), "10");
  EXPECT_EQ(Text("array_reduce", {a, Fn(SCRIPT_ADD), Real(100), Real(2)}), "107");
  Trace().clear();
  EXPECT_EQ(Text("array_reduce", {Arr({}), Fn(SCRIPT_RECORD), Real(7)}), "7");
  EXPECT_TRUE(Trace().empty());
  EXPECT_EQ(Error("array_reduce", {Arr({}), Fn(SCRIPT_ADD)}), "array_reduce :: called with both empty array and no initial value");
  // In place: the length stays and the rest keeps its old values.
  EXPECT_EQ(Text("array_filter_ext", {a, Fn(SCRIPT_IS_EVEN)}), "2");
  EXPECT_EQ(Show(a), "[2, 4, 3, 4]");
  EXPECT_EQ(Text("array_map_ext", {a, Fn(SCRIPT_DOUBLE), Real(1), Real(2)}), "2");
  EXPECT_EQ(Show(a), "[2, 8, 6, 4]");
}

TEST_F(ArrayExt, AFunctionThatShortensTheArrayEndsTheWalk) {
  Meddled() = Keep(Arr({Real(1), Real(2), Real(3), Real(4)}));
  RValue a = Meddled();
  Call("array_foreach", {a, Fn(SCRIPT_MEDDLE)});
  EXPECT_EQ(Trace(), (std::vector<std::string>{"(1,0)", "(2,1)"}));
  EXPECT_EQ(Show(a), "[1, 2]");
  RValue_Assign(&Meddled(), &a);
  Call("array_resize", {a, Real(4)});
  Call("array_map_ext", {a, Fn(SCRIPT_MEDDLE), Real(-1), Real(-4)});
  EXPECT_EQ(Show(a), "[]") << "each call pops the element about to be written";
  RValue_SetUndefined(&Meddled());
}

TEST_F(ArrayExt, SetsAndEquality) {
  EXPECT_EQ(Text("array_union", {Arr({Real(1), Real(2)}), Arr({Real(2), Real(3)})}), "[1, 2, 3]");
  EXPECT_EQ(Text("array_union", {Arr({Str("a"), Real(1.5)}), Arr({Real(1.5), Str("a"), Str("b")})}), "['a', 1.5, 'b']");
  EXPECT_EQ(Text("array_intersection", {Arr({Real(3), Real(1), Real(3)}), Arr({Real(1), Real(3)})}), "[3, 1]");
  EXPECT_EQ(Text("array_intersection", {Arr({Real(1), Real(2), Real(3)}), Arr({Real(2), Real(3)}), Arr({Real(3), Real(1)})}), "[3]");
  EXPECT_EQ(Error("array_union", {Arr({})}), "array_union :: needs at least 2 arguments to operate on");
  EXPECT_EQ(Error("array_intersection", {Arr({}), Real(1)}), "array_intersection :: argument 1 is not an array");
  RValue u = Arr({Real(1), Real(2), Real(1), Real(3), Real(2)});
  EXPECT_EQ(Text("array_unique", {u}), "[1, 2, 3]");
  EXPECT_EQ(Text("array_unique", {u, Real(-1), Real(-5)}), "[2, 3, 1]");
  EXPECT_EQ(Text("array_unique_ext", {u}), "3");
  EXPECT_EQ(Show(u), "[1, 2, 3, 3, 2]");

  EXPECT_EQ(Text("array_equals", {Arr({Real(1), Arr({Real(2), Real(3)})}), Arr({Real(1), Arr({Real(2), Real(3)})})}), "true");
  EXPECT_EQ(Text("array_equals", {Arr({Real(1)}), Arr({Real(1), Real(2)})}), "false");
  EXPECT_EQ(Text("array_equals", {Arr({Str("1")}), Arr({Real(1)})}), "true") << "equality is the value comparison's";
  EXPECT_EQ(Error("array_equals", {Arr({})}), "array_equals :: takes 2 arguments");
  // Arrays that hold themselves compare without end: a pair met again is equal.
  RValue x = Arr({Real(1), Real(0)});
  RValue y = Arr({Real(1), Real(0)});
  Call("array_set", {x, Real(1), x});
  Call("array_set", {y, Real(1), y});
  EXPECT_EQ(Text("array_equals", {x, y}), "true");
  Call("array_set", {x, Real(1), Real(0)});
  Call("array_set", {y, Real(1), Real(0)});
}

TEST_F(ArrayExt, Sorting) {
  RValue a = Arr({Real(3), Real(1), Real(2), Real(1.000001), Real(-5)});
  Call("array_sort", {a, Bool(true)});
  EXPECT_EQ(Show(a).substr(0, 5), "[-5, ");
  EXPECT_EQ(Show(a).substr(Show(a).size() - 6), " 2, 3]");
  Call("array_sort", {a, Bool(false)});
  EXPECT_EQ(Show(a).substr(0, 7), "[3, 2, ");
  RValue s = Arr({Str("b"), Str("c"), Str("a")});
  Call("array_sort", {s, Bool(true)});
  EXPECT_EQ(Show(s), "['a', 'b', 'c']");
  RValue n = Arr({Real(1), Real(4), Real(2), Real(4), Real(3)});
  Call("array_sort", {n, Fn(SCRIPT_DESC)});
  EXPECT_EQ(Show(n), "[4, 4, 3, 2, 1]");
  // A number is a function index, never a flag: 1 is is_real, whose answer is 1.
  RValue flag = Arr({Real(2), Real(1)});
  EXPECT_EQ(Error("array_sort", {flag, Real(SCRIPT + 99)}), "array_sort :: argument 1 is neither a method or a function");
  // A comparison that contradicts itself still ends with the same elements.
  std::vector<RValue> many;
  for (int i = 0; i < 50; ++i) many.push_back(Real(i % 7));
  RValue big = Arr({});
  for (auto& v : many) Call("array_push", {big, v});
  Call("array_sort", {big, Fn(SCRIPT_LIAR)});
  double sum = 0;
  for (int i = 0; i < 50; ++i) sum += big.pArray->m_pElements[i].val;
  EXPECT_EQ(big.pArray->m_length, 50);
  EXPECT_EQ(sum, 147.0);
  // A comparison that changes the array cannot move the storage under the sort.
  Meddled() = Keep(Arr({Real(5), Real(4), Real(3), Real(2), Real(1)}));
  RValue m = Meddled();
  Call("array_sort", {m, Fn(SCRIPT_MEDDLE)});
  EXPECT_LE(m.pArray->m_length, 5);
  RValue_SetUndefined(&Meddled());
}

TEST_F(ArrayExt, ReverseAndShuffle) {
  EXPECT_EQ(Text("array_reverse", {Arr({Real(1), Real(2), Real(3)})}), "[3, 2, 1]");
  EXPECT_EQ(Text("array_reverse", {Arr({Real(1), Real(2), Real(3)}), Real(0), Real(-3)}), "[1]");
  RValue a = Arr({Real(1), Real(2), Real(3), Real(4), Real(5)});
  EXPECT_EQ(Text("array_reverse_ext", {a, Real(1), Real(3)}), "3");
  EXPECT_EQ(Show(a), "[1, 4, 3, 2, 5]");
  EXPECT_EQ(Text("array_reverse_ext", {a, Real(-1), Real(-2)}), "2");
  EXPECT_EQ(Show(a), "[1, 4, 3, 5, 2]");
  RValue s = Arr({Real(1), Real(2), Real(3), Real(4), Real(5), Real(6)});
  const RValue& shuffled = Call("array_shuffle", {s, Real(-1), Real(-3)});
  double sum = 0;
  for (int i = 0; i < shuffled.pArray->m_length; ++i) sum += shuffled.pArray->m_pElements[i].val;
  EXPECT_EQ(shuffled.pArray->m_length, 3);
  EXPECT_EQ(sum, 15.0) << "the range 4, 5, 6";
  EXPECT_EQ(Show(s), "[1, 2, 3, 4, 5, 6]");
  Call("array_shuffle_ext", {s, Real(2)});
  EXPECT_EQ(Show(s).substr(0, 7), "[1, 2, ");
  sum = 0;
  for (int i = 0; i < 6; ++i) sum += s.pArray->m_pElements[i].val;
  EXPECT_EQ(sum, 21.0);
}

}  // namespace
