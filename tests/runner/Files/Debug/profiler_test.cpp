// The profiler: the call tree built from sections, the report file and the debugger's
// fetch, under a frame clock so that every time is known.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Debug/Profiler.h"
#include "Files/Run/GameFile.h"
#include "fixtures/FrameClock.h"
#include "fixtures/RunnerTest.h"
#include "fixtures/SaveArea.h"

namespace {

class ProfilerTest : public kwtest::RunnerTest {
 protected:
  ProfilerTest() { clock.Install(); }
  ~ProfilerTest() override { Profiler_Free(); }

  // One frame: a step of 3 ms in which an engine section of 2 ms holds a code unit of
  // 1 ms; 1 ms more passes outside the step.
  void Frame() {
    Profiler_BeginFrame();
    if (g_Profiling) Profiler_BeginStep();
    if (g_Profiling) Profiler_PushSection(PROFILE_ENGINE, PROFILE_HANDLE_STEP);
    clock.Advance(1000);
    if (g_Profiling) Profiler_PushSection(PROFILE_CODE, 7);
    clock.Advance(1000);
    if (g_Profiling) Profiler_PopSection();
    if (g_Profiling) Profiler_PopSection();
    clock.Advance(1000);
    if (g_Profiling) Profiler_EndStep();
    clock.Advance(1000);
    Profiler_EndFrame();
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  FrameClock clock{16667, 1000000};
};

TEST_F(ProfilerTest, ReportHasTheHeaderFrameCountAndOneRowPerKey) {
  kwtest::SaveArea area;
  const std::string path = area.Save() + "profile.txt";
  Profiler_Init(path.c_str(), 0);
  Frame();
  Frame();
  // The same section under another parent is a node of its own, merged in the report.
  Profiler_BeginFrame();
  Profiler_PushSection(PROFILE_CODE, 7);
  clock.Advance(2000);
  Profiler_PopSection();
  Profiler_EndFrame();
  ASSERT_TRUE(Profiler_Dump());

  const std::vector<std::string> lines = Lines(kwtest::SaveArea::Read(path));
  ASSERT_GE(lines.size(), 10u);
  EXPECT_NE(lines[0].find(" ("), std::string::npos);
  EXPECT_EQ(lines[0].back(), ')');
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Frame Count:                   3");
  EXPECT_EQ(lines[3], "Frame total ms:                10");  // 4 + 4 + 2
  EXPECT_EQ(lines[4], "Average frame time(ms):        3.33");
  EXPECT_EQ(lines[5], "Average step time(ms):         2.00");
  EXPECT_EQ(lines[6], "");
  char header[200];
  std::snprintf(header, sizeof header, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
  EXPECT_EQ(lines[7], header);
  // Rows by total time: the step (6 ms), the code unit (1 + 1 + 2 ms, 3 calls), the
  // engine section (4 ms): the unit's name is unknown to the code table.
  char row[200];
  std::snprintf(row, sizeof row, "%-50s %-12.3f %-12.3f %.3f", "[DoAStep]", 2.0, 3.0, 2.0 / 3);
  EXPECT_EQ(lines[8], row);
  std::snprintf(row, sizeof row, "%-50s %-12.3f %-12.3f %.3f", "[HandleStep]", 4.0 / 3, 2.0, 2.0 / 3);
  EXPECT_EQ(lines[9], row);
  std::snprintf(row, sizeof row, "%-50s %-12.3f %-12.3f %.3f", "<?>", 4.0 / 3, 4.0 / 3, 1.0);
  EXPECT_EQ(lines[10], row);
  EXPECT_EQ(lines.size(), 11u);
}

TEST_F(ProfilerTest, IntervalZeroWritesOnlyAtExitAndAnIntervalWritesPeriodically) {
  kwtest::SaveArea area;
  const std::string path = area.Save() + "p0.txt";
  Profiler_Init(path.c_str(), 0);
  for (int i = 0; i < 200; ++i) {
    Frame();
    clock.Advance(100000);
  }
  EXPECT_EQ(g_Profiler.dumpsWritten, 0);
  EXPECT_FALSE(kwtest::SaveArea::Exists(path));
  Profiler_DumpAtExit();
  EXPECT_EQ(g_Profiler.dumpsWritten, 1);
  EXPECT_TRUE(kwtest::SaveArea::Exists(path));

  Profiler_Init(path.c_str(), 1);
  for (int i = 0; i < 25; ++i) {  // 2.5 s of frames of 100 ms
    Frame();
    clock.Advance(96000);
  }
  EXPECT_EQ(g_Profiler.dumpsWritten, 2);
}

TEST_F(ProfilerTest, PathWithoutFolderGoesIntoTheSaveArea) {
  kwtest::SaveArea area;
  Profiler_Init("plain.txt", 0);
  Frame();
  Profiler_DumpAtExit();
  EXPECT_TRUE(kwtest::SaveArea::Exists(area.Save() + "plain.txt"));
}

TEST_F(ProfilerTest, OffOrSuspendedFramesAddNothing) {
  Profiler_Init(nullptr, 0);
  Frame();  // not enabled
  Profiler_SetEnabled(true);
  Profiler_SetSuspended(true);
  Frame();
  EXPECT_EQ(g_Profiler.frames, 0);
  EXPECT_EQ(g_Profiler.nodeCount, 1);
  EXPECT_EQ(g_Profiler.netFrameTotal, 0);
  Profiler_SetSuspended(false);
  Frame();
  EXPECT_EQ(g_Profiler.frames, 1);
  // Switching off inside a frame stops the sections at once.
  Profiler_BeginFrame();
  Profiler_SetEnabled(false);
  EXPECT_FALSE(g_Profiling);
}

uint32_t U32(const IBuffer& b, int at) {
  uint32_t v;
  std::memcpy(&v, b.m_pData + at, 4);
  return v;
}
float F32(const IBuffer& b, int at) {
  float v;
  std::memcpy(&v, b.m_pData + at, 4);
  return v;
}

TEST_F(ProfilerTest, FetchSendsTheTreeAndStartsANewPeriod) {
  g_GameFile.modernRuntime = true;  // no samples
  Profiler_Init(nullptr, 0);
  Profiler_SetEnabled(true);
  {
    Buffer_Standard none(16, BUFFER_GROW, 1);
    Profiler_WriteToBuffer(&none);  // no frame yet
    EXPECT_EQ(none.m_usedSize, 4);
    EXPECT_EQ(U32(none, 0), 0u);
  }
  Frame();
  Buffer_Standard b(16, BUFFER_GROW, 1);
  Profiler_WriteToBuffer(&b);
  EXPECT_EQ(U32(b, 0), 1u);                 // frames
  EXPECT_FLOAT_EQ(F32(b, 4), 4.0f);         // net frame ms
  EXPECT_FLOAT_EQ(F32(b, 8), 3.0f);         // step ms
  EXPECT_EQ(U32(b, 16), 4u);                // root, DoAStep, HandleStep, code 7
  // Nodes: key code, calls, time, first child, next sibling.
  const uint32_t expected[4][5] = {{0, 0, 0, 1, 0xFFFFFFFF},
                                   {21 + 600000, 1, 3000, 2, 0xFFFFFFFF},
                                   {4 + 600000, 1, 2000, 3, 0xFFFFFFFF},
                                   {7 + 100000, 1, 1000, 0xFFFFFFFF, 0xFFFFFFFF}};
  for (int n = 0; n < 4; ++n) {
    for (int f = 0; f < 5; ++f) EXPECT_EQ(U32(b, 20 + n * 20 + f * 4), expected[n][f]) << n << " " << f;
  }
  EXPECT_EQ(U32(b, 100), 0u);  // no samples
  EXPECT_EQ(b.m_usedSize, 104);
  EXPECT_EQ(g_Profiler.frames, 0);
  EXPECT_EQ(g_Profiler.nodeCount, 1);

  // With only the root the counts and totals go, and no node records.
  Profiler_BeginFrame();
  clock.Advance(500);
  Profiler_EndFrame();
  Buffer_Standard c(16, BUFFER_GROW, 1);
  Profiler_WriteToBuffer(&c);
  EXPECT_EQ(U32(c, 16), 1u);
  EXPECT_EQ(c.m_usedSize, 24);
}

}  // namespace
