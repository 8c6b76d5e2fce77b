#pragma once
// Time sources: callbacks made after a period, once, a number of times or for ever.
// They form trees under three roots: root 0 and root 2 receive real time, root 1 (the
// only one scripts may pause) receives each step's delta_time. A source counts seconds
// (microseconds inside) or steps. The step stage advances the roots and fires what is
// due once per step; a callback may destroy its own source, which then goes at the end
// of the callback. call_later's sources live under root 2.
//
// Game thread only. Messages go to the debug console; argument checks raise runtime
// errors.
#include <cstdint>

#include "Files/Code/QXObjectBase.h"
#include "Files/Run/PointerArray.h"

enum TimeSourceKind : int {
  TIMESOURCE_ROOT = 0,
  TIMESOURCE_STATEFUL_ROOT = 1,
  TIMESOURCE_CONFIGURABLE = 2,
  TIMESOURCE_SELF_DESTRUCTING = 3,
};

enum TimeSourceState : int {
  TIMESOURCE_STATE_INITIAL = 0,  // configured, not started
  TIMESOURCE_STATE_ACTIVE = 1,
  TIMESOURCE_STATE_PAUSED = 2,
  TIMESOURCE_STATE_STOPPED = 3,
};

constexpr int TIMESOURCE_UNITS_SECONDS = 0;
constexpr int TIMESOURCE_UNITS_STEPS = 1;
constexpr int TIMESOURCE_EXPIRY_NEAREST = 0;
constexpr int TIMESOURCE_EXPIRY_FRESH = 1;

// Ids of the roots; new sources count up from 3.
constexpr int TIMESOURCE_ID_REAL = 0;
constexpr int TIMESOURCE_ID_GAME = 1;
constexpr int TIMESOURCE_ID_CALL_LATER = 2;

class CConfigurableTimeSource;

class CTimeSource {
 public:
  CTimeSource(int kind, int id);
  virtual ~CTimeSource();
  CTimeSource(const CTimeSource&) = delete;
  CTimeSource& operator=(const CTimeSource&) = delete;

  // Removes the child and deletes it with its subtree; given the source itself,
  // deletes every child.
  virtual void RemoveChild(CTimeSource* child);
  // A root is its own parent.
  virtual CTimeSource* GetParent();
  // The first source of this subtree that is running its callback, or null.
  virtual CTimeSource* FindInCallback();
  // A root passes the mark to its children only.
  virtual void MarkForDestroy(bool recursive);
  // Roots: adds to the time received since the last step.
  void AddTime(uint64_t micros) { m_accumulated += micros; }

  uint64_t m_accumulated = 0;
  cOwningArrayDelete<CConfigurableTimeSource*> m_children;
  int m_kind;
  int m_id;
  int m_state = TIMESOURCE_STATE_INITIAL;
};

class CStatefulTimeSource : public CTimeSource {
 public:
  explicit CStatefulTimeSource(int id);
  // State 1 on the source and every descendant.
  virtual void Start();
};

class CConfigurableTimeSource : public CTimeSource {
 public:
  explicit CConfigurableTimeSource(int id, int kind = TIMESOURCE_CONFIGURABLE);
  ~CConfigurableTimeSource() override;

  CTimeSource* GetParent() override { return m_pParent; }
  CTimeSource* FindInCallback() override;
  void MarkForDestroy(bool recursive) override;
  // A step's time: counts towards the period while active, and goes to every child.
  void Update(int64_t micros);
  // Restarts when no repetitions remain, then state 1 here and on every descendant.
  virtual void Start();
  // One expiry: counts the repetition, sets up the next period (or stops), then calls
  // the callback.
  virtual void Fire();

  // Replaces the callback and the arguments (copied); a running callback's old ones
  // are kept until it returns.
  void SetCallback(const RValue* callback, const RValue* arguments);
  void ReleaseCallback();

  int64_t m_elapsed = 0;  // microseconds or steps; negative after an early expiry
  int64_t m_period = 1;   // microseconds or steps
  bool m_destroyPending = false;
  CTimeSource* m_pParent = nullptr;
  QXObjectBase* m_pCallbackHolder = nullptr;  // a TSCallback_GCProxy for a method callback
  RValue m_callback;                          // unset when none
  RValue m_arguments;                         // the array copy (a collector root), or unset
  RValue** m_ppArguments = nullptr;           // a pointer to each argument
  int m_argumentCount = 0;
  int m_units = 0;
  int64_t m_repetitions = 1;  // -1: for ever
  int64_t m_remaining = 1;
  int64_t m_completed = 0;
  int m_expiryType = TIMESOURCE_EXPIRY_FRESH;
  bool m_inCallback = false;
  int64_t m_stepTime = 0;  // the time of the latest step (nearest expiry)
  // What a reconfiguration replaced while the callback ran.
  QXObjectBase* m_pRetiredHolder = nullptr;
  RValue m_retiredArguments;
  RValue** m_ppRetiredArguments = nullptr;

 protected:
  // Where the last repetition leaves the source.
  virtual void Expire();
};

class CSelfDestructingTimeSource : public CConfigurableTimeSource {
 public:
  explicit CSelfDestructingTimeSource(int id);

 protected:
  // The last repetition destroys the source after its callback.
  void Expire() override;
};

// Keeps a method callback alive: a collector root that marks the method it holds.
class TSCallback_GCProxy : public QXObjectBase {
 public:
  explicit TSCallback_GCProxy(const RValue* method);
  bool Mark(uint32_t* bitset, int bitsetSize) override;
  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override;

  RValue m_method;
};

// --- the roots and the step ---------------------------------------------------------
struct TimeSourceRoots {
  CTimeSource* roots[3] = {nullptr, nullptr, nullptr};  // real time, game time, call_later
  int nextId = 3;
  bool operator==(const TimeSourceRoots&) const = default;
};
extern TimeSourceRoots g_TimeSources;

// Makes the three roots (once); every operation below makes them when needed.
void TimeSource_Init();
// Deletes every source and the roots; ids start again at 3 (program end, tests).
void TimeSource_Free();
CTimeSource* TimeSource_Root(int id);

// Frame start: the real time since the previous frame, for roots 0 and 2.
void TimeSource_AddRealTime(int64_t micros);
// The step stage: hands the time of roots 0 and 2, then the step's delta_time through
// root 1, to the sources and fires what is due (roots 0, 2, 1 in this order).
void Step_TimeSources(int64_t deltaTime);
// Fires the due children of a node, then their children; removes destroyed ones.
void TimeSource_CheckAndFire(CTimeSource* node);

// --- management (the time-source built-ins and call_later) ---------------------------
// The source of an id under roots 0 and 1 (roots included), null when none or
// destroy-pending.
CTimeSource* TimeSource_Find(int id);
bool TimeSource_Exists(int id);
// Number of sources below the three roots.
int TimeSource_Count();

// "<name>: 4-7 arguments are required" (a runtime error) unless argc is 4 to 7.
bool TimeSource_CheckArgCount(const char* builtinName, int argc);

// time_source_create: a new source in state 0 under the parent; its id, or -1. The
// arguments value is an array or null for none; repetitions -1 means for ever.
int TimeSource_Create(int parentId, double period, int units, const RValue* callback, const RValue* arguments,
                      int64_t repetitions, int expiryType);
// time_source_reconfigure.
bool TimeSource_Reconfigure(int id, double period, int units, const RValue* callback, const RValue* arguments,
                            int64_t repetitions, int expiryType);
// time_source_destroy (searching roots 0 and 1); with tree, the source's subtree too.
void TimeSource_DestroyById(int id, bool tree);
// call_cancel: destroys a source of root 2.
void TimeSource_Destroy(int id);

// State changes; false (after a console line) when not done.
bool TimeSource_Start(int id);
bool TimeSource_Pause(int id);
bool TimeSource_Resume(int id);
bool TimeSource_Stop(int id);
bool TimeSource_Reset(int id);

// Getters; -1 when the id names no source or a source of another kind (the built-ins
// turn -1 into undefined).
int TimeSource_GetState(int id);
double TimeSource_GetPeriod(int id);  // seconds or steps
int64_t TimeSource_GetRepsCompleted(int id);
int64_t TimeSource_GetRepsRemaining(int id);
int TimeSource_GetUnits(int id);
double TimeSource_GetTimeRemaining(int id);  // seconds or steps
int TimeSource_GetParent(int id);
// A new array of the children's ids in result; false (result untouched) when the id
// names no source.
bool TimeSource_GetChildren(int id, RValue* result);

// call_later: an active self-destructing source under root 2; its id.
int TimeSource_CallLater(double period, int units, const RValue* callback, bool loop);

// time_seconds_to_bpm and time_bpm_to_seconds: 60 / value, infinity when not above 0.
double Time_SecondsBpm(double value);
