// The header pre-pass: container size check, header reading at every byte-code
// version, variable and function link chains, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Code/Function.h"
#include "Files/Code/Variable.h"
#include "Files/Extension/Extension.h"
#include "Files/Run/FrameLoop.h"
#include "fixtures/GameDataFixture.h"

using gamedata::GameData;
using gamedata::Link;
using gamedata::Ref;

namespace {
uint32_t Find(const std::vector<uint8_t>& file, const std::vector<uint8_t>& pattern) {
  auto it = std::search(file.begin(), file.end(), pattern.begin(), pattern.end());
  return it == file.end() ? 0 : (uint32_t)(it - file.begin());
}

uint32_t Word(const std::vector<uint8_t>& file, uint32_t at) { return gamedata::GetU32(file, at); }

// Four instruction/operand pairs; each instruction word is unique so the test can find
// the code in the file whatever the writer's layout. Opcode 0 and these operands read
// the same after the old byte-code rewrite.
std::vector<uint8_t> FourPairs() {
  return GameData_Words({0x00C0DE01, 0xA0000000, 0x00C0DE02, 0xA0000000, 0x00C0DE03, 0xA0000000, 0x00C0DE04,
                         0xA0000000});
}

Link Var(const char* name, int32_t kind, int32_t id, std::vector<Ref> refs) {
  return Link{.name = name, .kind = kind, .id = id, .refs = std::move(refs), .loop = false, .extraCount = 0,
              .firstAddress = {}};
}

class PrePassTest : public GameFileFixture {
 protected:
  GameData g = GameData_Minimal(17);
  std::vector<uint8_t> file;

  void AddCode() {
    g.code.push_back({"c0", FourPairs()});
    g.variGlobals = 1;
    g.variInstances = 2;
  }
  uint32_t CodeAt() const { return Find(file, GameData_Words({0x00C0DE01})); }
  bool Run() {
    file = gamedata::Write(g);
    return PrePass(file);
  }
};

TEST_F(PrePassTest, SizeWordOneShortLoadsNoChunkAndReportsBothSizes) {
  g.strings.push_back("text");
  g.damage.formSizeDelta = -1;
  EXPECT_FALSE(Run());
  char expected[128];
  std::snprintf(expected, sizeof(expected), "Error attempting to load wad file with unexpected size %d szFORM %d\n",
                (int)file.size(), (int)file.size() - 9);
  EXPECT_STREQ(g_GameFile.errorText, expected);
  EXPECT_EQ(g_GameFile.exitCode, 1);
  EXPECT_EQ(g_GameFile.header, nullptr);
  EXPECT_EQ(g_GameFile.stringCount, 0u);

  // The main pass reads no chunk of such a file either.
  Log().clear();
  g_GameFile.exitCode = 0;
  EXPECT_TRUE(MainPass());
  EXPECT_FALSE(Logged("Process Chunk"));
}

TEST_F(PrePassTest, HeaderRoomOrderAndGameSpeedFollowTheByteCodeVersion) {
  // Byte offset of the room-order count word in the header, by version.
  struct Row {
    int version;
    uint32_t countAt;
  } rows[] = {{6, 44}, {8, 100}, {9, 100}, {10, 104}, {11, 112}, {12, 120}, {13, 124}, {14, 128}, {15, 128}, {17, 128}};
  const CFrameTimer savedTimer = g_FrameLoop.timer;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    GameFile_Free();
    FrameTimer_SetSpeed(&g_FrameLoop.timer, 7);  // what the header leaves alone stays
    g = GameData_Minimal(row.version);
    // The older header tags are read the same way.
    g.header.tag = row.version < 8 ? "GEN7" : row.version == 9 ? "GENL" : "GEN8";
    g.header.roomOrder = {3, 1, 2};
    g.header.gameSpeed = 45.0f;
    ASSERT_TRUE(Run());
    uint32_t header = gamedata::FindChunk(file, g.header.tag.c_str());
    ASSERT_NE(header, 0u);
    EXPECT_EQ(Word(file, header + row.countAt), 3u);
    ASSERT_TRUE(MainPass());
    ASSERT_EQ(g_GameFile.roomOrderCount, 3);
    EXPECT_EQ(std::vector<int32_t>(g_GameFile.roomOrder, g_GameFile.roomOrder + 3), (std::vector<int32_t>{3, 1, 2}));
    bool speed = row.version >= 14;
    EXPECT_EQ(g_GameFile.gameSpeedRead, speed);
    EXPECT_EQ(FrameTimer_GetSpeed(&g_FrameLoop.timer), speed ? 45.0 : 7.0);
    if (speed) {
      float inFile;
      std::memcpy(&inFile, &file[header + row.countAt + 16 + 40], 4);
      EXPECT_EQ(inFile, 45.0f);
    }
  }
  // A speed that is not a finite number of at least one frame a second would spin or
  // stall the frame loop: the game runs at 60 and says so.
  const struct {
    float inFile;
    float used;
  } speeds[] = {{INFINITY, 60}, {-INFINITY, 60}, {NAN, 60}, {0, 60}, {-30, 60}, {1e-30f, 60},
                {0.5f, 60},      {1, 1},           {30, 30},  {1000, 1000}};
  for (const auto& c : speeds) {
    SCOPED_TRACE(c.inFile);
    GameFile_Free();
    Log().clear();
    g = GameData_Minimal(17);
    g.header.gameSpeed = c.inFile;
    ASSERT_TRUE(Run());
    ASSERT_TRUE(MainPass());
    EXPECT_EQ(g_GameFile.gameSpeed, c.used);
    EXPECT_EQ(FrameTimer_GetSpeed(&g_FrameLoop.timer), c.used);
    EXPECT_EQ(Logged("not a usable game speed"), c.used != c.inFile);
  }
  g_FrameLoop.timer = savedTimer;

  // Version 14 under an older major version keeps the speed as it was.
  GameFile_Free();
  g = GameData_Minimal(14);
  g.header.major = 1;
  ASSERT_TRUE(Run());
  ASSERT_TRUE(MainPass());
  EXPECT_FALSE(g_GameFile.gameSpeedRead);
}

TEST_F(PrePassTest, HeaderFieldsAndTheBuiltInRegistration) {
  g.header.configName = "";
  g.header.displayName = "My Caption";
  g.header.gameId = 77;
  g.header.windowWidth = 1280;
  g.header.windowHeight = 720;
  g.header.flags = 0x1000 | 0x20 | 0x1;
  g.header.featureMask = 0x0000000400000004ull;
  g_GameFile.inAWindow = true;
  ASSERT_TRUE(Run());
  EXPECT_STREQ(g_GameFile.configName, "Default");
  EXPECT_STREQ(g_GameFile.gameName, "minimal");
  EXPECT_STREQ(g_GameFile.caption, "My Caption");
  EXPECT_EQ(g_GameFile.gameId, 77u);
  EXPECT_EQ(g_GameFile.windowWidth, 1280);
  EXPECT_EQ(g_GameFile.flags, 0x1020u);  // full screen cleared by -inawindow
  EXPECT_TRUE(g_GameFile.steam);
  EXPECT_EQ(g_GameFile.featureMask, 0x0000000400000004ull);
  EXPECT_TRUE(g_GameFile.modernRuntime);
  // The built-ins are registered at the end of the header, by what it says: this one
  // is a platform build, which offers no native libraries.
  EXPECT_GE(Function_FindBuiltin("instance_create_depth"), 0);
  EXPECT_LT(Function_FindBuiltin("external_define"), 0);
  EXPECT_EQ(g_Variables.byteCodeVersion, 17);
  EXPECT_TRUE(Logged("InitKTSFunctions"));

  // Before version 12 every feature bit is set; before 10 there is no caption.
  GameFile_Free();
  g = GameData_Minimal(9);
  g.header.displayName = "ignored";
  ASSERT_TRUE(Run());
  EXPECT_EQ(g_GameFile.featureMask, ~0ull);
  EXPECT_EQ(g_GameFile.caption, nullptr);
  EXPECT_FALSE(g_GameFile.newCodeFormat);
}

TEST_F(PrePassTest, VariableChainsArePatchedWithTheirSlots) {
  AddBuiltinVariables({"y", "x"});
  AddCode();
  g.variables = {Var("hp", -1, 0, {{0, 0}, {0, 16}}), Var("x", -1, -6, {{0, 8}}), Var("glob", -5, 0, {{0, 24}})};
  ASSERT_TRUE(Run());
  uint32_t c = CodeAt();
  // Low 27 bits take the slot, the top 5 bits stay.
  EXPECT_EQ(Word(file, c + 4), 0xA0000000u | 100000u);
  EXPECT_EQ(Word(file, c + 20), 0xA0000000u | 100000u);
  EXPECT_EQ(Word(file, c + 12), 0xA0000000u | 1u);  // built-in index of x
  EXPECT_EQ(Word(file, c + 28), 0xA0000000u | 100001u);
  EXPECT_EQ(g_GameFile.variGlobalCount, 1u);
  EXPECT_EQ(g_GameFile.variInstanceCount, 2u);
  EXPECT_NE(g_GameFile.vari, nullptr);
}

TEST_F(PrePassTest, OlderVariableFormatUsesTwelveByteEntriesAnd29BitDistances) {
  g = GameData_Minimal(14);
  AddCode();
  // A backward chain: its distances are negative. A payload under 32 bytes is not
  // read at all, so two more entries fill it.
  g.variables = {Var("hp", 0, 0, {{0, 24}, {0, 8}, {0, 0}}), Var("a", 0, 0, {}), Var("b", 0, 0, {})};
  ASSERT_TRUE(Run());
  uint32_t c = CodeAt();
  for (uint32_t at : {c + 28, c + 12, c + 4}) EXPECT_EQ(Word(file, at) & 0x07FFFFFFu, 100000u) << at;
  EXPECT_EQ(Word(file, c + 20), 0xA0000000u);  // not an occurrence
}

TEST_F(PrePassTest, BuiltInScopeIdLooksUpWithKindMinusSix) {
  AddBuiltinVariables({"x"});
  struct Case {
    int32_t kind, id;
    const char* name;
    int slot;  // -1: "Unable to find variable"
  } cases[] = {
      {-1, -6, "x", 0},        // built-in scope finds the built-in
      {-1, -6, "hp", -1},      // whatever the kind field says, -6 must name a built-in
      {-1, 5, "hp", 100000},   // other ids resolve script variables
      {-6, 5, "hp", -1},       // the kind itself may say built-in scope
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.name << " kind " << k.kind << " id " << k.id);
    GameFile_Free();
    Variable_FreeNames();
    g = GameData_Minimal(17);
    AddCode();
    g.variables = {Var(k.name, k.kind, k.id, {{0, 0}})};
    bool ok = Run();
    if (k.slot < 0) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(g_GameFile.exitCode, 1);
      EXPECT_EQ(std::string(g_GameFile.errorText), std::string("Error on load\nUnable to find variable ") + k.name + "\n");
    } else {
      EXPECT_TRUE(ok);
      EXPECT_EQ(Word(file, CodeAt() + 4) & 0x07FFFFFFu, (uint32_t)k.slot);
    }
  }
}

TEST_F(PrePassTest, UnknownVariableStopsPatchingAndExitsWithOne) {
  AddCode();
  g.variables = {Var("nosuch", -1, -6, {{0, 0}}), Var("hp", -1, 0, {{0, 8}})};
  EXPECT_FALSE(Run());
  EXPECT_EQ(g_GameFile.exitCode, 1);
  EXPECT_STREQ(g_GameFile.errorText, "Error on load\nUnable to find variable nosuch\n");
  EXPECT_EQ(Word(file, CodeAt() + 12), 0xA0000000u);  // the entry after the failure is untouched
}

TEST_F(PrePassTest, FunctionChainsArePatchedByTheMainPass) {
  AddBuiltinFunctions({"abs", "fn_a"});
  for (int version : {17, 14}) {
    SCOPED_TRACE(version);
    GameFile_Free();
    g = GameData_Minimal(version);
    AddCode();
    // The newer format names the patched word itself, the older the instruction
    // before it; both chains patch the same two operand words here.
    uint32_t at = version >= 15 ? 4 : 0;
    Link f;
    f.name = "fn_a";
    f.refs = {{0, at}, {0, at + 16}};
    g.functions = {f};
    ASSERT_TRUE(Run());
    ASSERT_TRUE(MainPass());
    uint32_t c = CodeAt();
    EXPECT_EQ(Word(file, c + 4), 1u);
    EXPECT_EQ(Word(file, c + 20), 1u);
    EXPECT_EQ(Word(file, c + 12), 0xA0000000u);
  }

  GameFile_Free();
  g = GameData_Minimal(17);
  AddCode();
  Link f;
  f.name = "nosuch_fn";
  f.refs = {{0, 0}};
  g.functions = {f};
  ASSERT_TRUE(Run());
  EXPECT_FALSE(MainPass());
  EXPECT_EQ(g_GameFile.exitCode, 1);
  EXPECT_STREQ(g_GameFile.errorText, "Error on load\nUnable to find function nosuch_fn\n");
}

TEST_F(PrePassTest, DamagedFilesEndTheLoadWithAClearMessage) {
  struct Case {
    const char* what;
    void (*damage)(GameData&);
    const char* message;
  } cases[] = {
      {"chunk past the end", [](GameData& d) { d.damage.pastEndTag = "STRG", d.damage.pastEndBy = 4; },
       "chunk STRG at"},
      {"first occurrence past the end", [](GameData& d) { d.variables[0].firstAddress = 0xFFFFFF00u; },
       "an occurrence of variable hp lies outside the file"},
      {"occurrence count beyond the file", [](GameData& d) { d.variables[0].extraCount = 100000000; },
       "variable hp claims 100000002 occurrences"},
      {"looping chain read past its occurrences",
       [](GameData& d) {
         d.variables[0].loop = true;
         d.variables[0].extraCount = 3;
       },
       "an occurrence of variable hp lies outside the file"},
      {"name offset past the end", [](GameData& d) { d.damage.patches.push_back({"VARI", 12, 0x7FFFFFF0u}); },
       "a variable name lies outside the file"},
      {"string count beyond the chunk", [](GameData& d) { d.damage.patches.push_back({"STRG", 0, 0x40000000u}); },
       "the string table holds fewer offsets"},
      {"variable counts beyond the file", [](GameData& d) { d.variGlobals = 0x7FFFFFFF; },
       "declares 2147483647 global"},
      {"header text past the end", [](GameData& d) { d.damage.patches.push_back({"GEN8", 40, 0xFFFFFFF0u}); },
       "the game name text of the header lies outside the file"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameFile_Free();
    Variable_FreeNames();
    g = GameData_Minimal(17);
    AddCode();
    g.variables = {Var("hp", -1, 0, {{0, 0}, {0, 16}})};
    k.damage(g);
    EXPECT_FALSE(Run());
    EXPECT_EQ(g_GameFile.exitCode, 1);
    EXPECT_NE(std::string(g_GameFile.errorText).find("Error on load\nDamaged game data file: "), std::string::npos)
        << g_GameFile.errorText;
    EXPECT_NE(std::string(g_GameFile.errorText).find(k.message), std::string::npos) << g_GameFile.errorText;
  }
}

TEST_F(PrePassTest, EmptyChunksAreSkippedEvenWhenKnown) {
  // Read as chunks, an empty STRG or header would be damage.
  g.raw.push_back({"STRG", {}, {}});
  g.raw.push_back({"GEN8", {}, {}});
  g.order = {"STRG", "GEN8", "GEN8", "STRG"};
  ASSERT_TRUE(Run());
  EXPECT_STREQ(g_GameFile.gameName, "minimal");
}

TEST_F(PrePassTest, ExtensionDeclarationsGoToTheExtensions) {
  // Two package slots, both empty: the table is made with two null entries.
  g.raw.push_back({"EXTN", GameData_Words({2, 0, 0}), {}});
  ASSERT_TRUE(Run());
  EXPECT_EQ(Extension_Count(), 2);
  EXPECT_EQ(Extension_GetPackage(0), nullptr);
  Extension_Free();
}
}  // namespace
