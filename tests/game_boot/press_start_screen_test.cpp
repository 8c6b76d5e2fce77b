// The press-start screen as the built game draws it on the offscreen GL device, in a
// 960 x 540 window (the 1920 x 1080 interface at half size), once the logo has settled
// and the prompt is at the top of its blink: compared with
// tests/fixtures/golden/press_start.png (written again with KW_WRITE_GOLDEN=1; look at
// it before committing), and key pixels checked against the formulas of the screen and
// the generated images it draws.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/IO/LoadSave.h"
#include "Files/Object/Instance.h"
#include "Platform/MemoryManager.h"
#include "PressStart.h"
#include "fixtures/Golden.h"
#include "fixtures/SaveArea.h"

namespace kwtest {
namespace {

using kts::Value;
namespace g = kts::global;

constexpr int W = 960, H = 540;

struct Picture {
  int w = 0, h = 0;
  std::unique_ptr<uint8_t, void (*)(void*)> rgba{nullptr, MemoryManager_Free};
  uint32_t At(int x, int y) const {
    const uint8_t* p = rgba.get() + 4 * (size_t(y) * size_t(w) + size_t(x));
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

// A generated image beside the data file.
Picture ReadImage(const std::string& name) {
  const std::string path = std::string(KW_GAME_DATA).substr(0, std::string(KW_GAME_DATA).rfind('/') + 1) + name;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> blob((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Picture p;
  if (!blob.empty()) p.rgba.reset(ReadPNG(blob.data(), int(blob.size()), &p.w, &p.h));
  return p;
}

class PressStartScreenTest : public PressStartBoot {
 protected:
  static std::string PathOf(const char* name) {
    char path[2048];
    LoadSave_SaveAreaPath(path, sizeof path, name);
    return path;
  }
};

TEST_F(PressStartScreenTest, TheLogoAndThePromptBandOverTheAdventureRoom) {
  // The machine's options: a window of half the interface's size.
  SaveArea::Write(PathOf("SaveFileNonSynced/config.ini"),
                  "[Config]\nisFullscreen=\"0\"\nresolutionX=\"960\"\nresolutionY=\"540\"\n");
  ToPressStart();
  // The cursor is left out of the picture: its drawing is the cursor controller's own.
  {
    const Value cursor = Find(kts::obj_mouse_display);
    ASSERT_FALSE(kts::is_undefined(cursor));
    CInstance* inst = CInstance_FindById(cursor.AsInt());
    ASSERT_NE(inst, nullptr);
    inst->m_instFlags &= ~INSTFLAG_VISIBLE;
  }
  // The prompt's blink is at its top 750 ms into each 3000 ms from 5500 ms; by then every
  // piece of the logo has settled. The images decode beside the frames.
  const double shot = 6250;
  ASSERT_GT(RunUntil(
                [&] {
                  if (!kts::scr_loadsprite_is_loaded("logo_char") || !kts::scr_loadsprite_is_loaded("logo_title")) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    EXPECT_LT(Since(), shot - 1000) << "the logo's images came late";
                  }
                  return Since() >= shot;
                },
                1000),
            0);
  ASSERT_TRUE(Alive());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(kts::Value(kts::sprP.of(screen)[i]).AsReal(), 1) << i;
  EXPECT_EQ(kts::Value(kts::logoPercent.of(screen)).AsReal(), 1);
  EXPECT_EQ(kts::Value(kts::mainAlpha.of(screen)).AsReal(), 1);
  EXPECT_EQ(kts::Value(kts::startAlpha.of(screen)).AsReal(), 1);
  EXPECT_FALSE(Value(g::isLoading));

  DeviceTexture* frameTexture = GR_GetFrameTexture();
  ASSERT_NE(frameTexture, nullptr);
  ASSERT_EQ(frameTexture->width, W);
  ASSERT_EQ(frameTexture->height, H);
  Picture frame;
  frame.w = W;
  frame.h = H;
  frame.rgba.reset(GR_Texture_Read_Rect(frameTexture, 0, 0, W, H));
  ASSERT_NE(frame.rgba, nullptr);

  // Interface pixels are window pixels times two. The prompt's lines are 3 wide at
  // y 540 -+ 30 (window rows 254.25 to 255.75 and 284.25 to 285.75), across the whole
  // width; right of the prompt nothing else lies on them. The room behind is black.
  std::string wrong;
  auto expect = [&](int x, int y, uint32_t rgb, const char* what) {
    if (frame.At(x, y) == rgb) return;
    char line[128];
    std::snprintf(line, sizeof line, "%s: (%d,%d) is %06X, want %06X\n", what, x, y, frame.At(x, y), rgb);
    wrong += line;
  };
  expect(940, 20, 0x000000, "the room");
  for (int y : {255, 285}) expect(940, y, 0xFFFFFF, "a prompt line");
  for (int y : {253, 287}) expect(940, y, 0x000000, "outside the lines");

  // The logo's origin is the interface's centre plus (-500, -50); each figure stands at
  // its offset (the artwork's over seven) and bobs by at most 4. Figure 4, drawn last of
  // the figures, shows its frame 4 200 left of and 100 above its origin (300, 300);
  // the lettering its own image 100 in from its top-left corner.
  const Picture figures = ReadImage("Other/logo_char.png"), title = ReadImage("Other/logo_title.png");
  ASSERT_NE(figures.rgba, nullptr);
  ASSERT_NE(title.rgba, nullptr);
  const int frameW = figures.w / 5;
  const double ox = 1920 / 2 - 500, oy = 1080 / 2 - 50;
  expect(int((ox + 0 - 200) / 2), int(std::lround((oy + 1600.0 / 7 - 100) / 2)), figures.At(4 * frameW + 100, 200),
         "figure 4");
  expect(int((ox + 270 - 300 + 100) / 2), int((oy + 380 - 187.5 + 100) / 2), title.At(100, 100), "the lettering");

  // The prompt's text lies between the lines, centred 400 right of the centre.
  int lit = 0;
  for (int y = 258; y < 282; ++y) {
    for (int x = 580; x < 780; ++x) lit += (frame.At(x, y) & 0xFF) > 200;
  }
  EXPECT_GT(lit, 50) << "the prompt's text";
  EXPECT_EQ(wrong, "");

  ExpectLikeGolden(frame.rgba.get(), W, H, std::string(KW_GOLDEN_DIR) + "/press_start.png", 3, 40, !wrong.empty());
}

}  // namespace
}  // namespace kwtest
