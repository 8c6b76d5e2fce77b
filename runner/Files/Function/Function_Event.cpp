// The event, alarm and game-speed built-ins. Dispatch itself, its nesting limit and
// its gate during a room change belong to the event module (Files/Object/Event.h).
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Error.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Function/Function_MiscTable.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Run/Async.h"
#include "Files/Run/FrameLoop.h"

namespace {
inline CInstance* AsInstance(QXObjectBase* self) {
  return self && self->m_kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}
}  // namespace

void KTS_event_inherited(QXObjectBase* self, QXObjectBase* other) {
  CObject* owner = g_Error.eventObjectIndex >= 0 ? Object_FindByIndex(g_Error.eventObjectIndex) : nullptr;
  if (!owner) {
    ReportRuntimeError("Attempt to dispatch event on non-instance object");
    return;
  }
  // The dispatch finds what the parent has or inherits and makes that handler's owner
  // the running object, so a handler that calls this again reaches the next ancestor.
  Perform_Event_Object(self, other, owner->m_parentIndex, g_Error.eventType, g_Error.eventSubtype);
}

void KTS_event_user(QXObjectBase* self, QXObjectBase* other, int n) {
  Perform_Event(self, other, EVENT_OTHER, EVENT_OTHER_USER0 + n);
}

void F_EventInherited(RValue&, QXObjectBase* self, QXObjectBase* other, int, RValue*) {
  KTS_event_inherited(self, other);
}

void F_EventPerform(RValue&, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  const int type = QXGetArgInt32(args, 0), subtype = QXGetArgInt32(args, 1);
  Perform_Event(self, other, type, subtype);
}

void F_EventPerformObject(RValue&, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  const int object = QXGetArgInt32(args, 0), type = QXGetArgInt32(args, 1), subtype = QXGetArgInt32(args, 2);
  Perform_Event_Object(self, other, object, type, subtype);
}

void F_EventPerformAsync(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int subtype = QXGetArgInt32(args, 0), map = QXGetArgInt32(args, 1);
  // The map passes to the request: the delivery destroys it, whatever it performs.
  Async_PostMapEvent(map, subtype);
}

void F_EventUser(RValue&, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  KTS_event_user(self, other, QXGetArgInt32(args, 0));
}

// A struct as self has no alarms: reads give -1 and writes change nothing.
void F_AlarmGet(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const int index = QXGetArgInt32(args, 0);
  CInstance* inst = AsInstance(self);
  RValue_SetReal(&result, inst ? inst->GetAlarm(index) : -1);
}

void F_AlarmSet(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const int index = QXGetArgInt32(args, 0), value = QXGetArgInt32(args, 1);
  if (CInstance* inst = AsInstance(self)) inst->SetAlarm(index, value);
}

void F_GameGetSpeed(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int unit = QXGetArgInt32(args, 0);
  const double speed = g_FrameLoop.timer.speed;
  if (!(speed > 0)) {
    RValue_SetReal(&result, 0);
    return;
  }
  RValue_SetReal(&result, unit == 0 ? speed : 1000000.0 / speed);
}

void F_GameSetSpeed(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const double value = QXGetArgReal(args, 0);
  const int unit = QXGetArgInt32(args, 1);
  if (value < 0) {
    ReportRuntimeError("game_set_speed() - game time can't run backwards");
    return;
  }
  if (value == 0) {
    FrameTimer_SetSpeed(&g_FrameLoop.timer, 0);
  } else if (unit == 0) {
    FrameTimer_SetSpeed(&g_FrameLoop.timer, value);
  } else if (unit == 1) {
    FrameTimer_SetSpeed(&g_FrameLoop.timer, 1000000.0 / value);
  }
}
