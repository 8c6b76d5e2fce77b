// The time-source built-ins. The getters answer undefined where the time sources
// answer -1 (no such source, or one of a kind without that property).
#include "Files/Function/Function_TimeSource.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Run/TimeSource.h"

namespace {
inline int Id(RValue* args) { return QXGetArgInt32(args, 0); }

void Defined(RValue& result, double value) {
  if (value == -1) {
    RValue_SetUndefined(&result);
  } else {
    RValue_SetReal(&result, value);
  }
}

// The optional arguments of create and reconfigure: the argument array, the
// repetitions (1) and the expiry type (fresh).
struct Configuration {
  const RValue* arguments = nullptr;
  int64_t repetitions = 1;
  int expiryType = TIMESOURCE_EXPIRY_FRESH;
  Configuration(int argc, RValue* args) {
    if (argc > 4) arguments = &args[4];
    if (argc > 5) repetitions = QXGetArgInt64(args, 5);
    if (argc > 6) expiryType = QXGetArgInt32(args, 6);
  }
};

void F_TimeSourceCreate(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!TimeSource_CheckArgCount("time_source_create", argc)) return;
  const Configuration c(argc, args);
  const int id = TimeSource_Create(QXGetArgInt32(args, 0), QXGetArgReal(args, 1), QXGetArgInt32(args, 2), &args[3],
                                   c.arguments, c.repetitions, c.expiryType);
  RValue_SetReal(&result, id);
}

void F_TimeSourceReconfigure(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!TimeSource_CheckArgCount("time_source_reconfigure", argc)) return;
  const Configuration c(argc, args);
  TimeSource_Reconfigure(Id(args), QXGetArgReal(args, 1), QXGetArgInt32(args, 2), &args[3], c.arguments,
                         c.repetitions, c.expiryType);
}

void F_TimeSourceDestroy(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 1) return;
  TimeSource_DestroyById(Id(args), argc > 1 && QXGetArgBool(args, 1));
}

void F_TimeSourceStart(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) { TimeSource_Start(Id(args)); }
void F_TimeSourceStop(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) { TimeSource_Stop(Id(args)); }
void F_TimeSourcePause(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) { TimeSource_Pause(Id(args)); }
void F_TimeSourceResume(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) { TimeSource_Resume(Id(args)); }
void F_TimeSourceReset(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) { TimeSource_Reset(Id(args)); }

void F_TimeSourceGetPeriod(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Defined(result, TimeSource_GetPeriod(Id(args)));
}
void F_TimeSourceGetRepsCompleted(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Defined(result, (double)TimeSource_GetRepsCompleted(Id(args)));
}
void F_TimeSourceGetRepsRemaining(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Defined(result, (double)TimeSource_GetRepsRemaining(Id(args)));
}
void F_TimeSourceGetUnits(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Defined(result, TimeSource_GetUnits(Id(args)));
}
void F_TimeSourceGetTimeRemaining(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Defined(result, TimeSource_GetTimeRemaining(Id(args)));
}
void F_TimeSourceGetState(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Defined(result, TimeSource_GetState(Id(args)));
}
void F_TimeSourceGetParent(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Defined(result, TimeSource_GetParent(Id(args)));
}
void F_TimeSourceGetChildren(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  TimeSource_GetChildren(Id(args), &result);
}
void F_TimeSourceExists(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetBool(&result, TimeSource_Exists(Id(args)));
}

void F_TimeSecondsBpm(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, Time_SecondsBpm(QXGetArgReal(args, 0)));
}

void F_CallLater(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (argc < 3 || argc > 4) {
    ReportRuntimeError("call_later: 3-4 arguments are required");
    return;
  }
  const bool loop = argc > 3 && QXGetArgBool(args, 3);
  RValue_SetReal(&result, TimeSource_CallLater(QXGetArgReal(args, 0), QXGetArgInt32(args, 1), &args[2], loop));
}

void F_CallCancel(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) { TimeSource_Destroy(Id(args)); }

struct Entry {
  const char* name;
  TRoutine fn;
  int argc;
};
const Entry kEntries[] = {
    {"time_source_create", F_TimeSourceCreate, -1},
    {"time_source_destroy", F_TimeSourceDestroy, -1},
    {"time_source_start", F_TimeSourceStart, 1},
    {"time_source_stop", F_TimeSourceStop, 1},
    {"time_source_pause", F_TimeSourcePause, 1},
    {"time_source_resume", F_TimeSourceResume, 1},
    {"time_source_reset", F_TimeSourceReset, 1},
    {"time_source_reconfigure", F_TimeSourceReconfigure, -1},
    {"time_source_get_period", F_TimeSourceGetPeriod, 1},
    {"time_source_get_reps_completed", F_TimeSourceGetRepsCompleted, 1},
    {"time_source_get_reps_remaining", F_TimeSourceGetRepsRemaining, 1},
    {"time_source_get_units", F_TimeSourceGetUnits, 1},
    {"time_source_get_time_remaining", F_TimeSourceGetTimeRemaining, 1},
    {"time_source_get_state", F_TimeSourceGetState, 1},
    {"time_source_get_parent", F_TimeSourceGetParent, 1},
    {"time_source_get_children", F_TimeSourceGetChildren, 1},
    {"time_source_exists", F_TimeSourceExists, 1},
    {"time_seconds_to_bpm", F_TimeSecondsBpm, 1},
    {"time_bpm_to_seconds", F_TimeSecondsBpm, 1},
    {"call_later", F_CallLater, -1},
    {"call_cancel", F_CallCancel, 1},
};
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == TIMESOURCE_BUILTIN_COUNT, "21 time-source entries");
}  // namespace

void InitTimeSourceFunctions() {
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
}
