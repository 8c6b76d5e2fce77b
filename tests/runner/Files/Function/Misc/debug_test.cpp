// Debug output, the debug_event commands and the collector's controls.
#include <unistd.h>

#include <string>

#include "Files/Code/VM.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/GC.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Run/Options.h"
#include "Files/Support/Support_Data_Structures.h"
#include "MiscWorld.h"
#include "RunnerMain.h"

namespace misc {
namespace {

class DebugTest : public MiscTest {
 protected:
  void SetUp() override { Console_SetStandardOutput(false); }
  void TearDown() override {
    Console_SetStandardOutput(true);
    Console_SetOutputDebugString(false);
  }
  // The lines printed by one call.
  std::vector<std::string> Printed(const char* name, std::vector<RValue> args) {
    Lines().clear();
    Call(name, std::move(args));
    return Lines();
  }
};

TEST_F(DebugTest, MessagesPrintTheTextFormOfAValueOrFillPlaceholders) {
  EXPECT_EQ(Printed("show_debug_message", {Real(1.5)}), (std::vector<std::string>{"1.50\n"}));
  EXPECT_EQ(Printed("show_debug_message", {Real(3)}), (std::vector<std::string>{"3\n"}));
  EXPECT_EQ(Printed("show_debug_message", {Str("a {0}"), Real(7)}), (std::vector<std::string>{"a 7\n"}));
  EXPECT_EQ(Printed("show_debug_message", {Str("{1}{0}"), Str("x"), Str("y")}), (std::vector<std::string>{"yx\n"}));
  EXPECT_EQ(Printed("show_debug_message", {Real(5), Real(7)}), (std::vector<std::string>{"5\n"}))
      << "a first argument that is no string ignores the rest";
  // A script's text is data, never a format.
  EXPECT_EQ(Printed("show_debug_message", {Str("100% %s %n %d")}), (std::vector<std::string>{"100% %s %n %d\n"}));
  EXPECT_EQ(Printed("show_debug_message_ext", {Str("{0} and {1}"), Arr({Real(1), Str("%n")})}),
            (std::vector<std::string>{"1 and %n\n"}));
  EXPECT_EQ(Error("show_debug_message_ext", {Real(1), Arr({})}), "string_build_ext :: argument 0 is not a string");
  EXPECT_EQ(Error("show_debug_message_ext", {Str("x"), Real(1)}), "string_build_ext :: argument 1 is not an array");
}

TEST_F(DebugTest, LongTextsReachTheConsoleInPiecesOfAtMost1023Bytes) {
  std::string text(3000, 'x');
  for (size_t i = 0; i < text.size(); i += 100) text[i] = char('a' + (i / 100) % 26);
  const std::vector<std::string> lines = Printed("show_debug_message", {Str(text.c_str())});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], text.substr(0, 1023));
  EXPECT_EQ(lines[1], text.substr(1023, 1023));
  EXPECT_EQ(lines[2], text.substr(2046) + "\n");
  EXPECT_EQ(lines[2].size(), 955u);
  // Up to 1024 bytes are one call.
  const std::string edge(1024, 'y');
  EXPECT_EQ(Printed("show_debug_message", {Str(edge.c_str())}), (std::vector<std::string>{edge + "\n"}));
  const std::string over(1025, 'z');
  EXPECT_EQ(Printed("show_debug_message", {Str(over.c_str())}),
            (std::vector<std::string>{std::string(1023, 'z'), "zz\n"}));
}

TEST_F(DebugTest, TheOverlaySwitchSetsTheFlagsWord) {
  Call("show_debug_overlay", {Bool(true)});
  EXPECT_EQ(g_Options.debugFlags, 0x40000002u);
  Call("show_debug_overlay", {Bool(false)});
  EXPECT_EQ(g_Options.debugFlags, 0x40000000u) << "hiding clears only the overlay bit";
}

TEST_F(DebugTest, DebugEventCommandsMatchByTheirStart) {
  DsList_Create();
  DsList_Create();
  // "ResourceCountsX" begins with a command; "resourcecounts" does not.
  const RValue& counts = Keep(Call("debug_event", {Str("ResourceCountsX"), Bool(true)}));
  EXPECT_EQ(Text("struct_get", {counts, Str("listCount")}), "2");
  EXPECT_EQ(Text("struct_get", {counts, Str("listMaxIndex")}), "1");
  EXPECT_EQ(Text("struct_get", {counts, Str("mapCount")}), "0");
  EXPECT_EQ(Text("struct_get", {counts, Str("instanceCount")}), "0");
  Lines().clear();
  Call("debug_event", {Str("ResourceCounts")});
  ASSERT_GE(Lines().size(), 3u);
  EXPECT_EQ(Lines()[0], "Resource Counts\n");
  EXPECT_EQ(Lines()[1], "DS Lists: 2\n");
  EXPECT_EQ(Lines().back(), "Instances: 0\n");
  EXPECT_EQ(Printed("debug_event", {Str("ResourceCounts"), Bool(true)}), std::vector<std::string>{}) << "quiet";
  EXPECT_EQ(Text("debug_event", {Str("resourcecounts")}), "{}");
  EXPECT_EQ(Text("debug_event", {Str("NoSuchCommand")}), "{}");
  DS_FreeAll();

  const RValue& used = Call("debug_event", {Str("GetUsedMem")});
  const std::string shown = Text("struct_get", {Keep(used), Str("usedMem")});
  EXPECT_EQ(shown.rfind("int64 ", 0), 0u) << shown;
  EXPECT_NE(shown, "int64 -1");

  Call("debug_event", {Str("VMTraceOn")});
  EXPECT_TRUE(g_Options.vmTrace);
  EXPECT_TRUE(g_VMSwitches.trace);
  Call("debug_event", {Str("VMTraceOff")});
  EXPECT_FALSE(g_Options.vmTrace);
  EXPECT_FALSE(g_VMSwitches.trace);
  Call("debug_event", {Str("MultithreadGCOff")});
  EXPECT_FALSE(g_GCFlags.threadedSweep);
  Call("debug_event", {Str("MultithreadGCOn")});
  EXPECT_TRUE(g_GCFlags.threadedSweep);
  Call("debug_event", {Str("OutputDebugOn")});
  EXPECT_TRUE(Console_GetOutputDebugString());
  Call("debug_event", {Str("OutputDebugOff")});
  EXPECT_FALSE(Console_GetOutputDebugString());
  Call("debug_event", {Str("VMBadRefsIgnore")});
  EXPECT_TRUE(g_Debug.vmBadRefsIgnore);
  EXPECT_TRUE(g_VMSwitches.badRefsIgnored);
  Call("debug_event", {Str("VMBadRefsCrash")});
  EXPECT_FALSE(g_Debug.vmBadRefsIgnore);
  EXPECT_FALSE(g_VMSwitches.badRefsIgnored);
  Call("debug_event", {Str("BreakOnError")});
  EXPECT_TRUE(g_Debug.breakOnError);
}

TEST_F(DebugTest, CrashNowEndsTheProcessThroughTheCrashReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the report goes to standard output
        Crash_Install();
        Call("debug_event", {Str("CrashNow")});
      },
      ::testing::ExitedWithCode(1), "Failing function is\ndebug_event");
}

TEST_F(DebugTest, CollectorControlsAndStatistics) {
  EXPECT_EQ(Text("gc_get_target_frame_time", {}), "int64 100");
  Call("gc_target_frame_time", {Real(-5)});
  EXPECT_EQ(Text("gc_get_target_frame_time", {}), "int64 0");
  Call("gc_target_frame_time", {Real(2500)});
  EXPECT_EQ(g_GCFlags.frameBudget, 2500);

  Call("gc_enable", {Bool(false)});
  EXPECT_EQ(Text("gc_is_enabled", {}), "0");
  GCStats before{};
  GC_GetStats(&before);
  {
    RValue garbage;
    RValue_NewStruct(&garbage);  // held by nothing
  }
  GC_Collect(-1);
  GCStats idle{};
  GC_GetStats(&idle);
  EXPECT_EQ(idle.collectionCounter, before.collectionCounter) << "no collection while disabled";
  // A requested collection runs at the next step all the same, once.
  Call("gc_collect", {});
  GC_Collect(-1);
  GCStats after{};
  GC_GetStats(&after);
  EXPECT_EQ(after.collectionCounter, before.collectionCounter + 1);
  EXPECT_EQ(after.lastCollectedGeneration, 3);
  GC_Collect(-1);
  GCStats again{};
  GC_GetStats(&again);
  EXPECT_EQ(again.collectionCounter, after.collectionCounter);
  Call("gc_enable", {Bool(true)});
  EXPECT_EQ(Text("gc_is_enabled", {}), "1");

  GCStats now{};
  GC_GetStats(&now);
  const RValue& stats = Keep(Call("gc_get_stats", {}));
  EXPECT_EQ(Text("struct_get", {stats, Str("num_generations")}), "5");
  EXPECT_EQ(Text("struct_get", {stats, Str("generation_collected")}), "3");
  const RValue& perGeneration = Keep(Call("struct_get", {stats, Str("num_objects_in_generation")}));
  ASSERT_EQ(perGeneration.kind & KIND_MASK, VALUE_ARRAY);
  ASSERT_EQ(perGeneration.pArray->m_length, 5);
  double total = 0;
  for (int g = 0; g < 5; ++g) total += perGeneration.pArray->m_pElements[g].val;
  EXPECT_EQ(total, now.liveObjects) << "counted before the statistics struct was made";
  EXPECT_EQ(Text("struct_get", {stats, Str("objects_touched")}), std::to_string(after.generations[3].lastMarked));
}

TEST_F(DebugTest, WindowHandlesArePointers) {
  EXPECT_EQ(Text("window_handle", {}), "ptr");
  EXPECT_EQ(Text("window_device", {}), "ptr");
}

}  // namespace
}  // namespace misc
