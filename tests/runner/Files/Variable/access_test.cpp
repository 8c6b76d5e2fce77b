// Variable access of compiled code and the interpreter: target resolution, array
// elements, built-in routing, prototypes, managed instances, the global struct.
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Function.h"
#include "Files/Code/ScriptRef.h"
#include "Platform/MemoryManager.h"
#include "VarWorld.h"

namespace {
class AccessTest : public VarWorld {
 protected:
  CInstance* e1 = nullptr;  // enemy, hp 10, x 1
  CInstance* b1 = nullptr;  // boss (child of enemy), hp 20, x 3
  int gid = -1;

  void SetUp() override {
    VarWorld::SetUp();
    e1 = Make(enemy, 1, 0);
    b1 = Make(boss, 3, 0);
    Set(e1, hp, 10);
    Set(b1, hp, 20);
    g_Call.self = e1;  // e1's code builds its array: e1 owns it
    for (int i = 0; i < 3; ++i) Set(e1, arr, 100 + i, i);
    gid = Variable_GetOrAddId("g");
    RValue seven = Real(7);
    Variable_SetGlobalByIndex(gid, ARRAY_INDEX_NO_INDEX, &seven);
  }

  // A compiled read through a target: the result as printed, or the error's message.
  std::string ReadTarget(int target, int id, int index = ARRAY_INDEX_NO_INDEX) {
    RValueHolder out;
    RValue_InitReal(out.get(), 12345);  // a target without instances leaves this
    std::string error = Raised([&] { Variable_GetOnInstanceId(target, id, index, out.get(), false, false); });
    return error.empty() ? Show(out.v) : error;
  }
};

TEST_F(AccessTest, CompiledReadsResolveEveryKindOfTarget) {
  const int x = Builtin("x");
  const int none = ARRAY_INDEX_NO_INDEX;
  struct Row {
    const char* what;
    int target, id, index;
    std::string expect;
  } rows[] = {
      {"object: its first instance", enemy, hp, none, "10"},
      {"child object", boss, hp, none, "20"},
      {"instance id", b1->id, hp, none, "20"},
      {"all: the first live instance", TARGET_ALL, hp, none, "10"},
      {"global", TARGET_GLOBAL, gid, none, "7"},
      {"no one", TARGET_NOONE, hp, none, "undefined"},
      {"object without instances", empty, hp, none, "12345"},
      {"unknown instance id", 199999, hp, none, "12345"},
      {"built-in variable of an instance", b1->id, x, none, "3"},
      {"array element", e1->id, arr, 1, "101"},
      {"unset member", e1->id, missing, none, Fmt("Variable Get %d (%d, %d)", e1->id, missing, none)},
      {"other negative target", -7, hp, none, Fmt("Variable Get -7 (%d, %d)", hp, none)},
      {"past the end of an array", e1->id, arr, 5,
       Fmt("Variable Index [5] out of range [3] - %d.%d(%d,5)", e1->id, arr, arr)},
      {"negative element", e1->id, arr, -1,
       Fmt("Variable Index [-1] out of range [3] - %d.%d(%d,-1)", e1->id, arr, arr)},
      {"element of a number", e1->id, hp, 0, "trying to index a variable which is not an array"},
  };
  for (const Row& r : rows) EXPECT_EQ(ReadTarget(r.target, r.id, r.index), r.expect) << r.what;
}

TEST_F(AccessTest, TheReadTargetIsTheObjectACompiledReadReads) {
  struct Row {
    const char* what;
    int target;
    QXObjectBase* expect;
  } rows[] = {
      {"object", enemy, e1},          {"child object", boss, b1},       {"instance id", b1->id, b1},
      {"all", TARGET_ALL, e1},        {"global", TARGET_GLOBAL, g_Globals.global}, {"no one", TARGET_NOONE, nullptr},
      {"self", TARGET_SELF, nullptr}, {"object without instances", empty, nullptr},
      {"unknown id", 199999, nullptr}, {"other negative", -7, nullptr},
  };
  for (const Row& r : rows) EXPECT_EQ(Variable_FindReadTarget(r.target), r.expect) << r.what;
  b1->SetDeactivated(true);
  EXPECT_EQ(Variable_FindReadTarget(boss), nullptr);  // live instances only
  EXPECT_EQ(Variable_FindReadTarget(b1->id), b1);     // an id still finds it
}

TEST_F(AccessTest, FailedElementReadGivesZeroAndLaterFailuresTheirOwnMessage) {
  RValueHolder out;
  EXPECT_NE(Raised([&] { Variable_GetOnInstanceId(e1->id, arr, 5, out.get(), false, false); }), "");
  EXPECT_EQ(Show(out.v), "0");
  // The out-of-range record of that read does not colour the next failure.
  EXPECT_EQ(ReadTarget(e1->id, missing), Fmt("Variable Get %d (%d, %d)", e1->id, missing, ARRAY_INDEX_NO_INDEX));
}

TEST_F(AccessTest, InactiveInstancesAreSkippedByAllAndObjectsButFoundById) {
  e1->SetDeactivated(true);
  EXPECT_EQ(ReadTarget(TARGET_ALL, hp), "20");
  EXPECT_EQ(ReadTarget(enemy, hp), "20");
  EXPECT_EQ(ReadTarget(e1->id, hp), "10");
  b1->m_instFlags |= INSTFLAG_DESTROYED;
  EXPECT_EQ(ReadTarget(b1->id, hp), "12345");
  EXPECT_EQ(ReadTarget(boss, hp), "12345");
}

TEST_F(AccessTest, ValueTargetsNameSelfOtherAndObjects) {
  struct Row {
    const char* what;
    RValue target;
    std::string expect;
  } rows[] = {
      {"self", Real(TARGET_SELF), "10"},
      {"other", Real(TARGET_OTHER), "20"},
      {"instance id", Real(b1->id), "20"},
      {"object value", ObjValue(b1), "20"},
  };
  for (Row& r : rows) {
    RValueHolder out;
    std::string error = Raised([&] { Variable_GetOnTarget(&r.target, hp, ARRAY_INDEX_NO_INDEX, out.get(), e1, b1); });
    EXPECT_EQ(error.empty() ? Show(out.v) : error, r.expect) << r.what;
  }
  RValue undefined;
  RValue_InitUndefined(&undefined);
  RValueHolder out;
  EXPECT_FALSE(Variable_GetOnTarget(&undefined, hp, ARRAY_INDEX_NO_INDEX, out.get(), e1, b1));
}

TEST_F(AccessTest, InterpreterReadsReportMissingInstances) {
  const int none = ARRAY_INDEX_NO_INDEX;
  struct Row {
    int target, id, index;
    std::string expect;
  } rows[] = {
      {enemy, hp, none, "10"},
      {empty, hp, none, Fmt("Unable to find any instance for object index '%d' name 'empty'", empty)},
      {57, hp, none, "Unable to find any instance for object index '57' name '(null)'"},
      {-7, hp, none, "Unable to find any instance for object index '-7' name '(null)'"},
      {TARGET_GLOBAL, hp, none, "Unable to find any instance for object index '-5' name '(null)'"},
      {e1->id, arr, 3, Fmt("Variable Index [3] out of range [3] - %d.%d(%d,3)", e1->id, arr, arr)},
      {e1->id, missing, none, Fmt("Variable Get %d (%d, %d)", e1->id, missing, none)},
  };
  for (const Row& r : rows) {
    RValueHolder out;
    std::string error = Raised([&] { Variable_GetChecked(r.target, r.id, r.index, out.get()); });
    EXPECT_EQ(error.empty() ? Show(out.v) : error, r.expect) << r.target;
  }
  // A struct value without the member: the value-target message.
  RValue plain;
  RValue_NewStruct(&plain);
  RValueHolder out;
  std::string error = Raised([&] { Variable_GetOnTargetChecked(&plain, hp, ARRAY_INDEX_NO_INDEX, out.get(), false, false); });
  EXPECT_EQ(error.rfind("Unable to get variable hp from object ", 0), 0u) << error;
}

TEST_F(AccessTest, WritesReachEveryInstanceTheTargetNames) {
  struct Row {
    const char* what;
    int target;
    bool e1Written, b1Written;
    std::string message;
  } rows[] = {
      {"object and its children", enemy, true, true, ""},
      {"child object", boss, false, true, ""},
      {"all", TARGET_ALL, true, true, ""},
      {"instance id", b1->id, false, true, ""},
      {"object without instances", empty, false, false,
       Fmt("Unable to find any instance for object index '%d' name 'empty'", empty)},
      {"unknown object", 57, false, false, "Unable to find any instance for object index '57' name '(null)'"},
      {"unknown instance id", 199999, false, false, "Unable to find any instance for object index '199999'"},
      {"other negative target", -7, false, false, ""},
  };
  for (const Row& r : rows) {
    Set(e1, hp, 0);
    Set(b1, hp, 0);
    RValue five = Real(5);
    EXPECT_EQ(Raised([&] { Variable_SetOnInstances(r.target, hp, ARRAY_INDEX_NO_INDEX, &five); }), r.message) << r.what;
    EXPECT_EQ(Get(e1, hp), r.e1Written ? 5 : 0) << r.what;
    EXPECT_EQ(Get(b1, hp), r.b1Written ? 5 : 0) << r.what;
  }
}

TEST_F(AccessTest, DeactivatedInstanceIsWrittenByIdOnly) {
  e1->SetDeactivated(true);
  RValue v = Real(1);
  Variable_SetOnInstances(enemy, hp, ARRAY_INDEX_NO_INDEX, &v);
  Variable_SetOnInstances(TARGET_ALL, hp, ARRAY_INDEX_NO_INDEX, &v);
  EXPECT_EQ(Get(e1, hp), 10);
  EXPECT_EQ(Get(b1, hp), 1);
  v = Real(2);
  EXPECT_TRUE(Variable_SetOnInstances(e1->id, hp, ARRAY_INDEX_NO_INDEX, &v));
  EXPECT_EQ(Get(e1, hp), 2);
  b1->SetDeactivated(true);
  EXPECT_EQ(Raised([&] { Variable_SetOnInstances(TARGET_ALL, hp, ARRAY_INDEX_NO_INDEX, &v); }),
            "Unable to find any instance for object index '-3'");
}

TEST_F(AccessTest, RawWritesSkipBuiltinsAndNeverComplain) {
  const int x = Builtin("x");
  RValue v = Real(50);
  EXPECT_TRUE(Variable_SetOnInstancesDirect(b1->id, x, ARRAY_INDEX_NO_INDEX, &v));
  EXPECT_EQ(b1->x, 3);  // the field is untouched: the write went to a member slot
  ASSERT_NE(b1->FindSlot(x), nullptr);
  EXPECT_EQ(b1->FindSlot(x)->val, 50);
  EXPECT_TRUE(Variable_SetOnInstancesDirect(empty, hp, ARRAY_INDEX_NO_INDEX, &v));
  EXPECT_TRUE(Variable_SetOnInstancesDirect(199999, hp, ARRAY_INDEX_NO_INDEX, &v));
  EXPECT_FALSE(Variable_SetOnInstancesDirect(-7, hp, ARRAY_INDEX_NO_INDEX, &v));
  EXPECT_TRUE(Variable_SetOnInstancesDirect(enemy, hp, ARRAY_INDEX_NO_INDEX, &v));
  EXPECT_EQ(Get(e1, hp), 50);
  EXPECT_EQ(Get(b1, hp), 50);
}

TEST_F(AccessTest, BuiltinsRouteToSettersOnInstancesOnly) {
  Set(e1, "direction", 90);
  Set(e1, "speed", 4);
  EXPECT_EQ(e1->vspeed, -4.0f);
  EXPECT_EQ(e1->hspeed, 0.0f);

  // On a struct `speed` is an ordinary member.
  RValue s;
  RValue_NewStruct(&s);
  const int speed = Variable_GetOrAddId("speed");
  EXPECT_EQ(speed, Builtin("speed"));
  Set(s.pObj, speed, 4);
  EXPECT_EQ(Get(s.pObj, speed), 4);

  const float left = e1->bbox_left = 12;
  EXPECT_EQ(Raised([&] { Set(e1, "bbox_left", 99); }), "unable to set built in variable bbox_left\n");
  EXPECT_EQ(e1->bbox_left, left);
}

TEST_F(AccessTest, ManagedInstancesRefuseWritesWhileLocked) {
  e1->m_instFlags |= INSTFLAG_MANAGED;
  g_VariableAccess.rollbackLock.managedSession = true;
  g_VariableAccess.rollbackLock.lockCount = 1;
  EXPECT_EQ(Raised([&] { Set(e1, hp, 99); }), "Writing to variable 'hp' in managed object 'enemy' which is read-only. No error");
  EXPECT_EQ(Get(e1, hp), 10);
  Set(b1, hp, 98);  // b1 is not managed
  EXPECT_EQ(Get(b1, hp), 98);

  g_VariableAccess.rollbackLock.lockCount = 0;
  Set(e1, hp, 99);
  EXPECT_EQ(Get(e1, hp), 99);
  RValue ref = Ref(b1->id);
  EXPECT_EQ(Raised([&] { e1->SetVariable(hp, ARRAY_INDEX_NO_INDEX, &ref); }),
            "Writing reference to unmanaged object 'boss' to variable 'hp' in managed object 'enemy'.");
  EXPECT_EQ(Get(e1, hp), 99);
  // With errors suppressed the refusal is quiet and still changes nothing.
  g_Error.suppressErrors = true;
  EXPECT_TRUE(e1->SetVariable(hp, ARRAY_INDEX_NO_INDEX, &ref));
  g_Error.suppressErrors = false;
  EXPECT_EQ(Get(e1, hp), 99);
}

TEST_F(AccessTest, StructsReadThroughPrototypesAndWriteTheirOwnMember) {
  RValue proto, s;
  RValue_NewStruct(&proto);
  RValue_NewStruct(&s);
  s.pObj->SetPrototype(proto.pObj);
  Set(proto.pObj, hp, 3);
  EXPECT_EQ(Get(s.pObj, hp), 3);
  Set(s.pObj, hp, 4);
  EXPECT_EQ(Get(s.pObj, hp), 4);
  EXPECT_EQ(Get(proto.pObj, hp), 3);
}

struct PropertyLog {
  static inline QXObjectBase* getSelf = nullptr;
  static inline int64_t getIndex = 0;
  static inline double setValue = 0;
};
void PropertyGet(QXObjectBase*, QXObjectBase* self, RValue* result, int, RValue* args) {
  PropertyLog::getSelf = self;
  PropertyLog::getIndex = args[0].v64;
  RValue_SetReal(result, 42);
}
void PropertySet(QXObjectBase*, QXObjectBase*, RValue*, int, RValue* args) { PropertyLog::setValue = args[0].val; }

TEST_F(AccessTest, NativePropertiesRunTheirAccessors) {
  RValue proto, s;
  RValue_NewStruct(&proto);
  RValue_NewStruct(&s);
  s.pObj->SetPrototype(proto.pObj);
  RValue_SetObject(proto.pObj->GetOrCreateSlot(hp), Property_Create(nullptr, PropertyGet, PropertySet), proto.pObj);

  EXPECT_EQ(Get(s.pObj, hp), 42);
  EXPECT_EQ(PropertyLog::getSelf, s.pObj);  // no bound self: the reading object
  EXPECT_EQ(PropertyLog::getIndex, ARRAY_INDEX_NO_INDEX);
  EXPECT_EQ(Get(s.pObj, hp, 2), 42);
  EXPECT_EQ(PropertyLog::getIndex, 2);
  // The write lands on the prototype's property, whose setter runs.
  Set(s.pObj, hp, 9);
  EXPECT_EQ(PropertyLog::setValue, 9);
  EXPECT_EQ(s.pObj->FindSlot(hp), nullptr);
}

// An array element holding a native property prints as what its getter gives, in
// every user of value text: string conversion, the text argument getter and the
// invalid-operand messages.
TEST_F(AccessTest, ValueTextReadsArrayElementsThroughTheirProperties) {
  RefDynamicArrayOfRValue* a = RefArray_New();
  RefArray_Resize(a, 2);
  QXObjectBase* prop = Property_Create(nullptr, PropertyGet, nullptr);  // gives 42
  RValue_SetObject(&a->m_pElements[0], prop, a);
  RValue_SetReal(&a->m_pElements[1], 1);
  RValueHolder value;
  RValue_SetArray(value.get(), a);

  g_Call.self = b1;
  PropertyLog::getSelf = nullptr;
  ScopedStringBuilder text;
  StringBuilder_AppendValueText(&text.sb, value.get());
  EXPECT_STREQ(StringBuilder_Text(&text.sb), "[ 42,1 ]");
  EXPECT_EQ(PropertyLog::getSelf, b1);  // unbound: the running code's self

  char* start = nullptr;
  char* pos = nullptr;
  int capacity = 0;
  RValue_AppendText(&pos, &start, &capacity, value.get());
  EXPECT_STREQ(start, "[ 42,1 ]");
  MemFree(start);

  EXPECT_STREQ(QXGetArgString(value.get(), 0), "[ 42,1 ]");

  // A property with no self to run with raises its error from inside the print.
  g_Call.self = nullptr;
  EXPECT_EQ(Raised([&] { QXGetArgString(value.get(), 0); }), "Dynamically bound property called with NULL self");
}

TEST_F(AccessTest, PreparedElementWritesGrowAndCloneForTheWriter) {
  g_Call.self = e1;
  {
    RValueHolder ref;
    ASSERT_TRUE(Variable_GetOnInstance(e1, arr, 5, ref.get(), true, true));
    ASSERT_EQ(RValue_Kind(ref.v), (uint32_t)VALUE_PTR);
    RValue_SetReal((RValue*)ref->ptr, 105);
    RValue_InitUndefined(ref.get());
  }
  const double expect[] = {100, 101, 102, 0, 0, 105};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Get(e1, arr, i), expect[i]) << i;

  // b1 holds e1's array too; b1's code writing an element gets its own copy.
  {
    RValueHolder shared;
    ASSERT_TRUE(Variable_GetOnInstance(e1, arr, ARRAY_INDEX_NO_INDEX, shared.get(), false, false));
    b1->SetVariable(arr, ARRAY_INDEX_NO_INDEX, shared.get());
  }
  g_Call.self = b1;
  {
    RValueHolder ref;
    ASSERT_TRUE(Variable_GetOnInstance(b1, arr, 7, ref.get(), true, true));
    RValue_SetReal((RValue*)ref->ptr, -1);
    RValue_InitUndefined(ref.get());
  }
  EXPECT_EQ(Get(b1, arr, 7), -1);
  EXPECT_EQ(Get(b1, arr, 0), 100);
  EXPECT_EQ(e1->FindSlot(arr)->pArray->m_length, 6);
  EXPECT_NE(e1->FindSlot(arr)->pArray, b1->FindSlot(arr)->pArray);

  // A prepared read of a plain member makes it an array to write into.
  RValueHolder ref;
  ASSERT_TRUE(Variable_GetOnInstance(b1, missing, 0, ref.get(), true, true));
  EXPECT_EQ(RValue_Kind(*b1->FindSlot(missing)), (uint32_t)VALUE_ARRAY);
  RValue_InitUndefined(ref.get());
}

void Probe(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {}

TEST_F(AccessTest, GlobalsFallBackToBuiltinFunctionsAndKeepTheirFlags) {
  Function_Register("kw_probe", Probe, 0, false);
  RValueHolder out;
  EXPECT_TRUE(Variable_GetGlobal(Variable_GetOrAddId("kw_probe"), ARRAY_INDEX_NO_INDEX, out.get(), false, false));
  ASSERT_EQ(RValue_Kind(out.v), (uint32_t)VALUE_OBJECT);
  ASSERT_TRUE(out->pObj->IsScriptRef());
  EXPECT_EQ(static_cast<CScriptRef*>(out->pObj)->m_pNativeBuiltin, Probe);
  EXPECT_TRUE(Variable_GetGlobal(Variable_GetOrAddId("nothing_here"), ARRAY_INDEX_NO_INDEX, out.get(), false, false));
  EXPECT_EQ(Show(out.v), "unset");
  Function_FreeTable();

  // A new global gets the default attribute flags; a write keeps existing ones.
  EXPECT_EQ(g_Globals.global->FindSlot(gid)->flags, 7u);
  g_Globals.global->FindSlot(gid)->flags = 1;
  RValue v = Real(8);
  Variable_SetGlobalByIndex(gid, ARRAY_INDEX_NO_INDEX, &v);
  EXPECT_EQ(g_Globals.global->FindSlot(gid)->flags, 1u);
  EXPECT_EQ(ReadTarget(TARGET_GLOBAL, gid), "8");
}

TEST_F(AccessTest, TargetsForDirectWritesAndDescriptions) {
  EXPECT_EQ(Instance_FindByObjectOrId(enemy), e1);
  EXPECT_EQ(Instance_FindByObjectOrId(boss), b1);
  EXPECT_EQ(Instance_FindByObjectOrId(b1->id), b1);
  EXPECT_EQ(Raised([&] { Instance_FindByObjectOrId(empty); }),
            Fmt("Unable to find any instance for object index '%d' name 'empty'", empty));

  EXPECT_STREQ(Instance_DescribeTarget(e1, b1, TARGET_OTHER, hp), "boss");
  RValue s;
  RValue_NewStruct(&s);
  s.pObj->m_pClassName = "kts_Script____struct___12";
  EXPECT_STREQ(Instance_DescribeTarget(s.pObj, b1, TARGET_SELF, hp), "struct");
  s.pObj->m_pClassName = "kts_Script_Point";
  EXPECT_STREQ(Instance_DescribeTarget(s.pObj, b1, TARGET_SELF, hp), "Point");
  g_VariableAccess.noInstance = false;
  EXPECT_STREQ(Instance_DescribeTarget(e1, b1, empty, hp), "<unknown_object>");
  EXPECT_TRUE(g_VariableAccess.noInstance);
}
}  // namespace
