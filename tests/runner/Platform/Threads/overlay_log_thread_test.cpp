// The debug overlay's log across threads: console lines written by two threads while
// the game thread reads the log, as the log window does each frame.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Debug/DebugOverlay.h"
#include "fixtures/RunnerTest.h"

namespace {

class OverlayLogThreadTest : public kwtest::RunnerTest {};

TEST_F(OverlayLogThreadTest, LinesFromOtherThreadsArriveWholeWhileTheGameThreadReads) {
  Console_SetStandardOutput(false);
  DebugOverlay_Init();
  auto writer = [](char tag) {
    for (int i = 0; i < 500; ++i) Console_DebugPrintf("%c%04d\n", tag, i);
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  std::vector<char> copy(DEBUG_LOG_LIMIT + 1);
  for (int i = 0; i < 200; ++i) DebugOverlay_CopyLog(copy.data(), copy.size());
  a.join();
  b.join();
  DebugOverlay_CopyLog(copy.data(), copy.size());
  const std::string log(copy.data());
  int lines = 0;
  for (size_t at = 0; at < log.size(); at += 6, ++lines) {
    ASSERT_TRUE(log[at] == 'a' || log[at] == 'b') << at;
    ASSERT_EQ(log[at + 5], '\n') << at;
  }
  EXPECT_EQ(lines, 1000);
  Console_SetStandardOutput(true);
}

}  // namespace
