#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code.h"
#include "Files/Code/Error.h"
#include "Files/Code/QXObjectBase.h"
#include "fixtures/NativeCodeRegistry.h"
#include "fixtures/RunnerTest.h"

using kwtest::NativeCodeRegistry;

namespace {
struct Seen {
  QXObjectBase* self = nullptr;
  QXObjectBase* other = nullptr;
  int argc = -1;
  RValue** args = reinterpret_cast<RValue**>(1);
};
Seen g_seen;

void Trace(const char* what) { NativeCodeRegistry::Trace().push_back(what); }

void PlayerCreate(QXObjectBase* self, QXObjectBase* other) {
  g_seen.self = self;
  g_seen.other = other;
  Trace("player create");
}
void RoomCreate(QXObjectBase*, QXObjectBase*) { Trace("room create"); }
RValue* GlobalScript(QXObjectBase* self, QXObjectBase*, RValue* result, int argc, RValue** args) {
  g_seen.self = self;
  g_seen.argc = argc;
  g_seen.args = args;
  Trace("global script");
  RValue_SetReal(result, 42.0);
  return result;
}
RValue* ScriptBody(QXObjectBase*, QXObjectBase*, RValue* result, int argc, RValue**) {
  g_seen.argc = argc;
  Trace("script");
  return result;
}

class CodeTest : public kwtest::RunnerTest {
 protected:
  NativeCodeRegistry registry;
  QXObjectBase self{0, VALUE_UNSET};
  QXObjectBase other{0, VALUE_UNSET};
  void SetUp() override { g_seen = Seen{}; }
};
}  // namespace

TEST_F(CodeTest, RunsEachUnitWithTheShapeItsNameGives) {
  const int event = registry.Add("kts_Object_obj_player_Create_0", PlayerCreate);
  const int global = registry.Add("kts_GlobalScript_scr_setup", GlobalScript);
  const int script = registry.Add("kts_Script_scr_body", ScriptBody);
  const int room = registry.Add("kts_RoomCC_rm_first_Create", RoomCreate);

  const int pEvent = Code_Add(event, 0);
  const int pGlobal = Code_Add(global, 0);
  const int pScript = Code_Add(script, 0);
  const int pRoom = Code_Add(room, 0);
  EXPECT_EQ(Code_TableCount(), 4);
  EXPECT_EQ(Code_LiveCount(), 4);

  CCode* c = Code_GetByIndex(pEvent);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_kind, 1);
  EXPECT_STREQ(c->m_pName, "kts_Object_obj_player_Create_0");
  EXPECT_STREQ(c->m_pText, "");
  EXPECT_EQ(c->m_shape, CODE_SHAPE_EVENT);
  EXPECT_EQ(Code_GetByIndex(pGlobal)->m_shape, CODE_SHAPE_SCRIPT);
  EXPECT_EQ(Code_GetByIndex(pScript)->m_shape, CODE_SHAPE_SCRIPT);
  EXPECT_EQ(Code_GetByIndex(pRoom)->m_shape, CODE_SHAPE_EVENT);

  RValueHolder result;
  EXPECT_TRUE(Code_Execute(&self, &other, c, result.get()));
  EXPECT_EQ(g_seen.self, &self);
  EXPECT_EQ(g_seen.other, &other);

  // A script-shaped unit gets no arguments and leaves its result where it was asked.
  EXPECT_TRUE(Code_Run(&self, &other, Code_GetByIndex(pGlobal), result.get()));
  EXPECT_EQ(g_seen.argc, 0);
  EXPECT_EQ(g_seen.args, nullptr);
  EXPECT_EQ(RValue_Kind(result.v), VALUE_REAL);
  EXPECT_EQ(result.v.val, 42.0);

  EXPECT_TRUE(Code_Run(&self, &other, Code_GetByIndex(pRoom), result.get()));
  EXPECT_EQ(NativeCodeRegistry::Trace(), (std::vector<std::string>{"player create", "global script", "room create"}));

  // Every run starts by clearing the suppressed-error marker.
  g_Error.errorSuppressed = true;
  Code_Run(&self, &other, Code_GetByIndex(pScript), result.get());
  EXPECT_FALSE(g_Error.errorSuppressed);
}

TEST_F(CodeTest, TablePositionsAndEntriesThatRunNothing) {
  const int event = registry.Add("kts_Object_obj_a_Step_0", PlayerCreate);
  EXPECT_EQ(Code_Add(event, 0), 0);
  // -1 (no creation code) still takes a position, holding nothing.
  EXPECT_EQ(Code_Add(-1, 0), 1);
  EXPECT_EQ(Code_GetByIndex(1), nullptr);
  EXPECT_EQ(Code_Add(event, 0), 2);
  EXPECT_EQ(Code_TableCount(), 3);

  // Positions outside the table give nothing.
  for (int position : {-1, 3, 1000}) EXPECT_EQ(Code_GetByIndex(position), nullptr) << position;

  // A code index the compiled code lacks (from a damaged file) is refused.
  EXPECT_EQ(Code_Add(CodeLink_Count(), 0), -1);
  EXPECT_EQ(Code_Add(-7, 0), -1);
  EXPECT_EQ(Code_TableCount(), 3);

  // An empty table entry runs nothing and reports success.
  RValueHolder result;
  EXPECT_TRUE(Code_Execute(&self, &other, Code_GetByIndex(1), result.get()));
  EXPECT_TRUE(NativeCodeRegistry::Trace().empty());
}

TEST_F(CodeTest, OldExecRunsNothingAndReportsSuccess) {
  const int event = registry.Add("kts_Object_obj_player_Create_0", PlayerCreate);
  const int global = registry.Add("kts_GlobalScript_scr_setup", GlobalScript);
  g_Code.newExecution = false;
  RValueHolder result;
  EXPECT_TRUE(Code_Run(&self, &other, Code_GetByIndex(Code_Add(event, 0)), result.get()));
  EXPECT_TRUE(Code_Run(&self, &other, Code_GetByIndex(Code_Add(global, 0)), result.get()));
  EXPECT_TRUE(NativeCodeRegistry::Trace().empty());
  EXPECT_EQ(RValue_Kind(result.v), VALUE_UNDEFINED);
}

TEST_F(CodeTest, LiveListFollowsConstructionAndDestruction) {
  const int a = registry.Add("kts_Object_a_Create_0", PlayerCreate);
  const int b = registry.Add("kts_Object_b_Create_0", PlayerCreate);
  const int before = Code_LiveCount();
  CCode* first = new CCode(a, 0);
  CCode* second = new CCode(b, 0);
  CCode* flagged = new CCode(b | (int)0x80000000, 0);  // bit 31 set: not listed
  EXPECT_EQ(Code_LiveCount(), before + 2);
  EXPECT_EQ(Code_FirstLive(), second);  // newest first
  EXPECT_EQ(second->m_pNext, first);
  EXPECT_EQ(flagged->m_codeIndex, b);
  EXPECT_NE(flagged->m_pFunction, nullptr);

  delete first;  // unlinked from the middle of the list
  EXPECT_EQ(Code_LiveCount(), before + 1);
  EXPECT_EQ(Code_FirstLive(), second);
  EXPECT_EQ(second->m_pNext, nullptr);
  delete flagged;
  EXPECT_EQ(Code_LiveCount(), before + 1);
  delete second;
  EXPECT_EQ(Code_LiveCount(), before);
}

TEST_F(CodeTest, StaticStructIsMadeOnceOnDemand) {
  const int a = registry.Add("kts_Script_with_statics", ScriptBody);
  CCode code(a, 0);
  EXPECT_EQ(code.m_pStaticStruct, nullptr);  // not made until asked for
  QXObjectBase* made = code.GetStaticStruct();
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->m_pClassName, "[[Method]]");
  EXPECT_EQ(code.GetStaticStruct(), made);
}

TEST_F(CodeTest, RegistryEntriesKeepTheirAddressesAsItGrows) {
  const int first = registry.Add("kts_Object_first_Create_0", PlayerCreate);
  CodeLinkEntry* entry = CodeLink_Get(first);
  for (int i = 0; i < 1000; ++i) registry.Add("kts_Object_more_" + std::to_string(i), PlayerCreate);
  EXPECT_EQ(CodeLink_Get(first), entry);
  EXPECT_STREQ(entry->name, "kts_Object_first_Create_0");
  EXPECT_EQ(CodeLink_Count(), first + 1001);
  EXPECT_EQ(CodeLink_Get(CodeLink_Count()), nullptr);
  EXPECT_EQ(CodeLink_Get(-1), nullptr);
}
