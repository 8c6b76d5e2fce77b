// Time sources: the source classes, the three roots, the step pass and the operations
// behind the time-source built-ins and call_later.
#include "Files/Run/TimeSource.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Script/Script.h"
#include "Platform/MemoryManager.h"

TimeSourceRoots g_TimeSources;

namespace {
constexpr int64_t kLargestPeriod = 0x7FFFFFFFFFFFFC00;
constexpr double kLargestPeriodReal = 9.223372036854775e18;

void IndexError(int id) { Console_DebugPrintf("Error: Index %d does not correspond to an existing time source\n", id); }

bool IsConfigurable(const CTimeSource* s) {
  return s->m_kind == TIMESOURCE_CONFIGURABLE || s->m_kind == TIMESOURCE_SELF_DESTRUCTING;
}

CConfigurableTimeSource* AsConfigurable(CTimeSource* s) {
  return (s && IsConfigurable(s)) ? static_cast<CConfigurableTimeSource*>(s) : nullptr;
}

bool IsPending(const CTimeSource* s) {
  return IsConfigurable(s) && static_cast<const CConfigurableTimeSource*>(s)->m_destroyPending;
}

void AppendChild(CTimeSource* parent, CConfigurableTimeSource* child) {
  uint64_t n = parent->m_children.Length();
  parent->m_children.SetLength(n + 1);
  parent->m_children.Set((int64_t)n, child);
  child->m_pParent = parent;
}

void SetStateTree(CTimeSource* s, int state) {
  s->m_state = state;
  for (uint64_t i = 0; i < s->m_children.Length(); ++i) SetStateTree(s->m_children.items[i], state);
}

void ChangeStateTree(CTimeSource* s, int from, int to) {
  if (s->m_state == from) s->m_state = to;
  for (uint64_t i = 0; i < s->m_children.Length(); ++i) ChangeStateTree(s->m_children.items[i], from, to);
}

void StopTree(CConfigurableTimeSource* s) {
  if (s->m_state != TIMESOURCE_STATE_INITIAL && s->m_remaining != 0) {
    s->m_state = TIMESOURCE_STATE_STOPPED;
    s->m_elapsed = 0;
  }
  for (uint64_t i = 0; i < s->m_children.Length(); ++i) StopTree(s->m_children.items[i]);
}

void ResetTree(CConfigurableTimeSource* s) {
  s->m_state = TIMESOURCE_STATE_INITIAL;
  s->m_remaining = s->m_repetitions;
  s->m_elapsed = 0;
  s->m_completed = 0;
  for (uint64_t i = 0; i < s->m_children.Length(); ++i) ResetTree(s->m_children.items[i]);
}

CTimeSource* FindIn(CTimeSource* node, int id) {
  if (IsPending(node)) return nullptr;
  if (node->m_id == id) return node;
  for (uint64_t i = 0; i < node->m_children.Length(); ++i) {
    if (CTimeSource* found = FindIn(node->m_children.items[i], id)) return found;
  }
  return nullptr;
}

int CountBelow(const CTimeSource* node) {
  int n = (int)node->m_children.Length();
  for (uint64_t i = 0; i < node->m_children.Length(); ++i) n += CountBelow(node->m_children.items[i]);
  return n;
}

// A function number that names a built-in or a script.
bool IsFunctionNumber(const RValue* v) {
  int64_t n = -1;
  switch (RValue_Kind(*v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
      if (!(v->val >= 0.0 && v->val < 2147483648.0)) return false;
      n = (int64_t)v->val;
      break;
    case VALUE_INT32:
      n = v->v32;
      break;
    case VALUE_INT64:
      n = v->v64;
      break;
    default:
      return false;
  }
  if (n < 0 || n > 0x7FFFFFFF) return false;
  if (n < g_Functions.count) return true;
  return n >= SCRIPT_ID_BASE && Script_Exists((int)n);
}

bool IsMethod(const RValue* v) {
  return RValue_Kind(*v) == VALUE_OBJECT && v->pObj && v->pObj->m_kind == OBJECT_KIND_SCRIPTREF;
}

// The arguments of a call as one contiguous block (built-ins and scripts by index read
// them so); values are borrowed, not counted.
struct ContiguousArgs {
  RValue inlineValues[8];
  RValue* values = inlineValues;
  ContiguousArgs(int argc, RValue** args) {
    if (argc > 8) values = (RValue*)MemAlloc_CodeMain(sizeof(RValue) * (size_t)argc);
    for (int i = 0; i < argc; ++i) std::memcpy(&values[i], args[i], sizeof(RValue));
  }
  ~ContiguousArgs() {
    if (values != inlineValues) MemFree(values);
  }
  ContiguousArgs(const ContiguousArgs&) = delete;
  ContiguousArgs& operator=(const ContiguousArgs&) = delete;
};

// Calls a callback as a method-value call does, for the callables time sources take:
// a method value (its bound self, else self) or a function number. The language
// layer's general call (Method_Call) takes this over once it exists.
void CallCallback(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, const RValue* callee,
                  RValue** args) {
  RValue target;
  std::memcpy(&target, callee, sizeof(RValue));  // the source may be reconfigured meanwhile
  if (IsMethod(&target)) {
    CScriptRef* method = static_cast<CScriptRef*>(target.pObj);
    QXObjectBase* boundSelf = RValue_Kind(method->m_boundSelf) == VALUE_OBJECT ? method->m_boundSelf.pObj : nullptr;
    QXObjectBase* callSelf = boundSelf ? boundSelf : self;
    if (method->m_pCompiledFunction) {
      method->m_pCompiledFunction(callSelf, other, result, argc, args);
    } else if (method->m_pNativeBuiltin) {
      ContiguousArgs block(argc, args);
      method->m_pNativeBuiltin(*result, callSelf, other, argc, block.values);
    }
    return;
  }
  if (!IsFunctionNumber(&target)) return;
  int number = RValue_AsInt32(&target);
  if (number < SCRIPT_ID_BASE) {
    Builtin_CallByIndex(self, other, result, argc, number, args);
  } else {
    ContiguousArgs block(argc, args);
    ScriptArgBlock arguments{argc, block.values};
    Script_CallByIndex(number, self, other, argc, result, &arguments);
  }
}

bool Configure(CConfigurableTimeSource* s, double period, int units, const RValue* callback,
               const RValue* arguments, int64_t repetitions, int expiryType) {
  if (units != TIMESOURCE_UNITS_SECONDS && units != TIMESOURCE_UNITS_STEPS) {
    Console_DebugPrintf("Error: Time source units were invalid and so the period could not be validated.\n");
    ReportRuntimeError("Illegal time source unit type: %d", units);
    return false;
  }
  // A NaN period counts as too low: it is clipped like one.
  if (units == TIMESOURCE_UNITS_SECONDS) {
    if (!(period >= 1e-6)) {
      Console_DebugPrintf("Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n");
    }
  } else {
    if (!(period >= 1.0)) {
      Console_DebugPrintf("Warning: Frame-based time source period was too low and will be clipped (min: 1).\n");
    }
    if (std::isfinite(period) && period != std::trunc(period)) {
      Console_DebugPrintf("Warning: Non-integral period for a frame-based time source will be converted to an integer.\n");
    }
  }
  if (!callback || !(IsMethod(callback) || IsFunctionNumber(callback))) {
    ReportRuntimeError("Time source callback must be a method or function");
    return false;
  }
  if (arguments && RValue_Kind(*arguments) != VALUE_ARRAY) {
    ReportRuntimeError("Time source callback arguments must be an array");
    return false;
  }
  if (repetitions != -1 && repetitions < 1) {
    ReportRuntimeError("Illegal time source repetition value: %d", (int)repetitions);
    return false;
  }
  if (expiryType != TIMESOURCE_EXPIRY_NEAREST && expiryType != TIMESOURCE_EXPIRY_FRESH) {
    ReportRuntimeError("Illegal time source expiry type: %d", expiryType);
    return false;
  }

  // Periods beyond the 64-bit range are held at the largest one.
  double ticks = units == TIMESOURCE_UNITS_SECONDS ? (period >= 1e-6 ? period : 1e-6) * 1000000.0
                                                   : (period >= 1.0 ? period : 1.0);
  s->m_period = ticks > kLargestPeriodReal ? kLargestPeriod : (int64_t)ticks;
  s->m_units = units;
  s->m_repetitions = repetitions;
  s->m_expiryType = expiryType;
  s->SetCallback(callback, arguments);
  SetStateTree(s, TIMESOURCE_STATE_INITIAL);
  s->m_elapsed = 0;
  s->m_remaining = repetitions;
  s->m_completed = 0;
  return true;
}

void ReleaseHolder(QXObjectBase** holder) {
  if (*holder) ObjectContainer_Remove(*holder);
  *holder = nullptr;
}

void ReleaseArguments(RValue* arguments, RValue*** pointers) {
  if (RValue_Kind(*arguments) == VALUE_ARRAY && arguments->pArray) ObjectContainer_Remove(arguments->pArray);
  RValue_Clear(arguments);
  RValue_InitUnset(arguments);
  MemFree(*pointers);
  *pointers = nullptr;
}

void Destroy(CTimeSource* s, int id, bool tree) {
  if (!s) {
    IndexError(id);
    return;
  }
  if (tree) {
    // A running callback below keeps the whole subtree until it returns.
    if (s->FindInCallback()) {
      s->MarkForDestroy(true);
    } else if (!IsConfigurable(s)) {
      s->RemoveChild(s);  // a root loses its descendants and stays
    } else {
      s->GetParent()->RemoveChild(s);
    }
    return;
  }
  if (!IsConfigurable(s)) {
    Console_DebugPrintf("Error: Cannot destroy a built-in time source\n");
    return;
  }
  if (s->m_children.Length() > 0) {
    Console_DebugPrintf("Error: Cannot destroy the time source (index %d) until its children have been destroyed\n",
                        s->m_id);
    return;
  }
  CConfigurableTimeSource* c = static_cast<CConfigurableTimeSource*>(s);
  if (c->m_inCallback) {
    c->m_destroyPending = true;
  } else {
    c->GetParent()->RemoveChild(c);
  }
}

// The configurable source of an id for the getters: null (with the index message when
// the id names nothing) for other kinds.
CConfigurableTimeSource* ConfigurableFor(int id) {
  CTimeSource* s = TimeSource_Find(id);
  if (!s) IndexError(id);
  return AsConfigurable(s);
}

// The configurable source of an id for an operation that changes it: null, after the
// index message or the refusal line, when the id names nothing or a root.
CConfigurableTimeSource* ConfigurableToChange(int id, const char* refusal) {
  CTimeSource* s = TimeSource_Find(id);
  if (!s) {
    IndexError(id);
    return nullptr;
  }
  if (!IsConfigurable(s)) {
    Console_DebugPrintf("%s", refusal);
    return nullptr;
  }
  return static_cast<CConfigurableTimeSource*>(s);
}

// Where a child of the copy now is among the node's children, or -1 when it has left.
// Nothing usually changes during a pass: the expected position is tried first.
int64_t ChildPosition(const CTimeSource* node, const CConfigurableTimeSource* child, int id, uint64_t expected) {
  const uint64_t n = node->m_children.Length();
  if (expected < n && node->m_children.items[expected] == child) return child->m_id == id ? (int64_t)expected : -1;
  for (uint64_t i = 0; i < n; ++i) {
    if (node->m_children.items[i] == child) return child->m_id == id ? (int64_t)i : -1;
  }
  return -1;
}
}  // namespace

// --- the classes -----------------------------------------------------------------------

CTimeSource::CTimeSource(int kind, int id) : m_kind(kind), m_id(id) {}

CTimeSource::~CTimeSource() {}

void CTimeSource::RemoveChild(CTimeSource* child) {
  if (child == this) {
    m_children.Clear();
    return;
  }
  uint64_t n = m_children.Length();
  for (uint64_t i = 0; i < n; ++i) {
    if (m_children.items[i] != child) continue;
    CConfigurableTimeSource* removed = m_children.items[i];
    for (uint64_t j = i + 1; j < n; ++j) m_children.items[j - 1] = m_children.items[j];
    m_children.items[n - 1] = nullptr;
    m_children.SetLength(n - 1);
    delete removed;
    return;
  }
}

CTimeSource* CTimeSource::GetParent() { return this; }

CTimeSource* CTimeSource::FindInCallback() {
  for (uint64_t i = 0; i < m_children.Length(); ++i) {
    if (CTimeSource* found = m_children.items[i]->FindInCallback()) return found;
  }
  return nullptr;
}

void CTimeSource::MarkForDestroy(bool recursive) {
  for (uint64_t i = 0; i < m_children.Length(); ++i) m_children.items[i]->MarkForDestroy(recursive);
}

CStatefulTimeSource::CStatefulTimeSource(int id) : CTimeSource(TIMESOURCE_STATEFUL_ROOT, id) {
  m_state = TIMESOURCE_STATE_ACTIVE;
}

void CStatefulTimeSource::Start() { SetStateTree(this, TIMESOURCE_STATE_ACTIVE); }

CConfigurableTimeSource::CConfigurableTimeSource(int id, int kind) : CTimeSource(kind, id) {
  RValue_InitUnset(&m_callback);
  RValue_InitUnset(&m_arguments);
  RValue_InitUnset(&m_retiredArguments);
}

CConfigurableTimeSource::~CConfigurableTimeSource() {
  ReleaseCallback();
  ReleaseHolder(&m_pRetiredHolder);
  ReleaseArguments(&m_retiredArguments, &m_ppRetiredArguments);
}

CTimeSource* CConfigurableTimeSource::FindInCallback() {
  if (m_inCallback) return this;
  return CTimeSource::FindInCallback();
}

void CConfigurableTimeSource::MarkForDestroy(bool recursive) {
  m_destroyPending = true;
  if (recursive) CTimeSource::MarkForDestroy(true);
}

void CConfigurableTimeSource::Update(int64_t micros) {
  m_stepTime = micros;
  if (m_state == TIMESOURCE_STATE_ACTIVE) m_elapsed += m_units == TIMESOURCE_UNITS_SECONDS ? micros : 1;
  for (uint64_t i = 0; i < m_children.Length(); ++i) m_children.items[i]->Update(micros);
}

void CConfigurableTimeSource::Start() {
  if (m_remaining == 0) {
    m_remaining = m_repetitions;
    m_elapsed = 0;
  }
  SetStateTree(this, TIMESOURCE_STATE_ACTIVE);
}

void CConfigurableTimeSource::Expire() {
  m_state = TIMESOURCE_STATE_STOPPED;
  m_elapsed = m_period;
}

void CConfigurableTimeSource::Fire() {
  ++m_completed;
  if (m_remaining > 0) --m_remaining;
  if (m_remaining == 0) {
    Expire();
  } else if (m_elapsed >= m_period) {
    m_elapsed %= m_period;
  } else {
    m_elapsed -= m_period;  // an early expiry borrows from the next period
  }

  // The flag and what a reconfiguration retires outlive the callback, also when it
  // raises an error.
  struct CallbackScope {
    CConfigurableTimeSource* s;
    explicit CallbackScope(CConfigurableTimeSource* source) : s(source) { s->m_inCallback = true; }
    ~CallbackScope() {
      s->m_inCallback = false;
      ReleaseHolder(&s->m_pRetiredHolder);
      ReleaseArguments(&s->m_retiredArguments, &s->m_ppRetiredArguments);
    }
  } scope(this);
  RValueHolder result;
  CallCallback(g_Globals.global, g_Globals.global, result.get(), m_argumentCount, &m_callback, m_ppArguments);
}

void CConfigurableTimeSource::SetCallback(const RValue* callback, const RValue* arguments) {
  if (m_inCallback && !m_pRetiredHolder && RValue_Kind(m_retiredArguments) == VALUE_UNSET) {
    // The running callback still uses these: they go when it returns.
    m_pRetiredHolder = m_pCallbackHolder;
    std::memcpy(&m_retiredArguments, &m_arguments, sizeof(RValue));
    m_ppRetiredArguments = m_ppArguments;
    m_pCallbackHolder = nullptr;
    RValue_InitUnset(&m_arguments);
    m_ppArguments = nullptr;
    RValue_InitUnset(&m_callback);
    m_argumentCount = 0;
  } else {
    ReleaseCallback();
  }

  RValue_CopyInit(&m_callback, callback);
  if (IsMethod(callback)) {
    TSCallback_GCProxy* proxy = new TSCallback_GCProxy(callback);
    GC_AddRoot(proxy);
    m_pCallbackHolder = proxy;
  }
  if (arguments) {
    RefDynamicArrayOfRValue* source = arguments->pArray;
    int n = source ? RefArray_Length(source) : 0;
    RefDynamicArrayOfRValue* copy = RefArray_New();
    GC_AddRoot(copy);
    RValue_SetArray(&m_arguments, copy);
    if (n > 0) {
      copy->m_pElements = (RValue*)MemAlloc_CodeMain(sizeof(RValue) * (size_t)n);
      copy->m_length = n;
      copy->m_capacity = n;
      GCRootScope owner(copy);
      for (int i = 0; i < n; ++i) RValue_CopyInit(&copy->m_pElements[i], &source->m_pElements[i]);
      m_ppArguments = (RValue**)MemAlloc_CodeMain(sizeof(RValue*) * (size_t)n);
      for (int i = 0; i < n; ++i) m_ppArguments[i] = &copy->m_pElements[i];
    }
    m_argumentCount = n;
  }
}

void CConfigurableTimeSource::ReleaseCallback() {
  ReleaseHolder(&m_pCallbackHolder);
  RValue_Clear(&m_callback);
  RValue_InitUnset(&m_callback);
  ReleaseArguments(&m_arguments, &m_ppArguments);
  m_argumentCount = 0;
}

CSelfDestructingTimeSource::CSelfDestructingTimeSource(int id)
    : CConfigurableTimeSource(id, TIMESOURCE_SELF_DESTRUCTING) {}

void CSelfDestructingTimeSource::Expire() { m_destroyPending = true; }

TSCallback_GCProxy::TSCallback_GCProxy(const RValue* method) : QXObjectBase(0, VALUE_UNSET) {
  RegisterWithCollector(OBJECT_KIND_CONTAINER);
  m_pClassName = "TSCallback_GCProxy";
  RValue_InitObject(&m_method, method->pObj, this);
}

bool TSCallback_GCProxy::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  RValue_GCMarkFrom(&m_method, this);
  return true;
}

void TSCallback_GCProxy::Free(bool keepSmallMap) {
  ClearWeakRefs();
  FreeSlots(keepSmallMap, nullptr);
  delete this;
}

void TSCallback_GCProxy::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  FreeSlots(keepSmallMap, deferred);
  delete this;
}

// --- roots and the step ----------------------------------------------------------------

void TimeSource_Init() {
  if (g_TimeSources.roots[0]) return;
  g_TimeSources.roots[TIMESOURCE_ID_REAL] = new CTimeSource(TIMESOURCE_ROOT, TIMESOURCE_ID_REAL);
  g_TimeSources.roots[TIMESOURCE_ID_GAME] = new CStatefulTimeSource(TIMESOURCE_ID_GAME);
  g_TimeSources.roots[TIMESOURCE_ID_CALL_LATER] = new CTimeSource(TIMESOURCE_ROOT, TIMESOURCE_ID_CALL_LATER);
}

void TimeSource_Free() {
  for (CTimeSource*& root : g_TimeSources.roots) {
    delete root;
    root = nullptr;
  }
  g_TimeSources.nextId = 3;
}

CTimeSource* TimeSource_Root(int id) {
  TimeSource_Init();
  return (id >= 0 && id < 3) ? g_TimeSources.roots[id] : nullptr;
}

void TimeSource_AddRealTime(int64_t micros) {
  if (micros <= 0) return;
  TimeSource_Init();
  g_TimeSources.roots[TIMESOURCE_ID_REAL]->AddTime((uint64_t)micros);
  g_TimeSources.roots[TIMESOURCE_ID_CALL_LATER]->AddTime((uint64_t)micros);
}

void Step_TimeSources(int64_t deltaTime) {
  TimeSource_Init();
  if (deltaTime > 0) g_TimeSources.roots[TIMESOURCE_ID_GAME]->AddTime((uint64_t)deltaTime);
  for (int id : {TIMESOURCE_ID_REAL, TIMESOURCE_ID_CALL_LATER, TIMESOURCE_ID_GAME}) {
    CTimeSource* root = g_TimeSources.roots[id];
    int64_t micros = (int64_t)root->m_accumulated;
    root->m_accumulated = 0;
    for (uint64_t i = 0; i < root->m_children.Length(); ++i) root->m_children.items[i]->Update(micros);
  }
  for (int id : {TIMESOURCE_ID_REAL, TIMESOURCE_ID_CALL_LATER, TIMESOURCE_ID_GAME}) {
    TimeSource_CheckAndFire(g_TimeSources.roots[id]);
  }
}

void TimeSource_CheckAndFire(CTimeSource* node) {
  const uint64_t n = node->m_children.Length();
  if (n == 0) return;
  // Callbacks may add and remove sources: walk a copy, and skip what has left.
  struct Entry {
    CConfigurableTimeSource* source;
    int id;
  };
  struct Copy {
    Entry inlineEntries[16];
    Entry* entries = inlineEntries;
    explicit Copy(uint64_t count) {
      if (count > 16) entries = (Entry*)MemAlloc_CodeMain(sizeof(Entry) * count);
    }
    ~Copy() {
      if (entries != inlineEntries) MemFree(entries);
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
  } copy(n);
  for (uint64_t i = 0; i < n; ++i) copy.entries[i] = Entry{node->m_children.items[i], node->m_children.items[i]->m_id};

  uint64_t expected = 0;
  for (uint64_t i = 0; i < n; ++i) {
    CConfigurableTimeSource* child = copy.entries[i].source;
    int64_t at = ChildPosition(node, child, copy.entries[i].id, expected);
    if (at < 0) continue;
    expected = (uint64_t)at + 1;
    if (child->m_destroyPending) {
      node->RemoveChild(child);
      expected = (uint64_t)at;
      continue;
    }
    if (child->m_state == TIMESOURCE_STATE_ACTIVE) {
      bool due = child->m_elapsed >= child->m_period;
      if (!due && child->m_expiryType == TIMESOURCE_EXPIRY_NEAREST && child->m_units == TIMESOURCE_UNITS_SECONDS) {
        // Nearest expiry: fire a step early when that lands closer to the due time.
        int64_t left = child->m_period - child->m_elapsed;
        int64_t step = child->m_stepTime;
        due = left <= step && left < child->m_elapsed + step - child->m_period;
      }
      if (due) child->Fire();
    }
    TimeSource_CheckAndFire(child);
    if (child->m_destroyPending) {
      node->RemoveChild(child);
      expected = (uint64_t)at;
    }
  }
}

// --- management --------------------------------------------------------------------------

CTimeSource* TimeSource_Find(int id) {
  TimeSource_Init();
  for (int root : {TIMESOURCE_ID_REAL, TIMESOURCE_ID_GAME}) {
    if (CTimeSource* found = FindIn(g_TimeSources.roots[root], id)) return found;
  }
  return nullptr;
}

bool TimeSource_Exists(int id) { return TimeSource_Find(id) != nullptr; }

int TimeSource_Count() {
  TimeSource_Init();
  return CountBelow(g_TimeSources.roots[0]) + CountBelow(g_TimeSources.roots[1]) + CountBelow(g_TimeSources.roots[2]);
}

bool TimeSource_CheckArgCount(const char* builtinName, int argc) {
  if (argc >= 4 && argc <= 7) return true;
  ReportRuntimeError("%s: 4-7 arguments are required", builtinName);
  return false;
}

int TimeSource_Create(int parentId, double period, int units, const RValue* callback, const RValue* arguments,
                      int64_t repetitions, int expiryType) {
  CTimeSource* parent = TimeSource_Find(parentId);
  if (!parent) {
    IndexError(parentId);
    return -1;
  }
  // Configured before it joins the tree, so that a refused configuration leaves
  // nothing behind (also when the error is raised).
  std::unique_ptr<CConfigurableTimeSource> pending(new CConfigurableTimeSource(g_TimeSources.nextId++));
  if (!Configure(pending.get(), period, units, callback, arguments, repetitions, expiryType)) {
    Console_DebugPrintf("Error: Failed to create the time source\n");
    return -1;
  }
  CConfigurableTimeSource* s = pending.release();
  AppendChild(parent, s);
  return s->m_id;
}

bool TimeSource_Reconfigure(int id, double period, int units, const RValue* callback, const RValue* arguments,
                            int64_t repetitions, int expiryType) {
  CConfigurableTimeSource* s = ConfigurableToChange(id, "Error: Cannot reset a built-in time source\n");
  return s && Configure(s, period, units, callback, arguments, repetitions, expiryType);
}

void TimeSource_DestroyById(int id, bool tree) { Destroy(TimeSource_Find(id), id, tree); }

void TimeSource_Destroy(int id) { Destroy(FindIn(TimeSource_Root(TIMESOURCE_ID_CALL_LATER), id), id, false); }

bool TimeSource_Start(int id) {
  CTimeSource* s = TimeSource_Find(id);
  if (!s) {
    IndexError(id);
    return false;
  }
  if (s->m_kind == TIMESOURCE_STATEFUL_ROOT) {
    static_cast<CStatefulTimeSource*>(s)->Start();
  } else if (s->m_kind == TIMESOURCE_CONFIGURABLE) {
    static_cast<CConfigurableTimeSource*>(s)->Start();
  } else {
    Console_DebugPrintf("Error: Cannot change the state of a stateless built-in time source\n");
    return false;
  }
  return true;
}

static bool ChangeState(int id, int from, int to) {
  CTimeSource* s = TimeSource_Find(id);
  if (!s) {
    IndexError(id);
    return false;
  }
  if (s->m_kind != TIMESOURCE_STATEFUL_ROOT && s->m_kind != TIMESOURCE_CONFIGURABLE) {
    Console_DebugPrintf("Error: Cannot change the state of a stateless built-in time source\n");
    return false;
  }
  ChangeStateTree(s, from, to);
  return true;
}

bool TimeSource_Pause(int id) { return ChangeState(id, TIMESOURCE_STATE_ACTIVE, TIMESOURCE_STATE_PAUSED); }

bool TimeSource_Resume(int id) { return ChangeState(id, TIMESOURCE_STATE_PAUSED, TIMESOURCE_STATE_ACTIVE); }

bool TimeSource_Stop(int id) {
  CConfigurableTimeSource* s = ConfigurableToChange(id, "Error: Cannot stop a built-in time source\n");
  if (!s) return false;
  StopTree(s);
  return true;
}

bool TimeSource_Reset(int id) {
  CConfigurableTimeSource* s = ConfigurableToChange(id, "Error: Cannot reset a built-in time source\n");
  if (!s) return false;
  ResetTree(s);
  return true;
}

int TimeSource_GetState(int id) {
  CTimeSource* s = TimeSource_Find(id);
  if (!s) {
    IndexError(id);
    return -1;
  }
  return (s->m_kind == TIMESOURCE_STATEFUL_ROOT || s->m_kind == TIMESOURCE_CONFIGURABLE) ? s->m_state : -1;
}

double TimeSource_GetPeriod(int id) {
  CConfigurableTimeSource* s = ConfigurableFor(id);
  if (!s) return -1;
  return s->m_units == TIMESOURCE_UNITS_SECONDS ? (double)s->m_period / 1000000.0 : (double)s->m_period;
}

int64_t TimeSource_GetRepsCompleted(int id) {
  CConfigurableTimeSource* s = ConfigurableFor(id);
  return s ? s->m_completed : -1;
}

int64_t TimeSource_GetRepsRemaining(int id) {
  CConfigurableTimeSource* s = ConfigurableFor(id);
  return s ? s->m_remaining : -1;
}

int TimeSource_GetUnits(int id) {
  CConfigurableTimeSource* s = ConfigurableFor(id);
  return s ? s->m_units : -1;
}

double TimeSource_GetTimeRemaining(int id) {
  CConfigurableTimeSource* s = ConfigurableFor(id);
  if (!s) return -1;
  int64_t left = s->m_period - s->m_elapsed;
  if (left < 0) left = 0;
  return s->m_units == TIMESOURCE_UNITS_SECONDS ? (double)left / 1000000.0 : (double)left;
}

int TimeSource_GetParent(int id) {
  CConfigurableTimeSource* s = ConfigurableFor(id);
  return s ? s->GetParent()->m_id : -1;
}

bool TimeSource_GetChildren(int id, RValue* result) {
  CTimeSource* s = TimeSource_Find(id);
  if (!s) {
    IndexError(id);
    return false;
  }
  int n = 0;
  for (uint64_t i = 0; i < s->m_children.Length(); ++i) n += s->m_children.items[i]->m_destroyPending ? 0 : 1;
  RefDynamicArrayOfRValue* array = RefArray_New();
  array->m_pOwner = g_Call.self;
  RefArray_Resize(array, n);
  int at = 0;
  for (uint64_t i = 0; i < s->m_children.Length(); ++i) {
    const CConfigurableTimeSource* child = s->m_children.items[i];
    if (!child->m_destroyPending) RValue_InitIntAsReal(RefArray_Element(array, at++), child->m_id);
  }
  RValue_SetArray(result, array);
  return true;
}

int TimeSource_CallLater(double period, int units, const RValue* callback, bool loop) {
  CTimeSource* root = TimeSource_Root(TIMESOURCE_ID_CALL_LATER);
  std::unique_ptr<CSelfDestructingTimeSource> pending(new CSelfDestructingTimeSource(g_TimeSources.nextId++));
  if (!Configure(pending.get(), period, units, callback, nullptr, loop ? -1 : 1, TIMESOURCE_EXPIRY_FRESH)) return -1;
  CSelfDestructingTimeSource* s = pending.release();
  AppendChild(root, s);
  s->Start();
  return s->m_id;
}

double Time_SecondsBpm(double value) {
  return value > 0.0 ? 60.0 / value : std::numeric_limits<double>::infinity();
}
