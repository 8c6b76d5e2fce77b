// The stored image decoders: the qoif operation stream and its qoz2 packing, PNG of every
// layout libpng reads (always 8-bit RGBA out), the global texture scale's halving, GIF
// transparency and clipping, JPEG components, "RAW " lengths, and PNG writing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Run/GameFile.h"
#include "Platform/MemoryManager.h"
#include "fixtures/RunnerTest.h"
#include "fixtures/SaveArea.h"
#include "tools/gamedata/ImageWriter.h"

namespace {
using Texels = std::vector<uint8_t>;

class TextureImageTest : public kwtest::RunnerTest {};

// The decoded texels (empty when the decoder gave none) and their size.
struct Decoded {
  Texels texels;
  int w = -1, h = -1;
};
template <typename F>
Decoded Take(F&& decode) {
  Decoded d;
  if (uint8_t* t = decode(&d.w, &d.h)) {
    d.texels.assign(t, t + size_t(d.w) * d.h * 4);
    MemFree(t);
  }
  return d;
}
Decoded Qoi(const Texels& blob) {
  return Take([&](int* w, int* h) { return TextureImage::DecodeQOI(blob.data(), int(blob.size()), w, h); });
}
Decoded Png(const Texels& blob) {
  return Take([&](int* w, int* h) { return ReadPNG(blob.data(), int(blob.size()), w, h); });
}
Decoded Gif(const Texels& blob) {
  return Take([&](int* w, int* h) { return ReadGIF(blob.data(), int(blob.size()), w, h, true); });
}
Decoded Jpeg(const Texels& blob) {
  return Take([&](int* w, int* h) { return ReadJPEG(blob.data(), int(blob.size()), w, h); });
}

// A qoif blob of the given size whose operation stream is `ops`.
Texels QoifOf(int w, int h, Texels ops) {
  Texels b = {0x66, 0x69, 0x6F, 0x71, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0, 0, 0, 0};
  b.insert(b.end(), ops.begin(), ops.end());
  return b;
}

Texels Pattern(int w, int h) {
  Texels t(size_t(w) * h * 4);
  for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t((i * 73) ^ (i >> 5));
  return t;
}
}  // namespace

TEST_F(TextureImageTest, TheQoifOperationsEmitAndStoreAsTheFormatSays) {
  struct Case {
    const char* name;
    int w;
    Texels ops;
    Texels expected;  // every texel, RGBA
  } cases[] = {
      // A run first repeats the starting texel.
      {"run first", 2, {0x41}, {0, 0, 0, 255, 0, 0, 0, 255}},
      // 0xF0 sets nothing, emits and stores the current texel: index 63 ^ ... = (0^0^0^255)&63 = 63.
      {"explicit with no flags stores", 2, {0xF0, 0x3F}, {0, 0, 0, 255, 0, 0, 0, 255}},
      {"explicit channels", 1, {0xFA, 10, 30}, {10, 0, 30, 255}},
      // Two's-complement 2-bit differences: 10 11 00 00 is R -1 alone.
      {"small difference R -1", 1, {0xB0}, {255, 0, 0, 255}},
      {"small difference R -2", 1, {0xA0}, {254, 0, 0, 255}},
      {"small difference all -1", 1, {0xBF}, {255, 255, 255, 255}},
      {"medium difference", 1, {0xC0 | 5, 0x7F}, {5, 7, 255, 255}},  // R +5, G +7, B -1
      {"large difference", 1, {0xE0 | 0x0F, 0x80 | (3 << 2) | 0x1, 0xE0 | 0x1F}, {255, 3, 15, 254}},
      // The run does not store: index 63 still holds the zero texel.
      {"index after a run", 2, {0x40, 0x3F}, {0, 0, 0, 255, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int h = int(c.expected.size() / 4) / c.w;
    Decoded d = Qoi(QoifOf(c.w, h, c.ops));
    EXPECT_EQ(d.w, c.w);
    EXPECT_EQ(d.texels, c.expected);
  }
  // 0x40 emits one texel, 0x60 0x00 thirty-three.
  Decoded one = Qoi(QoifOf(1, 1, {0x40}));
  EXPECT_EQ(one.texels.size(), 4u);
  EXPECT_EQ(Qoi(QoifOf(33, 1, {0x60, 0x00})).texels.size(), 33u * 4);
  EXPECT_TRUE(Qoi(QoifOf(34, 1, {0x60, 0x00})).texels.empty()) << "one texel short";
}

TEST_F(TextureImageTest, DamagedQoifAndQoz2BlobsGiveNothingAndRunsStopAtTheLastTexel) {
  Texels image = Pattern(9, 7);
  Texels qoif = gamedata::EncodeQOIF(9, 7, image);
  Texels qoz2 = gamedata::EncodeQOZ2(9, 7, image);
  EXPECT_EQ(Qoi(qoif).texels, image);
  EXPECT_EQ(Qoi(qoz2).texels, image);
  EXPECT_EQ(Qoi(qoz2).w, 9);
  // A run longer than the image fills it and stops.
  EXPECT_EQ(Qoi(QoifOf(2, 2, {0x7F, 0xFF})).texels.size(), 16u);

  struct Case {
    const char* name;
    Texels blob;
  } cases[] = {
      {"short", Texels(qoif.begin(), qoif.begin() + 11)},
      {"cut stream", Texels(qoif.begin(), qoif.end() - 3)},
      {"zero width", QoifOf(0, 4, {0x43})},
      {"wrong magic", [&] { Texels b = qoif; b[0] = 'x'; return b; }()},
      // The outer header sizes the output: an inner image of another size is refused
      // instead of being decoded past the buffer.
      {"qoz2 larger inside", [&] {
         Texels b = gamedata::EncodeQOZ2(9, 7, image);
         b[4] = 2;
         return b;
       }()},
      {"qoz2 stated size past what a qoif can need", [&] { Texels b = qoz2; b[11] = 0x7F; return b; }()},
      {"qoz2 cut stream", Texels(qoz2.begin(), qoz2.end() - 5)},
  };
  for (const Case& c : cases) EXPECT_TRUE(Qoi(c.blob).texels.empty()) << c.name;
}

TEST_F(TextureImageTest, EveryPngLayoutDecodesToEightBitRgba) {
  const int w = 5, h = 3;
  Texels image = Pattern(w, h);
  struct Case {
    const char* name;
    int colourType, depth;
  } cases[] = {{"rgba", 6, 8}, {"rgba 16-bit", 6, 16}, {"rgb", 2, 8}, {"rgb 16-bit", 2, 16},
               {"grey", 0, 8}, {"grey 2-bit", 0, 2},  {"grey 1-bit", 0, 1}, {"grey 16-bit", 0, 16},
               {"grey alpha", 4, 8}, {"palette", 3, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texels source = image;
    if (c.colourType == 3) source = Texels(source.size(), 0), source[0] = 200, source[7] = 90;
    Decoded d = Png(gamedata::EncodePNG(w, h, source, c.colourType, c.depth));
    ASSERT_EQ(d.w, w);
    ASSERT_EQ(d.texels.size(), size_t(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
      const uint8_t* s = &source[size_t(i) * 4];
      const uint8_t* t = &d.texels[size_t(i) * 4];
      const bool grey = c.colourType == 0 || c.colourType == 4;
      const int r = c.depth < 8 ? (s[0] >> (8 - c.depth)) * 255 / ((1 << c.depth) - 1) : s[0];
      EXPECT_EQ(t[0], r) << i;
      EXPECT_EQ(t[1], grey ? r : s[1]) << i;
      EXPECT_EQ(t[2], grey ? r : s[2]) << i;
      EXPECT_EQ(t[3], c.colourType == 6 || c.colourType == 4 || c.colourType == 3 ? s[3] : 255) << i;
    }
  }
  EXPECT_TRUE(Png({0x89, 'P', 'N', 'G'}).texels.empty());
  Texels cut = gamedata::EncodePNG(w, h, image);
  cut.resize(cut.size() - 20);
  EXPECT_TRUE(Png(cut).texels.empty());
}

TEST_F(TextureImageTest, TheGlobalScaleHalvesPngPagesWhileBothSidesAreTwoOrMore) {
  struct Case {
    int w, h, scale, expectW, expectH;
    bool allowed;
  } cases[] = {{100, 60, 4, 25, 15, true}, {3, 100, 4, 1, 50, true}, {100, 60, 4, 100, 60, false},
               {8, 8, 1, 8, 8, true}};
  for (const Case& c : cases) {
    TextureImage_SetGlobalScale(c.scale);
    Texels png = gamedata::EncodePNG(c.w, c.h, Texels(size_t(c.w) * c.h * 4, 0x80));
    int w = 0, h = 0;
    const uint8_t* t = ReadPNG_Buffered(png.data(), int(png.size()), &w, &h, c.allowed);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(w, c.expectW) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.expectH) << c.w << "x" << c.h;
    EXPECT_EQ(t[size_t(w) * h * 4 - 1], 0x80);
    ReadPNG_FreeContext();
  }
  // Halving averages 2 x 2 blocks.
  Texels quad = {0, 0, 0, 255, 100, 0, 0, 255, 0, 200, 0, 255, 0, 0, 40, 255};
  int w = 2, h = 2;
  TextureImage_Halve(quad.data(), &w, &h, 2);
  EXPECT_EQ(w, 1);
  EXPECT_EQ((Texels(quad.begin(), quad.begin() + 4)), (Texels{25, 50, 10, 255}));
}

TEST_F(TextureImageTest, GifTransparencyPaletteRangeAndImagesPastTheScreen) {
  // 3 x 3, index 5 transparent in the middle; colours 1 (red) and 2 (blue) around it.
  const Texels palette = {0, 0, 0, 200, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 9, 9, 9};
  Decoded d = Gif(gamedata::EncodeGIF(3, 3, {1, 1, 1, 2, 5, 2, 2, 2, 5}, palette, 5));
  ASSERT_EQ(d.w, 3);
  const uint8_t* centre = &d.texels[4 * 4];
  EXPECT_EQ(centre[3], 0);
  // Neighbours: 3 red (200,0,0), 4 blue (0,0,100); the other transparent texel is no source.
  EXPECT_EQ(centre[0], 600 / 7);
  EXPECT_EQ(centre[2], 400 / 7);
  const uint8_t* corner = &d.texels[8 * 4];
  EXPECT_EQ(corner[3], 0);
  EXPECT_EQ(corner[2], 100);  // only blue neighbours
  EXPECT_EQ(d.texels[3], 255);

  // An index past the colour table stays transparent black.
  Decoded past = Gif(gamedata::EncodeGIF(2, 1, {1, 7}, {0, 0, 0, 10, 20, 30}));
  ASSERT_EQ(past.w, 2);
  EXPECT_EQ((Texels(past.texels.begin() + 4, past.texels.end())), (Texels{10, 20, 30, 0}));

  // An image placed partly off its screen is clipped to the screen.
  Texels moved = gamedata::EncodeGIF(2, 2, {1, 1, 1, 1}, {0, 0, 0, 50, 60, 70});
  size_t at = 13 + 2 * 3;  // the screen and its two-colour table
  ASSERT_EQ(moved[at], 0x2C);
  moved[at + 1] = 1;  // left 1
  Decoded clipped = Gif(moved);
  ASSERT_EQ(clipped.w, 2);
  EXPECT_EQ(clipped.texels[3], 0);   // column 0 not covered
  EXPECT_EQ(clipped.texels[7], 255);  // column 1 from the image's column 0

  EXPECT_TRUE(Gif({'G', 'I', 'F', '8', '9', 'a', 1}).texels.empty());
}

TEST_F(TextureImageTest, JpegGreyAndColourComeOutOpaque) {
  const int w = 16, h = 8;
  Texels image = Pattern(w, h);
  Decoded grey = Jpeg(gamedata::EncodeJPEG(w, h, image, 1));
  ASSERT_EQ(grey.w, w);
  for (int i = 0; i < w * h; ++i) {
    const uint8_t* t = &grey.texels[size_t(i) * 4];
    EXPECT_TRUE(t[0] == t[1] && t[1] == t[2] && t[3] == 255) << i;
  }
  // A flat colour survives the lossy round trip within a step or two.
  Texels flat(size_t(w) * h * 4);
  for (size_t i = 0; i < flat.size(); i += 4) flat[i] = 40, flat[i + 1] = 120, flat[i + 2] = 200, flat[i + 3] = 255;
  Decoded colour = Jpeg(gamedata::EncodeJPEG(w, h, flat, 3, 95));
  ASSERT_EQ(colour.h, h);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(colour.texels[size_t(w * h / 2) * 4 + c], flat[c], 2) << c;
  EXPECT_EQ(colour.texels[3], 255);
  // A header that ends early or no JPEG at all.
  Texels jpeg = gamedata::EncodeJPEG(w, h, flat, 3);
  EXPECT_TRUE(Jpeg(Texels(jpeg.begin(), jpeg.begin() + 12)).texels.empty());
  EXPECT_TRUE(Jpeg({0xFF, 0xD8, 0xFF, 0}).texels.empty());
  // Data that ends inside the scan still gives the whole image.
  Decoded cut = Jpeg(Texels(jpeg.begin(), jpeg.end() - 8));
  EXPECT_EQ(cut.texels.size(), size_t(w) * h * 4);
}

TEST_F(TextureImageTest, DecodeReadsOnlyTheHeaderAndRefusesRawBlobsThatPromiseTooMuch) {
  Texels png = gamedata::EncodePNG(6, 4, Pattern(6, 4));
  int w = 0, h = 0, bits = 0, format = 0;
  DeviceTexture* t = TextureImage::Decode(png.data(), int(png.size()), false, &w, &h, &bits, &format);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(bits, 32);
  EXPECT_EQ(format, TEXTURE_FORMAT_RGBA8);
  EXPECT_TRUE(t->flags & TEXTURE_FLAG_NO_SCALE);
  t->image = nullptr;  // the blob is the test's
  GR_Texture_Destroy(t);

  Texels raw = {'R', 'A', 'W', ' ', 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0};
  raw.resize(16 + 2 * 2 * 2);  // four 16-bit texels
  t = TextureImage::Decode(raw.data(), int(raw.size()), true, &w, &h, &bits, &format);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(format, 11);
  EXPECT_EQ(bits, 16);
  t->image = nullptr;
  GR_Texture_Destroy(t);
  raw[12] = 0;  // now 32-bit texels: twice what the blob holds
  EXPECT_EQ(TextureImage::Decode(raw.data(), int(raw.size()), true, &w, &h, &bits, &format), nullptr);
  EXPECT_EQ(TextureImage::Decode(raw.data(), 15, true, &w, &h, &bits, &format), nullptr);
  const uint8_t unknown[4] = {1, 2, 3, 4};
  EXPECT_EQ(TextureImage::Decode(unknown, 4, true, &w, &h, &bits, &format), nullptr);
}

// A texture page that lies in the game data file is not the texture's to free, even when
// the file is let go before the textures are (a failed load resets in that order).
TEST_F(TextureImageTest, AnImageInTheGameFileIsNeverFreedByItsTexture) {
  Texels png = gamedata::EncodePNG(6, 4, Pattern(6, 4));
  const GameFileState saved = g_GameFile;
  g_GameFile.image = png.data();
  g_GameFile.size = uint32_t(png.size());
  int w = 0, h = 0, bits = 0, format = 0;
  DeviceTexture* t = TextureImage::Decode(png.data(), int(png.size()), false, &w, &h, &bits, &format);
  g_GameFile = saved;
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->ownsImage);
  GR_Texture_Destroy(t);  // would free the test's buffer
  EXPECT_EQ(png[1], 'P');
}

TEST_F(TextureImageTest, WritePngFileMakesItsFoldersAndReadsBack) {
  kwtest::SaveArea area;
  Texels image = Pattern(4, 3);
  ASSERT_TRUE(write_png_file("shots/today/a.png", image.data(), 4, 3));
  const std::string bytes = kwtest::SaveArea::Read(area.Save() + "shots/today/a.png");
  Decoded d = Png(Texels(bytes.begin(), bytes.end()));
  EXPECT_EQ(d.texels, image);
  EXPECT_FALSE(write_png_file("b.png", image.data(), 0, 3));
  EXPECT_FALSE(kwtest::SaveArea::Exists(area.Save() + "b.png"));
}
