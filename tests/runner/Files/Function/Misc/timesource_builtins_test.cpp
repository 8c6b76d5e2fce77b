// The time-source built-ins over the time sources of the runner.
#include "Files/Run/TimeSource.h"
#include "MiscWorld.h"

namespace misc {
namespace {

class TimeSourceBuiltinTest : public MiscTest {
 protected:
  // One step of the step stage (no real time passes).
  void Step() { Step_TimeSources(16667); }
  std::vector<int> FiringSteps(int steps) {
    std::vector<int> fired;
    for (int s = 1; s <= steps; ++s) {
      const size_t before = Trace().size();
      Step();
      if (Trace().size() != before) fired.push_back(s);
    }
    return fired;
  }
};

TEST_F(TimeSourceBuiltinTest, AStepSourceFiresEveryThirdStepOnlyAfterItStarts) {
  const RValue& made = Call("time_source_create", {Real(TIMESOURCE_ID_GAME), Real(3), Real(1), Fn(SCRIPT_RECORD),
                                                   Arr({Str("tick")}), Real(-1)});
  const int id = (int)made.val;
  ASSERT_GE(id, 3);
  EXPECT_EQ(Text("time_source_get_state", {Real(id)}), "0");
  EXPECT_EQ(FiringSteps(6), std::vector<int>{}) << "never before it is started";
  Call("time_source_start", {Real(id)});
  EXPECT_EQ(Text("time_source_get_state", {Real(id)}), "1");
  EXPECT_EQ(FiringSteps(9), (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(Trace().back(), "(tick)");
  EXPECT_EQ(Text("time_source_get_reps_completed", {Real(id)}), "3");
  EXPECT_EQ(Text("time_source_get_reps_remaining", {Real(id)}), "undefined") << "-1 repetitions: for ever";
  EXPECT_EQ(Text("time_source_get_units", {Real(id)}), "1");
  EXPECT_EQ(Text("time_source_get_period", {Real(id)}), "3");
  EXPECT_EQ(Text("time_source_get_parent", {Real(id)}), "1");
  EXPECT_EQ(Text("time_source_get_children", {Real(TIMESOURCE_ID_GAME)}), "[" + std::to_string(id) + "]");
  Call("time_source_pause", {Real(id)});
  EXPECT_EQ(FiringSteps(6), std::vector<int>{});
  Call("time_source_resume", {Real(id)});
  EXPECT_EQ(FiringSteps(3), std::vector<int>{3});
  Call("time_source_stop", {Real(id)});
  EXPECT_EQ(Text("time_source_get_state", {Real(id)}), "3");
  EXPECT_EQ(Text("time_source_exists", {Real(id)}), "true");
  Call("time_source_destroy", {Real(id)});
  EXPECT_EQ(Text("time_source_exists", {Real(id)}), "false");
  EXPECT_EQ(Text("time_source_get_state", {Real(id)}), "undefined");
  EXPECT_EQ(Text("time_source_get_children", {Real(id)}), "undefined");
}

TEST_F(TimeSourceBuiltinTest, ArgumentCountsAndConfigurationErrors) {
  EXPECT_EQ(Error("time_source_create", {Real(0), Real(1), Real(0)}), "time_source_create: 4-7 arguments are required");
  EXPECT_EQ(Error("time_source_reconfigure", {Real(3)}), "time_source_reconfigure: 4-7 arguments are required");
  EXPECT_EQ(Error("time_source_create", {Real(0), Real(1), Real(5), Fn(SCRIPT_RECORD)}),
            "Illegal time source unit type: 5");
  EXPECT_EQ(Error("time_source_create", {Real(0), Real(1), Real(0), Fn(SCRIPT_RECORD), Real(3)}),
            "Time source callback arguments must be an array");
  EXPECT_EQ(Text("time_source_create", {Real(77), Real(1), Real(0), Fn(SCRIPT_RECORD)}), "-1") << "no such parent";
  EXPECT_EQ(Error("call_later", {Real(1)}), "call_later: 3-4 arguments are required");
}

TEST_F(TimeSourceBuiltinTest, CallLaterFiresOnceAndCancelNeedsASourceStillThere) {
  const int id = (int)Call("call_later", {Real(2), Real(1), Fn(SCRIPT_RECORD)}).val;
  ASSERT_GE(id, 3);
  EXPECT_EQ(FiringSteps(6), std::vector<int>{2});
  Lines().clear();
  Call("call_cancel", {Real(id)});
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0], "Error: Index " + std::to_string(id) + " does not correspond to an existing time source\n");
  const int looping = (int)Call("call_later", {Real(1), Real(1), Fn(SCRIPT_RECORD), Bool(true)}).val;
  EXPECT_EQ(FiringSteps(3), (std::vector<int>{1, 2, 3}));
  Call("call_cancel", {Real(looping)});
  EXPECT_EQ(FiringSteps(3), std::vector<int>{});
}

TEST_F(TimeSourceBuiltinTest, BeatsAndSeconds) {
  EXPECT_EQ(Text("time_bpm_to_seconds", {Real(120)}), "0.5");
  EXPECT_EQ(Text("time_seconds_to_bpm", {Real(0.5)}), "120");
  EXPECT_EQ(Text("time_seconds_to_bpm", {Real(0)}), "inf");
  EXPECT_EQ(Text("time_bpm_to_seconds", {Real(-3)}), "inf");
}

}  // namespace
}  // namespace misc
