#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Code/Console.h"

namespace {
std::vector<std::string> g_logged;
void LogCallback(const char* text) { g_logged.push_back(text); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ConsoleTest : public ::testing::Test {
 protected:
  std::string outputFile, debugFile;
  void SetUp() override {
    const std::string base = ::testing::TempDir() + "kw_console_" + std::to_string(getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    outputFile = base + "_output.log";
    debugFile = base + "_debug.log";
    std::remove(outputFile.c_str());
    std::remove(debugFile.c_str());
    g_logged.clear();
  }
  void TearDown() override {
    Console_SetOutputFiles(nullptr, nullptr);
    Console_SetNewRuntime(false);
    Console_SetLogCallback(nullptr);
    Console_SetDebuggerSink(nullptr);
    std::remove(outputFile.c_str());
    std::remove(debugFile.c_str());
  }
};
}  // namespace

TEST_F(ConsoleTest, EachConsoleWritesStandardOutputAndItsOwnFile) {
  Console_SetOutputFiles(outputFile.c_str(), debugFile.c_str());
  Console_SetLogCallback(LogCallback);
  testing::internal::CaptureStdout();
  Console_ReleasePrintf("release %d\n", 1);
  Console_DebugPrintf("debug %s\n", "two");
  g_pReleaseConsole->Output("release %d\n", 3);
  g_pStartupConsole->Output("loading %s\n", "the game");
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(out, "release 1\ndebug two\nrelease 3\n");
  EXPECT_EQ(ReadFile(outputFile), "release 1\nrelease 3\n");
  EXPECT_EQ(ReadFile(debugFile), "debug two\n");
  EXPECT_EQ(g_logged, (std::vector<std::string>{"release 1\n", "debug two\n", "release 3\n"}));
}

TEST_F(ConsoleTest, WithOnlyAnOutputFileDebugLinesReachNoFile) {
  Console_SetOutputFiles(outputFile.c_str(), nullptr);
  testing::internal::CaptureStdout();
  Console_DebugPrintf("debug only\n");
  Console_ReleasePrintf("kept\n");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadFile(outputFile), "kept\n");
  EXPECT_EQ(ReadFile(debugFile), "<missing>");
}

TEST_F(ConsoleTest, StartupConsoleDiscardsEverything) {
  Console_SetOutputFiles(outputFile.c_str(), debugFile.c_str());
  Console_SetLogCallback(LogCallback);
  testing::internal::CaptureStdout();
  EXPECT_EQ(g_pStartupConsole->Output("Process Chunk: %s\n", "SCPT"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(ReadFile(outputFile), "<missing>");
  EXPECT_EQ(ReadFile(debugFile), "<missing>");
  EXPECT_TRUE(g_logged.empty());
  EXPECT_TRUE(g_pStartupConsole->Query());
}

TEST_F(ConsoleTest, LongTextIsCutInTheFileButNotOnOlderStandardOutput) {
  Console_SetOutputFiles(outputFile.c_str(), nullptr);
  const std::string text(5000, 'x');
  testing::internal::CaptureStdout();
  Console_ReleasePrintf("%s", text.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), text);
  EXPECT_EQ(ReadFile(outputFile), std::string(4095, 'x'));

  Console_SetNewRuntime(true);
  testing::internal::CaptureStdout();
  Console_ReleasePrintf("%s", text.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(4095, 'x'));
}

TEST_F(ConsoleTest, NewerRuntimeReducesLineEndPairs) {
  Console_SetNewRuntime(true);
  Console_SetOutputFiles(outputFile.c_str(), nullptr);
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {{"a\r\nb\n", "a\nb\n"}, {"a\n\rb", "a\nb"}, {"a\r\n\r\nb", "a\n\nb"}, {"a\rb\n\n", "a\rb\n\n"}};
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    Console_ReleasePrintf("%s", c.in);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.in;
  }
  // The file keeps the text as written.
  EXPECT_EQ(ReadFile(outputFile), "a\r\nb\na\n\rba\r\n\r\nba\rb\n\n");
}

TEST_F(ConsoleTest, ConnectedDebuggerReceivesEachLine) {
  Console_SetDebuggerSink(LogCallback);
  testing::internal::CaptureStdout();
  Console_DebugPrintf("to the debugger\n");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(g_logged, (std::vector<std::string>{"to the debugger\n"}));
}

TEST(ErrStreamConsoleTest, GrowsPastItsFirstCapacityWithoutLosingText) {
  TErrStreamConsole console;
  EXPECT_STREQ(console.Text(), "");
  std::string expected;
  for (int i = 0; i < 25; ++i) {
    const std::string chunk = std::to_string(i) + ":" + std::string(9000, (char)('a' + i % 26)) + "\n";
    char* at = console.Output("%s", chunk.c_str());
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(std::string(at), chunk);  // points at what was appended
    expected += chunk;
  }
  EXPECT_GT(expected.size(), (size_t)TErrStreamConsole::kInitialCapacity);
  EXPECT_EQ(std::string(console.Text()), expected);
  EXPECT_GT(console.m_capacity, expected.size() + 1);

  // One output is cut at the shared 16384-byte format buffer.
  console.m_pText[0] = '\0';
  console.Output("%s", std::string(20000, 'z').c_str());
  EXPECT_EQ(std::string(console.Text()), std::string(16383, 'z'));
}
