// The assetgen program: the files of every sprite, strip, TrueType copy and font, kept
// as a cache that a later run remakes only where a line changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/GeneratorRun.h"
#include "tools/gamedata/GameArt.h"

#ifdef KW_ASSETGEN_EXE
namespace {

namespace fs = std::filesystem;

class AssetgenCommandTest : public kwtest::GeneratorRun {
 protected:
  AssetgenCommandTest() : GeneratorRun(KW_ASSETGEN_EXE, "assetgen", "art", "art.txt") {}
  // The size of a PNG file's image; 0 x 0 when it is none.
  static std::pair<int, int> PngSize(const fs::path& path) {
    const std::string bytes = Read(path);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!gamedata::DecodePNG(std::vector<uint8_t>(bytes.begin(), bytes.end()), 1 << 16, &w, &h, &rgba)) return {0, 0};
    return {w, h};
  }
};

const char* const kArt = R"(texturegroup 0 Default
sprite 0 spr_a size=16x8 frames=3 origin=8,4 group=Default
sprite 1 spr_b size=32x32 frames=1 origin=0,0 group=Default
font 0 fnt_a size=12
file Anim/walk.png frames=4 size=20x30 origin=10,25
file Fonts/face.ttf ttf=DejaVuSans
file Data/sheet.txt
)";

TEST_F(AssetgenCommandTest, WritesEveryFileAndRemakesOnlyChangedLines) {
  WriteManifest(kArt);
  std::string err;
  ASSERT_EQ(Run(&err), 0) << err;
  EXPECT_EQ(PngSize(out / "sprites/spr_a.png"), std::make_pair(48, 8));
  EXPECT_EQ(PngSize(out / "sprites/spr_b.png"), std::make_pair(32, 32));
  EXPECT_EQ(PngSize(out / "files/Anim/walk.png"), std::make_pair(80, 30));
  EXPECT_EQ(Read(out / "files/Fonts/face.ttf").substr(0, 4), std::string("\0\1\0\0", 4));
  EXPECT_FALSE(fs::exists(out / "files/Data/sheet.txt")) << "a placeholder file is not drawn";
  gamedata::FontMetrics font;
  ASSERT_TRUE(gamedata::FontMetrics_Parse(Read(out / "fonts/fnt_a.txt"), &font, &err)) << err;
  EXPECT_EQ(font.size, 12);
  EXPECT_EQ(PngSize(out / "fonts/fnt_a.png"), std::make_pair(font.width, font.height));

  // Unchanged lines; a change of texture group or a comment does not redraw.
  auto before = Age();
  WriteManifest(std::string(kArt) + "# a comment\ntexturegroup 1 Item\n");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Rewritten(before), std::vector<std::string>{});

  // A new size remakes that sprite alone (and the index); a line taken out takes its
  // file with it, and a file the generator did not write stays.
  std::ofstream(out / "sprites/mine.txt") << "kept";
  WriteManifest("texturegroup 0 Default\nsprite 0 spr_a size=16x8 frames=3 origin=8,4 group=Default\n"
                "sprite 1 spr_b size=40x32 frames=1 origin=0,0 group=Default\nfont 0 fnt_a size=12\n"
                "file Fonts/face.ttf ttf=DejaVuSans\n");
  before = Age();
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Rewritten(before), (std::vector<std::string>{"assetgen.index", "sprites/spr_b.png"}));
  EXPECT_EQ(PngSize(out / "sprites/spr_b.png"), std::make_pair(40, 32));
  EXPECT_FALSE(fs::exists(out / "files/Anim/walk.png"));
  EXPECT_TRUE(fs::exists(out / "sprites/mine.txt"));

  // A lost or damaged file is made again.
  fs::remove(out / "sprites/spr_a.png");
  std::ofstream(out / "fonts/fnt_a.txt") << "font";
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(PngSize(out / "sprites/spr_a.png"), std::make_pair(48, 8));
  EXPECT_TRUE(gamedata::FontMetrics_Parse(Read(out / "fonts/fnt_a.txt"), &font, &err)) << err;
}

TEST_F(AssetgenCommandTest, ADamagedIndexRemovesNothingOutsideTheFolder) {
  WriteManifest("texturegroup 0 Default\nsprite 0 spr_a size=8x8 frames=1 origin=0,0 group=Default\n");
  ASSERT_EQ(Run(), 0);
  std::ofstream(dir / "victim.txt") << "keep me";
  std::ofstream(out / "assetgen.index", std::ios::app)
      << "../victim.txt 0000000000000001 7\n" << (dir / "victim.txt").string() << " 0000000000000001 7\nsprites/../../victim.txt 01 7\n"
      << "garbage line\n";
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Read(dir / "victim.txt"), "keep me");
  EXPECT_TRUE(fs::exists(out / "sprites/spr_a.png"));
}

TEST_F(AssetgenCommandTest, ALineItCannotDrawIsNamed) {
  WriteManifest("texturegroup 0 Default\nfont 0 fnt_a face=Comic size=12\n");
  std::string err;
  EXPECT_EQ(Run(&err), 1);
  EXPECT_NE(err.find("art.txt:2: the face 'Comic' is not a DejaVu face"), std::string::npos) << err;
  WriteManifest("texturegroup 0 Default\nsprite 0 spr_a size=8x8 frames=0 origin=0,0 group=Default\n");
  EXPECT_EQ(Run(&err), 1);
  EXPECT_NE(err.find("art.txt:2: a sprite has at least one frame"), std::string::npos) << err;
}

}  // namespace
#endif
