// Method values.
#include "Files/Code/ScriptRef.h"

#include "Files/Code/Conversion.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/Property.h"

namespace {
// The toString of method values.
void F_MethodToString(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue*) {
  Method_ToText(&result, self);
}
}  // namespace

CScriptRef::CScriptRef(uint32_t slotCount, int32_t defaultSlotKind) : QXObjectBase(slotCount, defaultSlotKind) {
  RValue_InitUnset(&m_scope);
  RValue_InitUnset(&m_boundSelf);
  RegisterWithCollector(OBJECT_KIND_SCRIPTREF);
  // The shared prototype is made once the root container can keep it alive. It is
  // published before its toString is made, because that is a method object too.
  if (!g_Globals.methodPrototype && g_Globals.rootContainer) {
    QXObjectBase* proto = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    proto->m_pClassName = "[[Method]]";
    proto->m_getHook = g_pDefaultGetHook;
    GC_AddRoot(proto);
    g_Globals.methodPrototype = proto;
    proto->SetMemberObject("toString", Function_MakeNativeObject(F_MethodToString, 0, false),
                           PROP_WRITABLE | PROP_CONFIGURABLE);
  }
  if (g_Globals.methodPrototype) SetPrototype(g_Globals.methodPrototype);
}

CScriptRef::~CScriptRef() {
  RValue_DestroyNoThrow(&m_scope);
  RValue_DestroyNoThrow(&m_boundSelf);
}

void CScriptRef::Free(bool keepSmallMap) {
  ClearWeakRefs();
  FreeSlots(keepSmallMap, nullptr);
  delete this;
}

void CScriptRef::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  FreeSlots(keepSmallMap, deferred);
  delete this;
}

bool GC_CallMethodNoArgs(QXObjectBase* self, const RValue* method) {
  if ((method->kind & KIND_MASK) != VALUE_OBJECT || !method->pObj || method->pObj->m_kind != OBJECT_KIND_SCRIPTREF)
    return false;
  CScriptRef* m = static_cast<CScriptRef*>(method->pObj);
  if ((m->m_boundSelf.kind & KIND_MASK) == VALUE_OBJECT && m->m_boundSelf.pObj) self = m->m_boundSelf.pObj;
  if (!m->m_pCompiledFunction && !m->m_pNativeBuiltin) return false;
  RValueHolder result;
  GCRootScope root(self);
  if (m->m_pCompiledFunction) {
    m->m_pCompiledFunction(self, self, result.get(), 0, nullptr);
  } else {
    m->m_pNativeBuiltin(*result.get(), self, self, 0, nullptr);
  }
  return true;
}
