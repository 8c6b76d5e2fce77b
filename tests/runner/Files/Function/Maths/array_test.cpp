// Array access, creation and in-place modification.
#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Function/Function_Array.h"
#include "MathsWorld.h"

namespace {
using namespace mtest;

using Arrays = MathsTest;

TEST_F(Arrays, RangeRule) {
  struct {
    int length;
    double offset, count;
    int start, direction, visits;
  } cases[] = {
      {5, 0, 5, 0, 1, 5},    {5, 1, 2, 1, 1, 2},   {5, -1, -3, 4, -1, 3}, {5, 9, 2, 5, 1, 0},
      {5, -9, 2, 0, 1, 2},   {5, 2, -9, 2, -1, 3}, {5, 1.9, 1.9, 1, 1, 1},
      // From the length itself backward: the length holds no element and is skipped.
      {5, 5, -2, 4, -1, 1},  {5, 9, -9, 4, -1, 5}, {0, 0, 3, 0, 1, 0},
  };
  for (const auto& c : cases) {
    ArrayRange r = Range_Select(c.length, c.offset, c.count);
    EXPECT_EQ(r.count, c.visits) << c.offset << "," << c.count;
    if (r.count == 0) continue;
    EXPECT_EQ(r.start, c.start) << c.offset << "," << c.count;
    EXPECT_EQ(r.direction, c.direction) << c.offset << "," << c.count;
    EXPECT_GE(r.At(r.count - 1), 0);
    EXPECT_LT(r.At(r.count - 1), c.length);
  }
}

TEST_F(Arrays, Creation) {
  EXPECT_EQ(Text("array_create", {Real(3)}), "[0, 0, 0]");
  EXPECT_EQ(Text("array_create", {Real(0), Real(5)}), "[]");
  EXPECT_EQ(Text("array_create", {Real(-1)}), "[]");
  EXPECT_EQ(Text("array_create", {}), "[]");
  RValue inner = Arr({Real(1)});
  const RValue& made = Call("array_create", {Real(2), inner});
  EXPECT_EQ(Show(made), "[[1], [1]]");
  EXPECT_EQ(made.pArray->m_pElements[1].pArray, inner.pArray) << "elements share the value's record";
  // The function is called from the last position down.
  EXPECT_EQ(Text("array_create_ext", {Real(3), Fn(SCRIPT_DOUBLE)}), "[0, 2, 4]");
  Call("array_create_ext", {Real(3), Fn(SCRIPT_RECORD)});
  EXPECT_EQ(Trace(), (std::vector<std::string>{"(2)", "(1)", "(0)"}));
  EXPECT_EQ(Text("array_concat", {Arr({Real(1)}), Arr({}), Arr({Str("a"), Real(2)})}), "[1, 'a', 2]");
  EXPECT_EQ(Error("array_concat", {Arr({})}), "array_concat :: needs at least 2 arguments to operate on");
  EXPECT_EQ(Error("array_concat", {Arr({}), Real(1)}), "array_concat :: argument 1 is not an array");
}

TEST_F(Arrays, LengthQueries) {
  RValue a = Arr({Real(1), Arr({Real(1), Real(2)})});
  EXPECT_EQ(Text("array_length", {a}), "2");
  EXPECT_EQ(Text("array_length_1d", {a}), "2");
  EXPECT_EQ(Text("array_length", {Real(4)}), "undefined");
  EXPECT_EQ(Text("array_length_2d", {a, Real(1)}), "2");
  EXPECT_EQ(Text("array_length_2d", {a, Real(0)}), "0");
  EXPECT_EQ(Text("array_length_2d", {a, Real(-1)}), "0");
  EXPECT_EQ(Text("array_length_2d", {Real(4), Real(0)}), "0");
  EXPECT_EQ(Text("array_height_2d", {a}), "2");
  EXPECT_EQ(Text("array_height_2d", {a, Real(0)}), "0");
  EXPECT_EQ(Text("array_first", {a}), "1");
  EXPECT_EQ(Text("array_last", {a}), "[1, 2]");
  EXPECT_EQ(Text("array_first", {Arr({})}), "undefined");
  EXPECT_EQ(Text("array_last", {Arr({})}), "undefined");
}

TEST_F(Arrays, GetAndSetWithTheirMessages) {
  RValue a = Arr({Real(1), Real(2), Real(3)});
  EXPECT_EQ(Text("array_get", {a, Real(2)}), "3");
  EXPECT_EQ(Error("array_get", {a, Real(5)}), "array_get :: Index [5] out of range [3]");
  EXPECT_EQ(Error("array_get", {Real(1), Real(0)}), "array_get :: argument 0 is not an array 0(00000000)");
  EXPECT_EQ(Text("array_set", {a, Real(5), Str("x")}), "undefined");
  EXPECT_EQ(Show(a), "[1, 2, 3, 0, 0, 'x']") << "growth fills with real 0";
  EXPECT_EQ(Error("array_set", {a, Real(-1), Real(0)}), "array_set :: variable Index [-1] out of range [6]");
  EXPECT_EQ(Error("array_set", {a, Real(0)}), "array_set :: takes 3 arguments");
  EXPECT_EQ(Error("array_set", {Real(0), Real(0), Real(0)}), "array_set :: argument 0 is not an array");
  EXPECT_EQ(Text("array_set_pre", {a, Real(0), Real(9)}), "9");
  EXPECT_EQ(Error("array_set_pre", {a, Real(-2), Real(9)}), "array_set_pre :: variable Index [-2] out of range [6]");
  EXPECT_EQ(Text("array_set_post", {a, Real(0), Real(8)}), "9");
  EXPECT_EQ(Text("array_get", {a, Real(0)}), "8");
  EXPECT_EQ(Error("array_set_post", {a, Real(6), Real(7)}), "array_set_post :: variable Index [6] out of range [6]");
  EXPECT_EQ(Text("array_length", {a}), "6") << "a failed post write writes nothing";
}

TEST_F(Arrays, InPlaceWritesNeverClone) {
  // b shares a's record; the current self owns neither: the value core would clone
  // on a plain element write, the built-ins write into the shared record.
  RValue a = Arr({Real(1)});
  RValue b = Keep(a);
  a.pArray->m_pOwner = NewStruct();
  g_Call.self = NewStruct();
  Call("array_set", {a, Real(0), Real(5)});
  Call("array_push", {a, Real(6), Real(7)});
  Call("array_insert", {a, Real(0), Real(4)});
  Call("array_set_2D", {a, Real(4), Real(0), Real(9)});
  EXPECT_EQ(b.pArray, a.pArray);
  EXPECT_EQ(Show(b), "[4, 5, 6, 7, [9]]");
  Call("array_pop", {a});
  Call("array_shift", {a});
  Call("array_delete", {a, Real(0), Real(1)});
  Call("array_resize", {a, Real(3)});
  EXPECT_EQ(Show(b), "[6, 7, 0]");
}

TEST_F(Arrays, SlotReferencesAreFollowedButScriptPointersAreNot) {
  RValue outer = Arr({Arr({Real(1), Real(2)})});
  const RValue& ref = Call("array_get", {outer, Real(0), Bool(true)});
  ASSERT_EQ(ref.kind, (uint32_t)VALUE_PTR);
  RValue slot = Keep(ref);
  Call("array_set", {slot, Real(1), Real(5)});
  EXPECT_EQ(Show(outer), "[[1, 5]]");
  // A pointer made from a number refers to nothing the built-ins may read.
  RValue madeUp = Keep(Call("ptr", {Real(4096)}));
  EXPECT_EQ(Error("array_set", {madeUp, Real(0), Real(1)}), "array_set :: argument 0 is not an array");
  EXPECT_EQ(Error("array_get", {madeUp, Real(0)}), "array_get :: argument 0 is not an array 3(00000003)");
}

TEST_F(Arrays, TwoLevelAccess) {
  RValue a = Arr({});
  Call("array_set_2D", {a, Real(2), Real(0), Str("x")});
  EXPECT_EQ(Show(a), "[0, 0, ['x']]");
  EXPECT_EQ(Text("array_get_2D", {a, Real(2), Real(0)}), "'x'");
  EXPECT_EQ(Error("array_get_2D", {a, Real(0), Real(0)}), "array_get_2D :: first referenced entry is not an array");
  EXPECT_EQ(Error("array_get_2D", {a, Real(2), Real(3)}), "array_get_2d :: variable Index [3] out of range [1]");
  EXPECT_EQ(Error("array_get_2D", {a, Real(2)}), "array_get_2D :: takes 3 arguments");
  EXPECT_EQ(Error("array_set_2D", {Real(1), Real(0), Real(0), Real(0)}), "array_set_2d :: argument 0 is not an array");
  EXPECT_EQ(Error("array_set_2D", {a, Real(0), Real(0)}), "array_set_2d :: takes 4 arguments");
  EXPECT_EQ(Error("array_set_2D", {a, Real(2), Real(-1), Real(0)}), "array_set_2d :: variable Index [-1] out of range [1]");
  EXPECT_EQ(Text("array_set_2D_pre", {a, Real(2), Real(0), Real(3)}), "3");
  EXPECT_EQ(Text("array_set_2D_post", {a, Real(2), Real(0), Real(4)}), "3");
  // An old value out of range: the write happens, then the error.
  EXPECT_EQ(Error("array_set_2D_post", {a, Real(2), Real(2), Real(5)}),
            "array_set_2d_post :: variable Index [2] out of range [1]");
  EXPECT_EQ(Show(a), "[0, 0, [4, 0, 5]]");
  // Typed entry points.
  RValue out = Keep(Undefined());
  KTS_array_get(&out, &a, 1, false);
  EXPECT_EQ(Show(out), "0");
  RValue number = Real(3);
  KTS_array_get(&out, &number, 0, false);
  EXPECT_EQ(Show(out), "undefined") << "no error for a value that is not an array";
  RValue v = Real(7);
  KTS_array_set(&a, 0, &v);
  KTS_array_set_2D(&a, 1, 1, &v);
  EXPECT_EQ(Show(a), "[7, [0, 7], [4, 0, 5]]");
}

TEST_F(Arrays, InsertDeleteCopyAndResize) {
  RValue a = Arr({Real(1), Real(2), Real(3)});
  Call("array_insert", {a, Real(-1), Str("x")});
  EXPECT_EQ(Show(a), "[1, 2, 'x', 3]");
  Call("array_insert", {a, Real(-99), Real(0)});
  EXPECT_EQ(Show(a), "[0, 1, 2, 'x', 3]");
  RValue b = Arr({Real(1)});
  Call("array_insert", {b, Real(3), Real(8), Real(9)});
  EXPECT_EQ(Show(b), "[1, 0, 0, 8, 9]");
  EXPECT_EQ(Error("array_insert", {b, Real(0)}), "array_insert :: takes at least 3 arguments");

  RValue d = Arr({Real(0), Real(1), Real(2), Real(3), Real(4)});
  Call("array_delete", {d, Real(3), Real(-2)});
  EXPECT_EQ(Show(d), "[0, 1, 4]");
  Call("array_delete", {d, Real(9), Real(-2)});
  EXPECT_EQ(Show(d), "[0, 1]") << "from the length backward: the length holds nothing";
  Call("array_delete", {d, Real(-1), Real(5)});
  EXPECT_EQ(Show(d), "[0]");
  EXPECT_EQ(Error("array_delete", {d, Real(0)}), "array_delete :: takes 3 arguments.");

  RValue dest = Arr({Real(9), Real(9)});
  Call("array_copy", {dest, Real(-1), Arr({Real(1), Real(2)}), Real(0), Real(2)});
  EXPECT_EQ(Show(dest), "[9, 1, 2]");
  Call("array_copy", {dest, Real(5), Arr({Real(1), Real(2), Real(3)}), Real(-1), Real(-2)});
  EXPECT_EQ(Show(dest), "[9, 1, 2, 0, 0, 3, 2]");
  // Within one array, overlapping.
  RValue same = Arr({Real(1), Real(2), Real(3)});
  Call("array_copy", {same, Real(1), same, Real(0), Real(3)});
  EXPECT_EQ(Show(same), "[1, 1, 2, 3]");
  EXPECT_EQ(Error("array_copy", {same, Real(1), same, Real(0)}), "array_copy :: takes 5 arguments");

  RValue p = Arr({Real(1), Real(2)});
  EXPECT_EQ(Text("array_pop", {p}), "2");
  EXPECT_EQ(Text("array_shift", {p}), "1");
  EXPECT_EQ(Text("array_pop", {p}), "undefined");
  EXPECT_EQ(Text("array_shift", {p}), "undefined");
  EXPECT_EQ(Show(p), "[]");
  Call("array_resize", {p, Real(2)});
  EXPECT_EQ(Show(p), "[0, 0]");
  Call("array_resize", {p, Real(-4)});
  EXPECT_EQ(Show(p), "[]");
  Call("array_push", {p, Str("a"), Str("b")});
  EXPECT_EQ(Show(p), "['a', 'b']");
}

TEST_F(Arrays, ModifiersRefuseImmutableArraysAndOtherKinds) {
  RValue a = Arr({Real(1)});
  a.pArray->m_arrayFlags |= ARRAY_FLAG_IMMUTABLE;
  EXPECT_EQ(Error("array_push", {a, Real(2)}), "array_push :: argument 0 cannot be an immutable array");
  EXPECT_EQ(Error("array_resize", {a, Real(0)}), "array_resize :: argument 0 cannot be an immutable array");
  EXPECT_EQ(Error("array_set", {a, Real(0), Real(2)}), "Unable to write to immutable array");
  EXPECT_EQ(Text("array_first", {a}), "1");
  EXPECT_EQ(Error("array_pop", {Str("x")}), "array_pop :: argument 0 is not an array");
  a.pArray->m_arrayFlags = 0;
}

}  // namespace
