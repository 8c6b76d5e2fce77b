// The name-keyed property protocol: attributes, accessors, prototypes, element
// stores and struct printing.
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/ScriptRef.h"
#include "LangWorld.h"

namespace {
using PropertyTest = LangWorld;

RValue* Own(QXObjectBase* obj, const char* name) { return obj->FindSlot(Variable_GetOrAddId(name)); }

TEST_F(PropertyTest, DefinePropertyRules) {
  QXObjectBase* obj = Plain();
  RValue v = Real(1);
  v.flags = 0;  // fixed: neither configurable nor writable
  EXPECT_EQ(Property_DefaultPut(obj, &v, "fixed", true), 1);
  EXPECT_EQ(Own(obj, "fixed")->flags & PROP_ATTRIBUTE_MASK, 0u);

  // The same value again is fine; a different one, or a writable one, is refused.
  RValue same = Real(1);
  same.flags = 0;
  EXPECT_EQ(Property_DefaultPut(obj, &same, "fixed", true), 1);
  RValue other = Real(2);
  other.flags = 0;
  EXPECT_EQ(Property_DefaultPut(obj, &other, "fixed", false), 0);
  EXPECT_EQ(Property_DefaultPut(obj, &other, "fixed", true), 2);
  RValue writable = Real(1);
  writable.flags = PROP_WRITABLE;
  EXPECT_EQ(Property_DefaultPut(obj, &writable, "fixed", true), 2);
  RValue configurable = Real(1);
  configurable.flags = PROP_CONFIGURABLE;
  EXPECT_EQ(Property_DefaultPut(obj, &configurable, "fixed", true), 2);
  EXPECT_EQ(Own(obj, "fixed")->val, 1.0);

  // Not extensible: new members are refused, quietly unless throwing.
  obj->m_flags &= ~OBJFLAG_MEMBERS_WRITABLE;
  RValue fresh = Real(3);
  fresh.flags = PROP_DEFAULT;
  EXPECT_EQ(Property_DefaultPut(obj, &fresh, "fresh", false), 0);
  EXPECT_EQ(Property_DefaultPut(obj, &fresh, "fresh", true), 2);
  RValue got;
  Object_GetViaAccessor(obj, &got, "fresh");
  EXPECT_EQ(RValue_Kind(got), VALUE_UNSET);
  RValue_InitUndefined(&got);
}

TEST_F(PropertyTest, DeleteHonoursConfigurable) {
  QXObjectBase* obj = Plain();
  RValue v = Real(4);
  v.flags = PROP_DEFAULT;
  Property_DefaultPut(obj, &v, "gone", false);
  v.flags = PROP_WRITABLE;
  Property_DefaultPut(obj, &v, "kept", false);
  RValue out;
  EXPECT_TRUE(Property_DefaultDelete(obj, &out, "gone", true));
  EXPECT_EQ(RValue_Kind(out), VALUE_BOOL);
  RValue got;
  Object_GetViaAccessor(obj, &got, "gone");
  EXPECT_EQ(RValue_Kind(got), VALUE_UNSET) << "a deleted member reads as absent";
  EXPECT_FALSE(Property_DefaultDelete(obj, &out, "kept", false));
  EXPECT_EQ(Raised([&] { Property_DefaultDelete(obj, &out, "kept", true); }),
            "Trying to delete a non-configurable variable in a strict mode script.");
  EXPECT_TRUE(Property_DefaultDelete(obj, &out, "never_seen_member", true));
}

// Accessor callees record what they saw.
std::vector<double> g_setterArgs;
int g_setterArgc = -1;
QXObjectBase* g_setterSelf = nullptr;
void Setter(RValue&, QXObjectBase* self, QXObjectBase*, int argc, RValue* args) {
  g_setterArgc = argc;
  g_setterSelf = self;
  for (int i = 0; i < argc; ++i) g_setterArgs.push_back(args[i].val);
}
void Getter(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, self == g_setterSelf ? 42 : -1);
}

TEST_F(PropertyTest, AccessorsRunThroughPrototypes) {
  g_setterArgs.clear();
  g_setterArgc = -1;
  QXObjectBase* proto = Plain();
  QXObjectBase* obj = Plain();
  obj->SetPrototype(proto);
  Held acc, setter, getter;
  setter.v = ObjValue(Function_MakeNativeObject(Setter, 1, false));
  getter.v = ObjValue(Function_MakeNativeObject(Getter, 0, false));
  Call("@@NewProperty@@", &acc, {&setter, &getter});
  ASSERT_TRUE(Property_IsAccessor(&acc.v));
  acc.v.flags = PROP_ENUMERABLE | PROP_CONFIGURABLE;
  EXPECT_EQ(Property_DefaultPut(proto, &acc.v, "size", false), 1);

  // A write on the child finds the inherited accessor and calls its setter once,
  // with exactly the value, and self the child.
  RValue nine = Real(9);
  Object_Put(obj, &nine, "size", false);
  EXPECT_EQ(g_setterArgc, 1);
  EXPECT_EQ(g_setterArgs, std::vector<double>{9});
  EXPECT_EQ(g_setterSelf, obj);
  EXPECT_EQ(obj->FindSlot(Variable_GetOrAddId("size")), nullptr) << "no own member was made";

  RValue found;
  Object_GetThroughPrototypes(obj, &found, "size");
  ASSERT_TRUE(Property_IsAccessor(&found));
  Held value;
  Accessor_CallGetter(obj, &value.v, &found);
  EXPECT_EQ(value.v.val, 42.0);
  EXPECT_TRUE(Object_HasProperty(obj, "size"));
  EXPECT_FALSE(Object_HasProperty(obj, "weight"));

  // Data over accessor (configurable): the data property takes the slot.
  RValue data = Real(1);
  data.flags = PROP_DEFAULT;
  EXPECT_EQ(Property_DefaultPut(proto, &data, "size", false), 1);
  EXPECT_EQ(Own(proto, "size")->flags & PROP_ATTRIBUTE_MASK, PROP_WRITABLE | PROP_CONFIGURABLE | PROP_ENUMERABLE);
}

TEST_F(PropertyTest, CanPutFollowsWritableAndExtensible) {
  QXObjectBase* proto = Plain();
  QXObjectBase* obj = Plain();
  obj->SetPrototype(proto);
  RValue ro = Real(1);
  ro.flags = PROP_ENUMERABLE;
  Property_DefaultPut(proto, &ro, "limit", false);
  EXPECT_FALSE(Object_CanPut(obj, "limit")) << "an inherited read-only member";
  RValue two = Real(2);
  Object_Put(obj, &two, "limit", false);
  EXPECT_EQ(obj->FindSlot(Variable_GetOrAddId("limit")), nullptr);
  EXPECT_EQ(Raised([&] { Object_Put(obj, &two, "limit", true); }), "NoMessage");

  // Only an own member holding undefined counts as none: an inherited read-only one
  // holding undefined still refuses, while an own one defers to the prototype.
  RValue undef;
  RValue_InitUndefined(&undef);
  undef.flags = PROP_ENUMERABLE;
  Property_DefaultPut(proto, &undef, "unset", false);
  EXPECT_FALSE(Object_CanPut(obj, "unset"));
  Object_Put(obj, &two, "unset", false);
  EXPECT_EQ(obj->FindSlot(Variable_GetOrAddId("unset")), nullptr);
  RValue writableUndef;
  RValue_InitUndefined(&writableUndef);
  writableUndef.flags = PROP_DEFAULT;
  Property_DefaultPut(obj, &writableUndef, "limit", false);
  EXPECT_FALSE(Object_CanPut(obj, "limit")) << "an own undefined member defers to the read-only inherited one";
  obj->m_flags &= ~OBJFLAG_MEMBERS_WRITABLE;
  RValue_InitUndefined(&writableUndef);
  writableUndef.flags = PROP_WRITABLE;
  Property_DefaultPut(proto, &writableUndef, "open", false);
  EXPECT_TRUE(Object_CanPut(obj, "open")) << "an inherited writable undefined member, not the extensible bit";
  obj->m_flags |= OBJFLAG_MEMBERS_WRITABLE;

  EXPECT_TRUE(Object_CanPut(obj, "anything"));
  Object_Put(obj, &two, "anything", false);
  EXPECT_EQ(Own(obj, "anything")->val, 2.0);
  EXPECT_EQ(Own(obj, "anything")->flags & PROP_ATTRIBUTE_MASK, PROP_DEFAULT);
  obj->m_flags &= ~OBJFLAG_MEMBERS_WRITABLE;
  EXPECT_FALSE(Object_CanPut(obj, "more"));
  EXPECT_TRUE(Object_CanPut(obj, "anything")) << "own writable members stay writable";
}

TEST_F(PropertyTest, ArgumentsObjects) {
  QXObjectBase* callee = Function_MakeNativeObject(Setter, 4, false);
  RValue args[3] = {Real(10), Real(20), Real(30)};
  Held a;
  Arguments_Create(&a.v, callee, 3, args, false);
  QXObjectBase* obj = a.v.pObj;
  EXPECT_STREQ(obj->m_pClassName, "Arguments");

  RValue got;
  Object_GetViaAccessor(obj, &got, "1");
  EXPECT_EQ(got.val, 20.0);
  Object_GetViaAccessor(obj, &got, "");
  EXPECT_EQ(got.val, 10.0) << "the empty key reads element 0";
  Object_GetViaAccessor(obj, &got, "3");
  EXPECT_EQ(RValue_Kind(got), VALUE_UNDEFINED) << "the store is as long as the callee's length";
  Object_GetViaAccessor(obj, &got, "length");
  EXPECT_EQ(got.val, 3.0);
  Object_GetViaAccessor(obj, &got, "callee");
  EXPECT_EQ(got.pObj, callee);

  RValue out;
  EXPECT_FALSE(Property_DefaultDelete(obj, &out, "10", false)) << "element 10 of a shorter store";
  EXPECT_TRUE(Property_DefaultDelete(obj, &out, "2", false));
  Object_GetViaAccessor(obj, &got, "2");
  EXPECT_EQ(RValue_Kind(got), VALUE_UNDEFINED);

  // Writing an element goes to the store.
  RValue v = Real(99);
  Object_Put(obj, &v, "0", false);
  Object_GetViaAccessor(obj, &got, "0");
  EXPECT_EQ(got.val, 99.0);
}

TEST_F(PropertyTest, ArrayObjectsGrowTheirStore) {
  QXObjectBase* arr = Plain();
  arr->m_pClassName = "Array";
  RValue v = Real(5);
  Array_PutElement(arr, &v, "3");
  Held key, out;
  RValue three = Real(3), one = Real(1), undefKey = Undef();
  RValue obj = ObjValue(arr);
  EXPECT_TRUE(Object_GetMemberOrElement(&obj, &three, &out.v));
  EXPECT_EQ(out.v.val, 5.0);
  EXPECT_TRUE(Object_GetMemberOrElement(&obj, &one, &out.v));
  EXPECT_EQ(RValue_Kind(out.v), VALUE_UNDEFINED) << "the gap became undefined";
  EXPECT_TRUE(Object_GetMemberOrElement(&obj, &undefKey, &out.v));
  EXPECT_EQ(RValue_Kind(out.v), VALUE_UNDEFINED);

  // Other objects: the member by the key's text; a numeric key on them is a member.
  QXObjectBase* plain = Plain();
  Array_PutElement(plain, &v, "7");
  RValue plainValue = ObjValue(plain);
  RValue seven = Real(7);
  EXPECT_TRUE(Object_GetMemberOrElement(&plainValue, &seven, &out.v));
  EXPECT_EQ(out.v.val, 5.0);
  RValue missing = Real(8);
  EXPECT_FALSE(Object_GetMemberOrElement(&plainValue, &missing, &out.v));
  RValue notObject = Real(1);
  EXPECT_FALSE(Object_GetMemberOrElement(&notObject, &seven, &out.v));
  (void)key;
}

TEST_F(PropertyTest, StructPrinting) {
  QXObjectBase* s = Plain();
  Held text;
  RValue self = ObjValue(s);
  StringBuilder sb;
  StringBuilder_AppendValueText(&sb, &self);
  EXPECT_STREQ(StringBuilder_Text(&sb), "{  }");
  StringBuilder_Free(&sb);

  RValue n = Real(1), u = Undef();
  Held name;
  RValue_SetStringCopy(&name.v, "bob");
  Object_Put(s, &n, "count", false);
  Object_Put(s, &name.v, "name", false);
  Object_Put(s, &u, "missing", false);
  Object_Put(s, &self, "me", false);
  // Printed directly (toString called as a method) and through value text alike.
  Struct_ToString(text.v, s, s, 0, nullptr);
  std::string direct = TextOf(&text.v);
  StringBuilder_AppendValueText(&sb, &self);
  std::string viaText = StringBuilder_Text(&sb);
  StringBuilder_Free(&sb);
  EXPECT_EQ(direct, viaText);
  for (const char* part : {"count : 1", "name : \"bob\"", "missing : undefined",
                           "me : \"Warning: recursive struct found\""}) {
    EXPECT_NE(direct.find(part), std::string::npos) << part << " in " << direct;
  }
  EXPECT_EQ(direct.substr(0, 2), "{ ");
  EXPECT_EQ(direct.substr(direct.size() - 2), " }");

  // Structs set up by InitGenericObject print through the "[[Object]]" prototype.
  QXObjectBase* g = NewGenericObject();
  EXPECT_STREQ(g->m_pPrototype->m_pClassName, "[[Object]]");
  g->SetMemberReal("x", 2, PROP_DEFAULT);
  RValue gv = ObjValue(g);
  StringBuilder_AppendValueText(&sb, &gv);
  EXPECT_STREQ(StringBuilder_Text(&sb), "{ x : 2 }");
  StringBuilder_Free(&sb);
}

TEST_F(PropertyTest, FunctionObjectsAndInstanceTest) {
  QXObjectBase* f = Function_MakeNativeObject(Setter, 2, true);
  EXPECT_STREQ(f->m_pClassName, "Function");
  EXPECT_EQ(f->m_pPrototype, g_Globals.functionPrototype);
  EXPECT_EQ(Own(f, "length")->val, 2.0);
  EXPECT_EQ(Own(f, "length")->flags & PROP_ATTRIBUTE_MASK, 0u);
  EXPECT_NE(static_cast<CScriptRef*>(f)->m_pConstruct, nullptr);

  RValue notObject = Real(1);
  EXPECT_EQ(Function_HasInstance(f, &notObject), 0);
  QXObjectBase* s = Plain();
  RValue sv = ObjValue(s);
  EXPECT_EQ(Function_HasInstance(f, &sv), 2) << "no prototype object for instances";
  QXObjectBase* p = Plain();
  *f->GetOrCreateSlot(0) = ObjValue(p);
  EXPECT_EQ(Function_HasInstance(f, &sv), 0);
  s->SetPrototype(p);
  EXPECT_EQ(Function_HasInstance(f, &sv), 1);
}
}  // namespace

namespace {
// A stand-in engine object: its fields as the getters of its class read them.
const char* SeqName(QXObjectBase*) { return "seq_intro"; }
double SeqNumber(QXObjectBase*, int field) { return field * 10.0; }
bool SeqKeyframes(QXObjectBase*, int store, RValue* out) {
  if (store == 1) return false;  // no moment keyframes
  RValue_SetReal(out, 5);
  return true;
}
const EngineFieldReader kSeqReader = {SeqName, SeqNumber, SeqKeyframes};

TEST_F(PropertyTest, EngineObjectPropertyGetters) {
  // Readers are chosen by object kind; a plain struct stands in for a sequence.
  QXObjectBase* seq = Plain();
  Property_SetFieldReader(OBJECT_KIND_STRUCT, &kSeqReader);
  RValue noIndex;
  RValue_InitInt64(&noIndex, ARRAY_INDEX_NO_INDEX);
  Held out;
  Property_GetNameField(seq, seq, &out.v, 1, &noIndex);
  EXPECT_EQ(TextOf(&out.v), "seq_intro");
  Property_GetField4(seq, seq, &out.v, 1, &noIndex);
  EXPECT_EQ(out.v.val, 40.0);
  Property_GetMessageKeyframes(seq, seq, &out.v, 1, &noIndex);
  EXPECT_EQ(out.v.val, 5.0);
  Property_GetMomentKeyframes(seq, seq, &out.v, 1, &noIndex);
  EXPECT_EQ(out.v.val, -1.0);
  RValue index;
  RValue_InitInt64(&index, 2);
  EXPECT_EQ(Raised([&] { Property_GetField1(seq, seq, &out.v, 1, &index); }),
            "trying to index a property which is not an array");
  Property_SetFieldReader(OBJECT_KIND_STRUCT, nullptr);
}
}  // namespace
