// The background table read from the game data file: tile-set words by format and
// version, sizes from the page entry, empty slots, names, damaged entries; the table's
// own operations and the record's texture preparation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Background/Background.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Texture.h"
#include "fixtures/GameDataFixture.h"

namespace {

class BackgroundTest : public GameFileFixture {
 protected:
  gamedata::GameData g = GameData_Minimal();
  std::vector<uint8_t> file;
  void SetUp() override {
    GameFileFixture::SetUp();
    // Trimmed on the page to 10 x 4, the whole image 64 x 32.
    gamedata::PageItem p;
    const int16_t f[11] = {0, 0, 10, 4, 2, 3, 10, 4, 64, 32, 0};
    std::memcpy(p.fields, f, sizeof f);
    g.pages.push_back(p);
  }
  bool Load() {
    file = gamedata::Write(g);
    return PrePass(file) && MainPass();
  }
  static gamedata::Background Tileset(const char* name) {
    gamedata::Background b;
    b.name = name;
    b.page = 0;
    b.tileWidth = 16, b.tileHeight = 8, b.borderX = 2, b.borderY = 1, b.columns = 4;
    b.framesPerTile = 2, b.tileCount = 3, b.frameTime = 0x100000002ull;
    b.tileIds = {0, 1, 2, 3, 4, 5};
    return b;
  }
};

TEST_F(BackgroundTest, TileSetsReadTheirGridOnlyWhenTheFormatAndVersionAllowIt) {
  gamedata::Background v2 = Tileset("ts_v2");
  gamedata::Background v1 = Tileset("ts_v1");
  v1.version = 1;
  gamedata::Background plain;
  plain.name = "bg_plain";
  plain.transparent = plain.preload = true;
  g.backgrounds = {v2, v1, {}, plain};
  g.backgrounds[2].present = false;
  ASSERT_TRUE(Load());
  ASSERT_EQ(g_Backgrounds.count, 4);
  const CBackground* b = Background_Data(0);
  ASSERT_NE(b, nullptr);
  // The size is the whole image's, not the part on the page.
  EXPECT_EQ(b->width, 64);
  EXPECT_EQ(b->height, 32);
  EXPECT_EQ(b->tileWidth, 16);
  EXPECT_EQ(b->tileHeight, 8);
  EXPECT_EQ(b->borderX, 2);
  EXPECT_EQ(b->borderY, 1);
  EXPECT_EQ(b->columns, 4);
  EXPECT_EQ(b->framesPerTile, 2);
  EXPECT_EQ(b->tileCount, 3);
  EXPECT_EQ(b->frameTime, 0x100000002ll);
  ASSERT_NE(b->tileIds, nullptr);
  EXPECT_EQ(b->TileId(5), 5u);
  EXPECT_EQ(b->TileId(6), 0u);
  EXPECT_EQ(b->texture, -1);
  EXPECT_EQ(Background_Data(1)->tileCount, 0);
  EXPECT_EQ(Background_Data(1)->tileWidth, 0);
  EXPECT_FALSE(Background_Exists(2));
  EXPECT_EQ(Background_Data(3)->width, 0);
  EXPECT_EQ(Background_Data(3)->transparent, 1);
  EXPECT_EQ(Background_GetName(0), std::string("ts_v2"));
  EXPECT_EQ(Background_GetName(2), std::string("<undefined>"));
  EXPECT_EQ(Background_GetName(4), std::string("<undefined>"));
  int64_t micros = 0;
  int frames = 0;
  EXPECT_TRUE(Background_GetTileAnimation(0, &micros, &frames));
  EXPECT_EQ(frames, 2);
  EXPECT_FALSE(Background_GetTileAnimation(2, &micros, &frames));
}

TEST_F(BackgroundTest, TheOlderFormatReadsNoTileWords) {
  g.header.major = 1;
  gamedata::Background b;
  b.name = "bg_old";
  b.page = 0;
  b.tileset = false;
  g.backgrounds = {b};
  ASSERT_TRUE(Load());
  ASSERT_TRUE(Background_Exists(0));
  EXPECT_EQ(Background_Data(0)->tileCount, 0);
  EXPECT_EQ(Background_Data(0)->width, 64);
}

TEST_F(BackgroundTest, LookupsAndClearing) {
  Background_ClearTable();  // never filled: nothing happens
  EXPECT_FALSE(Background_Exists(0));
  gamedata::Background a = Tileset("dup"), b = Tileset("dup"), hole = Tileset("gone");
  hole.present = false;
  g.backgrounds = {hole, a, b};
  ASSERT_TRUE(Load());
  EXPECT_EQ(Background_FindByName("dup"), 1);
  EXPECT_EQ(Background_FindByName("Dup"), -1);
  EXPECT_EQ(Background_FindByName("gone"), -1);
  EXPECT_EQ(Background_Data(-1), nullptr);
  EXPECT_EQ(Background_Data(3), nullptr);
  EXPECT_FALSE(Background_Exists(3));
  Background_ClearTable();
  EXPECT_FALSE(Background_Exists(1));
  EXPECT_EQ(g_Backgrounds.count, 0);
}

TEST_F(BackgroundTest, DamagedEntriesEndTheLoadWithAClearError) {
  // Entry words: name 0, page entry 16, tile count 48, frames per tile 44.
  struct Case {
    const char* name;
    uint32_t at;
    uint32_t value;
  } cases[] = {
      {"a name outside the file", 0, 0x7FFFFFF0},
      {"a page entry outside the file", 16, 0x7FFFFFF0},
      {"a page entry at an odd offset", 16, 9},
      {"more tile ids than the chunk holds", 48, 0x10000},
      {"a tile count product past 32 bits", 44, 0x7FFFFFFF},
      {"a tile count that is negative as signed", 48, 0x80000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.backgrounds = {Tileset("ts")};
    file = gamedata::Write(g);
    const uint32_t entry = gamedata::GetU32(file, gamedata::FindChunk(file, "BGND") + 4);
    gamedata::PutU32(file, entry + c.at, c.value);
    ASSERT_TRUE(PrePass(file));
    EXPECT_FALSE(MainPass());
    EXPECT_NE(std::string(g_GameFile.errorText).find("Damaged game data file"), std::string::npos)
        << g_GameFile.errorText;
    g_GameFile.exitCode = 0;
  }
}

TEST_F(BackgroundTest, PreparingTexturesKeepsFilePageEntriesAndMakesOwnForBitmaps) {
  g.backgrounds = {Tileset("ts")};
  ASSERT_TRUE(Load());
  CBackground* fromFile = Background_Data(0);
  TPE* read = fromFile->tpe;
  CBackground own;
  own.bitmap = new CBitmap32(20, 10, 0);
  own.MakeTPE();
  ASSERT_NE(own.tpe, nullptr);
  EXPECT_TRUE(own.tpeOwned);
  EXPECT_EQ(own.tpe->fullWidth, 20);
  EXPECT_EQ(own.tpe->cropHeight, 10);
  Background_InitTextures();
  EXPECT_EQ(fromFile->texture, -1);
  EXPECT_EQ(fromFile->tpe, read);
  EXPECT_EQ(Background_GetTPE(0), read);
  EXPECT_EQ(fromFile->GetTexture(), (int64_t)(intptr_t)read);
}

}  // namespace
