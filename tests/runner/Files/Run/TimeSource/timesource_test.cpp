// Time sources under the frame clock: periods in seconds and steps, the excess carried
// into the next period, repetitions and expiry, the roots, destruction (also from
// inside a callback), call_later, the argument checks and the collector's view.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/ObjectContainer.h"
#include "Files/Code/Variable.h"
#include "Files/Run/TimeSource.h"
#include "fixtures/FrameClock.h"
#include "fixtures/Raised.h"
#include "runner/Files/Code/GC/GCTestWorld.h"

namespace {
struct Call {
  int64_t at;  // Timing_Time when the callback ran
  QXObjectBase* self;
  QXObjectBase* other;
  std::vector<double> args;
};
std::vector<Call> s_calls;
// Runs inside the next callback, once.
std::function<void()> s_during;

RValue* Record(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, RValue** args) {
  Call c{Timing_Time(), self, other, {}};
  for (int i = 0; i < argc; ++i) c.args.push_back(RValue_AsReal(args[i]));
  s_calls.push_back(c);
  std::function<void()> during;
  during.swap(s_during);
  if (during) during();
  return result;
}

std::vector<std::string> s_lines;
void CaptureLine(const char* text) { s_lines.emplace_back(text); }

class TimeSourceTest : public GCWorld {
 protected:
  FrameClock clock{16000};
  int64_t last = 0;
  RValue callback;

  void SetUp() override {
    // Names first: the world's global struct keeps its members by name id. Runtime
    // errors are raised as exceptions from here on.
    Variable_InitNames(0, 8);
    GCWorld::SetUp();
    clock.Install();
    s_calls.clear();
    s_during = nullptr;
    s_lines.clear();
    Console_SetLogCallback(CaptureLine);
    Console_SetStandardOutput(false);
    TimeSource_Init();
    Method_Create(&callback, Record, nullptr);
    g_Globals.global->SetMemberObject("callback", callback.pObj, 0);
  }
  void TearDown() override {
    s_during = nullptr;
    Console_SetLogCallback(nullptr);
    Console_SetStandardOutput(true);
    for (RValue& a : arrays) Drop(&a);
    clock.Uninstall();
    GCWorld::TearDown();
  }

  // One frame: the clock moves one step, the frame start hands the real time to roots
  // 0 and 2, and the step stage runs with the same time as delta_time.
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock.NextFrame();
      int64_t now = Timing_Time();
      int64_t delta = now - last;
      last = now;
      TimeSource_AddRealTime(delta);
      Step_TimeSources(delta);
    }
  }
  int Source(int parent, double period, int units, int64_t reps = -1, int expiry = TIMESOURCE_EXPIRY_FRESH,
             const RValue* args = nullptr) {
    return TimeSource_Create(parent, period, units, &callback, args, reps, expiry);
  }
  // A script array of reals, kept alive as a collector root until the test ends.
  RValue* Args(std::initializer_list<double> values) {
    RefDynamicArrayOfRValue* a = RefArray_New();
    GC_AddRoot(a);
    RefArray_Resize(a, (int32_t)values.size());
    int i = 0;
    for (double v : values) RValue_SetReal(RefArray_Element(a, i++), v);
    arrays.emplace_back();
    RValue* holder = &arrays.back();
    RValue_InitUndefined(holder);
    RValue_SetArray(holder, a);
    return holder;
  }
  static void Drop(RValue* array) {
    if (RValue_Kind(*array) != VALUE_ARRAY) return;
    ObjectContainer_Remove(array->pArray);
    RValue_Clear(array);
  }
  std::deque<RValue> arrays;
  static bool Logged(const std::string& line) {
    for (const std::string& l : s_lines) {
      if (l == line) return true;
    }
    return false;
  }
  static std::string Raised(const std::function<void()>& f) { return kwtest::RaisedMessage(f, "<none>"); }
};

TEST_F(TimeSourceTest, HalfASecondFiresWhenItsTimeIsReachedAndCarriesTheExcess) {
  int id = Source(TIMESOURCE_ID_REAL, 0.5, TIMESOURCE_UNITS_SECONDS);
  ASSERT_GE(id, 3);
  EXPECT_EQ(TimeSource_GetState(id), TIMESOURCE_STATE_INITIAL);
  ASSERT_TRUE(TimeSource_Start(id));

  Frame(31);  // 496,000 µs
  EXPECT_TRUE(s_calls.empty());
  Frame();  // 512,000 µs: due
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(s_calls[0].at, 512000);
  EXPECT_EQ(s_calls[0].self, g_Globals.global);
  EXPECT_EQ(s_calls[0].other, g_Globals.global);
  // The 12,000 µs past the period count towards the next one.
  EXPECT_DOUBLE_EQ(TimeSource_GetTimeRemaining(id), 0.488);
  EXPECT_EQ(TimeSource_GetRepsCompleted(id), 1);
  EXPECT_EQ(TimeSource_GetRepsRemaining(id), -1);  // for ever: the built-in answers undefined

  // Over 16 s the excess adds up to whole periods: 32 calls, not the 31 a restart from
  // zero would give.
  Frame(1000 - 32);
  EXPECT_EQ(s_calls.size(), 32u);
}

TEST_F(TimeSourceTest, NearestExpiryFiresAStepEarlyWhenThatIsCloser) {
  int id = Source(TIMESOURCE_ID_REAL, 0.5, TIMESOURCE_UNITS_SECONDS, -1, TIMESOURCE_EXPIRY_NEAREST);
  TimeSource_Start(id);
  Frame(31);  // 4,000 µs short, while the next step would overshoot by 12,000
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(s_calls[0].at, 496000);
  // The early expiry borrows from the next period.
  EXPECT_DOUBLE_EQ(TimeSource_GetTimeRemaining(id), 0.504);

  // A tie is not closer: 24 ms at 16 ms steps is 8 ms short after one step and 8 ms
  // over after two, so it fires at 32 ms, not a step early.
  TimeSource_Destroy(id);
  s_calls.clear();
  id = Source(TIMESOURCE_ID_REAL, 0.024, TIMESOURCE_UNITS_SECONDS, -1, TIMESOURCE_EXPIRY_NEAREST);
  TimeSource_Start(id);
  Frame();
  EXPECT_TRUE(s_calls.empty());
  Frame();
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(s_calls[0].at, 496000 + 32000);
}

TEST_F(TimeSourceTest, StepSourcesCountStepsOnlyOnceStarted) {
  int id = Source(TIMESOURCE_ID_GAME, 3, TIMESOURCE_UNITS_STEPS);
  Frame(10);
  EXPECT_TRUE(s_calls.empty());
  TimeSource_Start(id);
  Frame(9);
  ASSERT_EQ(s_calls.size(), 3u);
  EXPECT_EQ(s_calls[0].at, 13 * 16000);
  EXPECT_EQ(s_calls[1].at, 16 * 16000);
  EXPECT_EQ(s_calls[2].at, 19 * 16000);
  EXPECT_EQ(TimeSource_GetUnits(id), TIMESOURCE_UNITS_STEPS);
  EXPECT_EQ(TimeSource_GetPeriod(id), 3.0);
}

TEST_F(TimeSourceTest, RepetitionsRunOutIntoTheStoppedStateAndStartAgain) {
  int id = Source(TIMESOURCE_ID_GAME, 2, TIMESOURCE_UNITS_STEPS, 2);
  TimeSource_Start(id);
  Frame(10);
  EXPECT_EQ(s_calls.size(), 2u);
  EXPECT_EQ(TimeSource_GetState(id), TIMESOURCE_STATE_STOPPED);
  EXPECT_EQ(TimeSource_GetRepsRemaining(id), 0);
  EXPECT_EQ(TimeSource_GetRepsCompleted(id), 2);
  EXPECT_EQ(TimeSource_GetTimeRemaining(id), 0.0);
  EXPECT_TRUE(TimeSource_Exists(id));

  // Started again, it counts its repetitions afresh.
  TimeSource_Start(id);
  EXPECT_EQ(TimeSource_GetRepsRemaining(id), 2);
  Frame(2);
  EXPECT_EQ(s_calls.size(), 3u);

  // Reset: back to the initial state with everything counted from zero.
  TimeSource_Reset(id);
  EXPECT_EQ(TimeSource_GetState(id), TIMESOURCE_STATE_INITIAL);
  EXPECT_EQ(TimeSource_GetRepsCompleted(id), 0);
  EXPECT_EQ(TimeSource_GetRepsRemaining(id), 2);
  Frame(4);
  EXPECT_EQ(s_calls.size(), 3u);

  // Stop: only while it has repetitions left and was started.
  TimeSource_Start(id);
  TimeSource_Stop(id);
  EXPECT_EQ(TimeSource_GetState(id), TIMESOURCE_STATE_STOPPED);
  Frame(4);
  EXPECT_EQ(s_calls.size(), 3u);
}

TEST_F(TimeSourceTest, ThePausedGameRootHoldsItsActiveSourcesOnly) {
  int running = Source(TIMESOURCE_ID_GAME, 2, TIMESOURCE_UNITS_STEPS);
  int waiting = Source(running, 2, TIMESOURCE_UNITS_STEPS);
  TimeSource_Start(running);
  TimeSource_Reset(waiting);
  EXPECT_EQ(TimeSource_GetState(waiting), TIMESOURCE_STATE_INITIAL);

  ASSERT_TRUE(TimeSource_Pause(TIMESOURCE_ID_GAME));
  EXPECT_EQ(TimeSource_GetState(TIMESOURCE_ID_GAME), TIMESOURCE_STATE_PAUSED);
  EXPECT_EQ(TimeSource_GetState(running), TIMESOURCE_STATE_PAUSED);
  EXPECT_EQ(TimeSource_GetState(waiting), TIMESOURCE_STATE_INITIAL);
  Frame(6);
  EXPECT_TRUE(s_calls.empty());

  ASSERT_TRUE(TimeSource_Resume(TIMESOURCE_ID_GAME));
  EXPECT_EQ(TimeSource_GetState(running), TIMESOURCE_STATE_ACTIVE);
  EXPECT_EQ(TimeSource_GetState(waiting), TIMESOURCE_STATE_INITIAL);
  Frame(2);
  EXPECT_EQ(s_calls.size(), 1u);

  // The real-time root has no state scripts may change.
  EXPECT_FALSE(TimeSource_Pause(TIMESOURCE_ID_REAL));
  EXPECT_TRUE(Logged("Error: Cannot change the state of a stateless built-in time source\n"));
  EXPECT_EQ(TimeSource_GetState(TIMESOURCE_ID_REAL), -1);
  EXPECT_FALSE(TimeSource_Stop(TIMESOURCE_ID_GAME));
  EXPECT_TRUE(Logged("Error: Cannot stop a built-in time source\n"));
  EXPECT_FALSE(TimeSource_Reset(TIMESOURCE_ID_GAME));
  EXPECT_TRUE(Logged("Error: Cannot reset a built-in time source\n"));
}

TEST_F(TimeSourceTest, ACallbackThatDestroysItsOwnSourceEndsIt) {
  int id = Source(TIMESOURCE_ID_REAL, 1, TIMESOURCE_UNITS_STEPS);
  int sibling = Source(TIMESOURCE_ID_REAL, 1, TIMESOURCE_UNITS_STEPS);
  TimeSource_Start(id);
  TimeSource_Start(sibling);
  bool existedAfter = true;
  s_during = [&] {
    TimeSource_DestroyById(id, false);
    existedAfter = TimeSource_Exists(id);
  };
  Frame();
  EXPECT_FALSE(existedAfter);
  EXPECT_FALSE(TimeSource_Exists(id));
  EXPECT_TRUE(TimeSource_Exists(sibling));
  EXPECT_EQ(TimeSource_Count(), 1);
  EXPECT_EQ(s_calls.size(), 2u);  // the sibling still fired in the same step

  // A callback may also take down the whole tree it runs in, and make new sources.
  TimeSource_DestroyById(sibling, false);
  int parent = Source(TIMESOURCE_ID_REAL, 1, TIMESOURCE_UNITS_STEPS);
  int child = Source(parent, 1, TIMESOURCE_UNITS_STEPS);
  TimeSource_Start(parent);
  int made = -1;
  s_during = [&] {
    TimeSource_DestroyById(parent, true);
    made = Source(TIMESOURCE_ID_REAL, 5, TIMESOURCE_UNITS_STEPS);
  };
  Frame();
  EXPECT_FALSE(TimeSource_Exists(parent));
  EXPECT_FALSE(TimeSource_Exists(child));
  EXPECT_TRUE(TimeSource_Exists(made));
}

TEST_F(TimeSourceTest, ACallbackMayRemoveSiblingsBeforeAndAfterItself) {
  int ids[4];
  for (int& id : ids) {
    id = Source(TIMESOURCE_ID_REAL, 1, TIMESOURCE_UNITS_STEPS);
    TimeSource_Start(id);
  }
  // The first call is the first source's; the second source's callback removes the
  // first (already checked) and the third (not yet): the fourth still fires.
  s_during = [&] {
    s_during = [&] {
      TimeSource_DestroyById(ids[0], false);
      TimeSource_DestroyById(ids[2], false);
    };
  };
  Frame();
  EXPECT_EQ(s_calls.size(), 3u);
  EXPECT_FALSE(TimeSource_Exists(ids[0]));
  EXPECT_FALSE(TimeSource_Exists(ids[2]));
  EXPECT_EQ(TimeSource_Count(), 2);
  Frame();
  EXPECT_EQ(s_calls.size(), 5u);
}

TEST_F(TimeSourceTest, DestroyingRespectsChildrenAndTheRoots) {
  int parent = Source(TIMESOURCE_ID_GAME, 1, TIMESOURCE_UNITS_STEPS);
  int child = Source(parent, 1, TIMESOURCE_UNITS_STEPS);
  RValueHolder children;
  ASSERT_TRUE(TimeSource_GetChildren(parent, children.get()));
  ASSERT_EQ(RValue_Kind(children.v), VALUE_ARRAY);
  ASSERT_EQ(RefArray_Length(children->pArray), 1);
  EXPECT_EQ(RefArray_Element(children->pArray, 0)->val, child);
  EXPECT_EQ(TimeSource_GetParent(child), parent);
  EXPECT_EQ(TimeSource_GetParent(parent), TIMESOURCE_ID_GAME);

  TimeSource_DestroyById(parent, false);
  EXPECT_TRUE(Logged("Error: Cannot destroy the time source (index " + std::to_string(parent) +
                     ") until its children have been destroyed\n"));
  EXPECT_TRUE(TimeSource_Exists(parent));
  TimeSource_DestroyById(parent, true);
  EXPECT_FALSE(TimeSource_Exists(parent));
  EXPECT_FALSE(TimeSource_Exists(child));

  TimeSource_DestroyById(TIMESOURCE_ID_GAME, false);
  EXPECT_TRUE(Logged("Error: Cannot destroy a built-in time source\n"));
  Source(TIMESOURCE_ID_REAL, 1, TIMESOURCE_UNITS_STEPS);
  TimeSource_DestroyById(TIMESOURCE_ID_REAL, true);  // loses its descendants, stays
  EXPECT_TRUE(TimeSource_Exists(TIMESOURCE_ID_REAL));
  EXPECT_EQ(TimeSource_Count(), 0);

  // Unknown ids: the index line, -1 from the getters, false from exists only.
  s_lines.clear();
  EXPECT_EQ(TimeSource_GetPeriod(999), -1);
  EXPECT_TRUE(Logged("Error: Index 999 does not correspond to an existing time source\n"));
  EXPECT_FALSE(TimeSource_GetChildren(999, children.get()));
  s_lines.clear();
  EXPECT_FALSE(TimeSource_Exists(999));
  EXPECT_TRUE(s_lines.empty());
  // call_later's root is not reached by id.
  EXPECT_FALSE(TimeSource_Exists(TIMESOURCE_ID_CALL_LATER));
  EXPECT_EQ(Source(TIMESOURCE_ID_CALL_LATER, 1, TIMESOURCE_UNITS_STEPS), -1);
}

TEST_F(TimeSourceTest, CallLaterFiresOnceOrLoopsUntilCancelled) {
  int once = TimeSource_CallLater(2, TIMESOURCE_UNITS_STEPS, &callback, false);
  int loop = TimeSource_CallLater(3, TIMESOURCE_UNITS_STEPS, &callback, true);
  EXPECT_EQ(TimeSource_Count(), 2);
  Frame(6);
  EXPECT_EQ(s_calls.size(), 3u);  // once at step 2, the loop at 3 and 6
  EXPECT_EQ(TimeSource_Count(), 1);
  s_lines.clear();
  TimeSource_Destroy(once);
  EXPECT_TRUE(Logged("Error: Index " + std::to_string(once) + " does not correspond to an existing time source\n"));
  TimeSource_Destroy(loop);
  EXPECT_EQ(TimeSource_Count(), 0);
  Frame(6);
  EXPECT_EQ(s_calls.size(), 3u);
}

TEST_F(TimeSourceTest, ArgumentsAreACopyHandedToEveryCall) {
  RValue* args = Args({7, 8});
  int id = Source(TIMESOURCE_ID_GAME, 1, TIMESOURCE_UNITS_STEPS, 2, TIMESOURCE_EXPIRY_FRESH, args);
  RValue_SetReal(RefArray_Element(args->pArray, 0), 100);  // after the copy was taken
  TimeSource_Start(id);
  Frame(2);
  ASSERT_EQ(s_calls.size(), 2u);
  EXPECT_EQ(s_calls[1].args, (std::vector<double>{7, 8}));
}

TEST_F(TimeSourceTest, TheCollectorKeepsCallbacksAndArgumentsWhileTheSourceLives) {
  RValue* args = Args({5});
  RValue method;
  Method_Create(&method, Record, nullptr);  // held by nothing but the source
  int id = TimeSource_Create(TIMESOURCE_ID_GAME, 1, TIMESOURCE_UNITS_STEPS, &method, args, -1, 1);
  Drop(args);  // the source's copy must not depend on the original
  GC_CollectAll();
  TimeSource_Start(id);
  Frame();
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(s_calls[0].args, std::vector<double>{5});
  EXPECT_GE(method.pObj->m_gcIndex, 0);  // still registered
  auto* source = static_cast<CConfigurableTimeSource*>(TimeSource_Find(id));
  ASSERT_NE(source->m_pCallbackHolder, nullptr);
  EXPECT_EQ(source->m_pCallbackHolder->m_kind, OBJECT_KIND_CONTAINER);
  // The world's teardown checks that everything goes once the source is destroyed.
  TimeSource_DestroyById(id, false);
}

TEST_F(TimeSourceTest, ReconfiguringInsideTheCallbackReplacesItSafely) {
  RValue* args = Args({1});
  int id = Source(TIMESOURCE_ID_GAME, 1, TIMESOURCE_UNITS_STEPS, -1, TIMESOURCE_EXPIRY_FRESH, args);
  TimeSource_Start(id);
  s_during = [&] {
    RValue_SetReal(RefArray_Element(args->pArray, 0), 2);
    ASSERT_TRUE(TimeSource_Reconfigure(id, 2, TIMESOURCE_UNITS_STEPS, &callback, args, -1, 1));
    ASSERT_TRUE(TimeSource_Reconfigure(id, 2, TIMESOURCE_UNITS_STEPS, &callback, args, -1, 1));
    GC_CollectAll();
  };
  Frame();
  EXPECT_EQ(TimeSource_GetState(id), TIMESOURCE_STATE_INITIAL);  // reconfigured sources wait
  TimeSource_Start(id);
  Frame(2);
  ASSERT_EQ(s_calls.size(), 2u);
  EXPECT_EQ(s_calls[1].args, std::vector<double>{2});
}

TEST_F(TimeSourceTest, ConfigurationErrorsAndWarnings) {
  RValue notCallable;
  RValue_InitReal(&notCallable, -3);
  RValue notArray;
  RValue_InitReal(&notArray, 1);
  struct Case {
    std::function<int()> create;
    std::string error;
  } cases[] = {
      {[&] { return Source(TIMESOURCE_ID_REAL, 1, 2); }, "Illegal time source unit type: 2"},
      {[&] { return TimeSource_Create(TIMESOURCE_ID_REAL, 1, 0, &notCallable, nullptr, 1, 1); },
       "Time source callback must be a method or function"},
      {[&] { return TimeSource_Create(TIMESOURCE_ID_REAL, 1, 0, &callback, &notArray, 1, 1); },
       "Time source callback arguments must be an array"},
      {[&] { return Source(TIMESOURCE_ID_REAL, 1, 0, 0); }, "Illegal time source repetition value: 0"},
      {[&] { return Source(TIMESOURCE_ID_REAL, 1, 0, -2); }, "Illegal time source repetition value: -2"},
      {[&] { return Source(TIMESOURCE_ID_REAL, 1, 0, 1, 2); }, "Illegal time source expiry type: 2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Raised([&] { c.create(); }), c.error);
  }
  EXPECT_TRUE(Logged("Error: Time source units were invalid and so the period could not be validated.\n"));
  EXPECT_EQ(TimeSource_Count(), 0);  // nothing is left of a refused source

  // With errors muted the refusal is reported and answered with -1.
  g_Error.suppressErrors = true;
  EXPECT_EQ(Source(TIMESOURCE_ID_REAL, 1, 0, 1, 5), -1);
  g_Error.suppressErrors = false;
  g_Error.errorSuppressed = false;
  EXPECT_TRUE(Logged("Error: Failed to create the time source\n"));

  EXPECT_EQ(Raised([] { TimeSource_CheckArgCount("time_source_create", 3); }),
            "time_source_create: 4-7 arguments are required");
  EXPECT_TRUE(TimeSource_CheckArgCount("time_source_create", 7));

  // Periods below the minimum (and NaN) are clipped, step periods made whole.
  struct Period {
    double period;
    int units;
    double stored;
    const char* warning;
  } periods[] = {
      {1e-9, TIMESOURCE_UNITS_SECONDS, 1e-6,
       "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n"},
      {std::nan(""), TIMESOURCE_UNITS_SECONDS, 1e-6,
       "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n"},
      {0.5, TIMESOURCE_UNITS_STEPS, 1,
       "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n"},
      {2.7, TIMESOURCE_UNITS_STEPS, 2,
       "Warning: Non-integral period for a frame-based time source will be converted to an integer.\n"},
      {1e300, TIMESOURCE_UNITS_SECONDS, (double)0x7FFFFFFFFFFFFC00 / 1e6, nullptr},
  };
  for (const Period& p : periods) {
    s_lines.clear();
    int id = Source(TIMESOURCE_ID_REAL, p.period, p.units);
    EXPECT_DOUBLE_EQ(TimeSource_GetPeriod(id), p.stored) << p.period;
    if (p.warning) {
      EXPECT_TRUE(Logged(p.warning)) << p.period;
    } else {
      EXPECT_TRUE(s_lines.empty()) << p.period;
    }
  }
}

TEST(TimeBpmTest, SixtyOverTheValue) {
  EXPECT_EQ(Time_SecondsBpm(120), 0.5);
  EXPECT_EQ(Time_SecondsBpm(0.5), 120);
  EXPECT_TRUE(std::isinf(Time_SecondsBpm(0)));
  EXPECT_TRUE(std::isinf(Time_SecondsBpm(-4)));
}
}  // namespace
