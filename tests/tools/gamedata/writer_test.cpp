// The game data file writer: its text format, its layout as the runner reads it back,
// the damage it writes on purpose, and the gamedata command.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Files/Code/Variable.h"
#include "fixtures/GameDataFixture.h"
#include "tools/gamedata/TextFormat.h"

using gamedata::GameData;

namespace {

const char* kDescription = R"(# A small game: every command of the format once.
version 16
header name "Round Trip"
header config Release
header display "Round \"Trip\""
header gameid 0x1234
header guid 000102030405060708090a0b0c0d0e0f
header major 2
header window 800 600
header flags 0x28
header features 0x100000004
header rooms 2 0 1
header speed 50.5
header lastinstance 100123
header lasttile 10000456
header word 13 0xCAFE
code main locals=2 args=1 start=0 00000001 a0000000 00000002 a0000000
code other 00000003 00000000 00000000
vari 1 3 0
var hp -1 100000 main@0 main@8
var x -1 -6 other@0
func sqrt other@8
locals main i j
script "shared" 0
script -
script other_script 1
global 0 1
texture 1 0 4 4 0 00112233
page 0 0 4 4 0 0 4 4 4 4 0
string "shared"
raw FEAT u32 2 str shared str "feature two"
raw ZZZZ 0102 u16 3 zero 2 f32 1.5 s32 -1 u8 7
)";

GameData DescribedInCode() {
  GameData g;
  gamedata::Header& h = g.header;
  h.version = 16;
  h.gameName = "Round Trip";
  h.configName = "Release";
  h.displayName = "Round \"Trip\"";
  h.gameId = 0x1234;
  for (int i = 0; i < 16; ++i) h.guid[i] = (uint8_t)i;
  h.major = 2;
  h.windowWidth = 800;
  h.windowHeight = 600;
  h.flags = 0x28;
  h.featureMask = 0x100000004ull;
  h.roomOrder = {2, 0, 1};
  h.gameSpeed = 50.5f;
  h.lastInstanceId = 100123;
  h.lastTileId = 10000456;
  h.words = {{13, 0xCAFE}};
  g.code = {{"main", GameData_Words({0x01000000, 0x000000A0, 0x02000000, 0x000000A0}), 2, 1, 0},
            {"other", GameData_Words({0x03000000, 0, 0})}};
  g.variGlobals = 1;
  g.variInstances = 3;
  g.variables = {{"hp", -1, 100000, {{0, 0}, {0, 8}}, false, 0, {}}, {"x", -1, -6, {{1, 0}}, false, 0, {}}};
  g.functions = {{"sqrt", -1, -1, {{1, 8}}, false, 0, {}}};
  g.locals = {{"main", {"i", "j"}}};
  g.scripts = {{"shared", 0, true}, {"", 0, false}, {"other_script", 1, true}};
  g.globals = {0, 1};
  g.textures = {{1, 0, 4, 4, 0, {0x00, 0x11, 0x22, 0x33}}};
  gamedata::PageItem p;
  int16_t fields[11] = {0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0};
  std::memcpy(p.fields, fields, sizeof(fields));
  g.pages = {p};
  g.strings = {"shared"};
  std::vector<uint8_t> feat = GameData_Words({2, 0, 0});
  g.raw.push_back({"FEAT", feat, {{4, "shared"}, {8, "feature two"}}});
  std::vector<uint8_t> zz = {1, 2, 3, 0, 0, 0};
  float f = 1.5f;
  zz.insert(zz.end(), (uint8_t*)&f, (uint8_t*)&f + 4);
  for (int i = 0; i < 4; ++i) zz.push_back(0xFF);
  zz.push_back(7);
  g.raw.push_back({"ZZZZ", zz, {}});
  return g;
}

GameData Parse(const std::string& text) {
  GameData g;
  std::string error;
  EXPECT_TRUE(gamedata::ParseDescription(text, &g, &error)) << error;
  return g;
}

class WriterTest : public GameFileFixture {};

TEST_F(WriterTest, TextDescriptionWritesWhatTheLibraryDescriptionWrites) {
  EXPECT_EQ(gamedata::Write(Parse(kDescription)), gamedata::Write(DescribedInCode()));
}

TEST_F(WriterTest, DescriptionErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"version 17\nbogus 1\n", "line 2: unknown command 'bogus'"},
      {"ext 1\n", "line 1: unknown command 'ext'"},  // only whole command names
      {"script\n", "line 1: 'script' needs more values"},
      {"var hp -1 0 nowhere@0\n", "line 1: no code entry named 'nowhere'"},
      {"code c 0a0\n", "line 1: hex bytes '0a0' have an odd number of digits"},
      {"header name \"unterminated\n", "line 1: unterminated quoted text"},
      {"raw TOOLONG 00\n", "line 1: chunk tag 'TOOLONG' is not four characters"},
      {"header gameid 12x\n", "line 1: bad number '12x'"},
  };
  for (const Case& c : cases) {
    GameData g;
    std::string error;
    EXPECT_FALSE(gamedata::ParseDescription(c.text, &g, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

TEST_F(WriterTest, WrittenFilesReadBackThroughTheRunner) {
  AddBuiltinVariables({"y", "x"});
  AddBuiltinFunctions({"abs", "sqrt"});
  static std::vector<std::string> s_scripts;
  // A reader of the test's own replaces the script table's for this file.
  Chunk_RegisterReader("SCPT", [](const GameFileChunk& chunk) {
    GameFileCursor c = chunk.Cursor();
    uint32_t n = c.Count(4);
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t entry = c.U32();
      if (entry == 0) {
        s_scripts.push_back("<none>");
        continue;
      }
      GameFileCursor e(*chunk.file, entry, chunk.End());
      const char* name = e.Text();
      s_scripts.push_back(std::string(name) + ":" + std::to_string(e.U32()));
    }
    return c.Ok();
  });
  s_scripts.clear();

  std::vector<uint8_t> file = gamedata::Write(DescribedInCode());
  ASSERT_TRUE(PrePass(file));
  EXPECT_FALSE(MainPass());  // ZZZZ is no chunk of the runner's
  Chunk_RegisterReader("SCPT", SCPT_Load);
  EXPECT_TRUE(Logged("unknown Chunk ZZZZ"));
  EXPECT_EQ(g_GameFile.exitCode, 0);

  const GameFileState& s = g_GameFile;
  EXPECT_EQ(s.version, 16);
  EXPECT_STREQ(s.gameName, "Round Trip");
  EXPECT_STREQ(s.configName, "Release");
  EXPECT_STREQ(s.caption, "Round \"Trip\"");
  EXPECT_EQ(s.gameId, 0x1234u);
  EXPECT_EQ(s.gameGuid[15], 15);
  EXPECT_EQ(s.windowWidth, 800);
  EXPECT_EQ(s.featureMask, 0x100000004ull);
  EXPECT_EQ(s.lastInstanceId, 100123u);
  EXPECT_EQ(s.lastTileId, 10000456u);
  EXPECT_EQ(s.gameSpeed, 50.5f);
  ASSERT_EQ(s.roomOrderCount, 3);
  EXPECT_EQ(s.roomOrder[0], 2);

  // Every text is written once: the script name, the feature and the extra string share it.
  const char* shared = nullptr;
  for (uint32_t i = 0; i < s.stringCount; ++i) {
    uint32_t entry;
    std::memcpy(&entry, s.stringList + 4 * i, 4);
    if (std::strcmp((const char*)s.file.Base() + entry + 4, "shared") == 0) {
      EXPECT_EQ(shared, nullptr) << "written twice";
      shared = (const char*)s.file.Base() + entry + 4;
    }
  }
  ASSERT_EQ(g_GameChunks.featureCount, 2u);
  EXPECT_EQ(g_GameChunks.features[0], shared);
  EXPECT_STREQ(g_GameChunks.features[1], "feature two");

  EXPECT_EQ(s_scripts, (std::vector<std::string>{"shared:0", "<none>", "other_script:1"}));
  std::vector<std::string> locals;
  for (int i = 0; i < Code_LocalsCount(); ++i) {
    const CodeLocalsEntry* e = Code_GetLocals(i);
    locals.push_back(e->codeName ? e->codeName : "<null>");
    for (uint32_t k = 0; k < e->localCount; ++k) locals.push_back(e->localNames[k] ? e->localNames[k] : "<null>");
  }
  EXPECT_EQ(locals, (std::vector<std::string>{"main", "i", "j"}));
  EXPECT_EQ(g_GameChunks.globalInitCount, 2u);
  EXPECT_EQ(GameChunks_GlobalInitCode(1), 1);

  // The chains ran through the code bytes (laid out after the count and two offsets,
  // each entry's bytes in turn).
  uint32_t main = gamedata::FindChunk(file, "CODE") + 12;
  uint32_t other = main + 16;
  EXPECT_EQ(gamedata::GetU32(file, main + 4), 100000u);
  EXPECT_EQ(gamedata::GetU32(file, main + 12), 100000u);
  EXPECT_EQ(gamedata::GetU32(file, other + 4), 1u);  // x, a built-in
  EXPECT_EQ(gamedata::GetU32(file, other + 8), 1u);  // sqrt
}

TEST_F(WriterTest, RoomLayersInTextAreWrittenAsTheLibraryWritesThem) {
  const char* text =
      "room r format=3 physics gravity=0,9.8 ptm=0.5\n"
      "background 1 0 2 3 4 0 1 5 6 1\n"
      "tile 1 2 3 4 5 6 7 depth=8 id=9 scale=2,3 colour=0x11223344\n"
      "layer L 4 instances 100 offset=1,2 speed=3,4 hidden effect=glow fxoff\n"
      "effectparam 1 colour \"#FF0000FF\"\n"
      "layerinstances 100001 100002\n"
      "layer - 5 background 0\nlayerbackground 3 foreground htile vtile stretch colour=0x80000000 image=1 "
      "imagespeed=2 speedtype=1\n"
      "layer A 6 assets 0\nlayertile 1 2 3 4 5 6 7\nlayersprite s 1 2 3 scale=4,5 colour=6 speed=7 speedtype=1 "
      "frame=8 angle=9\nlayersequence - 2 0 0 frame=1.5\nlayerparticle p 3 4 5 angle=6\n"
      "layer M 7 tilemap 0\ntilemap 1 2 1 10 20\n"
      "roomsequences 4 5\n";
  GameData g = GameData_Minimal(17);
  gamedata::Room r;
  r.name = "r";
  r.format = 3;
  r.physics = true;
  r.gravityY = 9.8f;
  r.pixelsToMetres = 0.5f;
  r.backgrounds = {{true, false, 2, 3, 4, false, true, 5, 6, true}};
  gamedata::RoomTile t{1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 0x11223344};
  r.tiles = {t};
  gamedata::RoomLayer l;
  l.name = "L";
  l.id = 4;
  l.type = 2;
  l.depth = 100;
  l.x = 1;
  l.y = 2;
  l.hspeed = 3;
  l.vspeed = 4;
  l.visible = false;
  l.effectType = "glow";
  l.effectEnabled = false;
  l.params = {{1, "colour", "#FF0000FF"}};
  l.instances = {100001, 100002};
  gamedata::RoomLayer b;
  b.id = 5;
  b.type = 1;
  b.background = {true, true, 3, true, true, true, 0x80000000, 1, 2, 1};
  gamedata::RoomLayer a;
  a.name = "A";
  a.id = 6;
  a.type = 3;
  a.tiles = {gamedata::RoomTile{1, 2, 3, 4, 5, 6, 7}};
  a.sprites = {{"s", 1, 2, 3, 4, 5, 6, 7, 1, 8, 9}};
  gamedata::LayerSprite seq;
  seq.index = 2;
  seq.frame = 1.5f;
  a.sequences = {seq};
  gamedata::LayerParticle particle;
  particle.name = "p";
  particle.asset = 3;
  particle.x = 4;
  particle.y = 5;
  particle.angle = 6;
  a.particles = {particle};
  gamedata::RoomLayer m;
  m.name = "M";
  m.id = 7;
  m.type = 4;
  m.tileset = 1;
  m.tilemapWidth = 2;
  m.tilemapHeight = 1;
  m.cells = {10, 20};
  r.layers = {l, b, a, m};
  r.sequences = {4, 5};
  g.rooms = {r};
  GameData parsed = GameData_Minimal(17);
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription(text, &parsed, &error)) << error;
  EXPECT_EQ(gamedata::Write(parsed), gamedata::Write(g));

  for (const char* bad : {"layer L 1 instances 0\n", "room r\nlayerinstances 1\n",
                          "room r\nlayer L 1 tilemap 0\nlayerinstances 1\n", "room r\nlayer L 1 assets 0 what\n",
                          "room r\nlayer L 1 assets 0\nlayersprite s 1 0\n"}) {
    GameData bad_g;
    EXPECT_FALSE(gamedata::ParseDescription(bad, &bad_g, &error)) << bad;
  }
}

TEST_F(WriterTest, ParticleAssetsInTextAreWrittenAsTheLibraryWritesThem) {
  const char* text =
      "partemitter em mode=1 number=5 region=2 area=10,20,30,40 shape=4 colours=1,2,3 additive=1 "
      "life=5,9 size=0.5,1,0,0 orientation=0,90,1,2 relative=1 death=7,-1 step=1,2\n"
      "partemitter -\n"
      "partsystem ps origin=3,-4 newestfirst emitters=1,0\n"
      "partsystem empty\n";
  auto bits = [](float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
  };
  // The defaults: enabled, a stream of one, no sprite, animated, white and opaque, life
  // 100, scale and size 1, gravity towards 270.
  std::vector<uint32_t> plain(47, 0);
  plain[0] = 1;
  plain[2] = 1;
  plain[10] = 0xFFFFFFFFu;
  plain[13] = 1;
  plain[16] = plain[17] = plain[18] = 0xFFFFFFFFu;
  plain[20] = plain[21] = bits(100);
  plain[22] = plain[23] = plain[24] = plain[25] = bits(1);
  plain[33] = bits(270);
  std::vector<uint32_t> em = plain;
  em[1] = 1;
  em[2] = 5;
  em[4] = 2;
  em[5] = bits(10), em[6] = bits(20), em[7] = bits(30), em[8] = bits(40);
  em[11] = 4;
  em[16] = 1, em[17] = 2, em[18] = 3;
  em[19] = 1;
  em[20] = bits(5), em[21] = bits(9);
  em[24] = bits(0.5f), em[25] = bits(1), em[26] = 0, em[27] = 0;
  em[38] = bits(0), em[39] = bits(90), em[40] = bits(1), em[41] = bits(2);
  em[42] = 1;
  em[43] = 7, em[44] = 0xFFFFFFFFu;
  em[45] = 1, em[46] = 2;
  GameData g = GameData_Minimal(17);
  g.particleEmitters = {{"em", em}, {"", plain}};
  g.particleSystems = {{"ps", 3, -4, 1, {1, 0}}, {"empty", 0, 0, 0, {}}};
  GameData parsed = GameData_Minimal(17);
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription(text, &parsed, &error)) << error;
  EXPECT_EQ(gamedata::Write(parsed), gamedata::Write(g));

  for (const char* bad : {"partemitter e what=1\n", "partemitter e area=1,2,3\n", "partemitter e life\n",
                          "partsystem s origin=1\n", "partsystem s oldest\n"}) {
    GameData bad_g;
    EXPECT_FALSE(gamedata::ParseDescription(bad, &bad_g, &error)) << bad;
  }
}

TEST_F(WriterTest, TileSetsAndFontsInTextAreWrittenAsTheLibraryWritesThem) {
  const char* text =
      "page 0 0 64 16 0 0 64 16 64 16 0\n"
      "tileset ts 0 16 16 border=1,2 columns=4 frames=2 count=2 frametime=500\n"
      "tileset bg 0 8 8 ids=7,8 count=2 version=1\n"
      "tileset -\n"
      "font fnt \"face\" 12 0 first=65 last=90 bold lineheight=14 ascender=3\n"
      "glyph 65 1 1 6 10 8\nglyph 66 9 1 6 10 8 1\n";
  GameData g = GameData_Minimal(17);
  gamedata::PageItem page;
  const int16_t fields[11] = {0, 0, 64, 16, 0, 0, 64, 16, 64, 16, 0};
  for (int i = 0; i < 11; ++i) page.fields[i] = fields[i];
  g.pages = {page};
  gamedata::Background ts;
  ts.name = "ts";
  ts.page = 0;
  ts.tileWidth = ts.tileHeight = 16;
  ts.borderX = 1, ts.borderY = 2, ts.columns = 4, ts.framesPerTile = 2, ts.tileCount = 2, ts.frameTime = 500;
  ts.tileIds = {0, 0, 1, 1};  // tile t in both of its frames
  gamedata::Background bg;
  bg.name = "bg";
  bg.page = 0;
  bg.tileWidth = bg.tileHeight = 8;
  bg.columns = 1, bg.tileCount = 2, bg.version = 1;
  bg.tileIds = {7, 8};
  gamedata::Background gap;
  gap.present = false;
  g.backgrounds = {ts, bg, gap};
  gamedata::Font font;
  font.name = "fnt";
  font.face = "face";
  font.size = 12;
  font.page = 0;
  font.packed = 65;
  font.last = 90;
  font.bold = true;
  font.lineHeight = 14;
  font.ascender = 3;
  gamedata::FontGlyph a;
  a.ch = 65, a.x = 1, a.y = 1, a.w = 6, a.h = 10, a.shift = 8;
  gamedata::FontGlyph b = a;
  b.ch = 66, b.x = 9, b.offset = 1;
  font.glyphs = {a, b};
  g.fonts = {font};
  GameData parsed = GameData_Minimal(17);
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription(text, &parsed, &error)) << error;
  EXPECT_EQ(gamedata::Write(parsed), gamedata::Write(g));
  for (const char* bad : {"glyph 65 0 0 1 1 1\n", "tileset t 0 16 16 border=1\n", "font f x 1 0 wide\n"}) {
    GameData bad_g;
    EXPECT_FALSE(gamedata::ParseDescription(bad, &bad_g, &error)) << bad;
  }
}

TEST_F(WriterTest, DamageIsWrittenExactlyWhereAsked) {
  GameData g = GameData_Minimal(17);
  g.code = {{"c", GameData_Words({0, 0xA0000000, 0, 0xA0000000})}};
  g.variables = {{"hp", -1, 0, {{0, 0}, {0, 8}}, true, 4, std::nullopt}};
  g.strings = {"abc"};
  std::vector<uint8_t> sound = gamedata::Write(g);

  g.damage.formSizeDelta = -1;
  g.damage.pastEndTag = "STRG";
  g.damage.pastEndBy = 3;
  g.damage.patches = {{"VARI", 12, 0xDEADBEEF}};
  std::vector<uint8_t> bad = gamedata::Write(g);
  ASSERT_EQ(bad.size(), sound.size());
  EXPECT_EQ(gamedata::GetU32(bad, 4), (uint32_t)bad.size() - 9);
  uint32_t strgSize = 0;
  uint32_t strg = gamedata::FindChunk(sound, "STRG", &strgSize);
  EXPECT_EQ(gamedata::GetU32(bad, strg - 4), strgSize + 3);
  EXPECT_EQ(gamedata::GetU32(bad, gamedata::FindChunk(sound, "VARI") + 12), 0xDEADBEEFu);

  // The looping chain: count 2 + 4, the last distance points back at the first.
  uint32_t vari = gamedata::FindChunk(sound, "VARI");
  EXPECT_EQ(gamedata::GetU32(sound, vari + 24), 6u);
  uint32_t first = gamedata::GetU32(sound, vari + 28);
  EXPECT_EQ(gamedata::GetU32(sound, first + 4), 0xA0000000u | 8u);
  EXPECT_EQ(gamedata::GetU32(sound, first + 12), 0xA0000000u | (uint32_t)(-8 & 0x0FFFFFFF));

  // What cannot be written is refused.
  GameData wrong = GameData_Minimal(17);
  wrong.code = {{"c", GameData_Words({0})}};
  wrong.variables = {{"hp", -1, 0, {{0, 0}}, false, 0, std::nullopt}};  // operand past the code
  EXPECT_THROW(gamedata::Write(wrong), std::runtime_error);
  wrong.variables[0].refs = {{3, 0}};
  EXPECT_THROW(gamedata::Write(wrong), std::runtime_error);
  wrong.variables.clear();
  wrong.order = {"GEN8", "NOPE"};
  EXPECT_THROW(gamedata::Write(wrong), std::runtime_error);
}

#ifdef KW_GAMEDATA_EXE
TEST_F(WriterTest, TheCommandWritesTheDescribedFile) {
  std::string description = WriteText("game.txt", kDescription);
  std::string out = Dir() + "/game.win";
  std::string cmd = std::string(KW_GAMEDATA_EXE) + " " + description + " " + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(out, std::ios::binary);
  std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, gamedata::Write(DescribedInCode()));

  std::string bad = WriteText("bad.txt", "version 17\nvar hp -1 0 main@0\n");
  std::string err = Dir() + "/err.txt";
  cmd = std::string(KW_GAMEDATA_EXE) + " " + bad + " " + Dir() + "/bad.win 2>" + err;
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  std::ifstream errIn(err);
  std::stringstream text;
  text << errIn.rdbuf();
  EXPECT_NE(text.str().find("line 2: no code entry named 'main'"), std::string::npos) << text.str();
}
#endif

}  // namespace
