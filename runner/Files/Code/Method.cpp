// The object-making operations of the calling discipline: method values, structs,
// static structs, native properties and interpreter locals.
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Script/Script.h"

void Method_Create(RValue* result, PFUNC_KTS fn, QXObjectBase* boundSelf) {
  CScriptRef* method = new CScriptRef(DEFAULT_SLOT_COUNT, VALUE_UNSET);
  RValue_InitObject(result, method);
  if (boundSelf) RValue_InitObject(&method->m_boundSelf, boundSelf, method);
  method->m_pCompiledFunction = fn;
  if (CScript* script = Script_FindByFunction(fn)) Method_LinkScript(method, script);
}

void Method_LinkScript(CScriptRef* method, CScript* script) {
  if (script->m_index < 0) method->m_flags |= OBJFLAG_METHOD_NEGATIVE_INDEX;
  if (!script->m_pStaticStruct) {
    script->m_pStaticStruct = Method_NewStaticStruct();
    script->m_pStaticStruct->m_pClassName = script->m_pName;
  }
  method->m_pStaticStruct = script->m_pStaticStruct;
  GC_WriteBarrier(method, method->m_pStaticStruct);
}

void RValue_NewStruct(RValue* value) {
  RValue_InitObject(value, QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
}

void RValue_NewScriptRef(RValue* value) { RValue_InitObject(value, new CScriptRef(DEFAULT_SLOT_COUNT, VALUE_UNSET)); }

QXObjectBase* Method_NewStaticStruct() {
  QXObjectBase* proto = Init_ObjectAndFunctionPrototypes();
  QXObjectBase* obj = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  obj->m_pClassName = "[[Method]]";
  obj->m_getHook = g_pDefaultGetHook;
  obj->SetPrototype(proto);
  GC_AddRoot(obj);
  return obj;
}

QXObjectBase* Property_Create(QXObjectBase* boundSelf, PFUNC_NativeProperty getter, PFUNC_NativeProperty setter) {
  QXObjectBase* prop = QXObjectBase_AllocPooled(3, VALUE_UNSET, OBJECT_KIND_PROPERTY, false);
  prop->m_pClassName = "Property";
  prop->m_pPrototype = nullptr;
  prop->m_getHook = g_pDefaultGetHook;
  prop->m_putHook = g_pDefaultPutHook;
  prop->m_deleteHook = g_pDefaultDeleteHook;
  void* parts[3] = {boundSelf, (void*)getter, (void*)setter};
  for (int i = 0; i < 3; ++i) {
    RValue_InitPointer(prop->GetOrCreateSlot(i), parts[i]);
  }
  return prop;
}

PFUNC_NativeProperty NativeProperty_Resolve(QXObjectBase* prop, int routineSlot, QXObjectBase* self,
                                            QXObjectBase** bound) {
  RValue* boundSlot = prop->FindSlot(0);
  RValue* routine = prop->FindSlot(routineSlot);
  *bound = (boundSlot && boundSlot->ptr) ? (QXObjectBase*)boundSlot->ptr : self;
  if (!routine || (routine->kind & KIND_MASK) != VALUE_PTR || !routine->ptr) {
    ReportRuntimeError(routineSlot == NATIVE_PROPERTY_SETTER ? "Unable to set property" : "Unable to get property");
    return nullptr;
  }
  if (!*bound) {
    ReportRuntimeError("Dynamically bound property called with NULL self");
    return nullptr;
  }
  return (PFUNC_NativeProperty)routine->ptr;
}

void NativeProperty_CallGetter(PFUNC_NativeProperty getter, QXObjectBase* bound, RValue* out, int arrayIndex) {
  RValue index;
  RValue_InitInt64(&index, arrayIndex);
  getter(bound, bound, out, 1, &index);
  uint32_t k = out->kind & KIND_MASK;
  if ((k == VALUE_ARRAY || k == VALUE_OBJECT || k == VALUE_ACCESSOR) && out->ptr)
    GC_WriteBarrier(GCRoots_Top(), (QXObjectBase*)out->ptr);
}

QXObjectBase* Locals_Create(uint32_t slotCount) {
  QXObjectBase* obj = QXObjectBase_AllocPooled(slotCount, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  obj->m_pClassName = "Locals";
  obj->m_pPrototype = nullptr;
  return obj;
}
