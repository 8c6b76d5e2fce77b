#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "fixtures/RunnerTest.h"

namespace {
class FunctionTableTest : public kwtest::RunnerTest {};

int g_calls = 0;
const char* g_seenBuiltin = nullptr;
uint32_t g_resultKindOnEntry = 0;
void FnA(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  ++g_calls;
  g_resultKindOnEntry = result.kind;
  g_seenBuiltin = g_Call.builtin ? g_Call.builtin->name : nullptr;
  RValue_SetReal(&result, 1.0);
}
void FnB(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetReal(&result, 2.0); }
void FnSum(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  double s = 0;
  for (int i = 0; i < argc; ++i) s += args[i].val;
  RValue_SetReal(&result, s);
}
void FnNothing(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {}
void FnThrows(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) { throw std::runtime_error("boom"); }
}  // namespace

TEST_F(FunctionTableTest, GrowsBy500AndKeepsPositions) {
  static std::string names[501];
  for (int i = 0; i < 500; ++i) {
    names[i] = "fn" + std::to_string(i);
    Function_Register(names[i].c_str(), FnA, i % 3, false);
  }
  EXPECT_EQ(g_Functions.capacity, 500);
  names[500] = "fn500";
  Function_Register(names[500].c_str(), FnB, -1, true);
  EXPECT_EQ(g_Functions.capacity, 1000);
  EXPECT_EQ(g_Functions.count, 501);
  for (int i = 0; i < 501; ++i) {
    const char* name;
    TRoutine fn;
    int argc;
    ASSERT_TRUE(Function_GetInfo(i, &name, &fn, &argc));
    EXPECT_EQ(std::string(name), names[i]);
  }
  EXPECT_FALSE(Function_GetInfo(501, nullptr, nullptr, nullptr));
  EXPECT_FALSE(Function_GetInfo(-1, nullptr, nullptr, nullptr));
}

TEST_F(FunctionTableTest, DuplicateNamesResolveToTheEarlierEntry) {
  Function_Register("other", FnB, 0, false);
  Function_Register("dup", FnA, 0, false);
  Function_Register("dup", FnB, 0, false);
  int index = -2;
  ASSERT_TRUE(Function_ResolveName("dup", &index));
  EXPECT_EQ(index, 1);
  Function_Replace("dup", FnSum);
  EXPECT_EQ(g_Functions.entries[1].fn, FnSum);
  EXPECT_EQ(g_Functions.entries[2].fn, FnB);
  EXPECT_FALSE(Function_ResolveName("DUP", &index));  // case-sensitive
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(Function_ResolveName("", &index));
  EXPECT_FALSE(Function_ResolveName(nullptr, &index));
}

TEST_F(FunctionTableTest, ReplaceTakesEffectThroughAnEarlierResolvedIndex) {
  Function_Register("swap_me", FnA, 0, false);
  int index;
  ASSERT_TRUE(Function_ResolveName("swap_me", &index));
  RValue result;
  RValue_InitUndefined(&result);
  Builtin_CallByIndex(nullptr, nullptr, &result, 0, index, nullptr);
  EXPECT_EQ(result.val, 1.0);
  Function_Replace("swap_me", FnB);
  Function_Replace("never_registered", FnA);  // no change, no error
  EXPECT_EQ(g_Functions.count, 1);
  Builtin_CallByIndex(nullptr, nullptr, &result, 0, index, nullptr);
  EXPECT_EQ(result.val, 2.0);
}

TEST_F(FunctionTableTest, CallByIndexPresetsResultAndBorrowsArguments) {
  Function_Register("a", FnA, 0, false);
  Function_Register("nothing", FnNothing, 0, false);
  Function_Register("sum", FnSum, -1, false);
  RValue result;
  RValue_InitString(&result, "old");
  g_calls = 0;
  Builtin_CallByIndex(nullptr, nullptr, &result, 0, 0, nullptr);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_resultKindOnEntry, (uint32_t)VALUE_UNDEFINED);
  EXPECT_STREQ(g_seenBuiltin, "a");
  EXPECT_EQ(g_Call.builtin, nullptr);

  RValue_SetReal(&result, 5);
  Builtin_CallByIndex(nullptr, nullptr, &result, 0, 1, nullptr);
  EXPECT_EQ(RValue_Kind(result), VALUE_UNDEFINED);  // a built-in that sets nothing returns undefined

  // Twenty arguments take the out-of-line copy; a string argument keeps its count.
  RValue vals[20];
  RValue* ptrs[20];
  for (int i = 0; i < 20; ++i) {
    RValue_InitReal(&vals[i], i);
    ptrs[i] = &vals[i];
  }
  Builtin_CallByIndex(nullptr, nullptr, &result, 20, 2, ptrs);
  EXPECT_EQ(result.val, 190.0);
  RValue s;
  RValue_InitString(&s, "arg");
  RValue* sp = &s;
  Builtin_CallByIndex(nullptr, nullptr, &result, 1, 1, &sp);
  EXPECT_EQ(s.pRefString->m_refCount, 1);
  RValue_Free(&s);
}

TEST_F(FunctionTableTest, CurrentBuiltinRestoredWhenTheCalleeThrows) {
  Function_Register("throws", FnThrows, 0, false);
  RValue result;
  RValue_InitUndefined(&result);
  EXPECT_THROW(Builtin_CallByIndex(nullptr, nullptr, &result, 0, 0, nullptr), std::runtime_error);
  EXPECT_EQ(g_Call.builtin, nullptr);
}

namespace {
QXObjectBase* g_innerSelf;
const char* g_innerNames[2];
int g_innerLine;
RValue* CompiledInner(QXObjectBase* self, QXObjectBase*, RValue* result, int, RValue**) {
  KTSFrame frame("kts_Script_inner", 3, self);
  g_innerSelf = g_Call.self;
  frame.Line(4);
  g_innerNames[0] = g_Call.stackTrace->name;
  g_innerNames[1] = g_Call.stackTrace->next->name;
  g_innerLine = g_Call.stackTrace->line;
  throw std::runtime_error("passes through");
  return result;
}
RValue* CompiledOuter(QXObjectBase* self, QXObjectBase* other, RValue* result, int, RValue**) {
  KTSFrame frame("kts_Script_outer", 10, self);
  try {
    CompiledInner(other, self, result, 0, nullptr);
  } catch (const std::runtime_error&) {
    // The inner frame is gone and the current self is ours again.
    EXPECT_EQ(g_Call.stackTrace, &frame.entry);
    EXPECT_EQ(g_Call.self, self);
  }
  return result;
}
}  // namespace

TEST(CompiledFrameTest, FramesPushPopAndRestoreSelfAcrossExceptions) {
  QXObjectBase a(0, VALUE_UNSET), b(0, VALUE_UNSET);
  RValue result;
  RValue_InitUndefined(&result);
  ASSERT_EQ(g_Call.stackTrace, nullptr);
  CompiledOuter(&a, &b, &result, 0, nullptr);
  EXPECT_EQ(g_innerSelf, &b);
  EXPECT_STREQ(g_innerNames[0], "kts_Script_inner");
  EXPECT_STREQ(g_innerNames[1], "kts_Script_outer");
  EXPECT_EQ(g_innerLine, 4);
  EXPECT_EQ(g_Call.stackTrace, nullptr);
  EXPECT_EQ(g_Call.self, nullptr);
}

TEST(ArgPackTest, PadsToTheDeclaredCountWithCountedCopies) {
  RValue s, r;
  RValue_InitString(&s, "x");
  RValue_InitReal(&r, 2);
  RValue* args[2] = {&s, &r};
  {
    ArgPackScope pack(2, 4, args);
    ASSERT_EQ(pack.pack.size, 4);
    EXPECT_EQ(pack.list()[0]->pRefString, s.pRefString);
    EXPECT_EQ(s.pRefString->m_refCount, 2);
    EXPECT_EQ(pack.list()[1]->val, 2.0);
    EXPECT_EQ(RValue_Kind(*pack.list()[3]), VALUE_UNDEFINED);
  }
  EXPECT_EQ(s.pRefString->m_refCount, 1);
  ArgPack more;
  ArgPack_Init(&more, 2, 1, args);
  EXPECT_EQ(more.size, 2);
  ArgPack_Free(&more);
  RValue_Free(&s);
}

TEST(NoOpBuiltinsTest, ListsTheThirteenPlatformNoOps) {
  EXPECT_EQ(g_NoOpBuiltinCount, 13);
  RValue result;
  RValue_InitReal(&result, 1);
  F_NoOp(result, nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(result.val, 1.0);
}
