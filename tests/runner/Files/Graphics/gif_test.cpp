// GIF writing: handles, frames mapped onto the 3-3-2 palette with offsets and delays,
// quantised frames with maps of their own, the buffer hand-over and the file, read
// back with giflib's reader.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Function.h"
#include "Files/Function/Function_MiscTable.h"
#include "Files/Graphics/GifWriter.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "fixtures/Builtins.h"
#include "fixtures/Raised.h"
#include "fixtures/RecordingGpu.h"
#include "fixtures/SaveArea.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {

using kwtest::Real;

using Builtin = void (*)(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*);

// A GIF read back from its bytes, freed with it.
struct ReadGif {
  explicit ReadGif(std::string b) : bytes(std::move(b)) {
    int error = 0;
    gif = DGifOpen(this, Read, &error);
    if (gif && DGifSlurp(gif) != GIF_OK) {
      DGifCloseFile(gif, &error);
      gif = nullptr;
    }
  }
  ~ReadGif() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
  static int Read(GifFileType* g, GifByteType* out, int n) {
    ReadGif* self = static_cast<ReadGif*>(g->UserData);
    const int left = int(self->bytes.size() - self->at);
    n = std::min(n, left);
    std::memcpy(out, self->bytes.data() + self->at, size_t(n));
    self->at += size_t(n);
    return n;
  }
  std::string bytes;
  size_t at = 0;
  GifFileType* gif = nullptr;
};

class GifTest : public kwtest::GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    display = std::make_unique<kwtest::RecordingDisplay>();
  }
  void TearDown() override {
    display.reset();
    GraphicsWorld::TearDown();
  }
  double Call(Builtin fn, std::vector<RValue> args) {
    RValue result;
    RValue_InitUndefined(&result);
    fn(result, nullptr, nullptr, int(args.size()), args.data());
    const double v = RValue_AsReal(&result);
    RValue_Destroy(&result);
    for (RValue& a : args) RValue_Destroy(&a);
    return v;
  }
  static RValue Str(const char* s) {
    RValue v;
    RValue_InitString(&v, s);
    return v;
  }
  // A surface whose texels are fn(x, y) as 0xRRGGBB.
  int Surface(int w, int h, uint32_t (*fn)(int, int), int format = 6) {
    const int s = GR_Surface_Create(w, h, -1, format);
    if (format != 6) return s;
    std::vector<uint8_t> texels(size_t(w * h * 4));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t c = fn(x, y);
        uint8_t* t = &texels[size_t((y * w + x) * 4)];
        t[0] = uint8_t(c >> 16), t[1] = uint8_t(c >> 8), t[2] = uint8_t(c), t[3] = 255;
      }
    }
    GR_Texture_Write_Rect(texels.data(), GR_Texture_Get_Device(GR_Surface_Get_Texture(s)), 0, 0, w, h);
    return s;
  }
  static std::string BufferBytes(int index) {
    IBuffer* b = Buffer_Get(index);
    return b ? std::string(reinterpret_cast<const char*>(b->m_pData), size_t(b->m_size)) : "";
  }
  static int Index332(uint32_t rgb) { return Gif_PaletteIndex(int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }

  std::unique_ptr<kwtest::RecordingDisplay> display;
};

uint32_t Gradient(int x, int y) { return uint32_t(x * 30) << 16 | uint32_t(y * 30) << 8 | 0x40; }

TEST_F(GifTest, HandlesTakeTheLowestFreeSlotAndASavedHandleIsGone) {
  EXPECT_EQ(Call(F_GifOpen, {Real(64), Real(48)}), 0);
  EXPECT_EQ(Call(F_GifOpen, {Real(64), Real(48)}), 1);
  const double buffer = Call(F_GifSaveBuffer, {Real(0)});
  EXPECT_GE(buffer, 0);
  EXPECT_EQ(Call(F_GifSaveBuffer, {Real(0)}), -1);
  EXPECT_EQ(Call(F_GifOpen, {Real(64), Real(48)}), 0);
  EXPECT_EQ(Call(F_GifOpen, {Real(8), Real(8)}), 2);
  for (double bad : {-1.0, 3.0, 99.0}) {
    EXPECT_EQ(Call(F_GifSaveBuffer, {Real(bad)}), -1) << bad;
    EXPECT_EQ(Call(F_GifAddSurface, {Real(bad), Real(0), Real(1)}), -1) << bad;
  }
  EXPECT_EQ(kwtest::RaisedMessage([&] { Call(F_GifOpen, {Real(64)}); }, "(none)"),
            "gif_open: must specify dimensions for gif");
}

TEST_F(GifTest, APaletteFrameIsShiftedByItsOffsetOverTheBackgroundWithLoopAndDelay) {
  const int s = Surface(8, 8, Gradient);
  const uint32_t red = 0x0000FF;  // the engine's red: the low byte
  ASSERT_EQ(Call(F_GifOpen, {Real(8), Real(8), Real(red)}), 0);
  ASSERT_EQ(Call(F_GifAddSurface, {Real(0), Real(s), Real(25), Real(2), Real(3), Real(0)}), 0);
  ASSERT_EQ(Call(F_GifAddSurface, {Real(0), Real(s), Real(7), Real(0), Real(0), Real(0)}), 0);
  const int buffer = int(Call(F_GifSaveBuffer, {Real(0)}));
  const std::string bytes = BufferBytes(buffer);
  ASSERT_EQ(bytes.substr(0, 6), "GIF89a");
  EXPECT_EQ(uint8_t(bytes.back()), 0x3B) << "the buffer ends with the GIF";

  ReadGif read(bytes);
  ASSERT_NE(read.gif, nullptr);
  EXPECT_EQ(read.at, bytes.size()) << "the whole buffer is the GIF";
  GifFileType* g = read.gif;
  ASSERT_NE(g->SColorMap, nullptr);
  ASSERT_EQ(g->SColorMap->ColorCount, 256) << "768 bytes of global table";
  EXPECT_EQ(g->SBackGroundColor, Index332(0xFF0000));
  for (int i : {0, 37, 255}) {
    const GifColorType c = g->SColorMap->Colors[i];
    EXPECT_EQ(c.Red, int((i / 32 + 0.5) * 255 / 8)) << i;
    EXPECT_EQ(c.Green, int((i / 4 % 8 + 0.5) * 255 / 8)) << i;
    EXPECT_EQ(c.Blue, int((i % 4 + 0.5) * 255 / 4)) << i;
  }
  ASSERT_EQ(g->ImageCount, 2);
  const SavedImage& f = g->SavedImages[0];
  EXPECT_EQ(f.ImageDesc.ColorMap, nullptr) << "the global map";
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const int want = c + 2 < 8 && r + 3 < 8 ? Index332(Gradient(c + 2, r + 3)) : Index332(0xFF0000);
      EXPECT_EQ(f.RasterBits[r * 8 + c], want) << c << "," << r;
    }
  }
  // The looping block, then the delay.
  ASSERT_EQ(f.ExtensionBlockCount, 3);
  EXPECT_EQ(f.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.ExtensionBlocks[0].Bytes), 11), "NETSCAPE2.0");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.ExtensionBlocks[1].Bytes), 3), std::string("\1\0\0", 3));
  for (int i = 0; i < 2; ++i) {
    GraphicsControlBlock gcb;
    ASSERT_EQ(DGifSavedExtensionToGCB(g, i, &gcb), GIF_OK);
    EXPECT_EQ(gcb.DelayTime, i == 0 ? 25 : 7);
    EXPECT_EQ(gcb.TransparentColor, NO_TRANSPARENT_COLOR);
  }
}

TEST_F(GifTest, AQuantisedFrameHasAMapOfItsOwnAndTooSmallAFrameIsRefused) {
  // Four flat quarters: black, white, a red and a blue.
  const int s = Surface(32, 32, [](int x, int y) -> uint32_t {
    if (x < 16) return y < 16 ? 0x000000 : 0xFFFFFF;
    return y < 16 ? 0xC02010 : 0x1030D0;
  });
  ASSERT_EQ(Call(F_GifOpen, {Real(32), Real(32)}), 0);
  ASSERT_EQ(Call(F_GifAddSurface, {Real(0), Real(s), Real(4)}), 0);
  ReadGif read(BufferBytes(int(Call(F_GifSaveBuffer, {Real(0)}))));
  ASSERT_NE(read.gif, nullptr);
  const SavedImage& f = read.gif->SavedImages[0];
  ASSERT_NE(f.ImageDesc.ColorMap, nullptr);
  ASSERT_EQ(f.ImageDesc.ColorMap->ColorCount, 256);
  const struct {
    int x, y;
    uint32_t colour;
  } probes[] = {{3, 3, 0x000000}, {3, 20, 0xFFFFFF}, {20, 3, 0xC02010}, {20, 20, 0x1030D0}};
  for (const auto& p : probes) {
    const GifColorType c = f.ImageDesc.ColorMap->Colors[f.RasterBits[p.y * 32 + p.x]];
    EXPECT_NEAR(c.Red, int(p.colour >> 16), 6) << p.x << "," << p.y;
    EXPECT_NEAR(c.Green, int(p.colour >> 8 & 0xFF), 6) << p.x << "," << p.y;
    EXPECT_NEAR(c.Blue, int(p.colour & 0xFF), 6) << p.x << "," << p.y;
  }

  const int small = Surface(16, 16, Gradient);
  ASSERT_EQ(Call(F_GifOpen, {Real(16), Real(16)}), 0);
  EXPECT_EQ(kwtest::RaisedMessage([&] { Call(F_GifAddSurface, {Real(0), Real(small), Real(4)}); }, "(none)"),
            "Gif too small");
}

TEST_F(GifTest, OnlyRgba8SurfacesAreAdded) {
  const int s = Surface(8, 8, Gradient, 10);
  ASSERT_EQ(Call(F_GifOpen, {Real(8), Real(8)}), 0);
  EXPECT_EQ(Call(F_GifAddSurface, {Real(0), Real(s), Real(4), Real(0), Real(0), Real(0)}), -1);
  EXPECT_EQ(Logged("gif_add_surface - can't add surface with format surface_r32float, must be surface_rgba8unorm\n"),
            1);
  EXPECT_EQ(Call(F_GifAddSurface, {Real(0), Real(77), Real(4)}), -1) << "no such surface";
}

TEST_F(GifTest, SavingWritesTheFileAndReportsAFailedWrite) {
  kwtest::SaveArea area;
  const int s = Surface(8, 8, Gradient);
  ASSERT_EQ(Call(F_GifOpen, {Real(8), Real(8)}), 0);
  Call(F_GifAddSurface, {Real(0), Real(s), Real(10), Real(0), Real(0), Real(0)});
  EXPECT_EQ(Call(F_GifSave, {Real(0), Str("clip.gif")}), 0);
  const std::string file = kwtest::SaveArea::Read(area.Save() + "clip.gif");
  EXPECT_EQ(file.substr(0, 6), "GIF89a");
  ReadGif read(file);
  ASSERT_NE(read.gif, nullptr);
  EXPECT_EQ(read.gif->ImageCount, 1);
  int used = 0;
  EXPECT_EQ(Buffer_CountUsed(&used, nullptr), 0) << "the output buffer is gone";

  // A folder where the file should go: nothing can be written there.
  std::filesystem::create_directories(area.Save() + "taken.gif");
  ASSERT_EQ(Call(F_GifOpen, {Real(8), Real(8)}), 0);
  EXPECT_EQ(Call(F_GifSave, {Real(0), Str("taken.gif")}), -1);
  EXPECT_EQ(Buffer_CountUsed(&used, nullptr), 0);
}

}  // namespace
