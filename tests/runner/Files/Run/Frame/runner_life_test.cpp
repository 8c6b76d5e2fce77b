// The runner's life around the game: the built-in groups in their order, the restart
// with the game "-exit" names, the folders the runner works with, the start-up file
// tidying and the crash report.
#include <gtest/gtest.h>

#include "Files/Run/RoomChange.h"
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Function.h"
#include "Files/Run/CommandLine.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "RunnerMain.h"

namespace fs = std::filesystem;

namespace {
std::vector<std::string> s_lines;

TEST(RunnerLifeTest, BuiltInGroupsRegisterInTheirFixedOrder) {
  Function_FreeTable();
  s_lines.clear();
  Console_SetLogCallback([](const char* text) { s_lines.emplace_back(text); });
  InitKTSFunctions();
  Console_SetLogCallback(nullptr);
  const std::vector<std::string> labels = {
      "HighScore..\n", "Game..\n",     "Math..\n",    "Graphic..\n",   "Action..\n",   "File..\n",
      "Resource..\n",  "Interaction..\n", "3D..\n",   "Particle..\n",  "Misc..\n",     "Time..\n",
      "DS..\n",        "Sound..\n",    "Physics..\n", "Gamepad..\n",
      "Attempting to set gamepadcount to 12\n",      "Buffers..\n",  "Networking..\n",
      "Shaders..\n",   "Vantreo..\n",  "Multiplayer..\n", "Fini\n"};
  EXPECT_EQ(s_lines, labels);
  // Table positions follow the groups: the miscellaneous group before the language
  // support of the operating-system group.
  const int callstack = Function_FindBuiltin("debug_get_callstack");
  const int external = Function_FindBuiltin("external_call");
  ASSERT_GE(callstack, 0);
  ASSERT_GE(external, 0);
  EXPECT_LT(external, callstack);
  EXPECT_LT(callstack, Function_FindBuiltin("@@NewKTSObject@@"));

  // Under "-steam" the calls into external libraries are not registered.
  Function_FreeTable();
  g_GameFile.steam = true;
  InitKTSFunctions();
  g_GameFile.steam = false;
  EXPECT_EQ(Function_FindBuiltin("external_call"), -1);
  EXPECT_GE(Function_FindBuiltin("debug_get_callstack"), 0);
  Function_FreeTable();
}

TEST(RunnerLifeTest, ExitRebuildsTheCommandLineForTheNextGame) {
  ParseCommandLine("\"/bin/runner\" -game first.win -exit \"second game.win\"");
  ASSERT_STREQ(g_Options.exitGame, "second game.win");
  g_fRestart = false;
  Runner_SetupRestart();
  EXPECT_TRUE(g_fRestart);
  EXPECT_EQ(g_Options.exitGame, nullptr);
  ParseCommandLine(Runner_CommandLine());
  EXPECT_STREQ(g_GameFile.name, "second game.win");
  EXPECT_EQ(g_Options.exitGame, nullptr);
  // Once that game ends nothing follows.
  g_fRestart = false;
  Runner_SetupRestart();
  EXPECT_FALSE(g_fRestart);

  // A game change asked for by the game carries its own exit argument.
  Runner_SetPendingGameChange("third.win", "fourth.win");
  Runner_SetupRestart();
  EXPECT_TRUE(g_fRestart);
  ParseCommandLine(Runner_CommandLine());
  EXPECT_STREQ(g_GameFile.name, "third.win");
  EXPECT_STREQ(g_Options.exitGame, "fourth.win");

  // game_change starts the runner again in place with the game's parameters: the
  // built-in reaches the restart through the function table.
  g_fRestart = false;
  InitKTSFunctions();
  int index = Function_FindBuiltin("game_change");
  ASSERT_GE(index, 0);
  RValue args[2];
  RValue_InitString(&args[0], "");
  RValue_InitString(&args[1], "-game \"fifth game.win\" -noerrors");
  RValue* argp[2] = {&args[0], &args[1]};
  RValue result;
  RValue_InitUndefined(&result);
  Builtin_CallByIndex(nullptr, nullptr, &result, 2, index, argp);
  Runner_SetupRestart();
  EXPECT_TRUE(g_fRestart);
  ParseCommandLine(Runner_CommandLine());
  EXPECT_STREQ(g_GameFile.name, "fifth game.win");
  RValue_Free(&args[0]);
  RValue_Free(&args[1]);
  Function_FreeTable();
  g_Room.gameEnding = false;
  g_Room.changeRequest = -1;

  g_fRestart = false;
  CommandLine_Free();
  GameFile_SetName(nullptr);
  Runner_SetCommandLine(nullptr);
}

TEST(RunnerLifeTest, EncodedNamesMapToFoldersInsideTheirFolderOnly) {
  const struct {
    const char* name;
    const char* path;  // null: refused
  } cases[] = {
      {"saves@slot1.txt", "saves/slot1.txt"},
      {"a@b@c.dat", "a/b/c.dat"},
      {"plain.txt", nullptr},       // nothing to move
      {"@etc@passwd", nullptr},     // an absolute path
      {"..@up.txt", nullptr},       // climbs out
      {"a@..@..@x", nullptr},
      {"a@.@x", nullptr},
      {"a@@x", nullptr},            // an empty folder name
      {"a@", nullptr},              // no file name
      {"...@x", ".../x"},           // three dots name a folder like any other
  };
  for (const auto& c : cases) {
    char out[256];
    const bool ok = EncodedName_ToPath(c.name, out, sizeof out);
    EXPECT_EQ(ok, c.path != nullptr) << c.name;
    if (ok && c.path) {
      EXPECT_STREQ(out, c.path) << c.name;
    }
  }
}

class RunnerFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kw_folders_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    savedName_ = g_GameFile.gameName;
  }
  void TearDown() override {
    g_GameFile.gameName = savedName_;
    Runner_ForgetFolders();
    unsetenv("KW_SAVE_ROOT");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  const char* savedName_ = nullptr;
};

TEST_F(RunnerFolderTest, LinksAndFilesThatAreNotPlainStayWhereTheyAre) {
  std::ofstream(dir_ / "outside.txt") << "x";
  fs::create_directory(dir_ / "work");
  fs::create_symlink(dir_ / "outside.txt", dir_ / "work" / "link@x.txt");
  fs::create_directory(dir_ / "work" / "folder@x");
  std::ofstream(dir_ / "work" / "keep@me.txt") << "x";
  EXPECT_EQ(Runner_MoveEncodedFiles((dir_ / "work").c_str()), 1);
  EXPECT_TRUE(fs::is_symlink(dir_ / "work" / "link@x.txt"));
  EXPECT_TRUE(fs::is_directory(dir_ / "work" / "folder@x"));
  EXPECT_TRUE(fs::exists(dir_ / "work" / "keep" / "me.txt"));
  // An existing file is never replaced.
  std::ofstream(dir_ / "work" / "keep@me.txt") << "new";
  EXPECT_EQ(Runner_MoveEncodedFiles((dir_ / "work").c_str()), 0);
  EXPECT_TRUE(fs::exists(dir_ / "work" / "keep@me.txt"));
}

// Folders that are links lead anywhere: no move goes through one, whatever segment
// of the name it is, and no folder is made through one.
TEST_F(RunnerFolderTest, EncodedNamesNeverMoveThroughALink) {
  const fs::path work = dir_ / "work";
  const fs::path outside = dir_ / "outside";
  fs::create_directories(work / "sub");
  fs::create_directories(outside);
  fs::create_directory_symlink("../outside", work / "saves");  // a folder that leads out
  fs::create_directory_symlink(outside, work / "link");
  fs::create_directory_symlink("../..", work / "sub" / "up");  // deeper down
  fs::create_directory_symlink("/", work / "r");                // the root
  std::ofstream(work / "plain") << "not a folder";
  // Through the root link back into this test's own folder (which lies in /tmp).
  const std::string throughRoot = "r@tmp@" + dir_.filename().string() + "@x.txt";
  const std::string refused[] = {"saves@slot1.txt", "link@x.txt", "sub@up@x.txt", throughRoot, "plain@x.txt"};
  for (const std::string& name : refused) std::ofstream(work / name) << name;
  std::ofstream(work / "sub@real@kept.txt") << "x";

  EXPECT_EQ(Runner_MoveEncodedFiles(work.c_str()), 1);
  EXPECT_TRUE(fs::exists(work / "sub" / "real" / "kept.txt"));
  for (const std::string& name : refused) EXPECT_TRUE(fs::exists(work / name)) << name;
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::exists(dir_ / "x.txt"));
  EXPECT_TRUE(fs::is_regular_file(work / "plain"));
}

TEST_F(RunnerFolderTest, TheSaveAreaIsOnePrivateFolderNamedAfterTheGame) {
  setenv("KW_SAVE_ROOT", dir_.c_str(), 1);
  const struct {
    const char* game;
    const char* folder;  // null: no save area
  } cases[] = {
      {"My Game", "My Game"},
      {"../../etc", ".._.._etc"},
      {"a/b\\c", "a_b_c"},
      {"..", "_"},
      {".", "_"},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    Runner_ForgetFolders();
    g_GameFile.gameName = c.game;
    const std::string expected = c.folder ? dir_.string() + "/" + c.folder + "/" : "";
    EXPECT_EQ(GetSavePrePend(), expected) << c.game;
    if (!c.folder) continue;
    ASSERT_TRUE(SaveArea_Create()) << c.game;
    struct stat st;
    ASSERT_EQ(stat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.game;
    EXPECT_EQ(fs::path(expected).parent_path().parent_path(), dir_) << c.game;
  }
  // A folder that exists is the user's alone afterwards; a link or a file in its place
  // and a name too long for a folder are refused with a log line.
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directory(elsewhere);
  fs::permissions(elsewhere, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  fs::create_directory(dir_ / "open");
  fs::permissions(dir_ / "open", fs::perms::all);
  fs::create_directory_symlink(elsewhere, dir_ / "linked");
  std::ofstream(dir_ / "file") << "x";
  const std::string tooLong(300, 'n');
  const struct {
    std::string game;
    bool made;
    const char* logged;
  } existing[] = {{"open", true, nullptr},
                  {"linked", false, "is a symbolic link"},
                  {"file", false, "is in its place"},
                  {tooLong, false, "too long for a folder name"}};
  for (const auto& c : existing) {
    Runner_ForgetFolders();
    g_GameFile.gameName = c.game.c_str();
    GetSavePrePend();
    s_lines.clear();
    Console_SetLogCallback([](const char* text) { s_lines.emplace_back(text); });
    EXPECT_EQ(SaveArea_Create(), c.made) << c.game;
    Console_SetLogCallback(nullptr);
    if (c.made) {
      struct stat st;
      ASSERT_EQ(stat(GetSavePrePend(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0700u) << c.game;
    } else {
      ASSERT_EQ(s_lines.size(), 1u) << c.game;
      EXPECT_NE(s_lines[0].find(c.logged), std::string::npos) << s_lines[0];
    }
  }
  EXPECT_EQ(fs::status(elsewhere).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec)
      << "a link's target is left as it is";
  EXPECT_TRUE(fs::is_regular_file(dir_ / "file"));

  // Computed once: the game's name changing later does not move it.
  Runner_ForgetFolders();
  g_GameFile.gameName = "first";
  const std::string first = GetSavePrePend();
  g_GameFile.gameName = "second";
  EXPECT_EQ(GetSavePrePend(), first);
}

TEST_F(RunnerFolderTest, TheGameFolderIsTheGameFilesFolder) {
  const char* saved = g_GameFile.fileName;
  const struct {
    const char* file;
    const char* folder;
  } cases[] = {{"/games/x/data.win", "/games/x/"}, {"data.win", "/"}, {"c:\\games\\data.win", "c:\\games/"}};
  for (const auto& c : cases) {
    Runner_ForgetFolders();
    g_GameFile.fileName = const_cast<char*>(c.file);
    EXPECT_STREQ(GetGameDirectory(), c.folder) << c.file;
  }
  g_GameFile.fileName = const_cast<char*>(saved);
}

TEST(CrashReportTest, TheReportListsTheScriptStackAndTheRunningBuiltIn) {
  KTSFrame outer("kts_Script_outer", 4, nullptr);
  KTSFrame inner("kts_Object_obj_Step_0", -1, nullptr);
  BuiltinFunctionEntry entry{"array_length", nullptr, 1};
  g_Call.builtin = &entry;
  ::testing::internal::CaptureStdout();
  Crash_WriteReport();
  const std::string out = ::testing::internal::GetCapturedStdout();
  g_Call.builtin = nullptr;
  EXPECT_EQ(out,
            "\nException detected during headless!\nKTS stack frame is!\n"
            "kts_Object_obj_Step_0\nkts_Script_outer:5\n"
            "Failing function is\narray_length\n");
}

}  // namespace
