#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Code.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Run/RoomChange.h"
#include "Files/Script/Script.h"
#include "fixtures/NativeCodeRegistry.h"
#include "fixtures/RunnerTest.h"

using kwtest::NativeCodeRegistry;
using kwtest::ScriptDecl;

namespace {
void Trace(const std::string& what) { NativeCodeRegistry::Trace().push_back(what); }

QXObjectBase* g_lastSelf = nullptr;
RValue** g_lastArgs = nullptr;
int g_lastArgCount = -1;
int g_areaCountSeen = -1;

// --- the test's own compiled code -------------------------------------------------------
RValue* Add(QXObjectBase* self, QXObjectBase*, RValue* result, int argc, RValue** args) {
  KTSFrame frame("kts_Script_add", 1, self);
  g_lastSelf = self;
  double sum = 0;
  for (int i = 0; i < argc; ++i) sum += args[i]->val;
  RValue_SetReal(result, sum);
  Trace("add");
  return result;
}
RValue* CountArgs(QXObjectBase*, QXObjectBase*, RValue* result, int argc, RValue** args) {
  g_lastArgCount = argc;
  g_lastArgs = args;
  g_areaCountSeen = g_Call.argumentCount;
  RValue_SetReal(result, argc);
  return result;
}
RValue* Greet(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) {
  RValue_SetStringCopy(result, "hello");
  Trace("greet");
  return result;
}
RValue* Older(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) {
  Trace("older twin");
  return result;
}
RValue* Newer(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) {
  Trace("newer twin");
  return result;
}
RValue* Fails(QXObjectBase* self, QXObjectBase*, RValue* result, int, RValue**) {
  KTSFrame frame("kts_Script_fails", 3, self);
  ReportRuntimeError("script failed with %d", 7);
  return result;
}
RValue* InitA(QXObjectBase*, QXObjectBase*, RValue* result, int argc, RValue** args) {
  Trace(argc == 0 && args == nullptr ? "init a" : "init a with arguments");
  return result;
}
RValue* InitEnds(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) {
  Trace("init ends the game");
  g_Room.changeRequest = ROOM_CHANGE_END_GAME;
  return result;
}
RValue* InitC(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) {
  Trace("init c");
  return result;
}
void PlayerCreate(QXObjectBase*, QXObjectBase*) { Trace("player create"); }
void PlayerStep(QXObjectBase*, QXObjectBase*) { Trace("player step"); }
void RoomFirst(QXObjectBase*, QXObjectBase*) { Trace("room first"); }

void NoOpBuiltin(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {}

class ScriptTest : public kwtest::RunnerTest {
 protected:
  NativeCodeRegistry registry;
  QXObjectBase self{0, VALUE_UNSET};
  int add, countArgs, greet, older, newer, fails, initA, initEnds, initC, create, step, room;

  void SetUp() override {
    add = registry.Add("kts_Script_add", Add);
    countArgs = registry.Add("kts_Script_count_args", CountArgs);
    greet = registry.Add("kts_Script_greet", Greet);
    older = registry.Add("kts_Script_twin", Older);
    newer = registry.Add("kts_Script_twin_new", Newer);
    fails = registry.Add("kts_Script_fails", Fails);
    initA = registry.Add("kts_GlobalScript_init_a", InitA);
    initEnds = registry.Add("kts_GlobalScript_init_ends", InitEnds);
    initC = registry.Add("kts_GlobalScript_init_c", InitC);
    create = registry.Add("kts_Object_obj_player_Create_0", PlayerCreate);
    step = registry.Add("kts_Object_obj_player_Step_0", PlayerStep);
    room = registry.Add("kts_RoomCC_rm_first_Create", RoomFirst);
    g_lastSelf = nullptr;
    g_lastArgs = nullptr;
    g_lastArgCount = g_areaCountSeen = -1;
  }

  // Script table: 0 add, 1 hole, 2 count_args, 3 greet (stored without the prefix),
  // 4 and 5 two records named "twin", 6 fails (bit 31 set on its code index).
  void LoadStandardTable() {
    ASSERT_TRUE(registry.LoadScripts({{"kts_Script_add", add},
                                      {nullptr, 0},
                                      {"kts_Script_count_args", countArgs},
                                      {"greet", greet},
                                      {"twin", older},
                                      {"twin", newer},
                                      {"kts_Script_fails", (int32_t)((uint32_t)fails | 0x80000000u)}}));
    ASSERT_TRUE(Script_Prepare());
  }
};
}  // namespace

TEST_F(ScriptTest, TheTestsOwnCompiledCodeRunsThroughBothTables) {
  LoadStandardTable();
  int positions[] = {Code_Add(create, 0), Code_Add(step, 0), Code_Add(room, 0), Code_Add(-1, 0)};
  RValueHolder result;
  for (int p : positions) EXPECT_TRUE(Code_Execute(&self, &self, Code_GetByIndex(p), result.get()));

  RValue values[2];
  RValue_InitReal(&values[0], 2.5);
  RValue_InitReal(&values[1], 4.0);
  ScriptArgBlock block{2, values};
  EXPECT_TRUE(Script_CallByIndex(SCRIPT_ID_BASE + 0, &self, &self, 2, result.get(), &block));
  EXPECT_EQ(result.v.val, 6.5);
  EXPECT_EQ(g_lastSelf, &self);
  EXPECT_TRUE(Script_CallByIndex(3, &self, &self, 0, result.get(), nullptr));
  EXPECT_STREQ(RefString_Text(result.v.pRefString), "hello");

  EXPECT_EQ(NativeCodeRegistry::Trace(),
            (std::vector<std::string>{"player create", "player step", "room first", "add", "greet"}));
}

TEST_F(ScriptTest, HolesAndIdsAnswerAlike) {
  LoadStandardTable();
  EXPECT_EQ(Script_Count(), 7);
  const bool expected[] = {true, false, true, true, true, true, true, false};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Script_Exists(i), expected[i]) << i;
    EXPECT_EQ(Script_Exists(SCRIPT_ID_BASE + i), expected[i]) << i;
  }
  EXPECT_EQ(Script_GetByIndex(1), nullptr);
  EXPECT_EQ(Script_GetByIndex(7), nullptr);
  EXPECT_EQ(Script_GetByIndex(-1), nullptr);
  EXPECT_FALSE(Script_Exists(-1));
  EXPECT_FALSE(Script_CallByIndex(SCRIPT_ID_BASE + 1, &self, &self, 0, nullptr, nullptr));
  EXPECT_FALSE(Script_CallByIndex(99, &self, &self, 0, nullptr, nullptr));
  // The flag bit stays on the record; the binding masks it off.
  EXPECT_LT(Script_GetByIndex(6)->m_index, 0);
  EXPECT_EQ(Script_GetByIndex(6)->m_pFunction, CodeLink_Get(fails));
}

TEST_F(ScriptTest, NameLookups) {
  LoadStandardTable();
  struct Case {
    const char* name;
    int index;  // Script_FindIndexByName
    int id;     // Script_GetIdByName
  };
  const Case cases[] = {
      {"kts_Script_add", 0, SCRIPT_ID_BASE + 0},
      {"add", -1, SCRIPT_ID_BASE + 0},  // found through the prefixed form
      {"greet", 3, SCRIPT_ID_BASE + 3},
      {"twin", 5, SCRIPT_ID_BASE + 5},  // the higher of two equal names
      {"missing", -1, -1},
      {"", -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Script_FindIndexByName(c.name), c.index) << c.name;
    EXPECT_EQ(Script_GetIdByName(c.name), c.id) << c.name;
  }
  EXPECT_STREQ(Script_GetName(0), "add");
  EXPECT_STREQ(Script_GetName(SCRIPT_ID_BASE + 3), "greet");
  EXPECT_STREQ(Script_GetName(1), "<undefined>");
  EXPECT_STREQ(Script_GetName(SCRIPT_ID_BASE + 99), "<undefined>");

  EXPECT_EQ(Script_FindByFunction(Newer), Script_GetByIndex(5));
  EXPECT_EQ(Script_FindByFunction(Newer), Script_GetByIndex(5));  // cached answer
  EXPECT_EQ(Script_FindByFunction(InitA), nullptr);
  EXPECT_EQ(Script_FindById(add), nullptr);  // native records carry no code object
}

TEST_F(ScriptTest, FunctionNamesResolveToScriptsBeforeBuiltIns) {
  Function_Register("add", NoOpBuiltin, 2, false);
  Function_Register("abs", NoOpBuiltin, 1, false);
  LoadStandardTable();
  int index = 0;
  EXPECT_TRUE(Function_ResolveName("add", &index));
  EXPECT_EQ(index, SCRIPT_ID_BASE + 0);
  EXPECT_TRUE(Function_ResolveName("twin", &index));
  EXPECT_EQ(index, SCRIPT_ID_BASE + 5);
  EXPECT_TRUE(Function_ResolveName("abs", &index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(Function_ResolveName("nothing", &index));
  EXPECT_EQ(index, -1);
}

TEST_F(ScriptTest, CallByIndexHandsOutArgumentsItHolds) {
  LoadStandardTable();
  RValue values[20];
  for (int i = 0; i < 20; ++i) RValue_InitReal(&values[i], i);
  ScriptArgBlock block{20, values};
  RValue* outerArea = g_Call.arguments;
  RValueHolder result;

  struct Case {
    int argc;
    ScriptArgBlock* block;
    int expected;
  };
  ScriptArgBlock two{2, values};
  const Case cases[] = {{0, &block, 0}, {3, &block, 3}, {20, &block, 20}, {5, &two, 2}, {4, nullptr, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Script_CallByIndex(2, &self, &self, c.argc, result.get(), c.block));
    EXPECT_EQ(g_lastArgCount, c.expected) << c.argc;
    EXPECT_EQ(g_areaCountSeen, c.expected) << c.argc;
    EXPECT_NE(g_lastArgs, nullptr) << "an empty pointer array, not none";
  }
  EXPECT_EQ(g_Call.arguments, outerArea);
  EXPECT_EQ(g_Call.argumentCount, 0);
}

TEST_F(ScriptTest, ArgumentAreaIsRestoredWhenTheScriptThrows) {
  LoadStandardTable();
  RValue value;
  RValue_InitReal(&value, 1);
  ScriptArgBlock block{1, &value};
  RValueHolder result;
  bool thrown = false;
  try {
    Script_CallByIndex(6, &self, &self, 1, result.get(), &block);
  } catch (const QXKTSException& e) {
    thrown = true;
    EXPECT_STREQ(e.Message(), "script failed with 7");
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(g_Call.arguments, nullptr);
  EXPECT_EQ(g_Call.argumentCount, 0);
  EXPECT_EQ(g_Call.stackTrace, nullptr);
}

TEST_F(ScriptTest, UnboundRecordIsNotCalled) {
  ASSERT_TRUE(registry.LoadScripts({{"kts_Script_add", add}}));
  RValueHolder result;
  EXPECT_FALSE(Script_CallByIndex(0, &self, &self, 0, result.get(), nullptr));
  EXPECT_TRUE(NativeCodeRegistry::Trace().empty());
}

TEST_F(ScriptTest, GlobalInitialisationStopsWhenTheGameIsEnded) {
  LoadStandardTable();
  const int32_t list[] = {initA, initEnds, initC};
  Script_SetGlobalInitCodes(list, 3);
  ASSERT_TRUE(Script_Prepare());
  EXPECT_EQ(NativeCodeRegistry::Trace(), (std::vector<std::string>{"init a", "init ends the game"}));

  NativeCodeRegistry::Trace().clear();
  g_Room.changeRequest = ROOM_CHANGE_NONE;
  const int32_t again[] = {initA, initC};
  Script_SetGlobalInitCodes(again, 2);
  ASSERT_TRUE(Script_Prepare());
  EXPECT_EQ(NativeCodeRegistry::Trace(), (std::vector<std::string>{"init a", "init c"}));
}

TEST_F(ScriptTest, CodeIndicesTheCompiledCodeLacksFailPreparation) {
  const int beyond = CodeLink_Count();
  ASSERT_TRUE(registry.LoadScripts({{"kts_Script_add", add}, {"kts_Script_lost", beyond}}));
  try {
    Script_Prepare();
    ADD_FAILURE() << "no error";
  } catch (const QXKTSException& e) {
    EXPECT_EQ(std::string(e.Message()), "COMPILATION ERROR in Script: kts_Script_lost\ncode index " +
                                             std::to_string(beyond) + " is outside the compiled code table (" +
                                             std::to_string(beyond) + " entries)");
  }

  // A bad global-initialisation index is refused before any of them runs.
  ASSERT_TRUE(registry.LoadScripts({{"kts_Script_add", add}}));
  const int32_t list[] = {initA, beyond + 5};
  Script_SetGlobalInitCodes(list, 2);
  try {
    Script_Prepare();
    ADD_FAILURE() << "no error";
  } catch (const QXKTSException& e) {
    EXPECT_STREQ(e.Message(), ("Global initialisation code " + std::to_string(beyond + 5) +
                               " is outside the compiled code table (" + std::to_string(beyond) + " entries)")
                                  .c_str());
  }
  EXPECT_TRUE(NativeCodeRegistry::Trace().empty());
}

TEST_F(ScriptTest, DamagedScriptChunksAreRefused) {
  struct Case {
    const char* what;
    void (*damage)(kwtest::ScriptImage& img);
  };
  const Case cases[] = {
      {"entry offset past the end", [](kwtest::ScriptImage& img) { img.PutU32(img.EntryOffsetWord(1), img.Size()); }},
      {"entry straddling the end",
       [](kwtest::ScriptImage& img) { img.PutU32(img.EntryOffsetWord(1), img.Size() - 6); }},
      {"name offset past the end",
       [](kwtest::ScriptImage& img) { img.PutU32(img.U32(img.EntryOffsetWord(0)), 0xFFFFFFF0u); }},
      {"name without its terminator",
       [](kwtest::ScriptImage& img) {
         img.bytes.back() = 'x';  // the last name now runs to the end of the image
       }},
      {"count larger than the chunk", [](kwtest::ScriptImage& img) { img.PutU32(img.payloadOffset, 0x40000000u); }},
  };
  for (const Case& c : cases) {
    kwtest::ScriptImage img = kwtest::BuildScriptImage({{"kts_Script_add", add}, {"kts_Script_greet", greet}});
    c.damage(img);
    EXPECT_FALSE(Script_Load(img.Payload(), img.payloadSize, img.bytes.data(), img.Size())) << c.what;
    EXPECT_EQ(Script_Count(), 0) << c.what;
  }
  kwtest::ScriptImage img = kwtest::BuildScriptImage({{"kts_Script_add", add}});
  EXPECT_FALSE(Script_Load(img.Payload(), 3, img.bytes.data(), img.Size()));
  EXPECT_TRUE(Script_Load(img.Payload(), img.payloadSize, img.bytes.data(), img.Size()));
}

TEST_F(ScriptTest, StaticStructsAreMadeOnceAndCached) {
  LoadStandardTable();
  QXObjectBase* first = Script_GetStaticStruct(SCRIPT_ID_BASE + 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Script_GetStaticStruct(SCRIPT_ID_BASE + 0), first);
  EXPECT_EQ(Script_GetByIndex(0)->m_pStaticStruct, first);
  EXPECT_EQ(Script_GetStaticStruct(5), nullptr);  // built-ins have none
  EXPECT_EQ(Script_GetStaticStruct(SCRIPT_ID_BASE + 1), nullptr);  // the hole

  // Without a script at that index, a live code object of that code index answers.
  CCode unit(9, 0);
  QXObjectBase* ofCode = Script_GetStaticStruct(SCRIPT_ID_BASE + 9);
  ASSERT_NE(ofCode, nullptr);
  EXPECT_EQ(unit.m_pStaticStruct, ofCode);
  EXPECT_NE(ofCode, first);
  Script_Free();  // forgets the cache with the records
}
