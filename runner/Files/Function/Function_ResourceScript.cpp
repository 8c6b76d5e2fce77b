// The object, script and timeline built-ins of the resource group.
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/LanguageValue.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Function/Function_Method.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Script/Script.h"
#include "Files/TimeLine/TimeLine.h"

namespace {

#define KW_ARGS RValue &result, QXObjectBase *self, QXObjectBase *other, int argc, RValue *args
#define KW_UNUSED (void)self, (void)other, (void)argc

// --- objects ----------------------------------------------------------------------------------

CObject* ObjectArg(RValue* args) { return Object_FindByIndex(QXGetArgInt32(args, 0)); }

void F_ObjectExists(KW_ARGS) {
  KW_UNUSED;
  RValue_SetReal(&result, Object_Exists(QXGetArgInt32(args, 0)) ? 1 : 0);
}
void F_ObjectGetName(KW_ARGS) {
  KW_UNUSED;
  const int index = QXGetArgInt32(args, 0);
  const char* name = Object_Exists(index) ? Object_GetName(index) : nullptr;
  RValue_SetStringCopy(&result, name ? name : "<undefined>");
}
void F_ObjectGetSprite(KW_ARGS) {
  KW_UNUSED;
  CObject* o = ObjectArg(args);
  RValue_SetReal(&result, o ? o->m_sprite : -1);
}
template <uint32_t Flag>
void F_ObjectGetFlag(KW_ARGS) {
  KW_UNUSED;
  CObject* o = ObjectArg(args);
  RValue_SetReal(&result, o && (o->m_flags & Flag) ? 1 : 0);
}
void F_ObjectGetMask(KW_ARGS) {
  KW_UNUSED;
  CObject* o = ObjectArg(args);
  RValue_SetReal(&result, o ? o->m_mask : -1);
}
void F_ObjectGetParent(KW_ARGS) {
  KW_UNUSED;
  CObject* o = ObjectArg(args);
  RValue_SetReal(&result, o ? o->m_parentIndex : -1);
}
void F_ObjectGetPhysics(KW_ARGS) {
  KW_UNUSED;
  CObject* o = ObjectArg(args);
  RValue_SetReal(&result, o && o->m_physics.enabled ? 1 : 0);
}
void F_ObjectIsAncestor(KW_ARGS) {
  KW_UNUSED;
  RValue_SetReal(&result, 0);
  CObject* o = ObjectArg(args);
  const int ancestor = QXGetArgInt32(args, 1);
  // A parent chain that loops is refused when it is made; the bound keeps a damaged
  // table from hanging the walk all the same.
  for (int steps = 0; o && steps <= g_Objects.count; ++steps) {
    if (o->m_parentIndex == ancestor) {
      RValue_SetReal(&result, 1);
      return;
    }
    o = o->m_parentIndex >= 0 ? Object_FindByIndex(o->m_parentIndex) : nullptr;
  }
}
void F_ObjectSetSprite(KW_ARGS) {
  KW_UNUSED;
  (void)result;
  if (CObject* o = ObjectArg(args)) o->m_sprite = QXGetArgInt32(args, 1);
}
template <uint32_t Flag>
void F_ObjectSetFlag(KW_ARGS) {
  KW_UNUSED;
  (void)result;
  CObject* o = ObjectArg(args);
  if (!o) return;
  if (QXGetArgBool(args, 1)) o->m_flags |= Flag;
  else o->m_flags &= ~Flag;
}
void F_ObjectSetMask(KW_ARGS) {
  KW_UNUSED;
  (void)result;
  if (CObject* o = ObjectArg(args)) o->m_mask = QXGetArgInt32(args, 1);
}
void F_ObjectSetParent(KW_ARGS) {
  KW_UNUSED;
  (void)result;
  Object_SetParent(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1));
}
void F_ObjectAdd(KW_ARGS) {
  KW_UNUSED;
  (void)args;
  RValue_SetReal(&result, Object_Add());
}
void F_ObjectDelete(KW_ARGS) {
  KW_UNUSED;
  const int index = QXGetArgInt32(args, 0);
  RValue_SetReal(&result, 0);
  if (!Object_Exists(index)) {
    ReportRuntimeError("Trying to delete non-existing object.");
    return;
  }
  RValue_SetReal(&result, Object_Delete(index) ? 1 : 0);
}
void F_ObjectEventClear(KW_ARGS) {
  KW_UNUSED;
  (void)result;
  CObject* o = ObjectArg(args);
  if (o && o->FindOwnEvent(QXGetArgInt32(args, 1), QXGetArgInt32(args, 2))) CreateObjectLists();
}
void F_ObjectEventAdd(KW_ARGS) {
  KW_UNUSED;
  (void)result, (void)args;
  g_pReleaseConsole->Output("object_event_add :: deprecated function\n");
}

// --- scripts ----------------------------------------------------------------------------------

void F_ScriptExists(KW_ARGS) {
  KW_UNUSED;
  const int id = int(QXGetArgReal(args, 0));
  RValue_SetReal(&result, Script_Exists(id >= SCRIPT_ID_BASE ? id : id + SCRIPT_ID_BASE) ? 1 : 0);
}

void F_ScriptGetName(KW_ARGS) {
  KW_UNUSED;
  if (JS_IsCallable(&args[0])) {
    CScriptRef* m = static_cast<CScriptRef*>(args[0].pObj);
    CScript* s = nullptr;
    if (m->m_pCompiledFunction) s = Script_FindByFunction(m->m_pCompiledFunction);
    else if (m->m_pByteCodeFunction) s = m->m_pByteCodeFunction;
    for (int i = 0; s && i < Script_Count(); ++i) {
      if (Script_GetByIndex(i) != s) continue;
      RValue_SetStringCopy(&result, Script_GetName(SCRIPT_ID_BASE + i));
      break;
    }
    return;
  }
  const int id = QXGetArgInt32(args, 0);
  const char* name;
  if (id < 0) name = "<undefined>";
  else if (id >= SCRIPT_ID_BASE) name = Script_GetName(id);
  else if (id < g_Functions.count) name = g_Functions.entries[id].name;
  else name = "<unknown>";
  RValue_SetStringCopy(&result, name ? name : "<undefined>");
}

// Calls the built-in or script an id names with count arguments (borrowed).
void CallById(RValue& result, QXObjectBase* self, QXObjectBase* other, int id, int count, RValue* values) {
  if (id >= 0 && id < SCRIPT_ID_BASE && id < g_Functions.count) {
    RValue* pointers[64];
    RValue** list = count <= 64 ? pointers : new RValue*[size_t(count)];
    for (int i = 0; i < count; ++i) list[i] = &values[i];
    Builtin_CallByIndex(self, other, &result, count, id, list);
    if (list != pointers) delete[] list;
    return;
  }
  if (id >= SCRIPT_ID_BASE && Script_Exists(id)) {
    const int saved = g_Call.argumentCount;
    g_Call.argumentCount = count;
    RValue scratch;
    RValue_InitUndefined(&scratch);
    ScriptArgBlock block{count, values};
    Script_CallByIndex(id - SCRIPT_ID_BASE, self, other, count, &scratch, &block);
    g_Call.argumentCount = saved;
    RValue_Free(&result);
    result = scratch;
    return;
  }
  ReportRuntimeError("Trying to execute non-existing script.");
}

void F_ScriptExecute(KW_ARGS) {
  // Without an id there is nothing to run: the error of an unknown script.
  if (argc < 1) {
    ReportRuntimeError("Trying to execute non-existing script.");
    return;
  }
  const int id = QXGetArgInt32(args, 0);
  CallById(result, self, other, id, argc - 1, args + 1);
}

void F_ScriptExecuteExt(KW_ARGS) {
  RValue* source = nullptr;
  int available = 0;
  if (argc >= 2 && RValue_Kind(args[1]) == VALUE_ARRAY) {
    RefDynamicArrayOfRValue* a = args[1].pArray;
    source = a && a->m_pElements ? a->m_pElements : nullptr;
    available = source ? RefArray_Length(a) : 0;
    if (!source) source = &args[1];  // an array value, even without elements
  }
  if (argc >= 3) {
    const int offset = QXGetArgInt32(args, 2);
    if (offset < 0 || offset > available) {
      ReportRuntimeError("array base offset %d is out of range 0..%d", offset, available);
      return;
    }
    if (available > 0) source += offset;
    available -= offset;
  }
  int count = available;
  if (argc >= 4) {
    const int wanted = QXGetArgInt32(args, 3);
    // A negative count hands on nothing.
    count = wanted < 0 ? 0 : (wanted < available ? wanted : available);
  }
  if (!source) {
    ReportRuntimeError("script_execute_ext : argument 2 is not an array");
    return;
  }
  const int id = QXGetArgInt32(args, 0);
  RValue* copies = count > 0 ? new RValue[size_t(count)] : nullptr;
  for (int i = 0; i < count; ++i) {
    RValue_InitUndefined(&copies[i]);
    RValue_CopyInit(&copies[i], &source[i]);
  }
  // The copies go also when the call raises.
  struct Release {
    RValue* values;
    int n;
    ~Release() {
      for (int i = 0; i < n; ++i) RValue_Free(&values[i]);
      delete[] values;
    }
  } release{copies, count};
  CallById(result, self, other, id, count, copies);
}

// --- timelines --------------------------------------------------------------------------------

CTimeLine* TimeLineArg(RValue* args) { return TimeLine_Data(QXGetArgInt32(args, 0)); }

void F_TimeLineExists(KW_ARGS) {
  KW_UNUSED;
  RValue_SetReal(&result, TimeLine_Exists(QXGetArgInt32(args, 0)) ? 1 : 0);
}
void F_TimeLineGetName(KW_ARGS) {
  KW_UNUSED;
  const int index = QXGetArgInt32(args, 0);
  const char* name = TimeLine_Exists(index) ? TimeLine_Name(index) : nullptr;
  RValue_SetStringCopy(&result, name ? name : "<undefined>");
}
void F_TimeLineAdd(KW_ARGS) {
  KW_UNUSED;
  (void)args;
  RValue_SetReal(&result, TimeLine_Add());
}
void F_TimeLineDelete(KW_ARGS) {
  KW_UNUSED;
  const int index = QXGetArgInt32(args, 0);
  RValue_SetReal(&result, 0);
  if (!TimeLine_Exists(index)) {
    ReportRuntimeError("Trying to delete non-existing timeline.");
    return;
  }
  RValue_SetReal(&result, TimeLine_Delete(index) ? 1 : 0);
}
void F_TimeLineMomentClear(KW_ARGS) {
  KW_UNUSED;
  (void)result;
  if (CTimeLine* t = TimeLineArg(args)) t->ClearMoment(QXGetArgInt32(args, 1));
}
void F_TimeLineClear(KW_ARGS) {
  KW_UNUSED;
  (void)result;
  if (CTimeLine* t = TimeLineArg(args)) t->Clear();
}
void F_TimeLineMomentAdd(KW_ARGS) {
  KW_UNUSED;
  (void)result, (void)args;
  g_pReleaseConsole->Output("timeline_moment_add :: deprecated function\n");
}
void F_TimeLineMomentAddScript(KW_ARGS) {
  KW_UNUSED;
  (void)result;
  CTimeLine* t = TimeLineArg(args);
  if (!t) return;
  const int step = QXGetArgInt32(args, 1);
  const int call = JS_IsCallable(&args[2]) ? Script_GetIndexOfMethod(&args[2]) : QXGetArgInt32(args, 2);
  if (t->FindMoment(step) < 0) t->AddMomentScript(step, call);
  else t->SetMomentScript(step, call);
}
void F_TimeLineSize(KW_ARGS) {
  KW_UNUSED;
  CTimeLine* t = TimeLineArg(args);
  RValue_SetReal(&result, t ? t->MomentCount() : -1);
}
void F_TimeLineMaxMoment(KW_ARGS) {
  KW_UNUSED;
  CTimeLine* t = TimeLineArg(args);
  if (!t) RValue_SetReal(&result, -1);
  else RValue_SetReal(&result, t->MomentCount() > 0 ? t->GetMomentTime(t->MomentCount() - 1) : 0);
}

struct Named {
  const char* name;
  TRoutine fn;
};
const Named kBuiltins[] = {
    {"object_exists", F_ObjectExists},
    {"object_get_name", F_ObjectGetName},
    {"object_get_sprite", F_ObjectGetSprite},
    {"object_get_solid", F_ObjectGetFlag<OBJECTFLAG_SOLID>},
    {"object_get_visible", F_ObjectGetFlag<OBJECTFLAG_VISIBLE>},
    {"object_get_persistent", F_ObjectGetFlag<OBJECTFLAG_PERSISTENT>},
    {"object_get_mask", F_ObjectGetMask},
    {"object_get_parent", F_ObjectGetParent},
    {"object_get_physics", F_ObjectGetPhysics},
    {"object_is_ancestor", F_ObjectIsAncestor},
    {"object_set_sprite", F_ObjectSetSprite},
    {"object_set_solid", F_ObjectSetFlag<OBJECTFLAG_SOLID>},
    {"object_set_visible", F_ObjectSetFlag<OBJECTFLAG_VISIBLE>},
    {"object_set_persistent", F_ObjectSetFlag<OBJECTFLAG_PERSISTENT>},
    {"object_set_mask", F_ObjectSetMask},
    {"object_set_parent", F_ObjectSetParent},
    {"object_add", F_ObjectAdd},
    {"object_delete", F_ObjectDelete},
    {"object_event_clear", F_ObjectEventClear},
    {"object_event_add", F_ObjectEventAdd},
    {"script_exists", F_ScriptExists},
    {"script_get_name", F_ScriptGetName},
    {"script_execute", F_ScriptExecute},
    {"script_execute_ext", F_ScriptExecuteExt},
    {"timeline_exists", F_TimeLineExists},
    {"timeline_get_name", F_TimeLineGetName},
    {"timeline_add", F_TimeLineAdd},
    {"timeline_delete", F_TimeLineDelete},
    {"timeline_moment_clear", F_TimeLineMomentClear},
    {"timeline_clear", F_TimeLineClear},
    {"timeline_moment_add", F_TimeLineMomentAdd},
    {"timeline_moment_add_script", F_TimeLineMomentAddScript},
    {"timeline_size", F_TimeLineSize},
    {"timeline_max_moment", F_TimeLineMaxMoment},
};

}  // namespace

TRoutine ResourceScript_FindBuiltin(const char* name) {
  for (const Named& n : kBuiltins) {
    if (!std::strcmp(n.name, name)) return n.fn;
  }
  return nullptr;
}
