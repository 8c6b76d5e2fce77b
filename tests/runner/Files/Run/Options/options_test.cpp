// options.ini, the options chunk written by the data file writer, their precedence
// with the command line, release mode and the game-data pointer test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Files/Base/IniFile.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Run/CommandLine.h"
#include "Files/Run/Options.h"
#include "Files/Run/RoomChange.h"
#include "Platform/Timing.h"
#include "RunnerMain.h"
#include "fixtures/GameDataFixture.h"
#include "tools/gamedata/TextFormat.h"

namespace {

using Constants = std::vector<std::pair<std::string, std::string>>;

// Options chunks for the writer.
gamedata::Options Chunk(uint64_t flags, Constants constants = {}, const char* text = "") {
  gamedata::Options o;
  o.flags = flags;
  o.constants = std::move(constants);
  o.text = text;
  return o;
}
gamedata::Options OlderChunk(std::vector<std::pair<uint32_t, uint32_t>> words, const char* text = "") {
  gamedata::Options o;
  o.older = true;
  o.words = std::move(words);
  o.text = text;
  return o;
}

class OptionsTest : public GameFileFixture {
 protected:
  void SetUp() override {
    GameFileFixture::SetUp();
  }
  void TearDown() override {
    Options_SetPreGraphicsLoader(nullptr);
    GameFileFixture::TearDown();
  }

  // The main pass over a minimal game with this options chunk.
  bool ReadChunk(const gamedata::Options& options, int version = 17) {
    gamedata::GameData g = GameData_Minimal(version);
    g.options = options;
    std::vector<uint8_t> file = gamedata::Write(g);
    return PrePass(file) && MainPass();
  }

  // The whole start: the command line names the game, then the load reads
  // options.ini beside it and the chunks.
  bool Start(const std::string& options, const char* ini, const gamedata::GameData& g) {
    std::string path = WriteFile("game.win", gamedata::Write(g));
    if (ini) WriteText("options.ini", ini);
    ParseCommandLine(("prog -game \"" + path + "\" " + options).c_str());
    return GameFile_RunStage(RunnerLoadGame) && GameFile_RunStage(GameFile_ReadHeader) &&
           GameFile_RunStage(LoadGameData);
  }

  static void ReadIni(const std::string& text) {
    IniFile ini(nullptr, text.c_str(), (int)text.size());
    ReadOptionsIni(&ini);
  }
};

TEST_F(OptionsTest, SleepMarginPrecedenceCommandLineThenIniThenTheChunksConstant) {
  struct Case {
    const char* commandLine;
    const char* ini;       // SleepMargin in options.ini, or none
    const char* constant;  // "@@SleepMargin" in the options chunk, or none
    int margin;
  } cases[] = {
      {"", nullptr, nullptr, 10},
      {"-sleepmargin 5", nullptr, nullptr, 5},
      {"", "7", nullptr, 7},
      {"", "-3", nullptr, 0},
      {"-sleepmargin 5", "7", nullptr, 5},
      {"", "7", "3", 3},
      {"-sleepmargin 5", "7", "2", 2},
      {"-sleepmargin 5", nullptr, "0", 0},
  };
  for (const Case& c : cases) {
    Runner_ResetAll();
    GameFile_Free();
    gamedata::GameData g = GameData_Minimal(17);
    if (c.constant) g.options = Chunk(0, {{"@@SleepMargin", c.constant}});
    std::string ini = c.ini ? std::string("[Windows]\nSleepMargin=") + c.ini + "\n" : "[Windows]\n";
    ASSERT_TRUE(Start(c.commandLine, ini.c_str(), g)) << g_GameFile.errorText;
    EXPECT_EQ(Timing_GetSleepMargin(), c.margin)
        << "command line '" << c.commandLine << "', ini " << (c.ini ? c.ini : "-") << ", constant "
        << (c.constant ? c.constant : "-");
  }
}

TEST_F(OptionsTest, VertexBufferAndSyncKeysYieldToTheCommandLine) {
  struct Case {
    const char* commandLine;
    const char* ini;
    int method;
    bool manualVSync;
  } cases[] = {
      {"", "VertexBufferMethod=2\nAlternateSyncMethod=1\n", OPTIONS_VB_NONE, true},
      {"-multivb", "VertexBufferMethod=2\n", OPTIONS_VB_MULTIPLE, false},
      {"-novb", "VertexBufferMethod=0\n", OPTIONS_VB_NONE, false},
      {"", "VertexBufferMethod=1\n", OPTIONS_VB_MULTIPLE, false},
      {"", "VertexBufferMethod=7\nAlternateSyncMethod=0\n", OPTIONS_VB_SINGLE, false},
      {"-manualvsync", "AlternateSyncMethod=0\n", OPTIONS_VB_SINGLE, true},
  };
  for (const Case& c : cases) {
    Runner_ResetAll();
    ParseCommandLine((std::string("prog ") + c.commandLine).c_str());
    ReadIni(std::string("[Windows]\n") + c.ini);
    EXPECT_EQ(g_Options.vertexBufferMethod, c.method) << c.commandLine << " / " << c.ini;
    EXPECT_EQ(g_Options.manualVSync, c.manualVSync) << c.commandLine << " / " << c.ini;
  }
  // Keys in another section are not the start-up keys.
  Runner_ResetAll();
  ReadIni("[Other]\nVertexBufferMethod=2\nSleepMargin=3\n");
  EXPECT_EQ(g_Options.vertexBufferMethod, OPTIONS_VB_SINGLE);
  EXPECT_EQ(Timing_GetSleepMargin(), 10);
}

TEST_F(OptionsTest, EverySectionWithAPreGraphicsLibraryIsHandedToTheLoader) {
  static std::set<std::pair<std::string, std::string>> s_loaded;
  s_loaded.clear();
  const std::string ini =
      "[A]\nPreGraphicsInitFile=a.dll,b.dll\nPreGraphicsInitArg=go\n[B]\nPreGraphicsInitFile=c.dll\n[C]\nx=1\n";
  ReadIni(ini);
  std::vector<std::string> lines = Log();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"Failed to initialized extension, tried files: a.dll,b.dll.\n",
                                              "Failed to initialized extension, tried files: c.dll.\n"}))
      << "no extension loader yet: nothing loads";
  Options_SetPreGraphicsLoader([](const char* files, const char* arg) { s_loaded.insert({files, arg}); });
  ReadIni(ini);
  EXPECT_EQ(s_loaded, (std::set<std::pair<std::string, std::string>>{{"a.dll,b.dll", "go"}, {"c.dll", ""}}));
}

// The settings that are flags: their bit in the current layout and their word in the
// older one (-1: not in the older layout).
struct FlagSetting {
  const char* name;
  int bit;
  int word;
  std::function<bool()> get;
};
const std::vector<FlagSetting>& FlagSettings() {
  static const std::vector<FlagSetting> settings = {
      {"fullScreen", 0, 0, [] { return g_GameOptions.fullScreen; }},
      {"option1", 1, 1, [] { return g_GameOptions.option1; }},
      {"audioEnabled", 2, 2, [] { return g_GameOptions.audioEnabled; }},
      {"option3", 3, 3, [] { return g_GameOptions.option3; }},
      {"showCursor", 4, 4, [] { return g_GameOptions.showCursor; }},
      {"option5", 5, 6, [] { return g_GameOptions.option5; }},
      {"option6", 6, 7, [] { return g_GameOptions.option6; }},
      {"option8", 8, 13, [] { return g_GameOptions.option8; }},
      {"altEnterFullScreen", 9, 15, [] { return g_GameOptions.altEnterFullScreen; }},
      {"option10", 10, 16, [] { return g_GameOptions.options10to14[0]; }},
      {"option11", 11, 17, [] { return g_GameOptions.options10to14[1]; }},
      {"option12", 12, 18, [] { return g_GameOptions.options10to14[2]; }},
      {"option13", 13, 19, [] { return g_GameOptions.options10to14[3]; }},
      {"option14", 14, 20, [] { return g_GameOptions.options10to14[4]; }},
      {"freezeWhenInactive", 15, 22, [] { return g_GameOptions.freezeWhenInactive; }},
      {"option16", 16, 23, [] { return g_GameOptions.option16; }},
      {"option17", 17, 27, [] { return g_GameOptions.option17; }},
      {"option18", 18, 29, [] { return g_GameOptions.option18; }},
      {"option20", 20, 31, [] { return g_GameOptions.option20; }},
      {"abortOnError", 21, 32, [] { return g_GameOptions.abortOnError; }},
      {"option22", 22, 33, [] { return g_GameOptions.option22; }},
      {"option23", 23, 34, [] { return g_GameOptions.option23; }},
      {"option24", 24, -1, [] { return g_GameOptions.option24; }},
      {"option25", 25, -1, [] { return g_GameOptions.option25; }},
      {"integerBoundingBoxes", 27, -1, [] { return g_GameOptions.integerBoundingBoxes; }},
      {"sandboxOff", 28, -1, [] { return g_GameOptions.sandboxOff; }},
      {"arrayCopyOnWrite", 29, -1, [] { return g_Arrays.copyOnWrite; }},
  };
  return settings;
}

TEST_F(OptionsTest, EachFlagOfTheCurrentLayoutSetsItsOwnSetting) {
  for (const FlagSetting& one : FlagSettings()) {
    Runner_ResetAll();
    ASSERT_TRUE(ReadChunk(Chunk(1ull << one.bit))) << one.name;
    for (const FlagSetting& s : FlagSettings()) EXPECT_EQ(s.get(), &s == &one) << "bit " << one.bit << ": " << s.name;
  }
}

TEST_F(OptionsTest, EachWordOfTheOlderLayoutSetsItsOwnSetting) {
  for (const FlagSetting& one : FlagSettings()) {
    if (one.word < 0) continue;
    Runner_ResetAll();
    g_GameOptions.option24 = true;  // the older layout clears these two
    ASSERT_TRUE(ReadChunk(OlderChunk({{(uint32_t)one.word, 7}}))) << one.name;
    for (const FlagSetting& s : FlagSettings()) {
      // Options 24 and 25 are cleared; bits 27 to 29 keep their start values.
      bool expected = s.word >= 0 ? &s == &one : s.bit == 29;
      EXPECT_EQ(s.get(), expected) << "word " << one.word << ": " << s.name;
    }
  }
}

TEST_F(OptionsTest, NumbersTextAndTheSettingsThatDependOnOthers) {
  const char* const textWanted = "caption";
  gamedata::Options current = Chunk(1 | (1u << 23), {}, textWanted);
  current.numberA = 5;
  current.windowColour = 0x123456;
  current.numberB = -7;
  current.numberC = 9;
  current.flag56 = 0;
  ASSERT_TRUE(ReadChunk(current));
  EXPECT_EQ(g_GameOptions.numberA, 5);
  EXPECT_EQ(g_GameOptions.windowColour, 0x123456u);
  EXPECT_EQ(g_GameOptions.numberB, -7);
  EXPECT_EQ(g_GameOptions.numberC, 9);
  EXPECT_EQ(g_GameOptions.flag56, 0);
  ASSERT_NE(g_GameOptions.text, nullptr);
  EXPECT_STREQ(g_GameOptions.text, textWanted);
  EXPECT_TRUE(IsInWADMemory(g_GameOptions.text));
  EXPECT_TRUE(g_GameOptions.fullScreen);

  gamedata::Options older = OlderChunk({{0, 1}, {5, 11}, {8, 0xABCDEF}, {14, 12}, {21, 13}, {28, 4}, {34, 1}}, "old");
  ASSERT_TRUE(ReadChunk(older));
  EXPECT_EQ(g_GameOptions.numberA, 11);
  EXPECT_EQ(g_GameOptions.windowColour, 0xABCDEFu);
  EXPECT_EQ(g_GameOptions.numberB, 12);
  EXPECT_EQ(g_GameOptions.numberC, 13);
  EXPECT_EQ(g_GameOptions.flag56, 1);
  EXPECT_STREQ(g_GameOptions.text, "old");

  // Option 23 is read only from byte-code version 5 on.
  Runner_ResetAll();
  ASSERT_TRUE(ReadChunk(current, 4));
  EXPECT_FALSE(g_GameOptions.option23);

  // "-inawindow" keeps the game out of full screen.
  Runner_ResetAll();
  ParseCommandLine("prog -inawindow");
  ASSERT_TRUE(ReadChunk(current));
  EXPECT_FALSE(g_GameOptions.fullScreen);
}

TEST_F(OptionsTest, NamedConstants) {
  gamedata::Options options = Chunk(0, {{"mode", "fast"},
                                          {"@@SleepMargin", "4"},
                                          {"@@VersionMajor", "1"},
                                          {"@@VersionMinor", "2"},
                                          {"@@DrawColour", "0x00FF00"},
                                          {"@@VersionBuild", "3"},
                                          {"@@VersionRevision", "40"},
                                          {"level", "7"}});
  ASSERT_TRUE(ReadChunk(options));
  EXPECT_EQ(Timing_GetSleepMargin(), 4);
  EXPECT_EQ(g_GameOptions.drawColour, 0x00FF00u);
  EXPECT_EQ(g_GameOptions.defaultDrawColour, 0x00FF00u);
  EXPECT_EQ(std::vector<int>(g_GameOptions.version, g_GameOptions.version + 4), (std::vector<int>{1, 2, 3, 40}));
  // Sized for all but the two first-pass constants; the version constants leave
  // their slots empty.
  ASSERT_EQ(g_GameOptions.constantCount, 6);
  std::vector<std::string> names, values;
  for (int i = 0; i < g_GameOptions.constantCount; ++i) {
    names.push_back(g_GameOptions.constantNames[i] ? g_GameOptions.constantNames[i] : "-");
    values.push_back(g_GameOptions.constantValues[i] ? g_GameOptions.constantValues[i] : "-");
  }
  EXPECT_EQ(names, (std::vector<std::string>{"mode", "-", "-", "-", "-", "level"}));
  EXPECT_EQ(values, (std::vector<std::string>{"fast", "-", "-", "-", "-", "7"}));

  // The draw colour's base follows its prefix.
  struct Colour {
    const char* text;
    uint32_t colour;
  } colours[] = {{"0x00FF00", 0xFF00}, {"65280", 0xFF00}, {"0X10", 16}, {"010", 8}};
  for (const Colour& c : colours) {
    ASSERT_TRUE(ReadChunk(Chunk(0, {{"@@DrawColour", c.text}})));
    EXPECT_EQ(g_GameOptions.drawColour, c.colour) << c.text;
  }
}

TEST_F(OptionsTest, AChunkOfAnotherLayoutVersionOrOutsideTheFileIsRefused) {
  ASSERT_TRUE(ReadChunk(Chunk(0)));  // a game that hides the cursor
  EXPECT_FALSE(g_GameOptions.showCursor);

  gamedata::GameData g = GameData_Minimal(17);
  g.options = Chunk(1u << 2, {{"@@SleepMargin", "1"}});
  g.options->layoutVersion = 3;
  std::vector<uint8_t> file = gamedata::Write(g);
  ASSERT_TRUE(PrePass(file));
  EXPECT_FALSE(MainPass());
  EXPECT_EQ(g_GameFile.exitCode, 1);
  EXPECT_NE(std::string(g_GameFile.errorText).find("layout version 3"), std::string::npos) << g_GameFile.errorText;
  EXPECT_FALSE(g_GameOptions.audioEnabled);
  EXPECT_TRUE(g_GameOptions.showCursor) << "the load put the settings to their start values first";
  EXPECT_EQ(Timing_GetSleepMargin(), 10);

  // The reader itself answers false and changes nothing.
  uint32_t size = 0;
  uint32_t at = gamedata::FindChunk(file, "OPTN", &size);
  GameFileReader reader(file.data(), (uint32_t)file.size());
  EXPECT_FALSE(Options_ReadChunk(GameFileChunk{GameFile_Tag("OPTN"), at, size, &reader}));
  EXPECT_FALSE(g_GameOptions.audioEnabled);

  // Damage: more constants than the payload holds, a text outside the file.
  struct Damage {
    uint32_t offset;
    uint32_t value;
  } damages[] = {{60, 1000}, {52, 0xFFFFFF00u}, {64, 0xFFFFFF00u}};
  for (const Damage& d : damages) {
    GameFile_Free();
    gamedata::GameData bad = GameData_Minimal(17);
    bad.options = Chunk(0, {{"name", "value"}});
    bad.damage.patches = {{"OPTN", d.offset, d.value}};
    std::vector<uint8_t> damaged = gamedata::Write(bad);
    ASSERT_TRUE(PrePass(damaged));
    EXPECT_FALSE(MainPass()) << "offset " << d.offset;
    EXPECT_NE(std::string(g_GameFile.errorText).find("Damaged game data file"), std::string::npos);
  }
}

TEST_F(OptionsTest, EachLoadStartsFromTheStartValues) {
  ParseCommandLine("prog -noerrors");
  ASSERT_TRUE(ReadChunk(Chunk(1u << 2, {{"k", "v"}}, "t")));
  EXPECT_TRUE(g_Options.showErrorDialogs) << "the asset load shows error dialogs again";
  EXPECT_TRUE(g_GameOptions.audioEnabled);
  EXPECT_FALSE(g_Arrays.copyOnWrite);
  EXPECT_EQ(g_GameOptions.constantCount, 1);

  // A game without the chunk: the chunk's settings are back to their start values,
  // except those that start with the program.
  std::vector<uint8_t> plain = gamedata::Write(GameData_Minimal(17));
  ASSERT_TRUE(PrePass(plain) && MainPass());
  EXPECT_EQ(g_GameOptions.text, nullptr);
  EXPECT_EQ(g_GameOptions.constantCount, 0);
  EXPECT_TRUE(g_GameOptions.showCursor);
  EXPECT_TRUE(g_GameOptions.audioEnabled);
  EXPECT_FALSE(g_Arrays.copyOnWrite);
}

TEST_F(OptionsTest, TheDescriptionFormatWritesTheChunk) {
  gamedata::GameData g = GameData_Minimal(17);
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription("option flags 0x10\n"
                                         "option numbers 1 0xFF 2 3 0\n"
                                         "option text \"a text\"\n"
                                         "option constant @@SleepMargin 6\n"
                                         "option constant key \"a value\"\n",
                                         &g, &error))
      << error;
  std::vector<uint8_t> file = gamedata::Write(g);
  ASSERT_TRUE(PrePass(file) && MainPass());
  EXPECT_TRUE(g_GameOptions.showCursor);
  EXPECT_EQ(g_GameOptions.windowColour, 0xFFu);
  EXPECT_STREQ(g_GameOptions.text, "a text");
  EXPECT_EQ(Timing_GetSleepMargin(), 6);
  ASSERT_EQ(g_GameOptions.constantCount, 1);
  EXPECT_STREQ(g_GameOptions.constantValues[0], "a value");

  gamedata::GameData older;
  ASSERT_TRUE(gamedata::ParseDescription("option layout older\noption word 4 1\n", &older, &error)) << error;
  EXPECT_TRUE(older.options->older);
  EXPECT_FALSE(gamedata::ParseDescription("option word 26 1\n", &older, &error));
  EXPECT_FALSE(gamedata::ParseDescription("option layout sideways\n", &older, &error));
}

void Checked(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {}
void Plain(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {}

TEST_F(OptionsTest, ReleaseModeSwapsTheRegisteredBuiltIns) {
  AddBuiltinFunctions({"ds_grid_get", "vertex_submit"});
  auto routine = [](const char* name) {
    TRoutine fn = nullptr;
    Function_GetInfo(Function_FindBuiltin(name), nullptr, &fn, nullptr);
    return fn;
  };
  Options_AddReleaseModeSwap("ds_grid_get", Checked, Plain);
  EXPECT_EQ(routine("ds_grid_get"), &Checked);
  SetReleaseMode(true);
  EXPECT_TRUE(g_Options.releaseMode);
  EXPECT_EQ(routine("ds_grid_get"), &Plain);
  // A module that registers later gets the mode in force.
  Options_AddReleaseModeSwap("vertex_submit", Checked, Plain);
  EXPECT_EQ(routine("vertex_submit"), &Plain);
  SetReleaseMode(false);
  EXPECT_EQ(routine("ds_grid_get"), &Checked);
  EXPECT_EQ(routine("vertex_submit"), &Checked);
}

TEST_F(OptionsTest, PointersIntoTheLoadedGameData) {
  EXPECT_FALSE(IsInWADMemory(this));  // nothing loaded
  std::vector<uint8_t> file = gamedata::Write(GameData_Minimal(17));
  ASSERT_TRUE(PrePass(file));
  const uint8_t* base = g_GameFile.image;
  uintptr_t first = (uintptr_t)base;
  uintptr_t end = first + g_GameFile.size;
  EXPECT_TRUE(IsInWADMemory(base));
  EXPECT_TRUE(IsInWADMemory((const void*)(end - 1)));
  EXPECT_TRUE(IsInWADMemory((const void*)end)) << "the address just past the last byte counts";
  EXPECT_FALSE(IsInWADMemory((const void*)(first - 1)));
  EXPECT_FALSE(IsInWADMemory((const void*)(end + 1)));
  EXPECT_FALSE(IsInWADMemory(nullptr));
}
}  // namespace
