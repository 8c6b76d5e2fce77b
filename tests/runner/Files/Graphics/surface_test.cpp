// Surfaces through their built-ins on the recording device: ids, the target stack and
// its two limits, resizing, formats, reading pixels back and saving.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Graphics/Draw.h"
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

class SurfaceTest : public kwtest::GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    display = std::make_unique<kwtest::RecordingDisplay>();
    Graphics_RegisterFunctions();
    RValue_InitUndefined(&result);
  }
  void TearDown() override {
    RValue_DestroyNoThrow(&result);
    for (RValue& s : strings) RValue_DestroyNoThrow(&s);
    display.reset();
    GraphicsWorld::TearDown();
  }
  // The built-in called by name as compiled code calls it; the result lives until the next call.
  const RValue& Call(const char* name, std::vector<RValue> args) {
    kwtest::CallBuiltin(name, args, &result);
    return result;
  }
  double Number(const char* name, std::vector<RValue> args) { return Call(name, std::move(args)).val; }
  std::string ErrorOf(const char* name, std::vector<RValue> args) {
    return kwtest::RaisedMessage([&] { Call(name, std::move(args)); }, "(no error)");
  }
  RValue Str(const char* text) {
    strings.emplace_back();
    RValue_InitString(&strings.back(), text);
    return strings.back();
  }
  int Create(int w, int h, int format = 6) { return int(Number("surface_create", {Real(w), Real(h), Real(format)})); }

  std::unique_ptr<kwtest::RecordingDisplay> display;
  RValue result;
  std::vector<RValue> strings;
};
}  // namespace

TEST_F(SurfaceTest, IdsCountUpFromZeroAndAFreedIdIsNotTheNext) {
  EXPECT_EQ(Create(8, 8), 0);
  EXPECT_EQ(Create(8, 8), 1);
  Call("surface_free", {Real(0)});
  EXPECT_EQ(Number("surface_exists", {Real(0)}), 0);
  EXPECT_EQ(Create(8, 8), 2);
  EXPECT_EQ(ErrorOf("surface_free", {Real(-1)}), "(no error)");
  EXPECT_EQ(ErrorOf("surface_create", {Real(0), Real(8)}),
            "Can't create a surface with either a width or height with a value less than or equal to zero");
  EXPECT_EQ(ErrorOf("surface_create", {Real(64), Real(64), Real(7)}), "Surface can't be created with format 7\n");
  EXPECT_EQ(Number("surface_get_format", {Real(Create(64, 64, 9))}), 9);
  EXPECT_EQ(Number("surface_get_format", {Real(Number("surface_create", {Real(4), Real(4)}))}), 6);
}

TEST_F(SurfaceTest, TheStackHoldsSeventeenEntriesButTheDeviceOnlySevenSurfaces) {
  const int s = Create(16, 16);
  for (int i = 0; i < 17; ++i) ASSERT_EQ(ErrorOf("surface_set_target", {Real(s)}), "(no error)") << i;
  EXPECT_EQ(ErrorOf("surface_set_target", {Real(s)}),
            "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
  EXPECT_EQ(ErrorOf("surface_free", {Real(s)}),
            "Surface in use via surface_set_target(). It can not be freed until it has been removed from the surface "
            "stack.");
  for (int i = 0; i < 17; ++i) ASSERT_EQ(ErrorOf("surface_reset_target", {}), "(no error)") << i;
  EXPECT_EQ(ErrorOf("surface_reset_target", {}),
            "Unbalanced surface stack. you are trying to pop a surface that has not been set.");

  // The device's render-target stack has eight levels, the back buffer's among them.
  std::vector<int> ids;
  for (int i = 0; i < 8; ++i) ids.push_back(Create(4, 4));
  for (int i = 0; i < 7; ++i) ASSERT_EQ(ErrorOf("surface_set_target", {Real(ids[size_t(i)])}), "(no error)") << i;
  EXPECT_EQ(ErrorOf("surface_set_target", {Real(ids[7])}),
            "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
  EXPECT_EQ(Number("surface_get_target", {}), ids[6]);
  // The refused push still wrote its entry, so its reset balances it.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(ErrorOf("surface_reset_target", {}), "(no error)") << i;
  EXPECT_EQ(Number("surface_get_target", {}), -1);
  EXPECT_EQ(Number("surface_get_target_ext", {Real(4)}), -1);
}

TEST_F(SurfaceTest, ResizingChecksItsSizeAndMakesRgba8) {
  const int s = Create(16, 16, 10);
  for (double side : {0.0, 8193.0})
    EXPECT_EQ(ErrorOf("surface_resize", {Real(s), Real(side), Real(16)}), "Invalid surface dimensions") << side;
  EXPECT_EQ(ErrorOf("surface_resize", {Real(99), Real(4), Real(4)}), "Surface does not exist");
  ASSERT_EQ(Number("surface_resize", {Real(s), Real(32), Real(8)}), 1);
  EXPECT_EQ(Number("surface_get_width", {Real(s)}), 32);
  EXPECT_EQ(Number("surface_get_height", {Real(s)}), 8);
  EXPECT_EQ(Number("surface_get_format", {Real(s)}), 6);
  Call("surface_set_target", {Real(s)});
  EXPECT_EQ(ErrorOf("surface_resize", {Real(s), Real(4), Real(4)}),
            "Surface in use via surface_set_target(). It can not be resized until it has been removed from the "
            "surface stack.");
  Call("surface_reset_target", {});
}

TEST_F(SurfaceTest, GetPixelDropsAlphaTheExtendedFormKeepsItAndSavingNeedsRgba8) {
  kwtest::SaveArea area;
  const int s = Create(4, 4);
  const uint8_t texel[4] = {0x11, 0x22, 0x33, 0x80};
  GR_Texture_Write_Rect(texel, GR_Texture_Get_Device(GR_Surface_Get_Texture(s)), 1, 2, 1, 1);
  EXPECT_EQ(Number("surface_getpixel", {Real(s), Real(1), Real(2)}), 0x332211);
  EXPECT_EQ(Number("surface_getpixel_ext", {Real(s), Real(1), Real(2)}), double(0x80332211u));
  EXPECT_EQ(Number("surface_getpixel_ext", {Real(s), Real(9), Real(2)}), 0);
  EXPECT_EQ(ErrorOf("surface_getpixel", {Real(77), Real(0), Real(0)}), "Trying to use non-existing surface.");

  ASSERT_EQ(ErrorOf("surface_save", {Real(s), Str("a.png")}), "(no error)");
  EXPECT_TRUE(kwtest::SaveArea::Exists(area.Save() + "a.png"));
  const int wide = Create(4, 4, 14);
  EXPECT_EQ(ErrorOf("surface_save", {Real(wide), Str("b.png")}),
            "F_SurfaceSave: surface format is surface_rgba16float but must be surface_rgba8unorm");
  EXPECT_FALSE(kwtest::SaveArea::Exists(area.Save() + "b.png"));
}

TEST_F(SurfaceTest, SavingAnswersWhetherTheFileWasWritten) {
  kwtest::SaveArea area;
  const int s = Create(4, 4);
  EXPECT_EQ(Number("surface_save", {Real(s), Str("ok.png")}), 0);
  EXPECT_EQ(Number("surface_save_part", {Real(s), Str("part.png"), Real(0), Real(0), Real(2), Real(2)}), 0);
  // A folder stands where the file should go.
  kwtest::SaveArea::Write(area.Save() + "taken.png/x", "");
  EXPECT_EQ(Number("surface_save", {Real(s), Str("taken.png")}), -1);
  EXPECT_EQ(Logged("F_SurfaceSave: could not write taken.png\n"), 1);
}
