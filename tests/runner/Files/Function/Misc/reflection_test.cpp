// Variable and struct reflection: by name and by hash on structs, instances and the
// globals, the statics, struct_foreach and variable_clone.
#include "Files/Code/Array.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Script/Script.h"
#include "Files/Variable/GlobalVariables.h"
#include "MiscWorld.h"

namespace misc {
namespace {

class ReflectionTest : public MiscTest {
 protected:
  int enemy = world.AddObject("enemy");
  int nobody = world.AddObject("nobody");
  void SetUp() override { world.Link(); }
  RValue Name(const char* n) { return Str(n); }
};

TEST_F(ReflectionTest, StructMembersByNameIncludingInheritedAndUndefinedOnes) {
  QXObjectBase* proto = NewStruct({{"inherited", Real(1)}});
  QXObjectBase* s = NewStruct({{"own", Real(2)}, {"nothing", Undefined()}});
  s->SetPrototype(proto);
  RValue sv = Object(s);
  for (const char* name : {"variable_struct_exists", "struct_exists", "variable_instance_exists"}) {
    EXPECT_EQ(Text(name, {sv, Name("own")}), "true") << name;
    EXPECT_EQ(Text(name, {sv, Name("inherited")}), "true") << name << ": from the prototype";
    EXPECT_EQ(Text(name, {sv, Name("nothing")}), "true") << name << ": its value is undefined";
    EXPECT_EQ(Text(name, {sv, Name("never_named_anywhere")}), "false") << name;
  }
  EXPECT_EQ(Text("struct_get", {sv, Name("inherited")}), "1");
  EXPECT_EQ(Text("variable_struct_get", {sv, Name("never_named_anywhere")}), "undefined");
  EXPECT_EQ(Variable_FindIdByName("never_named_anywhere"), -1) << "readers never add a name";

  Call("struct_set", {sv, Name("added"), Real(5)});
  EXPECT_EQ(Text("variable_instance_get", {sv, Name("added")}), "5");
  EXPECT_EQ(Text("struct_names_count", {sv}), "3");
  Call("struct_remove", {sv, Name("added")});
  Call("variable_struct_remove", {sv, Name("not_there")});
  EXPECT_EQ(Text("variable_struct_exists", {sv, Name("added")}), "false");
  EXPECT_EQ(Text("variable_struct_names_count", {sv}), "2");
  // `x` on a struct is an ordinary member.
  Call("struct_set", {sv, Name("x"), Real(9)});
  EXPECT_EQ(Text("struct_get", {sv, Name("x")}), "9");
  // Names in slot-map order, whatever order they were made in.
  const RValue& names = Call("struct_get_names", {sv});
  ASSERT_EQ(names.kind & KIND_MASK, VALUE_ARRAY);
  std::vector<std::string> listed;
  for (int i = 0; i < names.pArray->m_length; ++i) listed.push_back(Show(names.pArray->m_pElements[i]));
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"'nothing'", "'own'", "'x'"}));
}

TEST_F(ReflectionTest, InternalNamesAreRefusedByTheByNameSetters) {
  RValue sv = Object(NewStruct());
  const std::string refusal = "illegal to use internal names (names that start with @@)";
  EXPECT_EQ(Error("struct_set", {sv, Name("@@secret"), Real(1)}), refusal);
  EXPECT_EQ(Error("variable_struct_set_pre", {sv, Name("@@secret"), Real(1)}), refusal);
  EXPECT_EQ(Error("variable_struct_set_post", {sv, Name("@@secret"), Real(1)}), refusal);
  EXPECT_EQ(Text("struct_names_count", {sv}), "0");
  EXPECT_EQ(Error("struct_set", {sv, Name("@single"), Real(1)}), "(no error)");
}

TEST_F(ReflectionTest, SetPreGivesTheNewValueAndSetPostTheOldOne) {
  RValue sv = Object(NewStruct());
  EXPECT_EQ(Text("variable_struct_set_post", {sv, Name("count"), Real(1)}), "unset") << "there was none";
  EXPECT_EQ(Text("struct_get", {sv, Name("count")}), "1");
  EXPECT_EQ(Text("variable_struct_set_post", {sv, Name("count"), Real(2)}), "1");
  EXPECT_EQ(Text("variable_struct_set_pre", {sv, Name("count"), Real(3)}), "3");
  EXPECT_EQ(Text("struct_get", {sv, Name("count")}), "3");
  // On an instance a built-in still goes through its setter.
  CInstance* inst = world.Create(enemy, 4, 0);
  EXPECT_EQ(Text("variable_struct_set_post", {Object(inst), Name("x"), Real(10)}), "4");
  EXPECT_FLOAT_EQ(inst->x, 10.0f);
}

TEST_F(ReflectionTest, HashesAreTheIdsOfNames) {
  RValue sv = Object(NewStruct({{"speed_bonus", Real(7)}}));
  const double hash = Call("variable_get_hash", {Name("speed_bonus")}).val;
  EXPECT_EQ(Call("variable_get_hash", {Name("speed_bonus")}).val, hash);
  EXPECT_EQ(Text("struct_get_from_hash", {sv, Real(hash)}), Text("struct_get", {sv, Name("speed_bonus")}));
  Call("struct_set_from_hash", {sv, Real(hash), Real(8)});
  EXPECT_EQ(Text("struct_get", {sv, Name("speed_bonus")}), "8");
  const double fresh = Call("variable_get_hash", {Name("brand_new_name")}).val;
  EXPECT_GE(fresh, VARIABLE_SCRIPT_BASE) << "a new name is added";
  EXPECT_EQ(Text("struct_get_from_hash", {sv, Real(fresh)}), "undefined");
  EXPECT_EQ(Text("struct_get_from_hash", {sv, Real(-7)}), "undefined");
}

TEST_F(ReflectionTest, InstanceTargetsExistOnAnyInstanceButReadTheFirst) {
  CInstance* first = world.Create(enemy);
  CInstance* second = world.Create(enemy);
  Call("variable_instance_set", {Real(second->id), Name("loot"), Real(3)});
  // The object index names both: exists asks each, get reads only the first.
  EXPECT_EQ(Text("variable_instance_exists", {Real(enemy), Name("loot")}), "true");
  EXPECT_EQ(Text("variable_instance_get", {Real(enemy), Name("loot")}), "undefined");
  EXPECT_EQ(Text("variable_instance_get", {Real(second->id), Name("loot")}), "3");
  // A deactivated instance is passed over.
  second->m_instFlags |= INSTFLAG_DEACTIVATED;
  EXPECT_EQ(Text("variable_instance_exists", {Real(enemy), Name("loot")}), "false");
  second->m_instFlags &= ~INSTFLAG_DEACTIVATED;
  // Self resolves to the calling instance; built-ins read through their getters.
  first->SetPosition(12, 0);
  EXPECT_EQ(Text("variable_instance_get", {Real(-1), Name("x")}, first), "12");
  EXPECT_EQ(Text("variable_instance_exists", {Real(-1), Name("x")}, first), "true");
  // Without a target: nothing to count, nothing written.
  EXPECT_EQ(Text("variable_instance_names_count", {Real(nobody)}), "-1");
  EXPECT_EQ(Text("variable_instance_get_names", {Real(nobody)}), "[]");
  Call("variable_instance_set", {Real(nobody), Name("loot"), Real(1)});
  EXPECT_EQ(Text("variable_instance_names_count", {Real(second->id)}), "1");
  EXPECT_EQ(Text("variable_instance_get_names", {Real(second->id)}), "['loot']") << "built-ins are not listed";
  // Read-only built-ins keep their setter's refusal.
  EXPECT_EQ(Error("variable_instance_set", {Object(first), Name("id"), Real(1)}),
            "unable to set built in variable id\n");
}

TEST_F(ReflectionTest, GlobalsByNameReachTheGlobalStructAndTheGlobalBuiltIns) {
  EXPECT_EQ(Text("variable_global_exists", {Name("g_gold")}), "false");
  Call("variable_global_set", {Name("g_gold"), Real(40)});
  EXPECT_EQ(Text("variable_global_exists", {Name("g_gold")}), "true");
  EXPECT_EQ(Text("variable_global_get", {Name("g_gold")}), "40");
  RValue direct;
  RValue_InitUnset(&direct);
  ASSERT_TRUE(Variable_GetGlobal(Variable_FindIdByName("g_gold"), ARRAY_INDEX_NO_INDEX, &direct, false, false));
  EXPECT_EQ(Show(direct), "40");
  // Per-instance built-ins are no globals; global built-ins go through their accessors.
  EXPECT_EQ(Text("variable_global_get", {Name("x")}), "undefined");
  EXPECT_EQ(Text("variable_global_exists", {Name("x")}), "false");
  Call("variable_global_set", {Name("x"), Real(3)});
  EXPECT_EQ(g_Globals.global->FindSlot(Variable_FindBuiltInIndex("x")), nullptr) << "ignored";
  Call("variable_global_set", {Name("score"), Real(250)});
  EXPECT_EQ(g_GlobalVars.score, 250);
  EXPECT_EQ(Text("variable_global_get", {Name("score")}), "250");
  EXPECT_EQ(Text("variable_global_exists", {Name("score")}), "true");
  EXPECT_EQ(Text("variable_global_get", {Name("nobody_ever")}), "undefined");
}

TEST_F(ReflectionTest, StructForeachWalksTheNamesTheStructHadWhenItBegan) {
  QXObjectBase* s = NewStruct({{"a", Real(1)}, {"b", Real(2)}, {"c", Real(3)}});
  Call("struct_foreach", {Object(s), Fn(SCRIPT_RECORD)});
  std::vector<std::string> seen = Trace();
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"a=1", "b=2", "c=3"}));

  // A callback that removes "b" and adds "z": "z" is never visited, and "b" only when
  // it came before the first callback.
  const RValue& names = Call("struct_get_names", {Object(s)});
  const bool bFirst = Show(names.pArray->m_pElements[0]) == "'b'";
  Trace().clear();
  Meddled() = s;
  Call("struct_foreach", {Object(s), Fn(SCRIPT_MEDDLE)});
  Meddled() = nullptr;
  std::sort(Trace().begin(), Trace().end());
  EXPECT_EQ(Trace(), bFirst ? (std::vector<std::string>{"a=1", "b=2", "c=3"}) : (std::vector<std::string>{"a=1", "c=3"}));
  EXPECT_EQ(Text("struct_get", {Object(s), Name("z")}), "26");

  EXPECT_EQ(Error("struct_foreach", {Real(3), Fn(SCRIPT_RECORD)}), "struct_foreach :: argument 0 should be of type struct");
  EXPECT_EQ(Error("struct_foreach", {Object(s), Str("nope")}),
            "struct_foreach :: argument 1 is neither a method or a function");
}

TEST_F(ReflectionTest, StaticsOfStructsAndScripts) {
  QXObjectBase* statics = NewStruct({{"shared", Real(1)}});
  QXObjectBase* s = NewStruct();
  Call("static_set", {Object(s), Object(statics)});
  EXPECT_EQ(s->m_pPrototype, statics);
  EXPECT_EQ(Call("static_get", {Object(s)}).pObj, statics);
  EXPECT_EQ(Text("struct_get", {Object(s), Name("shared")}), "1");
  // A script's statics are made on first use and stay the same.
  QXObjectBase* scriptStatics = Call("static_get", {Fn(SCRIPT_RECORD)}).pObj;
  ASSERT_NE(scriptStatics, nullptr);
  EXPECT_EQ(Call("static_get", {Fn(SCRIPT_RECORD)}).pObj, scriptStatics);
  EXPECT_EQ(Text("static_get", {Real(5)}), "undefined") << "a built-in has no statics";
  EXPECT_EQ(Error("static_set", {Real(1), Object(statics)}), "static_set argument 1 incorrect type (number) needs to be a struct");
}

TEST_F(ReflectionTest, CloneCopiesCyclesOnceAndSharesBeyondTheDepth) {
  // An array that holds itself: the copy holds the copy.
  RValue a = Arr({Real(1), Real(2)});
  RefArray_Resize(a.pArray, 3);
  RValue_Assign(&a.pArray->m_pElements[2], &a);
  const RValue& copy = Call("variable_clone", {a});
  ASSERT_EQ(copy.kind & KIND_MASK, VALUE_ARRAY);
  RefDynamicArrayOfRValue* c = copy.pArray;
  EXPECT_NE(c, a.pArray);
  EXPECT_EQ(c->m_pElements[2].pArray, c);
  EXPECT_EQ(Show(c->m_pElements[0]), "1");
  RValue_Clear(&a.pArray->m_pElements[2]);  // let the cycle go

  // Depth 1 copies the top only; shared references stay shared.
  RValue inner = Arr({Real(5)});
  RValue outer = Arr({inner, inner});
  RValue one = Keep(Call("variable_clone", {outer, Real(1)}));
  EXPECT_NE(one.pArray, outer.pArray);
  EXPECT_EQ(one.pArray->m_pElements[0].pArray, inner.pArray);
  RValue deep = Keep(Call("variable_clone", {outer}));
  EXPECT_NE(deep.pArray->m_pElements[0].pArray, inner.pArray);
  EXPECT_EQ(deep.pArray->m_pElements[0].pArray, deep.pArray->m_pElements[1].pArray);
  EXPECT_EQ(Call("variable_clone", {outer, Real(-3)}).pArray, outer.pArray) << "a negative depth is 0";

  // An unset value cannot be copied.
  RValue holder = Arr({Real(0)});
  RValue_InitUnset(&holder.pArray->m_pElements[0]);
  EXPECT_EQ(Error("variable_clone", {holder}), "STRING argument is unset");
}

TEST_F(ReflectionTest, CloneRebindsTheMethodsBoundToTheSource) {
  QXObjectBase* stranger = NewStruct({{"name", Str("stranger")}});
  QXObjectBase* source = NewStruct({{"name", Str("source")}});
  RValue own, foreign;
  RValue_InitUndefined(&own);
  RValue_InitUndefined(&foreign);
  ASSERT_TRUE(Method_FromNumber(&own, source, SCRIPT + SCRIPT_WHOAMI));
  ASSERT_TRUE(Method_FromNumber(&foreign, stranger, SCRIPT + SCRIPT_WHOAMI));
  Call("struct_set", {Object(source), Name("own"), Keep(own)});
  Call("struct_set", {Object(source), Name("foreign"), Keep(foreign)});
  RValue clone = Keep(Call("variable_clone", {Object(source)}));
  Call("struct_set", {clone, Name("name"), Str("clone")});
  auto callMember = [&](const char* member) {
    RValue method = Keep(Call("struct_get", {clone, Name(member)}));
    RValueHolder result;
    Method_Call(nullptr, nullptr, result.get(), 0, &method, nullptr);
    return Show(*result.get());
  };
  EXPECT_EQ(callMember("own"), "'clone'");
  EXPECT_EQ(callMember("foreign"), "'stranger'");
  EXPECT_EQ(Text("struct_get", {Object(source), Name("name")}), "'source'");
}

TEST_F(ReflectionTest, CloneOfADeepChainStopsAtItsDepthLimit) {
  // A chain far deeper than any real value, cloned with a depth beyond it: the copy
  // is made down to the limit and shares the rest, without running out of stack.
  RValue head = Arr({Real(0)});
  RValue node = head;
  for (int i = 0; i < 5000; ++i) {
    RValue next = Arr({Real(i + 1)});
    RValue_Assign(&node.pArray->m_pElements[0], &next);
    node = next;
  }
  RValue copy = Keep(Call("variable_clone", {head, Real(1e9)}));
  int copied = 0;
  RefDynamicArrayOfRValue* from = head.pArray;
  RefDynamicArrayOfRValue* to = copy.pArray;
  while (to != from && (to->m_pElements[0].kind & KIND_MASK) == VALUE_ARRAY) {
    ++copied;
    from = from->m_pElements[0].pArray;
    to = to->m_pElements[0].pArray;
  }
  EXPECT_EQ(copied, 1024);
}

}  // namespace
}  // namespace misc
