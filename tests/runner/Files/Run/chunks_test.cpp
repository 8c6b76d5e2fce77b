// The main pass: tag dispatch, the chunks this module reads itself, the old byte-code
// rewrite, textures, the link record, and game preparation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Files/Shader/Shader.h"
#include "Files//Code/Function.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/Variable.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Run/Prepare.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Texture.h"
#include "Files/Sprite/SpriteClass.h"
#include "fixtures/Fakes.h"
#include "fixtures/FakeSprites.h"
#include "Files/TimeLine/TimeLine.h"
#include "fixtures/GameDataFixture.h"

using gamedata::GameData;
using gamedata::RawChunk;

namespace {
std::vector<std::string> s_trace;

class ChunksTest : public GameFileFixture {
 protected:
  GameData g = GameData_Minimal(17);
  std::vector<uint8_t> file;

  void SetUp() override {
    GameFileFixture::SetUp();
    s_trace.clear();
  }
  bool Load() {
    file = gamedata::Write(g);
    if (!PrePass(file)) return false;
    return MainPass();
  }
  static RawChunk Raw(const char* tag, std::vector<uint8_t> bytes) { return RawChunk{tag, std::move(bytes), {}}; }
};

TEST_F(ChunksTest, UnknownTagFailsTheLoadButEveryKnownChunkStillLoads) {
  g.raw = {Raw("GLOB", GameData_Words({2, 10, 11})), Raw("ZZZZ", GameData_Words({1})),
           Raw("KWEN", GameData_Words({1, 12}))};
  EXPECT_FALSE(Load());
  char expected[64];
  std::snprintf(expected, sizeof(expected), "unknown Chunk ZZZZ:%d\n", (int)0x5A5A5A5A);
  EXPECT_TRUE(Logged(expected));
  EXPECT_EQ(g_GameFile.exitCode, 0);
  EXPECT_EQ(g_GameChunks.globalInitCount, 2u);
  EXPECT_EQ(GameChunks_GlobalInitCode(1), 11);
  EXPECT_EQ(GameChunks_GlobalInitCode(2), -1);
  EXPECT_EQ(g_GameChunks.gameEndCount, 1);
  EXPECT_EQ(GameChunks_GameEndCode(0), 12);
}

TEST_F(ChunksTest, TheTagTableSaysWhichReadersExist) {
  // Read by this module (the header tags all go to the header reader).
  for (const char* t : {"GEN8", "GEN7", "GENL", "GLOB", "SCPT", "FUNC", "CODE", "NINE", "TPAG", "KWEN", "TXTR", "FEAT",
                        "OPTN", "OBJT", "PATH", "SOND", "AUDO", "AGRP", "EMBI", "TGIN", "SPRT", "FONT", "PSEM",
                        "PSYS", "BGND", "SHDR", "FEDS"}) {
    EXPECT_TRUE(Chunk_HasReader(GameFile_TagFromText(t))) << t;
  }
  // Recognised with nothing to do here, and the readers later subsystems register.
  for (const char* t : {"STRG", "VARI", "DAFL", "EXTN", "HELP", "RASP", "PSPS", "STAT", "LANG",
                        "ROOM", "TMLN", "SEQN", "TAGS", "ACRV"}) {
    uint32_t tag = GameFile_TagFromText(t);
    EXPECT_TRUE(Chunk_IsKnown(tag)) << t;
    EXPECT_FALSE(Chunk_HasReader(tag)) << t;
  }
}

TEST_F(ChunksTest, KnownTagsWithoutAReaderAreSkippedUntilOneIsRegistered) {
  g.raw = {Raw("TMLN", GameData_Words({0})), Raw("ROOM", GameData_Words({0})), Raw("GLOB", {})};
  ASSERT_TRUE(Load());  // the empty GLOB is skipped, never read
  EXPECT_TRUE(Logged("Chunk TMLN: no reader yet, skipped"));
  EXPECT_TRUE(Logged("Chunk ROOM: no reader yet, skipped"));

  static uint32_t s_size;
  ASSERT_TRUE(Chunk_RegisterReader("TMLN", [](const GameFileChunk& c) {
    s_size = c.size;
    return true;
  }));
  s_size = 0;
  Log().clear();
  EXPECT_TRUE(MainPass());
  EXPECT_EQ(s_size, 4u);
  EXPECT_FALSE(Logged("Chunk TMLN"));
  Chunk_RegisterReader("TMLN", nullptr);
  EXPECT_TRUE(Chunk_IsKnown(GameFile_Tag("TMLN")));
  EXPECT_FALSE(Chunk_HasReader(GameFile_Tag("TMLN")));

  // A new tag becomes known once registered.
  EXPECT_FALSE(Chunk_IsKnown(GameFile_Tag("QQQQ")));
  EXPECT_TRUE(Chunk_RegisterReader("QQQQ", nullptr));
  EXPECT_TRUE(Chunk_IsKnown(GameFile_Tag("QQQQ")));
  EXPECT_FALSE(Chunk_RegisterReader("TOOLONG", nullptr));
}

TEST_F(ChunksTest, OldByteCodeIsRewrittenToTheCurrentOpcodes) {
  const std::vector<uint8_t> before = GameData_Words({
      0x13000000,              // comparison: opcode 21, kind 3
      0x41000000, 0x13131313,  // bit 6 and operand type 0: 8 operand bytes follow
      0x13131313,
      0x01000000,  // 1 becomes 5
      0xE8000000,  // 8 becomes 12; bits 29-31 stay
  });
  for (int version : {14, 15}) {
    SCOPED_TRACE(version);
    GameFile_Free();
    g = GameData_Minimal(version);
    g.code = {{"c0", before}};
    ASSERT_TRUE(Load());
    std::vector<uint8_t> expected =
        version >= 15 ? before
                      : GameData_Words({0x15000300, 0x45000000, 0x13131313, 0x13131313, 0x05000000, 0xEC000000});
    EXPECT_NE(std::search(file.begin(), file.end(), expected.begin(), expected.end()), file.end());
  }
}

TEST_F(ChunksTest, TexturePagesReplacePageNumbersByTextureIds) {
  // Page 0 holds an image of no known kind, page 1 lives in a texture file (no blob).
  g.textures = {{1, 0, 64, 32, 5, {1, 2, 3, 4}}, {0, 2, 16, 8, 6, {}}};
  gamedata::PageItem p0, p1, p2;
  p0.fields[10] = 1;
  p1.fields[10] = 0;
  p2.fields[10] = 7;  // no such page
  p0.fields[0] = 33;
  g.pages = {p0, p1, p2};
  ASSERT_TRUE(Load());
  ASSERT_EQ(g_GameChunks.textureCount, 2);
  const int first = g_GameChunks.textureIds[0], second = g_GameChunks.textureIds[1];
  const TextureEntry* e0 = GR_Texture_Find(first);
  const TextureEntry* e1 = GR_Texture_Find(second);
  ASSERT_NE(e0, nullptr);
  ASSERT_NE(e1, nullptr);
  EXPECT_EQ(e0->pageIndex, 0);
  EXPECT_EQ(e0->fileIndex, 5);
  EXPECT_EQ(e1->pageIndex, 1);
  EXPECT_EQ(e1->fileIndex, 6);
  EXPECT_EQ(e1->mipLevels, 2);
  // Neither has a device texture: both take the chunk's size.
  EXPECT_EQ(e0->texture, nullptr);
  EXPECT_EQ(e0->width, 64);
  EXPECT_EQ(e1->height, 8);
  EXPECT_FLOAT_EQ(e1->vScale, 1.0f / 8);

  uint32_t tpag = gamedata::FindChunk(file, "TPAG");
  auto page = [&](int i) {
    uint16_t v;
    std::memcpy(&v, &file[gamedata::GetU32(file, tpag + 4 + 4 * (uint32_t)i) + 20], 2);
    return v;
  };
  EXPECT_EQ(page(0), second);
  EXPECT_EQ(page(1), first);
  EXPECT_EQ(page(2), 7);
  EXPECT_TRUE(Logged("what!!!!"));
}

TEST_F(ChunksTest, DamagedChunksOfThisPassEndTheLoad) {
  struct Case {
    const char* what;
    RawChunk chunk;
    const char* message;
  } cases[] = {
      {"code id count", Raw("GLOB", GameData_Words({5, 1})), "global-initialisation list"},
      {"feature name", Raw("FEAT", GameData_Words({1, 0xFFFFFF00})), "feature name"},
      {"texture entry", Raw("TXTR", GameData_Words({1, 0xFFFFFF00})), "texture 0 lies outside"},
      {"code entry", Raw("CODE", GameData_Words({1, 0xFFFFFF00})), "code entry 0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameFile_Free();
    GameChunks_Free();
    g = GameData_Minimal(14);
    g.raw = {k.chunk};
    EXPECT_FALSE(Load());
    EXPECT_EQ(g_GameFile.exitCode, 1);
    EXPECT_NE(std::string(g_GameFile.errorText).find(k.message), std::string::npos) << g_GameFile.errorText;
  }
}

TEST_F(ChunksTest, TheLinkRecordIsResolvedAroundTheChunks) {
  AddBuiltinVariables({"x"});
  AddBuiltinFunctions({"abs", "sqrt"});
  static GameLinkVariable vars[4];
  static GameLinkFunction funcs[2];
  static int32_t codeIndex[2];
  static GameLinkCode codes[2];
  static GameLinkRecord record;
  vars[0] = {"g_one", 0};
  vars[1] = {"x", 7};
  vars[2] = {"hp", 100003};
  vars[3] = {"mp", -1};  // an id the compiled code leaves to the load
  funcs[0] = {"sqrt", -1};
  funcs[1] = {"nope", 5};
  codeIndex[0] = codeIndex[1] = -9;
  codes[0] = {"sqrt", &codeIndex[0]};
  codes[1] = {"abs", &codeIndex[1]};  // index 0 is not stored
  record = GameLinkRecord{};
  record.globalCount = 0;  // falls back to the VARI chunk's count
  record.instanceCount = 8;
  record.variables = vars;
  record.variableCount = 4;
  record.functions = funcs;
  record.functionCount = 2;
  record.codes = codes;
  record.codeCount = 2;
  // The hook sees the links resolved.
  record.resolved = [](const GameLinkRecord* r) {
    s_trace.push_back("resolved " + std::to_string(r->functions[0].index) + " " + Variable_GetName(nullptr, r->variables[3].id));
  };
  g_GameFile.link = &record;

  kwtest::SubsystemFakes& fake = kwtest::Fakes();
  // The sprites start afresh before any chunk is read.
  kwtest::InstallSprites();
  kwtest::AddSprite(0, 0, 1, 1);
  // The time lines start afresh with the other asset managers.
  TimeLine_Add();
  fake.Shader_FindByName = [](const char* name) -> Shader* {
    s_trace.push_back(std::string("after chunks: ") + name);
    return nullptr;
  };

  g.code = {{"c0", GameData_Words({0, 0})}};
  g.variGlobals = 1;
  g.variInstances = 4;
  g.variables = {{"g_one", -5, 0, {{0, 0}}, false, 0, {}}};
  file = gamedata::Write(g);
  ASSERT_TRUE(PrePass(file));
  g_GameFile.link = &record;
  ASSERT_TRUE(MainPass());

  EXPECT_EQ(g_GameChunks.globalCount, 1);
  EXPECT_EQ(g_GameChunks.instanceCount, 8);
  ASSERT_NE(g_Globals.global, nullptr);
  EXPECT_EQ(g_GameChunks.globalStruct, g_Globals.global);
  EXPECT_EQ(s_trace, (std::vector<std::string>{"after chunks: __qx_sdf_shader", "resolved 1 mp"}));
  EXPECT_EQ(Sprite_Count(), 0);
  EXPECT_EQ(TimeLine_TableSize(), 0);
  // The current runtime's cameras start afresh with the default camera in slot 0.
  EXPECT_EQ(g_Camera.defaultCameraId, 0);
  EXPECT_NE(CameraManager().GetCamera(0), nullptr);
  Camera_ResetState();
  EXPECT_EQ(vars[0].id, 100000);  // the first global resolves through the name tables
  EXPECT_EQ(vars[1].id, 0);       // a built-in name gets its built-in index
  EXPECT_EQ(vars[2].id, 100003);
  EXPECT_STREQ(Variable_GetName(nullptr, 100003), "hp");
  EXPECT_EQ(Variable_FindIdByName("hp"), 100003);
  EXPECT_EQ(vars[3].id, Variable_FindIdByName("mp"));  // a name-table id, printable by name
  EXPECT_GE(vars[3].id, 100000);
  EXPECT_EQ(funcs[0].index, 1);
  EXPECT_EQ(funcs[1].index, -1);
  EXPECT_EQ(codeIndex[0], 1);
  EXPECT_EQ(codeIndex[1], -9);
}

TEST_F(ChunksTest, PreparationRunsItsStepsInOrder) {
  g.header.gameSpeed = 30;
  g.header.flags = HEADER_FLAG_INTERPOLATE;
  ASSERT_TRUE(Load());
  const CFrameTimer savedTimer = g_FrameLoop.timer;
  FrameTimer_SetSpeed(&g_FrameLoop.timer, 7);
  g_GlobalVars.lives = 5;
  g_GlobalVars.score = 9;
  RenderStateManager& states = g_RenderStateManager;
  states.SetFilterAllStages(false);
  const int depth = states.Depth();
  Log().clear();
  EXPECT_TRUE(PrepareGame());
  // The game's start values, the header's game speed and its interpolation flag.
  EXPECT_EQ(g_GlobalVars.lives, -1);
  EXPECT_EQ(g_GlobalVars.score, 0);
  EXPECT_DOUBLE_EQ(g_FrameLoop.timer.speed, 30);
  EXPECT_EQ(states.GetSamplerState(7, SS_MINFILTER), 1u);
  EXPECT_EQ(states.Depth(), depth + 1);  // the render states pushed at the end
  states.PopStates(false);
  std::vector<std::string> steps;
  for (const std::string& line : Log()) {
    for (const char* step : {"Script_Prepare()", "TimeLine_Prepare()", "Object_Prepare()", "Preparing 0 objects",
                             "Room_Prepare()", "Finished PrepareGame()"}) {
      if (line.find(step) != std::string::npos) steps.push_back(step);
    }
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"Script_Prepare()", "TimeLine_Prepare()", "Object_Prepare()",
                                             "Preparing 0 objects", "Room_Prepare()", "Finished PrepareGame()"}));
  g_FrameLoop.timer = savedTimer;
}

}  // namespace
