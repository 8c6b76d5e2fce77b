// The base object: slots by variable id, prototype chain, named members, native
// properties, class set-up and pooled allocation.
#include <gtest/gtest.h>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/ObjectContainer.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/SlotMap.h"
#include "Files/Script/Script.h"
#include "GCTestWorld.h"
#include "fixtures/NativeCodeRegistry.h"

namespace {
using ObjectTest = GCWorld;

TEST(ObjectKindTest, KindNumbers) {
  const std::pair<int, int> kinds[] = {
      {OBJECT_KIND_STRUCT, 0},      {OBJECT_KIND_INSTANCE, 1},  {OBJECT_KIND_ACCESSOR, 2},
      {OBJECT_KIND_SCRIPTREF, 3},   {OBJECT_KIND_PROPERTY, 4},  {OBJECT_KIND_ARRAY, 5},
      {OBJECT_KIND_WEAKREF, 6},     {OBJECT_KIND_CONTAINER, 7}, {OBJECT_KIND_SEQUENCE, 8},
      {OBJECT_KIND_TRACKKEY, 16},   {OBJECT_KIND_NINESLICE, 20}, {OBJECT_KIND_SKELETONSKIN, 23},
      {OBJECT_KIND_AUDIOBUS, 26},   {OBJECT_KIND_ZIPFILE, 28},  {OBJECT_KIND_COUNT, 29},
  };
  for (auto [kind, number] : kinds) EXPECT_EQ(kind, number);
}

TEST_F(ObjectTest, ReadMissFallsBackToPrototypeThenMakesAnUnsetOwnSlot) {
  QXObjectBase* proto = NewStruct();
  QXObjectBase* obj = NewStruct();
  obj->SetPrototype(proto);
  proto->SetMemberReal("shared", 7.0, 0);
  int shared = Variable_FindIdByName("shared");
  int missing = Variable_GetOrAddId("nowhere");

  EXPECT_EQ(obj->GetVarRef(shared), proto->FindSlot(shared)) << "read goes through the prototype";
  EXPECT_EQ(obj->FindSlot(shared), nullptr);

  RValue* made = obj->GetVarRef(missing);
  EXPECT_EQ(made, obj->FindSlot(missing));
  EXPECT_EQ(RValue_Kind(*made), VALUE_UNSET);
  EXPECT_FALSE(obj->HasMember("nowhere"));

  // A write never lands on the prototype.
  RValue* own = obj->GetVarRefForWrite(shared);
  EXPECT_NE(own, proto->FindSlot(shared));
  RValue_SetReal(own, 1.0);
  EXPECT_EQ(proto->FindSlot(shared)->val, 7.0);
  EXPECT_EQ(obj->GetVarRef(shared)->val, 1.0);
}

TEST_F(ObjectTest, NamedSettersStoreKindAndFlagsOnlyWhileWritable) {
  QXObjectBase* obj = NewStruct();
  QXObjectBase* child = NewStruct();
  int marker = 0;
  obj->SetMemberReal("r", 2.5, 7);
  obj->SetMemberPointer("p", &marker, 0);
  obj->SetMemberObject("o", child, 0);
  obj->SetMemberInt64("i", -5, 0);
  obj->SetMemberBool("b", true, 0);
  const struct {
    const char* name;
    uint32_t kind;
  } cases[] = {{"r", VALUE_REAL}, {"p", VALUE_PTR}, {"o", VALUE_OBJECT}, {"i", VALUE_INT64}, {"b", VALUE_BOOL}};
  for (const auto& c : cases) {
    ASSERT_TRUE(obj->HasMember(c.name)) << c.name;
    EXPECT_EQ(RValue_Kind(*obj->FindMember(c.name)), c.kind) << c.name;
  }
  EXPECT_EQ(obj->FindMember("r")->flags, 7u);
  EXPECT_EQ(obj->FindMember("b")->val, 1.0);
  EXPECT_EQ(obj->FindMember("o")->pObj, child);

  obj->m_flags &= ~OBJFLAG_MEMBERS_WRITABLE;
  obj->SetMemberReal("r", 9.0, 0);
  obj->SetMemberReal("fresh", 1.0, 0);
  EXPECT_EQ(obj->FindMember("r")->val, 2.5);
  EXPECT_FALSE(obj->HasMember("fresh"));
}

TEST_F(ObjectTest, FreeSlotsKeepsOnlyASmallMap) {
  QXObjectBase* small = NewStruct();
  QXObjectBase* grown = NewStruct();
  small->SetMemberReal("a0", 1, 0);
  for (int i = 0; i < 10; ++i) grown->SetMemberReal(("g" + std::to_string(i)).c_str(), i, 0);
  ASSERT_EQ(small->m_pSlotMap->Capacity(), 8);
  ASSERT_GE(grown->m_pSlotMap->Capacity(), 16);
  small->FreeSlots(true, nullptr);
  grown->FreeSlots(true, nullptr);
  ASSERT_NE(small->m_pSlotMap, nullptr);
  EXPECT_EQ(small->m_pSlotMap->Count(), 0);
  EXPECT_EQ(grown->m_pSlotMap, nullptr);
}

int s_getterCalls = 0;
QXObjectBase* s_getterSelf = nullptr;
int64_t s_getterIndex = 0;
void CountingGetter(QXObjectBase*, QXObjectBase* self, RValue* result, int, RValue* args) {
  ++s_getterCalls;
  s_getterSelf = self;
  s_getterIndex = args[0].v64;
  RValue_InitReal(result, 42.0);
}

TEST_F(ObjectTest, SlotHoldingANativePropertyReadsThroughItsGetter) {
  QXObjectBase* obj = NewStruct();
  QXObjectBase* prop = Property_Create(nullptr, CountingGetter, nullptr);
  obj->SetMemberObject("prop", prop, 0);
  int id = Variable_FindIdByName("prop");
  s_getterCalls = 0;
  RValue* v = obj->GetVarRef(id);
  EXPECT_EQ(s_getterCalls, 1);
  EXPECT_EQ(s_getterSelf, obj) << "an unbound property reads with the reading object as self";
  EXPECT_EQ(s_getterIndex, ARRAY_INDEX_NO_INDEX);
  ASSERT_EQ(RValue_Kind(*v), VALUE_REAL);
  EXPECT_EQ(v->val, 42.0);
  RValue_SetReal(v, 1.0);  // a scratch value: the property stays
  EXPECT_EQ(obj->FindSlot(id)->pObj, prop);

  QXObjectBase* broken = Property_Create(nullptr, nullptr, nullptr);
  obj->SetMemberObject("broken", broken, 0);
  try {
    obj->GetVarRef(Variable_FindIdByName("broken"));
    FAIL() << "no error";
  } catch (const QXKTSException& e) {
    EXPECT_STREQ(e.Message(), "Unable to get property");
  }
}

TEST_F(ObjectTest, InitClassMakesThePrototypeOnceAsARoot) {
  static QXObjectBase* holder;
  holder = nullptr;
  const ObjectPropertyEntry props[] = {{"size", CountingGetter, nullptr}};
  QXObjectBase* a = NewStruct();
  QXObjectBase* b = NewStruct();
  Hold("a", a);
  Hold("b", b);
  a->InitClass(&holder, "Thing", "ThingPrototype", props, 1);
  QXObjectBase* proto = holder;
  b->InitClass(&holder, "Thing", "ThingPrototype", props, 1);
  ASSERT_NE(proto, nullptr);
  EXPECT_EQ(holder, proto);
  EXPECT_EQ(a->m_pPrototype, proto);
  EXPECT_EQ(b->m_pPrototype, proto);
  EXPECT_STREQ(a->m_pClassName, "Thing");
  EXPECT_STREQ(proto->m_pClassName, "ThingPrototype");
  EXPECT_TRUE(a->IsMembersWritable());
  EXPECT_NE(a->m_getHook, nullptr);
  EXPECT_TRUE(static_cast<GCObjectContainer*>(g_Globals.rootContainer)->Contains(proto));

  s_getterCalls = 0;
  RValue* size = b->GetVarRef(Variable_FindIdByName("size"));
  EXPECT_EQ(s_getterCalls, 1);
  EXPECT_EQ(s_getterSelf, b);
  EXPECT_EQ(size->val, 42.0);
  GC_Collect(4);
  EXPECT_TRUE(Registered(proto)) << "the prototype is kept alive by the root container";
}

TEST_F(ObjectTest, DisposeSlotOnlyWhileTheMainLoopRunsAndOnlyForObjects) {
  QXObjectBase* obj = NewStruct();
  QXObjectBase* other = NewStruct();
  RValue method;
  Method_Create(&method, nullptr, nullptr);
  obj->SetMemberObject("@@Dispose@@", method.pObj, 0);
  other->SetMemberReal("@@Dispose@@", 1.0, 0);
  EXPECT_EQ(obj->GetDisposeSlot(), nullptr) << "before the main loop";
  g_GCFlags.mainLoopRunning = true;
  EXPECT_EQ(obj->GetDisposeSlot(), obj->FindMember("@@Dispose@@"));
  EXPECT_EQ(other->GetDisposeSlot(), nullptr);
}

TEST_F(ObjectTest, FreedPooledObjectsAreReusedByKind) {
  QXObjectBase* s = NewStruct();
  s->SetMemberReal("x", 1, 0);
  int pooled = ObjectPool_Count(OBJECT_KIND_STRUCT);
  GC_Collect(0);
  ASSERT_FALSE(Registered(s));
  EXPECT_GE(ObjectPool_Count(OBJECT_KIND_STRUCT), pooled + 1);
  QXObjectBase* accessor = QXObjectBase_AllocPooled(2, VALUE_ACCESSOR, OBJECT_KIND_ACCESSOR, false);
  EXPECT_NE(accessor, s);
  QXObjectBase* again = NewStruct();
  EXPECT_EQ(again, s);
  EXPECT_TRUE(Registered(again));
  EXPECT_FALSE(again->HasMember("x"));
  EXPECT_EQ(again->m_flags, OBJFLAG_MEMBERS_WRITABLE);
}

RValue* CountCall(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) { return result; }

TEST_F(ObjectTest, MethodCreateBindsSelfAndSharesTheScriptsStaticStruct) {
  kwtest::NativeCodeRegistry registry;
  const int code = registry.Add("kts_Script_scr_count", CountCall);
  // A negative code index (bit 31 set) is carried into the method's flags.
  ASSERT_TRUE(registry.LoadScripts({{"scr_count", (int32_t)(0x80000000u | (uint32_t)code)}}));
  ASSERT_TRUE(Script_Prepare());
  QXObjectBase* self = NewStruct();
  RValue a, b;
  Method_Create(&a, CountCall, self);
  Method_Create(&b, CountCall, nullptr);
  QXObjectBase* s_scriptStatic = Script_GetByIndex(0)->m_pStaticStruct;

  ASSERT_EQ(RValue_Kind(a), VALUE_OBJECT);
  auto* ma = static_cast<CScriptRef*>(a.pObj);
  auto* mb = static_cast<CScriptRef*>(b.pObj);
  EXPECT_EQ(ma->m_kind, OBJECT_KIND_SCRIPTREF);
  EXPECT_EQ(ma->m_pCompiledFunction, CountCall);
  EXPECT_EQ(ma->m_boundSelf.pObj, self);
  EXPECT_EQ(RValue_Kind(mb->m_boundSelf), VALUE_UNSET);
  EXPECT_TRUE(ma->m_flags & OBJFLAG_METHOD_NEGATIVE_INDEX);
  ASSERT_NE(s_scriptStatic, nullptr);
  EXPECT_EQ(ma->m_pStaticStruct, s_scriptStatic);
  EXPECT_EQ(mb->m_pStaticStruct, s_scriptStatic);
  EXPECT_STREQ(s_scriptStatic->m_pClassName, "scr_count");
  ASSERT_NE(s_scriptStatic->m_pPrototype, nullptr);
  EXPECT_STREQ(s_scriptStatic->m_pPrototype->m_pClassName, "Object");
  EXPECT_EQ(ma->m_pPrototype, g_Globals.methodPrototype);

  GC_Collect(4);
  EXPECT_TRUE(Registered(s_scriptStatic)) << "static structs are roots";
}

TEST_F(ObjectTest, PropertyAndLocalsShapes) {
  QXObjectBase* target = NewStruct();
  QXObjectBase* prop = Property_Create(target, CountingGetter, CountingGetter);
  EXPECT_EQ(prop->m_kind, OBJECT_KIND_PROPERTY);
  EXPECT_STREQ(prop->m_pClassName, "Property");
  const void* expected[] = {target, (void*)CountingGetter, (void*)CountingGetter};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(prop->FindSlot(i), nullptr);
    EXPECT_EQ(RValue_Kind(*prop->FindSlot(i)), VALUE_PTR);
    EXPECT_EQ(prop->FindSlot(i)->ptr, expected[i]);
  }
  QXObjectBase* locals = Locals_Create(12);
  EXPECT_EQ(locals->m_kind, OBJECT_KIND_STRUCT);
  EXPECT_EQ(locals->m_slotCount, 12u);
  EXPECT_STREQ(locals->m_pClassName, "Locals");
  EXPECT_EQ(locals->m_pPrototype, nullptr);
}

TEST_F(ObjectTest, OwnerStackNeverGoesBelowEmpty) {
  int base = GCRoots_Count();
  QXObjectBase* a = NewStruct();
  GCRoots_Push(a);
  GCRoots_Push(a);
  EXPECT_EQ(GCRoots_Top(), a);
  GCRoots_Pop(base + 5);
  EXPECT_EQ(GCRoots_Count(), 0);
  EXPECT_EQ(GCRoots_Top(), nullptr);
}
}  // namespace
