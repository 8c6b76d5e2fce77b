// Variables of game code: ids resolved by name at load, self's variables with the
// built-ins' setters, other targets, globals in their own namespace, the runner's
// built-in variables, element writes that make arrays level by level, copy-on-write
// between instances, and the errors of reads that find nothing.
#include "Files/Code/Array.h"
#include "Files/Code/Code.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/Variable.h"
#include "Files/Object/Object.h"
#include "Files/Room/Room.h"
#include "TestGame.h"
#include "fixtures/FrameClock.h"

using kts::Value;
namespace g = kts::global;

namespace {
class VariablesTest : public kwtest::TestGame {
 protected:
  CInstance* a = nullptr;
  CInstance* b = nullptr;
  void SetUp() override {
    TestGame::SetUp();
    a = Create("obj_enemy", 10, 20);
    b = Create("obj_enemy", 30, 40);
  }
};

class VariableIdsTest : public kwtest::GameWorld {};

TEST_F(VariableIdsTest, EveryIdComesFromTheLoadByName) {
  // A link without a load leaves every handle without an id.
  kts::Link_Init();
  EXPECT_EQ(kts::hp.id, -1);
  EXPECT_EQ(g::g_points.id, -1);
  EXPECT_EQ(kts::current_time.id, -1);
  CodeLink_Clear();
  // The load's ids, whatever the link record's order made of them.
  Load({{"obj_enemy"}});
  EXPECT_STREQ(Variable_GetName(nullptr, kts::hp.id), "hp");
  EXPECT_EQ(kts::hp.id, Variable_FindIdByName("hp"));
  EXPECT_GE(kts::hp.id, VARIABLE_SCRIPT_BASE);
  EXPECT_EQ(kts::x.id, Variable_FindBuiltInIndex("x"));
  EXPECT_EQ(kts::alarm.id, Variable_FindBuiltInIndex("alarm"));
  EXPECT_EQ(kts::current_time.id, Variable_FindBuiltInIndex("current_time"));
  EXPECT_STREQ(Variable_GetName(nullptr, g::g_points.id), "g_points");
  // The same name as a global and as an instance variable: one id, two places.
  EXPECT_EQ(g::shared.id, kts::shared.id);
}

TEST_F(VariablesTest, SelfsVariablesAndTheBuiltinsSetters) {
  kwtest::AsSelf self(a);
  kts::hp = 10;
  kts::hp -= 3;
  kts::hp++;
  kts::hp *= 2;
  EXPECT_EQ(kwtest::Show(kts::hp), "16");
  kts::x = 12.5;
  kts::x += 1;
  EXPECT_FLOAT_EQ(a->x, 13.5f);
  kts::depth = -5;
  EXPECT_FLOAT_EQ(a->depth, -5.0f);
  kts::alarm[0] = 2;
  kts::alarm[3] = 7;
  EXPECT_EQ(a->alarm[0], 2);
  EXPECT_EQ(a->alarm[3], 7);
  EXPECT_EQ(kwtest::Show(kts::alarm[3]), "7");
  EXPECT_EQ(b->alarm[0], -1);  // b is another instance

  // Errors name the variable and its owner.
  EXPECT_EQ(kwtest::Raised([] { Value v = kts::nothing; }), "Variable obj_enemy.nothing not set before reading it.");
  EXPECT_EQ(kwtest::Raised([] { kts::nothing += 1; }), "Variable obj_enemy.nothing not set before reading it.");
  EXPECT_EQ(kwtest::Raised([] { kts::idVar = 5; }), "unable to set built in variable id\n");
}

TEST_F(VariablesTest, OtherTargetsReadAndWriteTheirOwnVariables) {
  {
    kwtest::AsSelf self(b);
    kts::hp = 2;
  }
  kwtest::AsSelf self(a, b);
  kts::hp = 1;
  EXPECT_EQ(kwtest::Show(kts::hp.of(kts::other)), "2");
  kts::hp.of(kts::other) += 5;
  EXPECT_EQ(kwtest::Show(kts::hp.of(b->id)), "7");
  // Through a reference held in a global array, nested.
  g::player[0][1] = b->id;
  kts::depth.of(b->id) = 9;
  EXPECT_EQ(kwtest::Show(kts::depth.of(g::player[0][1])), "9");
  EXPECT_EQ(kwtest::Show(kts::hp.of(kts::self)), "1");
  // An object index reads its first instance and writes every one.
  EXPECT_EQ(kwtest::Show(kts::hp.of(ObjectIndex("obj_enemy"))), "1");
  kts::hp.of(ObjectIndex("obj_enemy")) = 4;
  EXPECT_EQ(kwtest::Show(kts::hp), "4");
  EXPECT_EQ(kwtest::Show(kts::hp.of(kts::other)), "4");
  // No one and an object without instances read as undefined, with no error.
  EXPECT_EQ(kwtest::Show(kts::hp.of(kts::noone)), "undefined");
  EXPECT_EQ(kwtest::Show(kts::hp.of(ObjectIndex("obj_empty"))), "undefined");
  EXPECT_EQ(kwtest::Raised([&] { Value v = kts::nothing.of(b->id); }),
            "Variable obj_enemy.nothing not set before reading it.");
  // Element writes through a target.
  kts::arr.of(kts::other)[2] = "z";
  EXPECT_EQ(kwtest::Show(kts::arr.of(b->id)[2]), "z");
}

TEST_F(VariablesTest, GlobalsHaveTheirOwnNamespace) {
  kwtest::AsSelf self(a);
  g::g_points = 3;
  g::g_points += 2;
  EXPECT_EQ(kwtest::Show(g::g_points), "5");
  g::shared = "global";
  kts::shared = "instance";
  EXPECT_EQ(kwtest::Show(g::shared), "global");
  EXPECT_EQ(kwtest::Show(kts::shared), "instance");
  g::table[1][2] = "x";
  EXPECT_EQ(kwtest::Show(g::table[1][2]), "x");
  EXPECT_EQ(kwtest::Show(g::table[0]), "0");
  EXPECT_EQ(kwtest::Raised([] { Value v = g::table[5]; }), "Variable Index [5] out of range [2] - global.table(" +
                                                                 std::to_string(g::table.id) + ",5)");
}

TEST_F(VariablesTest, BuiltinVariablesOfTheRunner) {
  kwtest::AsSelf self(a);
  FrameClock clock;
  clock.Install();
  clock.Advance(1234567);
  EXPECT_EQ(kwtest::Show(kts::current_time), "1234");
  kts::keyboard_string = "typed";
  kts::keyboard_string += "!";
  EXPECT_EQ(kwtest::Show(kts::keyboard_string), "typed!");
  EXPECT_EQ(kwtest::Raised([] { kts::current_time = 1; }), "unable to set built in variable current_time\n");
  EXPECT_EQ(kwtest::Show(kts::room), std::to_string(g_Room.currentIndex));
}

TEST_F(VariablesTest, NestedElementWritesMakeArraysLevelByLevel) {
  kwtest::AsSelf self(a);
  kts::data[2][1][3] = 7;
  EXPECT_EQ(kwtest::Show(kts::data), "[ 0,0,[ 0,[ 0,0,0,7 ] ] ]");
  kts::data[0] = "first";
  kts::data[2][1][3] += 1;
  EXPECT_EQ(kwtest::Show(kts::data), "[ \"first\",0,[ 0,[ 0,0,0,8 ] ] ]");
  // The gaps read 0; past the end is an error that names the variable.
  EXPECT_EQ(kwtest::Show(kts::data[1]), "0");
  EXPECT_EQ(kwtest::Raised([] { Value v = kts::data[3]; }),
            "Variable Index [3] out of range [3] - obj_enemy.data(" + std::to_string(kts::data.id) + ",3)");
  EXPECT_EQ(kwtest::Raised([] { kts::data[-1][0] = 1; }),
            "Variable Index [-1] out of range [3] - obj_enemy.data(" + std::to_string(kts::data.id) + ",-1)");
  // A local array: the same rules.
  Value row;
  row[2] = 5;
  row[3][1] = "deep";
  EXPECT_EQ(kwtest::Show(row), "[ 0,0,5,[ 0,\"deep\" ] ]");
  EXPECT_EQ(kwtest::Show(row[3][1]), "deep");
}

TEST_F(VariablesTest, AnArraySharedWithAnotherInstanceIsCopiedOnWrite) {
  {
    kwtest::AsSelf self(a);
    kts::arr[0] = 1;
    kts::arr[1] = 2;
    kts::arr.of(b->id) = kts::arr;  // b holds a's array
  }
  RefDynamicArrayOfRValue* first = nullptr;
  {
    kwtest::AsSelf self(b);
    first = kts::arr.Get().v.pArray;
    kts::arr[0] = 99;  // b does not own it: b writes its own copy
    EXPECT_NE(kts::arr.Get().v.pArray, first);
    EXPECT_EQ(kwtest::Show(kts::arr), "[ 99,2 ]");
  }
  kwtest::AsSelf self(a);
  EXPECT_EQ(kwtest::Show(kts::arr), "[ 1,2 ]");
  kts::arr[1] = 50;  // a owns it and writes in place
  EXPECT_EQ(kts::arr.Get().v.pArray, first);
  EXPECT_EQ(kwtest::Show(kts::arr), "[ 1,50 ]");
  EXPECT_EQ(kwtest::Show(kts::arr.of(b->id)), "[ 99,2 ]");
}
}  // namespace

namespace {
QXObjectBase* NewStruct() { return QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false); }

// An update of a number member by a number is done where the member lies; anything
// else (another kind on either side, a member found on the prototype, a built-in
// variable) goes the general way with the same result.
TEST_F(VariablesTest, UpdatesOfMembersGiveTheGeneralResult) {
  kwtest::AsSelf self(a);
  QXObjectBase* proto = NewStruct();
  GCRootScope keepProto(proto);
  proto->SetMemberReal("hp", 100, 0);
  QXObjectBase* s = NewStruct();
  GCRootScope keepStruct(s);
  Value target;
  RValue_SetObject(&target.v, s);

  s->SetMemberReal("hp", 10, 0);
  RValue* slot = s->FindSlot(kts::hp.id);
  kts::hp.of(target) -= 3;
  kts::hp.of(target) *= Value(2.5);
  EXPECT_EQ(kwtest::Show(kts::hp.of(target)), "17.50");
  EXPECT_EQ(s->FindSlot(kts::hp.id), slot);

  kts::hp.of(target) = "ab";
  kts::hp.of(target) += Value("c");  // a text member: concatenation
  EXPECT_EQ(kwtest::Show(kts::hp.of(target)), "abc");
  kts::hp.of(target) = 1;
  EXPECT_NE(kwtest::Raised([&] { kts::hp.of(target) += Value("x"); }), "");  // a number and a text
  EXPECT_EQ(kwtest::Show(kts::hp.of(target)), "1");

  QXObjectBase* child = NewStruct();
  GCRootScope keepChild(child);
  child->SetPrototype(proto);
  Value childValue;
  RValue_SetObject(&childValue.v, child);
  kts::hp.of(childValue) += 1;  // read through the prototype, written to the child
  EXPECT_EQ(kwtest::Show(kts::hp.of(childValue)), "101");
  EXPECT_EQ(proto->FindSlot(kts::hp.id)->val, 100);

  kts::hp = 4;  // self's own variable, and a built-in through its setter
  kts::hp -= 1;
  kts::x += 5;
  EXPECT_EQ(kwtest::Show(kts::hp), "3");
  EXPECT_EQ(a->x, 15);
}
}  // namespace
