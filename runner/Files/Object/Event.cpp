// Event handlers and their dispatch: the gate that holds events back while a room
// change is pending, the nesting limit and the dispatch context scripts read.
#include "Files/Object/Event.h"
#include "Files/Variable/GlobalVariables.h"

#include "Files/Code/CallFrame.h"
#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFileReader.h"
#include "Files/Run/RoomChange.h"

EventState g_Events;

namespace {
// Types that still run while a room change is pending: Create, Destroy, Alarm, Other
// and Pre-Create.
constexpr uint32_t kRoomChangeTypes = (1u << EVENT_CREATE) | (1u << EVENT_DESTROY) | (1u << EVENT_ALARM) |
                                      (1u << EVENT_OTHER) | (1u << EVENT_PRE_CREATE);

// An error that left the game's code ends the game through the unhandled-error
// report (which never returns).
void ReportUnhandled(const QXKTSException& e) { Error_ReportUnhandledException(&e.value); }

// Counts one nesting level and puts the context back on every way out, also when a
// runtime error passes through on its way to a script's catch.
struct DispatchScope {
  int type = g_Error.eventType;
  int subtype = g_Error.eventSubtype;
  int object = g_Error.eventObjectIndex;
  DispatchScope() { ++g_Events.dispatchDepth; }
  ~DispatchScope() {
    g_Error.eventType = type;
    g_Error.eventSubtype = subtype;
    g_Error.eventObjectIndex = object;
    --g_Events.dispatchDepth;
  }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
};

void RunHandler(QXObjectBase* self, QXObjectBase* other, int objectIndex, int type, int subtype) {
  CObject* obj = Object_FindByIndex(objectIndex);
  if (!obj) return;
  CEvent* handler = obj->FindEvent(type, subtype);
  if (!handler) return;
  DispatchScope scope;
  if (g_Events.dispatchDepth > EVENT_DISPATCH_MAX_DEPTH) {
    ReportRuntimeError("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
    return;
  }
  g_Error.eventObjectIndex = handler->m_ownerIndex;
  g_Error.eventType = type;
  g_Error.eventSubtype = subtype;
  handler->Execute(self, other);
}

}  // namespace

void (*g_pfnReportUnhandledException)(const QXKTSException& e) = ReportUnhandled;

// --- CEvent ------------------------------------------------------------------------------------

CEvent::~CEvent() { delete m_pCode; }

void CEvent::SetCode(int codeIndex) {
  delete m_pCode;
  m_pCode = new CCode(codeIndex, 0);
}

bool CEvent::LoadFromChunk(const GameFileReader& file, uint32_t actionListOffset) {
  GameFileCursor list(file, actionListOffset, file.Size());
  const uint32_t actions = list.Count(4);
  if (!list.Ok()) return false;
  if (actions == 0) return true;
  const uint32_t first = list.U32();
  if (first == 0) return true;  // no action record: the handler runs nothing
  int32_t codeIndex = 0;
  if (!file.S32((uint64_t)first + 32, &codeIndex)) return false;
  SetCode(codeIndex);
  return true;
}

bool CEvent::Execute(QXObjectBase* self, QXObjectBase* other) {
  RValueHolder result;
  // A handler runs without the relative flag of an action that called it.
  struct Restore {
    bool saved = g_GlobalVars.argumentRelative;
    ~Restore() { g_GlobalVars.argumentRelative = saved; }
  } restore;
  g_GlobalVars.argumentRelative = false;
  return Code_Execute(self, other, m_pCode, result.get());
}

// --- dispatch ----------------------------------------------------------------------------------

void Perform_Event(QXObjectBase* self, QXObjectBase* other, int type, int subtype) {
  if (!self) return;
  const int objectIndex = self->m_kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self)->object_index : -1;
  // With a script frame further up, a try block there may catch the error.
  if (g_Call.stackTrace) {
    Perform_Event_Object(self, other, objectIndex, type, subtype);
    return;
  }
  try {
    Perform_Event_Object(self, other, objectIndex, type, subtype);
  } catch (const QXKTSException& e) {
    g_pfnReportUnhandledException(e);
  }
}

void Perform_Event_Object(QXObjectBase* self, QXObjectBase* other, int objectIndex, int type, int subtype) {
  if (!self || self->m_kind != OBJECT_KIND_INSTANCE) {
    ReportRuntimeError("Attempt to dispatch event on non-instance object");
    return;
  }
  CRoom* room = g_Room.current;
  if (!room) return;
  if (type == EVENT_CLEANUP) {
    // An error raised with errors muted is outstanding: its Clean Up must not run.
    if (g_Error.errorSuppressed) return;
  } else if (g_Room.changeRequest != ROOM_CHANGE_NONE) {
    const bool persistent = (static_cast<CInstance*>(self)->m_instFlags & INSTFLAG_PERSISTENT) || room->m_persistent;
    const bool allowedType = type >= 0 && type < 32 && ((kRoomChangeTypes >> type) & 1u);
    if (!persistent || !allowedType) return;
  }
  RunHandler(self, other, objectIndex, type, subtype);
}

void Perform_Event_ObjectDirect(QXObjectBase* self, QXObjectBase* other, int objectIndex, int type, int subtype) {
  RunHandler(self, other, objectIndex, type, subtype);
}

void Perform_Event_All(int type, int subtype) {
  CRoom* room = g_Room.current;
  if (g_Room.changeRequest != ROOM_CHANGE_NONE || !room) return;
  // The successor is read first, so a handler may destroy its own instance.
  for (CInstance* inst = room->m_active.head; inst;) {
    CInstance* next = inst->m_pRoomNext;
    if (inst->IsActive()) Perform_Event_Object(inst, inst, inst->object_index, type, subtype);
    inst = next;
  }
}

// --- the pause signal ------------------------------------------------------------------------

void Pause_Register() { g_Events.pauseRegistered = true; }

void Pause_UpdateFrame() {
  if (g_Events.pauseRegistered) {
    Console_DebugPrintf("Pause event has been registered for this frame\n");
    g_Events.pausedThisFrame = true;
    g_Events.pauseRegistered = false;
  } else if (g_Events.pausedThisFrame) {
    Console_DebugPrintf("Pause event has been unregistered\n");
    g_Events.pausedThisFrame = false;
  }
}

bool Pause_IsPausedThisFrame() { return g_Events.pausedThisFrame; }
