// The name-keyed property protocol: default hooks, lookups along the prototype
// chain, accessor calls, element stores and the makers of plain objects.
#include "Files/Code/Property.h"

#include <cstring>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/LanguageValue.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/SlotMap.h"
#include "Files/Code/Variable.h"

namespace {
inline bool IsAbsent(const RValue* v) { return RValue_Kind(v) == VALUE_UNSET || RValue_Kind(v) == VALUE_UNDEFINED; }
inline uint32_t Attributes(const RValue* v) { return v->flags & PROP_ATTRIBUTE_MASK; }

bool ClassIs(const QXObjectBase* obj, const char* name) {
  return obj->m_pClassName && std::strcmp(obj->m_pClassName, name) == 0;
}

// A key made only of digits; the empty key counts as 0 when emptyIsZero is set.
// Keys beyond the int32 range are not element indices.
bool DigitKey(const char* key, bool emptyIsZero, int32_t* index) {
  if (!key) return false;
  if (!*key) {
    *index = 0;
    return emptyIsZero;
  }
  int64_t n = 0;
  for (const char* p = key; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = n * 10 + (*p - '0');
    if (n > INT32_MAX - 1) return false;
  }
  *index = (int32_t)n;
  return true;
}

PropertyGetHook FirstGetHook(QXObjectBase* obj) {
  for (QXObjectBase* o = obj; o; o = o->m_pPrototype) {
    if (o->m_getHook) return o->m_getHook;
  }
  return nullptr;
}

PropertyPutHook FirstPutHook(QXObjectBase* obj) {
  for (QXObjectBase* o = obj; o; o = o->m_pPrototype) {
    if (o->m_putHook) return o->m_putHook;
  }
  return nullptr;
}

// The method object a getter or setter slot holds (object or accessor kind).
CScriptRef* SlotMethod(const RValue* slot) {
  if (!slot) return nullptr;
  uint32_t k = RValue_Kind(slot);
  if ((k != VALUE_OBJECT && k != VALUE_ACCESSOR) || !slot->pObj) return nullptr;
  return slot->pObj->m_kind == OBJECT_KIND_SCRIPTREF ? static_cast<CScriptRef*>(slot->pObj) : nullptr;
}

// Copies value into an object's slot with the object as the write barrier's parent;
// accessor-kind values are not counted, so they get the barrier explicitly.
void StoreInSlot(QXObjectBase* owner, RValue* slot, const RValue* value, uint32_t attributes) {
  {
    GCRootScope root(owner);
    RValue_Assign(slot, value);
  }
  if (RValue_Kind(value) == VALUE_ACCESSOR && value->pObj) GC_WriteBarrier(owner, value->pObj);
  slot->flags = (slot->flags & ~PROP_ATTRIBUTE_MASK) | (attributes & PROP_ATTRIBUTE_MASK);
}

void SetOwnMember(QXObjectBase* obj, const char* name, const RValue* value, uint32_t attributes) {
  StoreInSlot(obj, obj->GetOrCreateSlot(Variable_GetOrAddId(name)), value, attributes);
}

void SetOwnReal(QXObjectBase* obj, const char* name, double d, uint32_t attributes) {
  RValue v;
  RValue_InitReal(&v, d);
  SetOwnMember(obj, name, &v, attributes);
}

void SetOwnObject(QXObjectBase* obj, const char* name, QXObjectBase* value, uint32_t attributes) {
  RValue v;
  RValue_InitObject(&v, value);
  SetOwnMember(obj, name, &v, attributes);
}

QXObjectBase* ElementStore(QXObjectBase* obj) {
  RValue* slot = obj->FindSlot(ELEMENT_STORE_SLOT);
  if (!slot || RValue_Kind(slot) != VALUE_OBJECT) return nullptr;
  return slot->pObj;
}

QXObjectBase* NewElementStore(QXObjectBase* owner, uint32_t count) {
  QXObjectBase* store = QXObjectBase_AllocPooled(count, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  store->m_pClassName = "Object";
  store->m_getHook = g_pDefaultGetHook;
  store->m_putHook = g_pDefaultPutHook;
  store->m_deleteHook = g_pDefaultDeleteHook;
  RValue v;
  RValue_InitObject(&v, store);
  StoreInSlot(owner, owner->GetOrCreateSlot(ELEMENT_STORE_SLOT), &v, PROP_WRITABLE | PROP_CONFIGURABLE);
  return store;
}

// Writes element index of a store, growing the count; new elements between the old
// count and the index become undefined.
void PutStoreElement(QXObjectBase* owner, QXObjectBase* store, int32_t index, const RValue* value,
                     uint32_t attributes) {
  uint32_t count = store->m_slotCount;
  if ((uint32_t)index >= count) {
    RValue undef;
    RValue_InitUndefined(&undef);
    for (uint32_t i = count; i < (uint32_t)index; ++i) StoreInSlot(store, store->GetOrCreateSlot((int)i), &undef, 0);
    store->m_slotCount = (uint32_t)index + 1;
  }
  StoreInSlot(store, store->GetOrCreateSlot(index), value, attributes);
  GC_WriteBarrier(owner, store);
}

void SetupPlain(QXObjectBase* obj) {
  obj->m_flags |= OBJFLAG_MEMBERS_WRITABLE;
  obj->m_pClassName = "Object";
  obj->m_getHook = g_pDefaultGetHook;
  obj->m_putHook = g_pDefaultPutHook;
  obj->m_deleteHook = g_pDefaultDeleteHook;
}

QXObjectBase* NewBarePlain() {
  QXObjectBase* obj = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  SetupPlain(obj);
  obj->m_pPrototype = nullptr;
  return obj;
}

void AddStructPrinter(QXObjectBase* obj) {
  SetOwnObject(obj, "toString", Function_MakeNativeObject(Struct_ToString, 0, false),
               PROP_WRITABLE | PROP_CONFIGURABLE);
}

void EnsureFunctionPrototype() {
  if (g_Globals.functionPrototype) return;
  QXObjectBase* f = NewBarePlain();
  f->m_pClassName = "Function";
  f->SetPrototype(g_Globals.objectPrototype);
  GC_AddRoot(f);
  g_Globals.functionPrototype = f;
}

QXObjectBase* StructPrototype() {
  if (!g_Globals.structPrototype) {
    QXObjectBase* p = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    p->m_pClassName = "[[Object]]";
    p->m_pPrototype = nullptr;
    p->m_getHook = g_pDefaultGetHook;
    GC_AddRoot(p);
    g_Globals.structPrototype = p;
    AddStructPrinter(p);
  }
  return g_Globals.structPrototype;
}

// The construct hook of constructor function objects: a new plain object.
void ConstructPlain(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_FreeIfCounted(&result);
  Object_NewPlain(&result);
}

// Calls a getter or setter callee with self as self and other.
void CallAccessorPart(QXObjectBase* self, const RValue* slot, RValue* out, int argc, RValue* args) {
  CScriptRef* m = SlotMethod(slot);
  if (!m) return;
  GCRootScope root(self);
  if (m->m_pByteCodeFunction) {
    ReportRuntimeError("accessor holds a byte-code function, which needs the interpreter");
  } else if (m->m_pNativeBuiltin) {
    m->m_pNativeBuiltin(*out, self, self, argc, args);
  } else if (m->m_pCompiledFunction) {
    RValue* pointers[1] = {args};
    m->m_pCompiledFunction(self, self, out, argc, argc ? pointers : nullptr);
  } else {
    // Engine objects may keep their routine in a member instead.
    RValue member;
    Object_GetThroughPrototypes(m, &member, "[[Call_Cpp_Builtin]]");
    if (RValue_Kind(&member) == VALUE_PTR && member.ptr) {
      typedef void (*CppBuiltin)(QXObjectBase* self, int argc, RValue* out);
      reinterpret_cast<CppBuiltin>(member.ptr)(self, argc, out);
    }
  }
}
}  // namespace

// --- default hooks ----------------------------------------------------------------------

void Property_DefaultGet(QXObjectBase* obj, RValue* out, const char* name) { QXObjectBase_DefaultGet(obj, out, name); }

int Property_DefaultPut(QXObjectBase* obj, RValue* value, const char* name, bool throwFlag) {
  const int refused = throwFlag ? 2 : 0;
  RValue cur;
  Object_GetViaAccessor(obj, &cur, name);
  uint32_t newAttr = Attributes(value);
  if (IsAbsent(&cur)) {
    if (!obj->IsMembersWritable()) return refused;
    SetOwnMember(obj, name, value, newAttr);
    return 1;
  }
  uint32_t curAttr = Attributes(&cur);
  if (RValue_Kind(value) == VALUE_UNSET ||
      (RValue_Kind(value) == RValue_Kind(&cur) && JS_SameValue(value, &cur) && newAttr == curAttr)) {
    return 1;
  }
  if (!(curAttr & PROP_CONFIGURABLE)) {
    if ((newAttr & PROP_CONFIGURABLE) || ((newAttr & PROP_ENUMERABLE) && !(curAttr & PROP_ENUMERABLE))) return refused;
  }
  bool curAccessor = Property_IsAccessor(&cur), newAccessor = Property_IsAccessor(value);
  uint32_t storeAttr = newAttr;
  if (curAccessor != newAccessor) {
    if (!(curAttr & PROP_CONFIGURABLE)) return refused;
    const uint32_t kept = PROP_ENUMERABLE | PROP_CONFIGURABLE;
    storeAttr = (newAttr & ~kept) | (newAttr & curAttr & kept);
  } else if (curAccessor) {
    ReportRuntimeError("these are both accessors i guess??");
  } else if (!(curAttr & (PROP_CONFIGURABLE | PROP_WRITABLE))) {
    if ((newAttr & PROP_WRITABLE) || !JS_SameValue(value, &cur)) return refused;
  }
  SetOwnMember(obj, name, value, storeAttr);
  return 1;
}

bool Property_DefaultDelete(QXObjectBase* obj, RValue* out, const char* name, bool strict) {
  bool result = true;
  int32_t index;
  if ((ClassIs(obj, "Array") || ClassIs(obj, "Arguments")) && DigitKey(name, false, &index)) {
    QXObjectBase* store = ElementStore(obj);
    if (store && (uint32_t)index < store->m_slotCount) {
      RValue* slot = store->GetOrCreateSlot(index);
      RValue_Clear(slot);
    } else {
      result = false;
    }
  } else {
    int id = name ? Variable_FindIdByName(name) : -1;
    if (id < 0 && name) id = Variable_FindBuiltInIndex(name);
    RValue* slot = id >= 0 ? obj->FindSlot(id) : nullptr;
    if (slot && RValue_Kind(slot) != VALUE_UNSET) {
      if (!(slot->flags & PROP_CONFIGURABLE)) {
        result = false;
        if (strict) ReportRuntimeError("Trying to delete a non-configurable variable in a strict mode script.");
      } else {
        RValue_FreeIfCounted(slot);
        RValue_InitUnset(slot);
      }
    }
  }
  RValue_InitBool(out, result);
  return result;
}

void Property_ArgumentsGet(QXObjectBase* obj, RValue* out, const char* name) {
  int32_t index;
  if (DigitKey(name, true, &index)) {
    QXObjectBase* store = ElementStore(obj);
    if (store && (uint32_t)index < store->m_slotCount) {
      RValue* slot = store->FindSlot(index);
      if (slot) {
        std::memcpy(out, slot, sizeof(RValue));
      } else {
        RValue_InitUndefined(out);
      }
      return;
    }
  }
  Property_DefaultGet(obj, out, name);
}

// --- lookups --------------------------------------------------------------------------------

void Object_GetViaAccessor(QXObjectBase* obj, RValue* out, const char* name) {
  RValue_InitUnset(out);
  if (!obj) return;
  if (PropertyGetHook hook = FirstGetHook(obj)) hook(obj, out, name);
}

void Object_GetThroughPrototypes(QXObjectBase* obj, RValue* out, const char* name) {
  RValue_InitUnset(out);
  for (QXObjectBase* o = obj; o; o = o->m_pPrototype) {
    PropertyGetHook hook = FirstGetHook(o);
    if (!hook) continue;
    hook(o, out, name);
    if (RValue_Kind(out) != VALUE_UNSET) return;
  }
  RValue_InitUnset(out);
}

bool Object_HasProperty(QXObjectBase* obj, const char* name) {
  RValue v;
  Object_GetViaAccessor(obj, &v, name);
  if (RValue_Kind(&v) != VALUE_UNSET) return true;
  if (!obj || !obj->m_pPrototype) return false;
  Object_GetThroughPrototypes(obj->m_pPrototype, &v, name);
  return RValue_Kind(&v) != VALUE_UNSET;
}

bool Property_IsAccessor(const RValue* v) {
  uint32_t k = RValue_Kind(v);
  return (k == VALUE_OBJECT || k == VALUE_ACCESSOR) && v->pObj && v->pObj->m_kind == OBJECT_KIND_ACCESSOR;
}

namespace {
// Object_CanPut with the own member already read.
bool CanPutOver(QXObjectBase* obj, const RValue* own, const char* name) {
  if (!IsAbsent(own)) {
    if (Property_IsAccessor(own)) {
      RValue* setter = own->pObj->FindSlot(1);
      return setter && !IsAbsent(setter);
    }
    return (own->flags & PROP_WRITABLE) != 0;
  }
  if (obj->m_pPrototype) {
    RValue inherited;
    Object_GetThroughPrototypes(obj->m_pPrototype, &inherited, name);
    // Only an own member holding undefined counts as none: an inherited one holding
    // undefined is still a data property, and a read-only one refuses the put.
    if (RValue_Kind(&inherited) != VALUE_UNSET && !Property_IsAccessor(&inherited))
      return (inherited.flags & PROP_WRITABLE) != 0;
  }
  return obj->IsMembersWritable();
}
}  // namespace

bool Object_CanPut(QXObjectBase* obj, const char* name) {
  RValue own;
  Object_GetViaAccessor(obj, &own, name);
  return CanPutOver(obj, &own, name);
}

int Object_DefineThroughHooks(QXObjectBase* obj, RValue* value, const char* name, bool throwFlag) {
  PropertyPutHook hook = FirstPutHook(obj);
  if (!hook) hook = Property_DefaultPut;
  return hook(obj, value, name, throwFlag);
}

void Object_Put(QXObjectBase* obj, const RValue* value, const char* name, bool throwFlag) {
  if (!obj) return;
  RValue own;
  Object_GetViaAccessor(obj, &own, name);
  if (!CanPutOver(obj, &own, name)) {
    if (throwFlag) ReportRuntimeError("NoMessage");
    return;
  }
  RValue v;
  std::memcpy(&v, value, sizeof(RValue));  // borrowed: the hooks take their own copy
  if (IsAbsent(&own) || Property_IsAccessor(&own)) {
    RValue found;
    if (Property_IsAccessor(&own)) {
      found = own;
    } else {
      Object_GetThroughPrototypes(obj, &found, name);
    }
    if (Property_IsAccessor(&found)) {
      Accessor_CallSetter(obj, value, &found);
      return;
    }
    v.flags = (v.flags & ~PROP_ATTRIBUTE_MASK) | PROP_DEFAULT;
    Object_DefineThroughHooks(obj, &v, name, throwFlag);
    return;
  }
  v.flags = (v.flags & ~PROP_ATTRIBUTE_MASK) | Attributes(&own);
  if (ClassIs(obj, "Array")) {
    Array_PutElement(obj, &v, name);
  } else if (ClassIs(obj, "Arguments")) {
    Arguments_PutElement(obj, &v, name);
  } else {
    Object_DefineThroughHooks(obj, &v, name, throwFlag);
  }
}

void Array_PutElement(QXObjectBase* obj, const RValue* value, const char* key) {
  int32_t index;
  bool digits = DigitKey(key, true, &index);
  if (digits && ClassIs(obj, "Array")) {
    QXObjectBase* store = ElementStore(obj);
    if (!store) store = NewElementStore(obj, 0);
    PutStoreElement(obj, store, index, value, PROP_WRITABLE | PROP_CONFIGURABLE);
  } else if (digits) {
    SetOwnMember(obj, key, value, 0);
  } else {
    RValue v = *value;
    Object_DefineThroughHooks(obj, &v, key, false);
  }
}

void Arguments_PutElement(QXObjectBase* obj, const RValue* value, const char* key) {
  int32_t index;
  if (DigitKey(key, true, &index)) {
    QXObjectBase* store = ElementStore(obj);
    if (!store) store = NewElementStore(obj, 0);
    PutStoreElement(obj, store, index, value, Attributes(value));
    return;
  }
  RValue v = *value;
  Object_DefineThroughHooks(obj, &v, key, false);
}

bool Object_GetMemberOrElement(const RValue* objectValue, const RValue* key, RValue* out) {
  RValue_InitUndefined(out);
  if (RValue_Kind(objectValue) != VALUE_OBJECT || !objectValue->pObj) return false;
  QXObjectBase* obj = objectValue->pObj;
  if (ClassIs(obj, "Array")) {
    if (RValue_Kind(key) == VALUE_UNDEFINED) return true;
    RValue n;
    if (F_JS_ToInt32(&n, key) != JS_OK) return false;
    double d = n.val;
    QXObjectBase* store = ElementStore(obj);
    if (store && d >= 0 && d < (double)store->m_slotCount) {
      RValue* slot = store->FindSlot((int)d);
      if (slot && RValue_Kind(slot) != VALUE_UNSET) RValue_CopyInit(out, slot);
    }
    return true;
  }
  RValueHolder name;
  if (F_JS_ToString(name.get(), key) != JS_OK || RValue_Kind(name.get()) != VALUE_STRING) {
    RValue_InitUndefined(name.get());
    return false;
  }
  RValue member;
  Object_GetThroughPrototypes(obj, &member, RefString_Text(name->pRefString));
  if (RValue_Kind(&member) == VALUE_UNSET) return false;
  RValue_CopyInit(out, &member);
  return true;
}

// --- accessors ----------------------------------------------------------------------------

void Accessor_CallGetter(QXObjectBase* self, RValue* out, const RValue* accessor) {
  if (!Property_IsAccessor(accessor)) return;
  RValue_Clear(out);
  CallAccessorPart(self, accessor->pObj->FindSlot(0), out, 0, nullptr);
}

void Accessor_CallSetter(QXObjectBase* self, const RValue* value, const RValue* accessor) {
  if (!Property_IsAccessor(accessor)) return;
  RValueHolder result;
  RValue arg;
  std::memcpy(&arg, value, sizeof(RValue));  // borrowed for the call, as built-ins borrow
  CallAccessorPart(self, accessor->pObj->FindSlot(1), result.get(), 1, &arg);
}

// --- object creation ------------------------------------------------------------------------

void InitGenericObject(QXObjectBase* obj) {
  SetupPlain(obj);
  obj->SetPrototype(StructPrototype());
}

QXObjectBase* NewGenericObject() {
  QXObjectBase* obj = QXObjectBase_AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  InitGenericObject(obj);
  return obj;
}

QXObjectBase* Init_ObjectAndFunctionPrototypes() {
  if (!g_Globals.objectPrototype) {
    // Published before its toString is made: that function object needs the
    // function prototype, whose own prototype is this one.
    QXObjectBase* o = NewBarePlain();
    GC_WriteBarrier(g_Globals.global, o);
    GC_AddRoot(o);
    g_Globals.objectPrototype = o;
    EnsureFunctionPrototype();
    AddStructPrinter(o);
  }
  EnsureFunctionPrototype();
  return g_Globals.objectPrototype;
}

void Object_NewPlain(RValue* out) {
  QXObjectBase* proto = Init_ObjectAndFunctionPrototypes();
  QXObjectBase* obj = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  SetupPlain(obj);
  obj->SetPrototype(proto);
  RValue_InitObject(out, obj);
}

QXObjectBase* Object_NewWithToString() {
  QXObjectBase* obj = NewBarePlain();
  GC_WriteBarrier(g_Globals.global, obj);
  AddStructPrinter(obj);
  return obj;
}

QXObjectBase* Function_MakeNativeObject(TRoutine fn, int argc, bool constructor) {
  Init_ObjectAndFunctionPrototypes();
  CScriptRef* m = new CScriptRef(DEFAULT_SLOT_COUNT, VALUE_UNSET);
  if (g_Globals.functionPrototype) m->SetPrototype(g_Globals.functionPrototype);
  SetupPlain(m);
  m->m_pClassName = "Function";
  m->m_pNativeBuiltin = fn;
  m->m_pHasInstance = Function_HasInstance;
  m->m_pConstruct = constructor ? ConstructPlain : nullptr;
  SetOwnReal(m, "length", (double)argc, 0);
  return m;
}

void Arguments_Create(RValue* out, QXObjectBase* callee, int argc, const RValue* args, bool noCallee) {
  Object_NewPlain(out);
  QXObjectBase* obj = out->pObj;
  obj->m_getHook = Property_ArgumentsGet;
  obj->m_pClassName = "Arguments";
  if (argc < 0) argc = 0;
  SetOwnReal(obj, "length", (double)argc, PROP_WRITABLE | PROP_CONFIGURABLE);
  int count = argc;
  if (callee) {
    RValue length;
    Object_GetThroughPrototypes(callee, &length, "length");
    if (RValue_IsNumber(length) || RValue_Kind(&length) == VALUE_REF) {
      double d = RValue_AsReal(&length);
      if (d > count && d < 65536.0) count = (int)d;
    }
  }
  QXObjectBase* store = NewElementStore(obj, (uint32_t)count);
  RValue undef;
  RValue_InitUndefined(&undef);
  for (int i = 0; i < count; ++i) {
    StoreInSlot(store, store->GetOrCreateSlot(i), i < argc ? &args[i] : &undef, PROP_DEFAULT);
  }
  if (!noCallee && callee) {
    RValue c;
    RValue_InitObject(&c, callee);
    c.flags = PROP_WRITABLE | PROP_CONFIGURABLE;
    Object_DefineThroughHooks(obj, &c, "callee", false);
  }
}

int Function_HasInstance(QXObjectBase* function, RValue* value) {
  if (RValue_Kind(value) != VALUE_OBJECT || !value->pObj) return 0;
  RValue* proto = function->FindSlot(0);
  if (!proto || RValue_Kind(proto) != VALUE_OBJECT || !proto->pObj) return 2;
  for (QXObjectBase* o = value->pObj->m_pPrototype; o; o = o->m_pPrototype) {
    if (o == proto->pObj) return 1;
  }
  return 0;
}

// --- printing ---------------------------------------------------------------------------------

void Struct_ToString(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue*) {
  ScopedStringBuilder b;
  StringBuilder_Append(&b.sb, "{ ");
  if (self) {
    ValueTextObjectScope guard(self);
    // Gathered first: a member's own toString may add members while this prints.
    std::vector<std::pair<int32_t, RValue*>> members;
    if (self->m_pSlotMap) {
      self->m_pSlotMap->ForEach([&](int32_t id, RValue* slot) { members.emplace_back(id, slot); });
    }
    bool first = true;
    for (auto& [id, slot] : members) {
      if (RValue_Kind(slot) == VALUE_UNSET) continue;
      if (!first) StringBuilder_Append(&b.sb, ", ");
      first = false;
      const char* name = Variable_GetName(nullptr, id);
      StringBuilder_Append(&b.sb, name ? name : "<unknown variable>");
      StringBuilder_Append(&b.sb, " : ");
      StringBuilder_AppendValueText(&b.sb, slot);
    }
  }
  StringBuilder_Append(&b.sb, " }");
  RValue_SetStringCopy(&result, StringBuilder_Text(&b.sb));
}

// --- property getters of engine-made objects --------------------------------------------------

namespace {
const EngineFieldReader* s_fieldReaders[OBJECT_KIND_COUNT] = {};

// The reader of the target's class; raises for an indexed read.
const EngineFieldReader* ReaderFor(QXObjectBase* target, int argc, RValue* args) {
  if (argc > 0 && args) {
    uint32_t k = RValue_Kind(&args[0]);
    int64_t index = k == VALUE_INT64 ? args[0].v64 : k == VALUE_INT32 ? args[0].v32 : (int64_t)RValue_AsReal(&args[0]);
    if (index != (int64_t)ARRAY_INDEX_NO_INDEX) {
      ReportRuntimeError("trying to index a property which is not an array");
      return nullptr;
    }
  }
  if (!target || target->m_kind < 0 || target->m_kind >= OBJECT_KIND_COUNT) return nullptr;
  return s_fieldReaders[target->m_kind];
}

void GetNumber(QXObjectBase* target, RValue* out, int argc, RValue* args, int field) {
  const EngineFieldReader* r = ReaderFor(target, argc, args);
  if (r && r->number) RValue_SetReal(out, r->number(target, field));
}

void GetKeyframes(QXObjectBase* target, RValue* out, int argc, RValue* args, int store) {
  const EngineFieldReader* r = ReaderFor(target, argc, args);
  if (!r) return;
  RValueHolder value;
  if (r->keyframes && r->keyframes(target, store, value.get())) {
    RValue_Assign(out, value.get());
  } else {
    RValue_SetReal(out, -1.0);
  }
}
}  // namespace

void Property_SetFieldReader(int objectKind, const EngineFieldReader* reader) {
  if (objectKind >= 0 && objectKind < OBJECT_KIND_COUNT) s_fieldReaders[objectKind] = reader;
}

void Property_GetNameField(QXObjectBase* target, QXObjectBase*, RValue* out, int argc, RValue* args) {
  const EngineFieldReader* r = ReaderFor(target, argc, args);
  if (!r || !r->name) return;
  const char* name = r->name(target);
  RValue_SetStringCopy(out, name ? name : "");
}

#define KW_FIELD_GETTER(n)                                                                            \
  void Property_GetField##n(QXObjectBase* target, QXObjectBase*, RValue* out, int argc, RValue* args) { \
    GetNumber(target, out, argc, args, n);                                                              \
  }
KW_FIELD_GETTER(1)
KW_FIELD_GETTER(2)
KW_FIELD_GETTER(3)
KW_FIELD_GETTER(4)
KW_FIELD_GETTER(5)
KW_FIELD_GETTER(6)
KW_FIELD_GETTER(7)
#undef KW_FIELD_GETTER

void Property_GetMessageKeyframes(QXObjectBase* target, QXObjectBase*, RValue* out, int argc, RValue* args) {
  GetKeyframes(target, out, argc, args, 0);
}

void Property_GetMomentKeyframes(QXObjectBase* target, QXObjectBase*, RValue* out, int argc, RValue* args) {
  GetKeyframes(target, out, argc, args, 1);
}
