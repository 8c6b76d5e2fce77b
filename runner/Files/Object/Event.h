#pragma once
// Events: the handler record of an object's event map, the event numbering the whole
// runner shares, and the dispatch that runs a handler on an instance while keeping
// the context scripts read (event_type, event_number, event_object), bounding the
// nesting depth and holding events back while a room change is pending.
#include <cstdint>

class CCode;
class GameFileReader;
class QXObjectBase;
struct QXKTSException;

enum EventType : int {
  EVENT_CREATE = 0,
  EVENT_DESTROY = 1,
  EVENT_ALARM = 2,
  EVENT_STEP = 3,
  EVENT_COLLISION = 4,
  EVENT_KEYBOARD = 5,
  EVENT_MOUSE = 6,
  EVENT_OTHER = 7,
  EVENT_DRAW = 8,
  EVENT_KEYPRESS = 9,
  EVENT_KEYRELEASE = 10,
  EVENT_CLEANUP = 12,
  EVENT_GESTURE = 13,
  EVENT_PRE_CREATE = 14,
  EVENT_TYPE_COUNT = 15,
};
constexpr int EVENT_STEP_NORMAL = 0;
constexpr int EVENT_STEP_BEGIN = 1;
constexpr int EVENT_STEP_END = 2;
constexpr int EVENT_OTHER_USER0 = 10;  // user event n is Other subtype 10 + n

// One handler: the compiled code it runs and the object that defined it (an
// inherited entry keeps its ancestor as owner).
class CEvent {
 public:
  CEvent() = default;
  ~CEvent();
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  // Binds the handler to a unit of the compiled code (replacing any earlier one).
  void SetCode(int codeIndex);
  // Reads the action list at a file offset and binds the code of its first action
  // (word 8 of the action record). False when the list or the record lies outside
  // the file; a list without actions leaves the handler without code.
  bool LoadFromChunk(const GameFileReader& file, uint32_t actionListOffset);
  // Runs the bound code with self and other (nothing without code).
  bool Execute(QXObjectBase* self, QXObjectBase* other);

  CCode* m_pCode = nullptr;
  int32_t m_ownerIndex = -1;
};

// --- dispatch ---------------------------------------------------------------------------
constexpr int EVENT_DISPATCH_MAX_DEPTH = 32;

struct EventState {
  // Object-event dispatches now nested (0 whenever no handler runs).
  int dispatchDepth = 0;
  // The pause event: registered by the window, performed in the next frame's input.
  bool pauseRegistered = false;
  bool pausedThisFrame = false;
  bool operator==(const EventState&) const = default;
};
extern EventState g_Events;
inline void Event_ResetState() { g_Events = EventState{}; }

// Runs (type, subtype) of self's own object on self. A runtime error that leaves the
// handler while no script frame is left to catch it goes to the unhandled-error report.
void Perform_Event(QXObjectBase* self, QXObjectBase* other, int type, int subtype);
// Runs the handler the given object's map holds, with the gate and the depth limit;
// errors pass through.
void Perform_Event_Object(QXObjectBase* self, QXObjectBase* other, int objectIndex, int type, int subtype);
// Without the instance check and the room-change gate (asynchronous deliveries).
void Perform_Event_ObjectDirect(QXObjectBase* self, QXObjectBase* other, int objectIndex, int type, int subtype);
// Performs the event on every active instance of the current room, oldest first.
void Perform_Event_All(int type, int subtype);

// The unhandled-error report a dispatch hands an uncaught error to. The default is
// Error_ReportUnhandledException, which ends the process.
extern void (*g_pfnReportUnhandledException)(const QXKTSException& e);

// --- the one-frame pause signal after a loss of focus -------------------------------------
void Pause_Register();
void Pause_UpdateFrame();
bool Pause_IsPausedThisFrame();

// --- names for error texts ----------------------------------------------------------------
// The display name of an event; the text stays valid until the next call.
const char* GetEventName(int type, int subtype);
const char* GetKeyName(int key);
const char* GetMouseEventName(int subtype);
const char* GetOtherEventName(int subtype);
const char* GetAsyncEventName(int subtype);
