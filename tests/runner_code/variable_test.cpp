#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Variable.h"

namespace {
bool GetOne(QXObjectBase*, int, RValue* out) {
  RValue_InitReal(out, 1);
  return true;
}
bool SetOne(QXObjectBase*, int, RValue*) { return true; }

class VariableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Variable_FreeBuiltIns();
    Variable_FreeNames();
  }
  void TearDown() override {
    Variable_FreeBuiltIns();
    Variable_FreeNames();
  }
};
}  // namespace

TEST_F(VariableTest, BuiltInTableHoldsFiveHundred) {
  static std::string names[501];
  for (int i = 0; i < 501; ++i) {
    names[i] = "bv" + std::to_string(i);
    Variable_RegisterBuiltIn(names[i].c_str(), GetOne, i % 2 ? SetOne : nullptr, false);
  }
  EXPECT_EQ(g_BuiltinVariableCount, 500);
  EXPECT_EQ(Variable_FindBuiltInIndex("bv500"), -1);
  EXPECT_EQ(Variable_FindBuiltInIndex("bv499"), 499);
  EXPECT_FALSE(g_BuiltinVariables[0].settable);
  EXPECT_TRUE(g_BuiltinVariables[1].settable);
  RValue v;
  EXPECT_FALSE(Variable_SetBuiltInByIndex(nullptr, 0, 0, &v));
  EXPECT_TRUE(Variable_GetBuiltInByIndex(nullptr, 0, 0, &v));
  EXPECT_FALSE(Variable_GetBuiltInByIndex(nullptr, 500, 0, &v));
  EXPECT_EQ(v.kind, (uint32_t)VALUE_UNSET);
  EXPECT_STREQ(Variable_GetBuiltInName(99999), "<unknown built-in variable>");
  EXPECT_STREQ(Variable_GetName(nullptr, 99999), "<unknown built-in variable>");
}

TEST_F(VariableTest, ScriptNamesNumberFrom100000AndBuiltInsKeepTheirIndex) {
  Variable_RegisterBuiltIn("x", GetOne, SetOne, false);
  Variable_InitNames(0, 2);
  EXPECT_EQ(Variable_GetOrAddId("x"), 0);
  EXPECT_EQ(Variable_IdForName("hp"), 100000);
  EXPECT_EQ(Variable_IdForName("mp"), 100001);
  EXPECT_EQ(Variable_IdForName("sp"), 100002);  // past the loader's estimate: grows
  EXPECT_EQ(Variable_IdForName("hp"), 100000);
  EXPECT_EQ(Variable_FindIdByName("mp"), 100001);
  EXPECT_EQ(Variable_FindIdByName("nope"), -1);
  EXPECT_STREQ(Variable_GetName(nullptr, 100002), "sp");
  EXPECT_STREQ(Variable_GetName(nullptr, 100050), "<unknown variable>");
}

TEST_F(VariableTest, GetOrAddIdFillsAHoleLeftByTheLoad) {
  Variable_InitNames(0, 8);
  for (int i = 0; i < 5; ++i) {
    if (i == 3) continue;
    std::string n = "v" + std::to_string(i);
    Variable_SetNameAt(i, n.c_str());
    Variable_AddName(n.c_str(), 100000 + i);
  }
  EXPECT_EQ(Variable_GetOrAddId("fresh"), 100003);
  EXPECT_EQ(Variable_GetOrAddId("next"), 100005);
  // An id past the table that the map still holds is named from the map.
  Variable_AddName("mapped", 100040);
  EXPECT_STREQ(Variable_GetName(nullptr, 100040), "mapped");
}
