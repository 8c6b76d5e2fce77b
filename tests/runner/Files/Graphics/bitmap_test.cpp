// The platform bitmap and the runner's 32-bit bitmap: pitches by format, conversion
// that drops or keeps alpha, background removal and smoothing, regions, stretching,
// the opaque box and the round trip back to a platform bitmap.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Platform/TBitmap.h"
#include "Platform/MemoryManager.h"

namespace {
// A 32-bit platform bitmap of the given pixels.
std::unique_ptr<TBitmap> Platform(int w, int h, const uint32_t* pixels) {
  std::unique_ptr<TBitmap> b(TBitmap_New());
  b->SetWidth(w);
  b->SetHeight(h);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = nullptr;
    b->Lock(y, &row, nullptr);
    std::memcpy(row, pixels + y * w, size_t(w) * 4);
  }
  return b;
}

TEST(TBitmap, PitchFollowsTheFormatAndEveryChangeIsCounted) {
  std::unique_ptr<TBitmap> b(TBitmap_New());
  EXPECT_EQ(b->GetFormat(), 7);
  EXPECT_EQ(b->GetChangeCount(), -1);
  b->SetWidth(10);
  const int pitches[8] = {0, 1, 5, 10, 20, 20, 30, 40};
  for (int format = 1; format <= 7; ++format) {
    b->SetFormat(format);
    EXPECT_EQ(b->GetPitch(), pitches[format]) << format;
  }
  EXPECT_EQ(b->GetChangeCount(), 7);
  const uint32_t px[2] = {0x11223344u, 0x55667788u};
  std::unique_ptr<BitmapLoader> loader(BitmapLoader_New(px, 2, 1));
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(loader->GetFrameCount(), 1);
  EXPECT_EQ(loader->GetFrame(1), nullptr);
  std::unique_ptr<IBitmap> frame(loader->GetFrame(0));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetWidth(), 2);
  uint8_t* row = nullptr;
  frame->Lock(0, &row, nullptr);
  EXPECT_EQ(std::memcmp(row, px, 8), 0);
  std::unique_ptr<TBitmap> copy(TBitmap_New());
  copy->CopyFrom(frame.get());
  EXPECT_EQ(copy->GetFormat(), 7);
  EXPECT_EQ(copy->GetHeight(), 1);
}

TEST(CBitmap32, ConversionDropsOrKeepsAlpha) {
  CBitmap32 tiny(0, -5, 0x123456);
  EXPECT_EQ(tiny.GetWidth(), 1);
  EXPECT_EQ(tiny.GetHeight(), 1);
  EXPECT_EQ(tiny.GetBits(nullptr)[0], 0xFF563412u);
  const uint32_t px[4] = {0x10203040u, 0x00000000u, 0x7F010203u, 0xFFFFFFFFu};
  auto source = Platform(2, 2, px);
  std::unique_ptr<CBitmap32> dropped(CBitmap32::CBitmap32_FromTBitmap(source.get(), false, false));
  std::unique_ptr<CBitmap32> kept(CBitmap32::CBitmap32_CopyTBitmap(source.get(), false, false));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dropped->GetBits(nullptr)[i], px[i] | 0xFF000000u);
    EXPECT_EQ(kept->GetBits(nullptr)[i], px[i]);
  }
  source->SetFormat(3);
  std::unique_ptr<CBitmap32> none(CBitmap32::CBitmap32_FromTBitmap(source.get(), false, false));
  EXPECT_FALSE(none->IsValid());
  std::unique_ptr<TBitmap> back(kept->ToTBitmap());
  uint8_t* row = nullptr;
  back->Lock(1, &row, nullptr);
  EXPECT_EQ(std::memcmp(row, px + 2, 8), 0);
}

TEST(CBitmap32, TheBackgroundGoesAndItsEdgesAreSmoothed) {
  const uint32_t M = 0xFFFF00FFu, A = 0xFF0000FFu, B = 0xFF00FF00u;
  const uint32_t px[9] = {A, M, B,  //
                          M, A, A,  //
                          M, M, A};
  auto source = Platform(3, 3, px);
  std::unique_ptr<CBitmap32> b(CBitmap32::CBitmap32_FromTBitmap(source.get(), true, false));
  const uint32_t* p = b->GetBits(nullptr);
  // Magenta pixels lose alpha and take an opaque neighbour's colour, the left one first.
  EXPECT_EQ(p[1], A & 0xFFFFFF);
  EXPECT_EQ(p[3], A & 0xFFFFFF);  // left is outside, right is A
  EXPECT_EQ(p[6], 0xFF00FFu);     // no opaque neighbour: keeps its colour
  EXPECT_EQ(p[0], A);

  std::unique_ptr<CBitmap32> s(CBitmap32::CBitmap32_FromTBitmap(source.get(), true, true));
  // The centre has four transparent neighbours (1, 3, 6, 7): 255 - 4 x 32 = 127.
  EXPECT_EQ(s->GetBits(nullptr)[4] >> 24, 127u);
  // (8) has one transparent neighbour (7): 223.
  EXPECT_EQ(s->GetBits(nullptr)[8] >> 24, 223u);

  // A pixel of alpha 40 ends at 8 however many transparent neighbours it has.
  const uint32_t low[3] = {0x00000000u, 0x28000001u, 0x00000000u};
  auto lowSource = Platform(3, 1, low);
  // Its two neighbours are the background (transparent black, the bottom-left pixel).
  std::unique_ptr<CBitmap32> k(CBitmap32::CBitmap32_CopyTBitmap(lowSource.get(), true, true));
  EXPECT_EQ(k->GetBits(nullptr)[1] >> 24, 8u);
}

TEST(CBitmap32, RegionsStretchesAndTheOpaqueBox) {
  CBitmap32 b(4, 4, 0);
  for (int i = 0; i < 16; ++i) b.Pixels()[i] = uint32_t(i);
  std::unique_ptr<CBitmap32> r(CBitmap32::CBitmap32_Region(&b, 1, 1, 3, 3));
  EXPECT_TRUE(r->IsValid());
  EXPECT_EQ(r->GetBits(nullptr)[0], 5u);
  std::unique_ptr<CBitmap32> past(CBitmap32::CBitmap32_Region(&b, 1, 1, 4, 3));
  EXPECT_FALSE(past->IsValid());
  b.Stretch(2, 2);
  const uint32_t want[4] = {0, 2, 8, 10};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b.GetBits(nullptr)[i], want[i]);

  CBitmap32 box(6, 8, 0);
  for (int i = 0; i < 48; ++i) box.Pixels()[i] &= 0xFFFFFF;
  float* empty = box.GetOpaqueBBox();
  EXPECT_EQ(empty[0], 5);
  EXPECT_EQ(empty[1], 7);
  EXPECT_EQ(empty[2], 0);
  EXPECT_EQ(empty[3], 0);
  MemFree(empty);
  box.Pixels()[5 * 6 + 3] = 0x01000000u;
  float* one = box.GetOpaqueBBox();
  EXPECT_EQ(one[0], 3);
  EXPECT_EQ(one[1], 5);
  EXPECT_EQ(one[2], 3);
  EXPECT_EQ(one[3], 5);
  MemFree(one);

  CBitmap32 grey(1, 1, 0x303030);
  CBitmap32 target(2, 1, 0xFFFFFF);
  target.CombineAlphaFrom(&grey);
  EXPECT_EQ(target.GetBits(nullptr)[0] >> 24, 0x30u);
  EXPECT_EQ(target.GetBits(nullptr)[1] >> 24, 0xFFu);
}

}  // namespace
