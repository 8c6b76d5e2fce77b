// The placeholder drawing: strips of frames with the name's colour, border, origin
// cross, frame number and name; the indexed PNG; and fonts rasterised from DejaVu.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tools/assetgen/Art.h"
#include "tools/gamedata/GameArt.h"

namespace {

using assetgen::Image;

class ArtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(face.Open(assetgen::Art_DejaVuFile("DejaVuSans", false), &error)) << error;
  }
  static uint8_t At(const Image& img, int x, int y) { return img.pixels[size_t(y) * size_t(img.width) + size_t(x)]; }
  static uint32_t Colour(const Image& img, int x, int y) { return img.palette[At(img, x, y)]; }
  // Pixels of text (palette entries past the frame's four) in a rectangle.
  static int Ink(const Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(img, x, y) >= 4;
    return n;
  }
  assetgen::TextFace face;
};

TEST_F(ArtTest, AStripIsItsFramesSideBySideInTheNamesColour) {
  const Image img = assetgen::Art_Strip("spr_thing", 64, 48, 3, 20, 30, &face);
  ASSERT_EQ(img.width, 192);
  ASSERT_EQ(img.height, 48);
  const uint32_t fill = assetgen::Art_NameColour("spr_thing");
  EXPECT_EQ(fill >> 24, 0xFFu) << "opaque";
  for (int f = 0; f < 3; ++f) {
    const int x = f * 64;
    EXPECT_EQ(Colour(img, x, 0) >> 24, 0u) << "rounded corner";
    EXPECT_EQ(Colour(img, x + 63, 47) >> 24, 0u);
    EXPECT_NE(Colour(img, x + 32, 0), fill) << "border";
    EXPECT_EQ(Colour(img, x + 32, 0) >> 24, 0xFFu);
    EXPECT_EQ(Colour(img, x + 50, 40), fill);
    EXPECT_EQ(Colour(img, x + 20, 30), 0xFFFFFFFFu) << "origin cross";
    EXPECT_EQ(Colour(img, x + 24, 30), 0xFFFFFFFFu);
    EXPECT_EQ(Colour(img, x + 20, 26), 0xFFFFFFFFu);
  }
  // The frames differ in their numbers only (top-left), not elsewhere.
  int differ = 0, differOutside = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool d = At(img, x, y) != At(img, 64 + x, y);
      differ += d;
      differOutside += d && (x > 24 || y > 16);
    }
  }
  EXPECT_GT(differ, 0);
  EXPECT_EQ(differOutside, 0);
  // The same line always draws the same; another name another colour.
  const Image again = assetgen::Art_Strip("spr_thing", 64, 48, 3, 20, 30, &face);
  EXPECT_EQ(again.pixels, img.pixels);
  EXPECT_EQ(again.palette, img.palette);
  EXPECT_NE(assetgen::Art_NameColour("spr_other"), fill);
}

TEST_F(ArtTest, TheNameWhereItFitsAndTheCrossWhereTheOriginIsInside) {
  const struct {
    const char* name;
    int w, h, ox, oy;
    bool nameDrawn, cross;
  } cases[] = {
      {"spr_placeholder", 64, 64, 32, 32, true, true},
      {"spr_placeholder", 20, 64, 10, 32, false, true},  // too narrow for the name
      {"a_rather_long_sprite_name", 400, 100, -5, 50, true, false},
      {"spr_tiny", 8, 8, 100, 100, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    const Image img = assetgen::Art_Strip(c.name, c.w, c.h, 1, c.ox, c.oy, &face);
    // The name lies under the number's line.
    EXPECT_EQ(Ink(img, 0, c.h / 3, c.w, c.h) > 0, c.nameDrawn);
    const bool crossed = std::any_of(img.pixels.begin(), img.pixels.end(), [](uint8_t p) { return p == 3; });
    EXPECT_EQ(crossed, c.cross);
  }
}

TEST_F(ArtTest, ThePNGReadsBackAsTheStrip) {
  const Image img = assetgen::Art_Strip("spr_png", 30, 20, 2, 15, 10, &face);
  const std::vector<uint8_t> png = assetgen::Art_EncodePNG(img);
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(gamedata::DecodePNG(png, 4096, &w, &h, &rgba));
  ASSERT_EQ(w, 60);
  ASSERT_EQ(h, 20);
  int wrong = 0;
  for (int i = 0; i < w * h; ++i) {
    const uint32_t c = img.palette[img.pixels[size_t(i)]];
    for (int k = 0; k < 4; ++k) wrong += rgba[size_t(i) * 4 + size_t(k)] != ((c >> (8 * k)) & 0xFF);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(gamedata::DecodePNG(png, 40, &w, &h, &rgba)) << "wider than allowed";
  EXPECT_FALSE(gamedata::DecodePNG(std::vector<uint8_t>(png.begin(), png.begin() + 40), 4096, &w, &h, &rgba));
}

TEST_F(ArtTest, AFontSheetHoldsEveryGlyphInItsOwnCell) {
  assetgen::FontSheet sheet;
  std::string error;
  ASSERT_TRUE(assetgen::Art_RasteriseFont(assetgen::Art_DejaVuFile("DejaVuSans", true), 24, &sheet, &error)) << error;
  const gamedata::FontMetrics& m = sheet.metrics;
  EXPECT_EQ(m.size, 24);
  EXPECT_GT(m.lineHeight, 24);
  EXPECT_GT(m.ascender, 15);
  ASSERT_EQ(sheet.rgba.size(), size_t(m.width) * size_t(m.height) * 4);
  std::set<uint32_t> chars;
  for (const gamedata::FontGlyphCell& g : m.glyphs) chars.insert(g.ch);
  for (uint32_t ch : {32u, 65u, 126u, 0xE9u, 0x25AFu}) EXPECT_TRUE(chars.count(ch)) << ch;
  // Cells inside the sheet, a line high, two texels apart; every visible glyph has ink.
  for (size_t i = 0; i < m.glyphs.size(); ++i) {
    const gamedata::FontGlyphCell& a = m.glyphs[i];
    EXPECT_GT(a.shift, 0) << a.ch;
    if (a.w == 0) continue;
    EXPECT_EQ(a.h, m.lineHeight);
    EXPECT_TRUE(a.x >= 1 && a.y >= 1 && a.x + a.w + 1 <= m.width && a.y + a.h + 1 <= m.height) << a.ch;
    int ink = 0;
    for (int y = a.y; y < a.y + a.h; ++y)
      for (int x = a.x; x < a.x + a.w; ++x) ink += sheet.rgba[(size_t(y) * size_t(m.width) + size_t(x)) * 4 + 3] > 0;
    EXPECT_GT(ink, 0) << a.ch;
    for (size_t j = i + 1; j < m.glyphs.size(); ++j) {
      const gamedata::FontGlyphCell& b = m.glyphs[j];
      if (b.w == 0) continue;
      const bool apart = a.x + a.w + 2 <= b.x || b.x + b.w + 2 <= a.x || a.y + a.h + 2 <= b.y || b.y + b.h + 2 <= a.y;
      EXPECT_TRUE(apart) << a.ch << " and " << b.ch;
    }
  }
  // The metrics file reads back as written.
  gamedata::FontMetrics back;
  ASSERT_TRUE(gamedata::FontMetrics_Parse(gamedata::FontMetrics_Text(m), &back, &error)) << error;
  EXPECT_EQ(back.glyphs.size(), m.glyphs.size());
  EXPECT_EQ(gamedata::FontMetrics_Text(back), gamedata::FontMetrics_Text(m));

  EXPECT_FALSE(assetgen::Art_RasteriseFont("/nonexistent.ttf", 16, &sheet, &error));
  EXPECT_FALSE(assetgen::Art_RasteriseFont(assetgen::Art_DejaVuFile("DejaVuSans", false), 500, &sheet, &error));
  EXPECT_EQ(assetgen::Art_DejaVuFile("Comic", false), "");
}

}  // namespace
