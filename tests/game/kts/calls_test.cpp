// Calls of game code: units linked in sorted name order, typed and packed script calls,
// variadic scripts, script references and method values, with blocks, inherited
// events, the global-script binders and built-ins the runner lacks.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Code/Code.h"
#include "Files/Code/Error.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Object/Event.h"
#include "Files/Script/Script.h"
#include "TestGame.h"

using kts::Value;

namespace {
class CallsTest : public kwtest::TestGame {
 protected:
  // Calls a script the way the runner does: through its function id.
  std::string CallThroughUnit(const char* name, std::initializer_list<Value> args) {
    RValue* argv[8];
    int n = 0;
    for (const Value& v : args) argv[n++] = const_cast<RValue*>(&v.v);
    Value number((double)Script_GetIdByName(name));
    Value result;
    Method_Call(g_Call.self, kts::g_pCurrentOther, &result.v, n, &number.v, argv);
    return kwtest::Show(result);
  }
};

TEST_F(CallsTest, UnitsAreLinkedInSortedNameOrder) {
  const kts::LinkNames names = kts::Link_Names();
  ASSERT_GE(CodeLink_Count(), 10);
  for (int i = 1; i < CodeLink_Count(); ++i) {
    EXPECT_LT(std::strcmp(CodeLink_Get(i - 1)->name, CodeLink_Get(i)->name), 0) << i;
  }
  for (int i = 0; i < CodeLink_Count(); ++i) EXPECT_EQ(names.units[i], CodeLink_Get(i)->name);
  // Every unit shape: packed script, binder, event, room code.
  for (const char* unit : {"kts_Script_test_args", "kts_GlobalScript_test_args", "kts_Object_obj_mid_Create_0",
                           "kts_Object_obj_base_Other_12", "kts_RoomCC_rm_test_0_Create"}) {
    EXPECT_GE(kts::Link_CodeIndex(unit), 0) << unit;
  }
  // The script table the data file carries names the full unit names; a script's id
  // reaches its own unit.
  const int id = Script_GetIdByName("test_self_hp");
  ASSERT_GE(id, 100000);
  EXPECT_STREQ(Script_GetByIndex(id - 100000)->m_pName, "kts_Script_test_self_hp");
  EXPECT_STREQ(Script_GetByIndex(id - 100000)->m_pFunction->name, "kts_Script_test_self_hp");
}

TEST_F(CallsTest, RoomCodeRunsAsItsUnitAndTheLinkDumpListsEveryName) {
  CInstance* inst = Create("obj_enemy");
  CCode code(kts::Link_CodeIndex("kts_RoomCC_rm_test_0_Create"), 0);
  RValueHolder result;
  Code_Execute(inst, inst, &code, result.get());
  EXPECT_EQ(kwtest::GameTrace(), (std::vector<std::string>{"room code"}));

  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  kts::Link_Dump(out);
  std::fclose(out);
  const std::string dump(text, size);
  std::free(text);
  for (const char* line : {"unit kts_GlobalScript_test_args\n", "unit kts_Script_scrdt_trinket\n", "global g_points\n",
                           "global test_self_hp\n", "variable hp\n", "variable x\n", "builtinvar current_time\n",
                           "builtin show_debug_message\n"}) {
    EXPECT_NE(dump.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(dump.find("variable current_time\n"), std::string::npos);  // a built-in variable of the runner
}

TEST_F(CallsTest, TypedAndPackedScriptCalls) {
  kwtest::AsSelf self(Create("obj_enemy"));
  EXPECT_EQ(kwtest::Show(kts::test_args(1, "b", 3.5)), "1,b,3.50");
  // Through the unit, missing arguments read undefined and extra ones are dropped.
  EXPECT_EQ(CallThroughUnit("test_args", {Value(1)}), "1,undefined,undefined");
  EXPECT_EQ(CallThroughUnit("test_args", {Value(1), Value(2), Value(3), Value(4)}), "1,2,3");
  EXPECT_EQ(kwtest::Show(kts::script_execute(kts::ref(kts::test_args), "x")), "x,undefined,undefined");
  EXPECT_EQ(kwtest::Show(kts::test_sum(2, 3)), "5");
  EXPECT_EQ(CallThroughUnit("test_sum", {Value(2), Value(3)}), "5");
  EXPECT_EQ(kwtest::Raised([&] { CallThroughUnit("test_sum", {Value("a")}); }), "unable to add a number to string");
  // A variadic script, directly and through its unit.
  EXPECT_EQ(kwtest::Show(kts::test_count({1, "two", 3})), "3");
  EXPECT_EQ(kwtest::Show(kts::test_count({})), "0");
  EXPECT_EQ(CallThroughUnit("test_count", {Value(1), Value(2), Value(3), Value(4), Value(5)}), "5");
}

TEST_F(CallsTest, ScriptReferencesAndMethodValues) {
  CInstance* a = Create("obj_enemy");
  CInstance* b = Create("obj_enemy");
  Value bound;
  {
    kwtest::AsSelf self(a);
    kts::hp = "a's";
    // A reference in an array, called through script_execute and as a function value.
    Value row;
    row[13] = kts::ref(kts::test_self_hp);
    EXPECT_EQ(kwtest::Show(row[13]), std::to_string(Script_GetIdByName("test_self_hp")));
    EXPECT_EQ(kwtest::Show(kts::script_execute(row[13])), "a's");
    EXPECT_EQ(kwtest::Show(row[13]()), "a's");
    bound = kts::method(kts::test_self_hp);
  }
  kwtest::AsSelf self(b);
  kts::hp = "b's";
  // A method keeps the self it was made with; a number runs with the caller's.
  EXPECT_EQ(kwtest::Show(bound()), "a's");
  EXPECT_EQ(kwtest::Show(kts::method(kts::ref(kts::test_self_hp))()), "b's");
  EXPECT_EQ(kwtest::Raised([] { kts::script_execute(99999); }), "Trying to execute non-existing script.");
  EXPECT_EQ(kwtest::Raised([] { Value(99999)(); }), "attempting to call invalid function with script index 99999");
}

TEST_F(CallsTest, TheGlobalScriptBindersBindEachScriptUnderItsName) {
  // The binders ran with the global struct as self when the scripts were prepared.
  kwtest::AsSelf self(Create("obj_enemy"));
  Value m = kts::global::test_self_hp;
  ASSERT_EQ(m.Kind(), VALUE_OBJECT);
  EXPECT_STREQ(Method_GetName(m.v.pObj), "test_self_hp");
  kts::hp = 12;
  // Bound to the global struct: the global struct's hp is read.
  EXPECT_EQ(kwtest::Raised([&] { m(); }), "Variable global.hp not set before reading it.");
}

TEST_F(CallsTest, WithVisitsEveryInstanceAndPutsSelfAndOtherBack) {
  CInstance* caller = Create("obj_base");
  CInstance* e1 = Create("obj_enemy");
  CInstance* e2 = Create("obj_enemy");
  kwtest::AsSelf self(caller, e2);
  kts::hp = 100;
  {
    kwtest::AsSelf set(e1);
    kts::hp = 1;
  }
  {
    kwtest::AsSelf set(e2);
    kts::hp = 2;
  }
  std::vector<std::string> seen;
  kts::with(ObjectIndex("obj_enemy"), [&] {
    kts::hp += kts::hp.of(kts::other);
    seen.push_back(kwtest::Show(kts::hp));
  });
  // The last instance first, as with statements visit.
  EXPECT_EQ(seen, (std::vector<std::string>{"102", "101"}));
  EXPECT_EQ(g_Call.self, caller);
  EXPECT_EQ(kts::g_pCurrentOther, e2);
  // A body that returns false stops the loop.
  int visits = 0;
  kts::with(ObjectIndex("obj_enemy"), [&] { return ++visits < 1; });
  EXPECT_EQ(visits, 1);
  // With nothing to visit the body never runs.
  kts::with(ObjectIndex("obj_empty"), [&] { ++visits; });
  kts::with(kts::noone, [&] { ++visits; });
  EXPECT_EQ(visits, 1);
  // An error leaving the body unwinds through the with: self and other come back.
  EXPECT_EQ(kwtest::Raised([&] {
              kts::with(ObjectIndex("obj_enemy"), [&] {
                EXPECT_NE(g_Call.self, caller);
                kts::test_fail();
              });
            }),
            "Built-in function show_debug_message is not available in this runner");
  EXPECT_EQ(g_Call.self, caller);
  EXPECT_EQ(kts::g_pCurrentOther, e2);
}

TEST_F(CallsTest, EventInheritedRunsTheWholeParentChain) {
  Create("obj_leaf");
  EXPECT_EQ(kwtest::GameTrace(), (std::vector<std::string>{"leaf create", "mid create", "base create"}));
  kwtest::GameTrace().clear();
  CInstance* base = Create("obj_base");
  kwtest::GameTrace().clear();
  {
    kwtest::AsSelf self(base);
    kts::event_user(2);
  }
  EXPECT_EQ(kwtest::GameTrace(), (std::vector<std::string>{"base user 2"}));
  // Outside any event there is no handler to inherit from.
  kwtest::AsSelf self(base);
  EXPECT_EQ(kwtest::Raised([] { kts::event_inherited(); }), "Attempt to dispatch event on non-instance object");
}

TEST_F(CallsTest, BuiltinsTheRunnerLacksAreListedOnceAndNameThemselvesWhenCalled) {
  int lacking = 0, standIns = 0;
  for (const std::string& line : Console()) {
    if (line.find("The runner lacks") != std::string::npos) {
      ++lacking;
      EXPECT_EQ(line, "The runner lacks 1 built-ins the game calls: show_debug_message\n");
    }
    // The runner now has every built-in the stand-ins served.
    if (line.find("stand-ins") != std::string::npos) ++standIns;
  }
  EXPECT_EQ(lacking, 1);
  EXPECT_EQ(standIns, 0);
  kwtest::AsSelf self(Create("obj_enemy"));
  EXPECT_EQ(kwtest::Raised([] { kts::show_debug_message("hello"); }),
            "Built-in function show_debug_message is not available in this runner");
  // The error names the script it was raised in.
  try {
    kts::test_fail();
    ADD_FAILURE() << "no error";
  } catch (const QXKTSException& e) {
    const RValue* script = e.Member("script");
    ASSERT_NE(script, nullptr);
    Value name{Value::Raw{}};
    RValue_CopyInit(&name.v, script);
    EXPECT_EQ(kwtest::Show(name), "kts_Script_test_fail");
  }
}
}  // namespace

namespace {
// lengthdir_x and lengthdir_y with real arguments take the built-in's typed form: the
// same numbers as the table's call with other number kinds, and nothing when the
// load bound no built-in of the runner to the name.
TEST_F(CallsTest, TypedBuiltinFormsGiveTheTablesResults) {
  kwtest::AsSelf self(Create("obj_enemy"));
  struct Case {
    int32_t length, direction;
  } cases[] = {{0, 0}, {5, 0}, {5, 90}, {-3, 45}, {7, 361}, {2, -30}};
  for (const Case& c : cases) {
    Value lengthInt, directionInt;
    RValue_SetInt32(&lengthInt.v, c.length);
    RValue_SetInt32(&directionInt.v, c.direction);
    const Value typedX = kts::lengthdir_x(Value((double)c.length), Value((double)c.direction));
    const Value tableX = kts::lengthdir_x(lengthInt, directionInt);
    const Value typedY = kts::lengthdir_y(Value((double)c.length), Value((double)c.direction));
    const Value tableY = kts::lengthdir_y(lengthInt, directionInt);
    ASSERT_EQ(RValue_Kind(&typedX.v), VALUE_REAL);
    EXPECT_EQ(typedX.v.val, tableX.v.val) << c.length << "," << c.direction;
    EXPECT_EQ(typedY.v.val, tableY.v.val) << c.length << "," << c.direction;
  }
  // A text argument still reaches the built-in, which refuses it.
  EXPECT_NE(kwtest::Raised([] { kts::lengthdir_x(Value(3.0), Value("east")); }), "");
}

class UnboundBuiltinTest : public kwtest::TestGame {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    kwtest::GameTrace().clear();
    hiddenBuiltins = {"show_debug_message", "lengthdir_x"};
    Load({{"obj_base"}, {"obj_mid", "obj_base"}, {"obj_leaf", "obj_mid"}, {"obj_enemy"}, {"obj_empty"}});
  }
};

TEST_F(UnboundBuiltinTest, ATypedFormIsNotTakenForANameTheRunnerDoesNotServe) {
  kwtest::AsSelf self(Create("obj_enemy"));
  EXPECT_EQ(kwtest::Raised([] { kts::lengthdir_x(Value(3.0), Value(0.0)); }),
            "Built-in function lengthdir_x is not available in this runner");
}
}  // namespace
