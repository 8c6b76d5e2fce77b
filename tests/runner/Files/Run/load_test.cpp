// Finding and reading the game file, options.ini and the debug-information file.
#include <gtest/gtest.h>

#include <cstring>

#include "Files/Base/IniFile.h"
#include "Files/Run/Options.h"
#include "Platform/Timing.h"
#include "fixtures/GameDataFixture.h"

namespace {
class LoadGameTest : public GameFileFixture {
 protected:
  std::string WriteGame(const std::string& name) { return WriteFile(name, gamedata::Write(GameData_Minimal(17))); }
};

TEST_F(LoadGameTest, ReadsTheNamedFileAndItsHeader) {
  std::string path = WriteGame("game.win");
  GameFile_SetName(path.c_str());
  ASSERT_TRUE(GameFile_RunStage(RunnerLoadGame));
  EXPECT_STREQ(g_GameFile.fileName, path.c_str());
  EXPECT_EQ(std::string(g_GameFile.workingFolder), Dir() + "/");
  EXPECT_TRUE(Logged("IFF wad found"));
  EXPECT_TRUE(Logged("Loaded File " + path));
  ASSERT_TRUE(GameFile_RunStage(GameFile_ReadHeader));
  EXPECT_STREQ(g_GameFile.gameName, "minimal");
  EXPECT_EQ(g_GameFile.exitCode, 0);
}

TEST_F(LoadGameTest, NoGameMeansExitCodeOne) {
  // No name at all: there is no file dialog, headless or not.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(GameFile_RunStage(RunnerLoadGame));
  EXPECT_EQ(g_GameFile.exitCode, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  GameFile_Free();
  std::string path = Dir() + "/missing.win";
  GameFile_SetName(path.c_str());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(GameFile_RunStage(RunnerLoadGame));
  // The message box, shown headless here.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Message:\nUnable to find game!!: " + path + "\n[OK]\n");
  EXPECT_EQ(g_GameFile.exitCode, 1);
  EXPECT_TRUE(Logged("FAILED to load File " + path));
}

TEST_F(LoadGameTest, AnInMemoryImageOfTheLinkRecordIsCopied) {
  static std::vector<uint8_t> image;
  image = gamedata::Write(GameData_Minimal(17));
  CodeLink_SetImage(image.data(), (uint32_t)image.size());
  for (const char* name : {"kts_Object_a_Create_0", "kts_Object_b_Create_0", "kts_Object_c_Create_0"}) {
    CodeLink_Register(name, (PFUNC_KTS_EVENT) nullptr);
  }
  ASSERT_TRUE(GameFile_RunStage(RunnerLoadGame));
  CodeLink_Clear();
  EXPECT_EQ(g_GameFile.codeCount, 3);
  ASSERT_EQ(g_GameFile.size, image.size());
  EXPECT_NE(g_GameFile.image, image.data());  // patched in place, so never the program's copy
  ASSERT_TRUE(GameFile_RunStage(GameFile_ReadHeader));
  EXPECT_STREQ(g_GameFile.gameName, "minimal");
}

TEST_F(LoadGameTest, OptionsFileBesideTheGameIsReadByItsRules) {
  WriteText("options.ini",
            "[DEFAULT]\r\nOrientLandscape=True\r\nOrientLandscapeFlipped=False\r\nOrientPortrait=true\r\n"
            "OrientPortraitFlipped=5\r\nDebug=1\r\nTrace=2\r\n[Windows]\r\nPreGraphicsInitFile=lib\r\n"
            "SleepMargin=4\r\n");
  std::string path = WriteGame("game.win");
  GameFile_SetName(path.c_str());
  ASSERT_TRUE(GameFile_RunStage(RunnerLoadGame));
  EXPECT_TRUE(Logged("Checking if INIFile exists at " + Dir() + "/options.ini"));
  ASSERT_NE(g_GameFile.options, nullptr);
  EXPECT_EQ(Timing_GetSleepMargin(), 4);  // the start-up keys were applied
  Timing_SetSleepMargin(10);
  EXPECT_STREQ(g_GameFile.options->value("Windows", "PreGraphicsInitFile"), "lib");
  EXPECT_EQ(g_GameFile.orientLandscape, 1);
  EXPECT_EQ(g_GameFile.orientLandscapeFlipped, 0);
  EXPECT_EQ(g_GameFile.orientPortrait, 0);  // "true" is not the text True: its integer value is 0
  EXPECT_EQ(g_GameFile.orientPortraitFlipped, 1);
  EXPECT_TRUE(g_GameFile.debugMode);
  EXPECT_EQ(g_Options.debugFlags, 0x40000002u);
  g_Options.debugFlags = 0;
  EXPECT_TRUE(g_GameFile.trace);

  // A name without a folder separator reads no options file.
  GameFile_Free();
  Log().clear();
  GameFile_SetName("nosuchgame.win");
  testing::internal::CaptureStderr();
  GameFile_RunStage(RunnerLoadGame);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to find game!!: nosuchgame.win"), std::string::npos);
  EXPECT_FALSE(Logged("Checking if INIFile"));
  EXPECT_EQ(g_GameFile.options, nullptr);
}

// A debug file whose DBGI table maps code 0 to entry 1, code 1 to entry 0 (offset 0:
// none) and code 2 to entry 7 (outside the table).
std::vector<uint8_t> DebugFile() {
  gamedata::GameData d;
  gamedata::RawChunk dbgi{"DBGI", GameData_Words({3, 1, 0, 7, 2, 0, 0}), {}};
  gamedata::RawChunk scpt{"SCPT", GameData_Words({9, 0x5C5C5C5C}), {}};
  gamedata::RawChunk inst{"INST", GameData_Words({2, 0xABCD0001, 0xABCD0002}), {}};
  d.raw = {dbgi, scpt, inst};
  d.order = {"DBGI", "SCPT", "INST"};
  std::vector<uint8_t> file = gamedata::Write(d);
  uint32_t dbgiAt = gamedata::FindChunk(file, "DBGI");
  uint32_t instAt = gamedata::FindChunk(file, "INST");
  gamedata::PutU32(file, dbgiAt + 24, instAt + 4);  // entry 1: the first INST record
  return file;
}

TEST_F(LoadGameTest, DebugFileTablesAndEntries) {
  WriteFile("game.qxdebug", DebugFile());
  std::string path = WriteGame("game.win");
  GameFile_SetName(path.c_str());
  ASSERT_TRUE(GameFile_RunStage(RunnerLoadGame));
  ASSERT_NE(g_GameFile.debugImage, nullptr);
  EXPECT_TRUE(Logged("Process Chunk: DBGI   28"));
  EXPECT_EQ(g_GameFile.debugInstanceCount, 2u);
  uint32_t first;
  std::memcpy(&first, g_GameFile.debugScripts, 4);
  EXPECT_EQ(first, 0x5C5C5C5Cu);

  const uint8_t* entry = DebugInfo_GetEntry(0);
  ASSERT_NE(entry, nullptr);
  uint32_t word;
  std::memcpy(&word, entry, 4);
  EXPECT_EQ(word, 0xABCD0001u);
  EXPECT_EQ(DebugInfo_GetEntry(1), nullptr);   // offset 0
  EXPECT_EQ(DebugInfo_GetEntry(2), nullptr);   // entry number outside the offsets
  EXPECT_EQ(DebugInfo_GetEntry(3), nullptr);   // code index outside the table
  EXPECT_EQ(DebugInfo_GetEntry(-1), nullptr);
}

TEST_F(LoadGameTest, DebugFileIsOnlyReadUnderTheGamesNameAndWhenSound) {
  // A game name without '.' reads no debug file.
  WriteFile("game.qxdebug", DebugFile());
  std::string path = WriteFile("game", gamedata::Write(GameData_Minimal(17)));
  GameFile_SetName(path.c_str());
  ASSERT_TRUE(GameFile_RunStage(RunnerLoadGame));
  EXPECT_EQ(g_GameFile.debugImage, nullptr);

  // A damaged debug file is dropped; the game still loads.
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
  } cases[] = {
      {"size word", [](std::vector<uint8_t>& f) { gamedata::PutU32(f, 4, (uint32_t)f.size()); }},
      {"chunk past the end", [](std::vector<uint8_t>& f) { gamedata::PutU32(f, 12, 0x10000); }},
      {"table count", [](std::vector<uint8_t>& f) { gamedata::PutU32(f, 16, 0x10000); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameFile_Free();
    std::vector<uint8_t> debug = DebugFile();
    k.damage(debug);
    WriteFile("game.qxdebug", debug);
    path = WriteGame("game.win");
    GameFile_SetName(path.c_str());
    ASSERT_TRUE(GameFile_RunStage(RunnerLoadGame));
    EXPECT_EQ(g_GameFile.debugImage, nullptr);
    EXPECT_EQ(DebugInfo_GetEntry(0), nullptr);
    EXPECT_EQ(g_GameFile.exitCode, 0);
  }
}

}  // namespace
