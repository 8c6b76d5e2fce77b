// The command line: tokens, the parameter list and the option table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Code/VM.h"
#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/GC.h"
#include "Files/Run/CommandLine.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Platform/Timing.h"
#include "fixtures/RunnerTest.h"

namespace {
class CommandLineTest : public kwtest::RunnerTest {
 protected:
  void TearDown() override { GameFile_SetDebugLog(false); }
  static std::vector<std::string> Parameters() {
    std::vector<std::string> out;
    for (int i = 0; i < CommandLine_ParameterCount(); ++i) out.emplace_back(CommandLine_Parameter(i));
    return out;
  }
};

TEST_F(CommandLineTest, TokensSplitAtBlanksAndControlsButNotInsideQuotes) {
  struct Case {
    std::string text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog\t a\x01" "b \r\n", {"prog", "a", "b"}},
      {"prog \"C:\\My Games\\x.win\" -x", {"prog", "C:\\My Games\\x.win", "-x"}},
      {"prog a\"b c\"d", {"prog", "ab cd"}},
      {"prog \"\" z", {"prog", "", "z"}},
      {"prog \"never closed  here", {"prog", "never closed  here"}},
      // UTF-8 bytes are never separators.
      {"prog \xC3\x9C" "ber\xC2\xA0x", {"prog", "\xC3\x9C" "ber\xC2\xA0x"}},
      {"", {}},
      {" \t ", {}},
  };
  for (const Case& c : cases) {
    ParseCommandLine(c.text.c_str());
    EXPECT_EQ(Parameters(), c.tokens) << c.text;
  }
  ParseCommandLine(nullptr);
  EXPECT_EQ(CommandLine_ParameterCount(), 0);
}

TEST_F(CommandLineTest, NextTokenReportsTheEndByNotMoving) {
  const char* text = "  ab  ";
  int pos = CommandLine_NextToken(0, text);
  EXPECT_EQ(pos, 4);
  EXPECT_STREQ(CommandLine_Token(), "ab");
  EXPECT_EQ(CommandLine_NextToken(pos, text), pos);
  EXPECT_STREQ(CommandLine_Token(), "");
  EXPECT_EQ(CommandLine_ParameterCount(), 1);
}

TEST_F(CommandLineTest, LongTokensAreCutAndTheListStopsAtAHundred) {
  std::string line = "prog " + std::string(5000, 'x') + " next";
  ParseCommandLine(line.c_str());
  ASSERT_EQ(CommandLine_ParameterCount(), 3);
  EXPECT_EQ(std::string(CommandLine_Parameter(1)), std::string(COMMANDLINE_TOKEN_MAX, 'x'));
  EXPECT_STREQ(CommandLine_Parameter(2), "next");

  std::ostringstream many;
  many << "prog";
  for (int i = 1; i < 150; ++i) many << " t" << i;
  many << " -noaudio";
  ParseCommandLine(many.str().c_str());
  EXPECT_EQ(CommandLine_ParameterCount(), COMMANDLINE_MAX_PARAMETERS);
  EXPECT_STREQ(CommandLine_Parameter(99), "t99");
  EXPECT_EQ(CommandLine_Parameter(100), nullptr);
  EXPECT_TRUE(g_Options.audioDisabled) << "options past the list still apply";
}

TEST_F(CommandLineTest, TheParameterListHoldsTheProgramEveryOptionAndEveryValue) {
  ParseCommandLine("prog -game a.win -sleepmargin 3 stray -NoAudio");
  EXPECT_EQ(Parameters(), (std::vector<std::string>{"prog", "-game", "a.win", "-sleepmargin", "3", "stray", "-NoAudio"}));
  EXPECT_FALSE(g_Options.audioDisabled) << "options compare case-sensitively";
  EXPECT_EQ(Timing_GetSleepMargin(), 3);
  EXPECT_TRUE(g_Options.sleepMarginFixed);
}

TEST_F(CommandLineTest, OptionsWithoutValuesSetTheirState) {
  struct Case {
    const char* option;
    std::function<bool()> set;
  } cases[] = {
      {"-trace", [] { return g_GameFile.trace; }},
      {"-vmtrace", [] { return g_Options.vmTrace && g_VMSwitches.trace; }},
      {"-ext", [] { return g_Options.extensionsDisabled; }},
      {"-noerrors", [] { return !g_Options.showErrorDialogs; }},
      {"-oldexec", [] { return !g_Code.newExecution; }},
      {"-noaudio", [] { return g_Options.audioDisabled; }},
      {"-inawindow", [] { return g_GameFile.inAWindow; }},
      {"-minidump", [] { return g_Options.crashDumpMode == OPTIONS_CRASHDUMP_NORMAL; }},
      {"-fullminidump", [] { return g_Options.crashDumpMode == OPTIONS_CRASHDUMP_FULL; }},
      {"-outputdebugstring", [] { return g_Options.outputDebugString && Console_GetOutputDebugString(); }},
      {"-steam", [] { return g_GameFile.steam; }},
      {"-audiodebug", [] { return g_Options.debugFlags == 0x40000010u; }},
      {"-networkdebug", [] { return g_Options.networkDebug; }},
      {"-headless",
       [] { return g_Options.headless && g_GCFlags.headless && g_Options.crashDumpMode == OPTIONS_CRASHDUMP_NORMAL; }},
      {"-multivb", [] { return g_Options.vertexBufferMethod == OPTIONS_VB_MULTIPLE && g_Options.vertexBufferFixed; }},
      {"-novb", [] { return g_Options.vertexBufferMethod == OPTIONS_VB_NONE && g_Options.vertexBufferFixed; }},
      {"-manualvsync", [] { return g_Options.manualVSync && g_Options.manualVSyncFixed; }},
      {"-nodirectinput", [] { return g_Options.noDirectInput; }},
      {"-wallpaper", [] { return g_Options.wallpaper; }},
  };
  for (const Case& c : cases) {
    CommandLine_Free();
    ASSERT_FALSE(c.set()) << c.option << " before";
    ParseCommandLine((std::string("prog ") + c.option).c_str());
    EXPECT_TRUE(c.set()) << c.option;
  }
}

TEST_F(CommandLineTest, OptionsWithValues) {
  ParseCommandLine(
      "prog -game /games/g.win -exit next.win -dir d -qxdebugpath p.qxdebug -minidumpdir dumps -record rec.bin "
      "-playback play.bin -profiledump prof.txt 120 -monitor 3");
  EXPECT_STREQ(g_GameFile.name, "/games/g.win");
  EXPECT_STREQ(g_Options.exitGame, "next.win");
  EXPECT_STREQ(g_Options.folder, "d");
  EXPECT_STREQ(g_Options.debugInfoPath, "p.qxdebug");
  EXPECT_STREQ(g_Options.crashDumpFolder, "dumps");
  EXPECT_TRUE(g_Options.recordInput);
  EXPECT_TRUE(g_Options.playbackInput);
  EXPECT_STREQ(g_Options.inputFile, "play.bin");
  EXPECT_STREQ(g_Options.profileDumpFile, "prof.txt");
  EXPECT_EQ(g_Options.profileInterval, 120);
  EXPECT_EQ(g_Options.monitorChoice, OPTIONS_MONITOR_NUMBERED);
  EXPECT_EQ(g_Options.monitorNumber, 3);

  ParseCommandLine("prog -monitor span");
  EXPECT_EQ(g_Options.monitorChoice, OPTIONS_MONITOR_SPAN);
  ParseCommandLine("prog -monitor main");
  EXPECT_EQ(g_Options.monitorChoice, OPTIONS_MONITOR_MAIN);

  // A value missing at the end is empty, never the option's own name.
  ParseCommandLine("prog -game");
  EXPECT_EQ(g_GameFile.name, nullptr);
  ParseCommandLine("prog -profiledump only.txt");
  EXPECT_STREQ(g_Options.profileDumpFile, "only.txt");
  EXPECT_EQ(g_Options.profileInterval, 0);
}

TEST_F(CommandLineTest, DebugOnlyWhileNoGameFileIsKnown) {
  struct Case {
    bool dataWinBeside;
    const char* line;
    bool debug;
  } cases[] = {
      {false, "prog -debug", true},
      {true, "prog -debug", false},
      {false, "prog -game g.win -debug", false},
      {false, "prog -debug -game g.win", true},
  };
  for (const Case& c : cases) {
    CommandLine_Free();
    GameFile_SetName(c.dataWinBeside ? "/games/data.win" : nullptr);
    ParseCommandLine(c.line);
    EXPECT_EQ(g_GameFile.debugMode, c.debug) << c.line;
    EXPECT_EQ(g_Options.debugFlags, c.debug ? 0x40000002u : 0u) << c.line;
  }
}

TEST_F(CommandLineTest, EachParseStartsFromTheResetFlags) {
  ParseCommandLine("prog -debug -ext -noaudio -oldexec -inawindow -record r.bin -playback p.bin -headless");
  ParseCommandLine("prog");
  EXPECT_FALSE(g_GameFile.debugMode);
  EXPECT_EQ(g_Options.debugFlags, 0u);
  EXPECT_FALSE(g_Options.extensionsDisabled);
  EXPECT_FALSE(g_Options.audioDisabled);
  EXPECT_TRUE(g_Code.newExecution);
  EXPECT_FALSE(g_GameFile.inAWindow);
  EXPECT_FALSE(g_Options.recordInput);
  EXPECT_FALSE(g_Options.playbackInput);
  EXPECT_TRUE(g_Options.headless) << "not among the flags a parse resets";
  EXPECT_EQ(Parameters(), std::vector<std::string>{"prog"});
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(CommandLineTest, OutputFilesTakeTheConsoleLines) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kw options test " + std::to_string((long)::getpid()));
  std::filesystem::create_directories(dir);
  std::string out = (dir / "out.txt").string();
  std::string debug = (dir / "debug.txt").string();
  ParseCommandLine(("prog -output \"" + out + "\" -debugoutput \"" + debug + "\"").c_str());
  Console_SetStandardOutput(false);
  Console_ReleasePrintf("release line\n");
  Console_DebugPrintf("debug line\n");
  // The debug console takes the start-up console's place: load lines are kept.
  GameFile_Log("load line %d\n", 1);
  Console_SetStandardOutput(true);
  EXPECT_EQ(ReadAll(out), "release line\n");
  EXPECT_EQ(ReadAll(debug), "debug line\nload line 1\n");
  CommandLine_Free();
  Console_SetStandardOutput(false);
  Console_DebugPrintf("after\n");
  Console_SetStandardOutput(true);
  EXPECT_EQ(ReadAll(debug), "debug line\nload line 1\n");
  std::filesystem::remove_all(dir);
}
}  // namespace
