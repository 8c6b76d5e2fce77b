// The game's placeholder art from the built data file and the files beside it: every
// sprite of the manifest loads with its size, frames and origin; sprites and fonts
// draw on the game's own GL device exactly as the generator drew them; and every image
// strip the game loads at run time lies beside the data file, cut as its line says.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Font/Font.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "GameBoot.h"
#include "Platform/MemoryManager.h"
#include "fixtures/GLDisplay.h"
#include "tools/gamedata/GameArt.h"
#include "tools/gamedata/Manifest.h"

namespace kwtest {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ArtTest : public GameBoot {
 protected:
  void SetUp() override {
    GameBoot::SetUp();
    std::string error;
    ASSERT_TRUE(gamedata::Manifest_Read(KW_MANIFEST_DIR, &manifest, &error)) << error;
  }

  void Call(const char* name, std::vector<double> args, const char* text = nullptr) {
    int index = -1;
    ASSERT_TRUE(Function_ResolveName(name, &index)) << name;
    std::vector<RValue> values(args.size() + (text ? 1 : 0));
    std::vector<RValue*> pointers;
    for (size_t i = 0; i < args.size(); ++i) RValue_InitReal(&values[i], args[i]);
    if (text) RValue_InitString(&values.back(), text);
    for (RValue& v : values) pointers.push_back(&v);
    RValue result;
    RValue_InitUndefined(&result);
    Builtin_CallByIndex(nullptr, nullptr, &result, (int)values.size(), index, pointers.data());
    RValue_Clear(&result);
    for (RValue& v : values) RValue_Clear(&v);
  }

  // The frame drawn so far, w x h from the top-left, as 0xRRGGBB.
  std::vector<uint32_t> Read(int w, int h) { return ReadGLFrame(w, h); }

  void StartDrawing(int w, int h) {
    ASSERT_TRUE(Graphics_StartFrame());
    Graphics_SetViewport(0, 0, w, h);
    Graphics_SetView2D(0, 0, float(w), float(h), 0);
    g_RenderStateManager.SetFilterAllStages(false);
    Call("draw_clear", {double(kBack)});
  }

  // The generated strip of a sprite, as the generator wrote it (RGBA).
  std::vector<uint8_t> Generated(const gamedata::ManifestSprite& s, int* width) {
    int h = 0;
    std::vector<uint8_t> rgba;
    const std::vector<uint8_t> png = ReadBytes(fs::path(KW_ART_DIR) / gamedata::ArtFile_Sprite(s));
    EXPECT_TRUE(gamedata::DecodePNG(png, 1 << 16, width, &h, &rgba)) << s.name;
    return rgba;
  }

  // Every pixel of the drawn frame at (x0, y0) against the generated frame over the
  // background (its transparent corners show the background).
  std::string CompareFrame(const std::vector<uint32_t>& drawn, int stride, int x0, int y0,
                           const std::vector<uint8_t>& strip, int stripWidth, const gamedata::ManifestSprite& s, int frame) {
    int wrong = 0;
    std::string first;
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        const uint8_t* p = &strip[(size_t(y) * size_t(stripWidth) + size_t(frame * s.width + x)) * 4];
        const uint32_t bgr = kBack;  // draw_clear takes blue-green-red
        const uint32_t back = (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
        uint32_t want = back;
        if (p[3] == 255) want = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        if (p[3] != 0 && p[3] != 255) continue;  // no partly clear texels are drawn
        const uint32_t got = drawn[size_t(y0 + y) * size_t(stride) + size_t(x0 + x)];
        if (got != want && wrong++ == 0) {
          char line[96];
          std::snprintf(line, sizeof line, "%s frame %d (%d,%d) is %06X, want %06X", s.name.c_str(), frame, x, y, got, want);
          first = line;
        }
      }
    }
    return wrong ? first + " (" + std::to_string(wrong) + " pixels differ)" : std::string();
  }

  const gamedata::ManifestSprite* Sprite(int index) const {
    for (const gamedata::ManifestSprite& s : manifest.sprites) {
      if (s.index == index) return &s;
    }
    return nullptr;
  }

  static constexpr uint32_t kBack = 0x402010;  // blue 0x40, green 0x20, red 0x10
  gamedata::Manifest manifest;
};

TEST_F(ArtTest, EverySpriteLoadsWithItsSizeFramesOriginAndGroup) {
  ASSERT_GE(manifest.sprites.size(), 430u);
  std::string wrong;
  for (const gamedata::ManifestSprite& s : manifest.sprites) {
    SpriteMetrics m{};
    if (!Sprite_Exists(s.index) || !Sprite_GetMetrics(s.index, &m)) {
      wrong += s.name + " is missing\n";
      continue;
    }
    if (m.width != s.width || m.height != s.height || m.xorigin != s.originX || m.yorigin != s.originY ||
        Sprite_GetFrameCount(s.index) != s.frames) {
      wrong += s.name + " is " + std::to_string(m.width) + "x" + std::to_string(m.height) + " with " +
               std::to_string(Sprite_GetFrameCount(s.index)) + " frames, origin " + std::to_string(m.xorigin) + "," +
               std::to_string(m.yorigin) + "\n";
    }
  }
  EXPECT_EQ(wrong, "");
  // The item icon sheets are in their texture group.
  const gamedata::ManifestSprite* icons = Sprite(1);
  ASSERT_NE(icons, nullptr);
  bool listed = false;
  for (int g = 0; g < TextureGroup_Count(); ++g) {
    const TextureGroupInfo* info = TextureGroup_Get(g);
    if (!info || !info->name || icons->group != info->name) continue;
    for (int i = 0; i < info->spriteCount; ++i) {
      uint32_t sprite = 0;
      std::memcpy(&sprite, info->sprites + 4 * i, 4);
      listed = listed || sprite == uint32_t(icons->index);
    }
  }
  EXPECT_TRUE(listed) << "sprite 1 is not in the group " << icons->group;
}

TEST_F(ArtTest, ThePlaceholderAndAnIconSheetDrawAsGenerated) {
  ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
  const gamedata::ManifestSprite* placeholder = Sprite(105);
  const gamedata::ManifestSprite* sheet = Sprite(1);
  ASSERT_TRUE(placeholder && sheet);
  ASSERT_EQ(sheet->frames, 8);
  const int W = 8 * sheet->width, H = sheet->height + placeholder->height;
  StartDrawing(W, H);
  // The placeholder at the top-left, then the sheet's eight frames in a row under it.
  Call("draw_sprite", {105, 0, double(placeholder->originX), double(placeholder->originY)});
  for (int f = 0; f < 8; ++f) {
    Call("draw_sprite", {1, double(f), double(f * sheet->width + sheet->originX), double(placeholder->height + sheet->originY)});
  }
  const std::vector<uint32_t> drawn = Read(W, H);
  ASSERT_EQ(drawn.size(), size_t(W * H));

  int width = 0;
  const std::vector<uint8_t> p = Generated(*placeholder, &width);
  EXPECT_EQ(CompareFrame(drawn, W, 0, 0, p, width, *placeholder, 0), "");
  // Its inside is the colour hashed from its name, the same in every build.
  const uint8_t* inside = &p[(size_t(placeholder->height - 8) * size_t(width) + 8) * 4];
  EXPECT_EQ(drawn[size_t(placeholder->height - 8) * size_t(W) + 8],
            uint32_t(inside[0]) << 16 | uint32_t(inside[1]) << 8 | inside[2]);
  EXPECT_NE(drawn[size_t(placeholder->height - 8) * size_t(W) + 8], 0x102040u);

  const std::vector<uint8_t> s = Generated(*sheet, &width);
  for (int f = 0; f < 8; ++f) EXPECT_EQ(CompareFrame(drawn, W, f * sheet->width, placeholder->height, s, width, *sheet, f), "");
  // The frames tell themselves apart (their numbers).
  int differ = 0;
  for (int y = 0; y < sheet->height; ++y) {
    for (int x = 0; x < sheet->width; ++x) {
      const size_t row = size_t(placeholder->height + y) * size_t(W);
      differ += drawn[row + size_t(x)] != drawn[row + size_t(sheet->width + x)];
    }
  }
  EXPECT_GT(differ, 0);
}

TEST_F(ArtTest, FontsTwoToFourDrawText) {
  ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
  const int W = 256, H = 64;
  for (int font : {2, 3, 4}) {
    SCOPED_TRACE(font);
    ASSERT_TRUE(Font_Exists(font));
    CFontKW* f = Font_Get(font);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->FindGlyph('A'), nullptr);
    EXPECT_EQ(f->FindGlyph('A')->ch, 'A');
    EXPECT_GT(f->TextHeight(), 10);
    StartDrawing(W, H);
    Call("draw_set_font", {double(font)});
    Call("draw_set_colour", {double(0xFFFFFF)});
    Call("draw_text", {8, 8}, "Kettleworks 123");
    const std::vector<uint32_t> drawn = Read(W, H);
    ASSERT_EQ(drawn.size(), size_t(W * H));
    // White ink on the text's line, and none above or below it.
    int ink = 0, stray = 0;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const bool lit = drawn[size_t(y * W + x)] == 0xFFFFFF;
        const bool inBox = x >= 7 && y >= 7 && y < 8 + f->TextHeight() + 1;
        ink += lit && inBox;
        stray += lit && !inBox;
      }
    }
    EXPECT_GT(ink, 40);
    EXPECT_EQ(stray, 0);
  }
}

// The strips' PNG header: frames side by side, each of the line's size.
TEST_F(ArtTest, EveryRunTimeStripLiesBesideTheDataFileCutAsItsLineSays) {
  const fs::path game = fs::path(KW_GAME_DATA).parent_path();
  int strips = 0;
  std::string wrong;
  for (const gamedata::ManifestFile& f : manifest.files) {
    if (!f.Generated()) continue;
    const std::vector<uint8_t> bytes = ReadBytes(game / f.path);
    if (f.frames == 0) {
      if (bytes.size() < 4 || std::memcmp(bytes.data(), "\0\1\0\0", 4) != 0) wrong += f.path + " is not a TrueType file\n";
      continue;
    }
    ++strips;
    if (bytes.size() < 24 || std::memcmp(bytes.data() + 1, "PNG", 3) != 0) {
      wrong += f.path + " is not a PNG image\n";
      continue;
    }
    const auto be = [&](size_t at) { return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3]; };
    if (be(16) != uint32_t(f.width * f.frames) || be(20) != uint32_t(f.height)) wrong += f.path + " has the wrong size\n";
  }
  EXPECT_EQ(wrong, "");
  EXPECT_GT(strips, 150);
}

}  // namespace
}  // namespace kwtest
