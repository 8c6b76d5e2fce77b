// The generated art in the game's data file: frames and glyph sheets packed into
// texture pages per texture group, sprites and fonts naming their page items, the
// generator's files checked against their lines, and the gamedata command copying the
// generated run-time files beside the data file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/gamedata/GameArt.h"
#include "tools/gamedata/GameBuild.h"
#include "tools/gamedata/ImageWriter.h"
#include "tools/gamedata/Manifest.h"

namespace {

namespace fs = std::filesystem;

const char* const kArt = R"(texturegroup 0 Default
texturegroup 1 Item
texturegroup 2 Battle
sprite 0 spr_a size=16x8 frames=3 origin=8,4 group=Default
sprite 2 spr_wide size=2100x10 frames=1 origin=0,0 group=Default
sprite 3 spr_icons size=32x32 frames=2 origin=16,16 group=Item
font 1 fnt_a size=12 group=Item
)";

const char* const kMetrics = "font 12 11 14 32 16\nglyph 32 0 0 0 14 4 0\nglyph 65 1 1 8 14 9 0\nglyph 66 11 1 7 14 8 1\n";

class GameArtTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kw_gameart_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  void Image(const std::string& file, int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0xFF);
    const std::vector<uint8_t> png = gamedata::EncodePNG(w, h, rgba);
    Write(dir / file, std::string(png.begin(), png.end()));
  }
  // The generator's folder for kArt.
  void Generate() {
    Image("sprites/spr_a.png", 48, 8);
    Image("sprites/spr_wide.png", 2100, 10);
    Image("sprites/spr_icons.png", 64, 32);
    Image("fonts/fnt_a.png", 32, 16);
    Write(dir / "fonts/fnt_a.txt", kMetrics);
  }
  static gamedata::Manifest ManifestOf(const std::string& text) {
    gamedata::Manifest m;
    std::string error;
    EXPECT_TRUE(gamedata::Manifest_Parse(text, "art.txt", &m, &error)) << error;
    EXPECT_TRUE(gamedata::Manifest_Check(m, &error)) << error;
    return m;
  }
  std::string Add(const std::string& text, gamedata::GameData* g) {
    std::string error;
    return gamedata::Game_AddArt(ManifestOf(text), dir.string(), g, &error) ? std::string() : error;
  }
};

TEST_F(GameArtTest, EachGroupsFramesArePackedIntoPagesOfItsOwn) {
  Generate();
  gamedata::GameData g;
  ASSERT_EQ(Add(kArt, &g), "");
  ASSERT_EQ(g.sprites.size(), 4u);
  EXPECT_FALSE(g.sprites[1].present);
  const gamedata::Sprite& a = g.sprites[0];
  EXPECT_EQ(a.name, "spr_a");
  EXPECT_EQ(a.width, 16);
  EXPECT_EQ(a.height, 8);
  EXPECT_EQ(a.xorigin, 8);
  EXPECT_EQ(a.yorigin, 4);
  EXPECT_EQ(a.bboxRight, 15);
  EXPECT_EQ(a.bboxBottom, 7);
  ASSERT_EQ(a.frames.size(), 3u);
  ASSERT_EQ(g.textureGroups.size(), 3u);
  EXPECT_EQ(g.textureGroups[2].name, "Battle");
  EXPECT_TRUE(g.textureGroups[2].textures.empty()) << "a group without art has no pages";
  EXPECT_EQ(g.textureGroups[0].sprites, (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(g.textureGroups[1].sprites, (std::vector<uint32_t>{3}));
  EXPECT_EQ(g.textureGroups[1].fonts, (std::vector<uint32_t>{1}));

  // Which group each page item's page is in.
  std::vector<int> groupOfPage(g.textures.size(), -1);
  for (size_t t = 0; t < g.textureGroups.size(); ++t) {
    for (uint32_t page : g.textureGroups[t].textures) groupOfPage[page] = int(t);
  }
  auto item = [&](int32_t i) { return g.pages.at(size_t(i)).fields; };
  for (int32_t i : a.frames) EXPECT_EQ(groupOfPage[size_t(item(i)[10])], 0);
  for (int32_t i : g.sprites[3].frames) EXPECT_EQ(groupOfPage[size_t(item(i)[10])], 1);
  ASSERT_EQ(g.fonts.size(), 2u);
  EXPECT_EQ(groupOfPage[size_t(item(g.fonts[1].page)[10])], 1);
  // The wide frame has a page of its own, exactly its size.
  const int16_t* wide = item(g.sprites[2].frames[0]);
  EXPECT_EQ(g.textures[size_t(wide[10])].width, 2100u);
  EXPECT_EQ(g.textures[size_t(wide[10])].height, 10u);

  // Every item inside its page, the whole frame untrimmed, two texels from every other.
  for (size_t i = 0; i < g.pages.size(); ++i) {
    const int16_t* p = g.pages[i].fields;
    const gamedata::Texture& t = g.textures[size_t(p[10])];
    EXPECT_TRUE(p[0] >= 0 && p[1] >= 0 && p[0] + p[2] <= int(t.width) && p[1] + p[3] <= int(t.height)) << i;
    EXPECT_EQ(p[4], 0);
    EXPECT_EQ(p[6], p[2]);
    EXPECT_EQ(p[8], p[2]);
    EXPECT_EQ(p[9], p[3]);
    for (size_t j = i + 1; j < g.pages.size(); ++j) {
      const int16_t* q = g.pages[j].fields;
      if (q[10] != p[10]) continue;
      const bool apart = p[0] + p[2] + 2 <= q[0] || q[0] + q[2] + 2 <= p[0] || p[1] + p[3] + 2 <= q[1] || q[1] + q[3] + 2 <= p[1];
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
  for (const gamedata::Texture& t : g.textures) EXPECT_EQ(std::string(t.blob.begin(), t.blob.begin() + 4), "fioq") << "the runner's qoif";

  const gamedata::Font& f = g.fonts[1];
  EXPECT_FALSE(g.fonts[0].present);
  EXPECT_EQ(f.name, "fnt_a");
  EXPECT_EQ(f.face, "DejaVu Sans");
  EXPECT_EQ(f.size, 12);
  EXPECT_EQ(f.lineHeight, 14);
  EXPECT_EQ(f.ascender, 11);
  EXPECT_EQ(f.packed & 0xFFFF, 32u);
  EXPECT_EQ(f.last, 66u);
  ASSERT_EQ(f.glyphs.size(), 3u);
  EXPECT_EQ(f.glyphs[2].ch, 'B');
  EXPECT_EQ(f.glyphs[2].x, 11);
  EXPECT_EQ(f.glyphs[2].offset, 1);
  EXPECT_NO_THROW(gamedata::Write(g));
}

TEST_F(GameArtTest, AMissingOrWrongImageNamesItsLine) {
  const struct {
    const char* file;
    std::string bytes;  // empty: removed
    const char* error;
  } cases[] = {
      {"sprites/spr_icons.png", "", "art.txt:6: spr_icons has no generated image"},
      {"sprites/spr_icons.png", "not a png", "art.txt:6: " /* path */},
      {"fonts/fnt_a.txt", "", "art.txt:7: fnt_a has no generated glyph sheet"},
      {"fonts/fnt_a.txt", "font 12 11 14 32 16\nglyph 65 30 1 8 14 9 0\n", "line 2: a glyph outside the sheet"},
      {"fonts/fnt_a.txt", "font 12 11 14 64 16\n", "is not the size its metrics give"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(dir);
    Generate();
    if (c.bytes.empty()) fs::remove(dir / c.file);
    else Write(dir / c.file, c.bytes);
    gamedata::GameData g;
    const std::string error = Add(kArt, &g);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // A strip of the wrong size.
  fs::remove_all(dir);
  Generate();
  Image("sprites/spr_a.png", 32, 8);
  gamedata::GameData g;
  EXPECT_NE(Add(kArt, &g).find("art.txt:4: " + (dir / "sprites/spr_a.png").string() + " is 32x8, not 3 frames of 16x8"),
            std::string::npos);
  Image("sprites/spr_a.png", 49, 8);  // refused before its texels are read
  EXPECT_NE(Add(kArt, &g).find("is not a PNG image of at most 3 frames of 16x8"), std::string::npos);
}

TEST(FontMetricsTest, AnythingButTheGeneratorsLinesIsRefused) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "no font line"},
      {"glyph 65 0 0 1 1 1 0\n", "line 1: unknown line 'glyph'"},
      {"font 12 11 14\n", "line 1: not a font line"},
      {"font 12 11 14 5000 16\n", "out of range"},
      {"font 12 11 14 32 16\nfont 12 11 14 32 16\n", "line 2: unknown line 'font'"},
      {"font 12 11 14 32 16\nglyph 65 0 0 1 1 1\n", "line 2: not a glyph line"},
      {"font 12 11 14 32 16\nglyph 65 0 0 1 1 1 0 9\n", "line 2: not a glyph line"},
      {"font 12 11 14 32 16\nglyph 70000 0 0 1 1 1 0\n", "above U+FFFF"},
      {"font 12 11 14 32 16\nglyph 65 -1 0 1 1 1 0\n", "outside the sheet"},
      {"font 12 11 14 32 16\nglyph 65 0 10 1 7 1 0\n", "outside the sheet"},
      {"font 12 11 14 32 16\nglyph 65 2147483647 0 1 1 1 0\n", "outside the sheet"},
      {"font 12 11 14 32 16\nglyph 66 0 0 1 1 1 0\nglyph 65 0 0 1 1 1 0\n", "line 3: glyphs out of character order"},
      {"font 12 11 14 32 16\nglyph 65 0 0 1 1 99999 0\n", "advance is out of range"},
  };
  for (const auto& c : cases) {
    gamedata::FontMetrics m;
    std::string error;
    EXPECT_FALSE(gamedata::FontMetrics_Parse(c.text, &m, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
}

#ifdef KW_GAMEDATA_EXE
TEST_F(GameArtTest, TheCommandCopiesTheGeneratedFilesBesideTheDataFile) {
  const fs::path manifest = dir / "assets" / "manifest", art = dir / "art", sounds = dir / "sounds";
  Write(manifest / "art.txt", "texturegroup 0 Default\nsprite 0 spr_a size=4x4 frames=1 origin=0,0 group=Default\n"
                              "file Anim/walk.png frames=2 size=4x4\nfile Fonts/face.ttf ttf=DejaVuSans\nfile Data/empty.txt\n");
  Write(dir / "dump.txt", "");
  fs::create_directories(sounds);
  std::vector<uint8_t> rgba(16 * 4, 0xFF);
  const std::vector<uint8_t> png = gamedata::EncodePNG(4, 4, rgba);
  Write(art / "sprites/spr_a.png", std::string(png.begin(), png.end()));
  Write(art / "files/Anim/walk.png", "strip");
  Write(art / "files/Fonts/face.ttf", "face");
  const fs::path data = dir / "game" / "data.win";
  fs::create_directories(data.parent_path());
  const std::string cmd = std::string(KW_GAMEDATA_EXE) + " --game " + manifest.string() + " " + (dir / "dump.txt").string() +
                          " " + data.string() + " " + sounds.string() + " " + art.string() + " 2>" + (dir / "err.txt").string();
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  EXPECT_EQ(read(data.parent_path() / "Anim/walk.png"), "strip");
  EXPECT_EQ(read(data.parent_path() / "Fonts/face.ttf"), "face");
  EXPECT_EQ(read(data.parent_path() / "Data/empty.txt"), "");
  const std::string written = read(data);
  const std::vector<uint8_t> file(written.begin(), written.end());
  EXPECT_NE(gamedata::FindChunk(file, "SPRT"), 0u);
  EXPECT_NE(gamedata::FindChunk(file, "TXTR"), 0u);
  EXPECT_NE(gamedata::FindChunk(file, "TGIN"), 0u);

  fs::remove(art / "files/Anim/walk.png");
  status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_NE(read(dir / "err.txt").find("art.txt:3: Anim/walk.png was not generated"), std::string::npos) << read(dir / "err.txt");
  EXPECT_EQ(read(data), written) << "the last good data file stays";
}
#endif

}  // namespace
