// The cursors on the recording graphics device, drawn with sprites of the manifest's
// sizes and origins: the bars of a small square meet in a closed box around it, a row
// keeps its top and bottom with the marks inside its ends, the frame of a tall square
// lies 2 px outside it, and the pointer's layers sit on the cursor with the portrait
// trailing. Each quad is read back as its sprite frame, its box and its colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "CursorWorld.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"
#include "fixtures/DrawnVertices.h"
#include "fixtures/FrameClock.h"
#include "fixtures/RecordingGpu.h"
#include "tools/gamedata/Manifest.h"

namespace {
namespace g = kts::global;
using Quads = std::vector<std::string>;

class CursorDevice : public kwtest::CursorWorld {
 protected:
  std::unique_ptr<kwtest::RecordingDisplay> device;
  FrameClock clock{16667, 0};
  std::map<int, std::string> pages;  // texture page -> "sprite:frame"

  void SetUp() override {
    CursorWorld::SetUp();
    clock.Install();
    device = std::make_unique<kwtest::RecordingDisplay>(1920, 1080);
    Graphics_SetView2D(0, 0, 1920, 1080, 0);
    gamedata::Manifest manifest;
    std::string error;
    ASSERT_TRUE(gamedata::Manifest_Read(KW_MANIFEST_DIR, &manifest, &error)) << error;
    const std::set<int> used = {2, 77, 105, 146, 243, 292, 309, 404};
    std::map<int, const gamedata::ManifestSprite*> byIndex;
    for (const gamedata::ManifestSprite& s : manifest.sprites) byIndex[s.index] = &s;
    for (int index = Sprite_Count(); index <= *used.rbegin(); ++index) {
      if (used.count(index)) {
        ASSERT_TRUE(byIndex.count(index)) << index;
        MakeSprite(*byIndex[index]);
      } else {
        Sprite_Add(new CSprite(), "spr_filler");
      }
      ASSERT_EQ(Sprite_Count(), index + 1);
    }
    g::playerInputs = 2;
    g::playerInputType[1] = 1;
    g::inputI2P[1] = 1;
    g::playerColor[0][1] = 0x010305;
    g::playerColorBase[0][1] = 0x050709;
    g::playerMiniSpr[0][1] = 105;
    g::playerMiniSubimg[0][1] = 0;
    kts::isActive[1] = true;
    g::selectGx[1] = 500;
    g::selectGy[1] = 300;
    kts::lagX[1] = 480;
    kts::lagY[1] = 310;
    device->gpu.Clear();
  }
  void TearDown() override {
    Sprite_FreeAll();
    device.reset();
    clock.Uninstall();
    CursorWorld::TearDown();
  }

  // The sprite as the manifest gives it, a 4x4 white page per frame.
  void MakeSprite(const gamedata::ManifestSprite& m) {
    CSprite* s = new CSprite();
    s->m_width = m.width;
    s->m_height = m.height;
    s->m_xOrigin = m.originX;
    s->m_yOrigin = m.originY;
    s->m_numFrames = m.frames;
    s->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*) * size_t(m.frames));
    std::vector<uint8_t> texels(4 * 4 * 4, 255);
    for (int f = 0; f < m.frames; ++f) {
      const int page = GR_Texture_Create_From_Data(4, 4, texels.data(), int(texels.size()), 6);
      TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
      t->w = t->cropWidth = t->fullWidth = int16_t(m.width);
      t->h = t->cropHeight = t->fullHeight = int16_t(m.height);
      t->tp = int16_t(page);
      s->m_ppTPE[f] = t;
      pages[page] = std::to_string(m.index) + ":" + std::to_string(f);
    }
    s->m_ownsTPE = true;
    s->m_numOwnedTPE = m.frames;
    s->ComputeCullRadius();
    ASSERT_EQ(Sprite_Add(s, m.name.c_str()), m.index);
  }

  static std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::round(double(v) * 100) / 100 + 0.0);
    return text;
  }
  // Every quad drawn since the last take: "sprite:frame x0,y0 x1,y1 colour alpha".
  Quads TakeQuads() {
    const std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(device->gpu);
    // The device makes a page's texture when it is first drawn.
    std::map<uint32_t, std::string> frames;
    for (const auto& [page, frame] : pages) {
      DeviceTexture* d = GR_Texture_Get_Device(page);
      if (d && d->resources) frames[d->resources->texture] = frame;
    }
    EXPECT_EQ(v.size() % 6, 0u);
    Quads out;
    for (size_t q = 0; q + 6 <= v.size(); q += 6) {
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (size_t i = q; i < q + 6; ++i) {
        x0 = std::min(x0, v[i].x), y0 = std::min(y0, v[i].y);
        x1 = std::max(x1, v[i].x), y1 = std::max(y1, v[i].y);
      }
      const uint32_t c = v[q].colour;
      out.push_back(frames[v[q].texture] + " " + Number(x0) + "," + Number(y0) + " " + Number(x1) + "," +
                    Number(y1) + " " + std::to_string(c & 0xFFFFFF) + " " + std::to_string(c >> 24));
    }
    return out;
  }
};

TEST_F(CursorDevice, ASmallSquaresBarsCloseABoxAroundIt) {
  kts::sqWidth[1] = 60;
  kts::sqHeight[1] = 40;
  kts::scr_mouse_draw_cursorsquare(1);
  // The square spans 470..530 by 280..320; the black bars are 6 thick and the coloured
  // ones 4, each centred on an edge, the upright ones running down from the top corners.
  EXPECT_EQ(TakeQuads(), (Quads{"292:0 470,277 530,283 0 255", "292:0 470,317 530,323 0 255",
                                "292:0 470,278 530,282 8421762 255", "292:0 470,318 530,322 8421762 255",
                                "292:0 467,280 473,320 0 255", "292:0 527,280 533,320 0 255",
                                "292:0 468,280 472,320 8421762 255", "292:0 528,280 532,320 8421762 255"}));
}

TEST_F(CursorDevice, ARowKeepsTopAndBottomWithAMarkInsideEachEnd) {
  kts::sqWidth[1] = 300;
  kts::sqHeight[1] = 50;
  kts::scr_mouse_draw_cursorsquare(1);
  EXPECT_EQ(TakeQuads(), (Quads{"292:0 350,272 650,278 0 255", "292:0 350,322 650,328 0 255",
                                "292:0 350,273 650,277 8421762 255", "292:0 350,323 650,327 8421762 255",
                                "404:2 346,288 370,312 8421762 255", "404:2 630,288 654,312 8421762 255"}));
}

TEST_F(CursorDevice, ATallSquaresFrameLiesTwoPixelsOutsideIt) {
  kts::sqWidth[1] = 146;
  kts::sqHeight[1] = 296;
  clock.Advance(250000);  // the pulse at white, the frame opaque
  kts::scr_mouse_draw_cursorsquare(1);
  EXPECT_EQ(TakeQuads(), (Quads{"309:0 425,150 575,450 16777215 255", "404:0 553,148 577,172 66309 255",
                                "404:1 423,428 447,452 66309 255"}));
}

TEST_F(CursorDevice, ThePointersLayersSitOnTheCursorAndThePortraitTrails) {
  kts::scr_mouse_drawtop_cursor(1);
  EXPECT_EQ(TakeQuads(), (Quads{"2:0 497.2,297.2 530.8,330.8 66309 255", "2:1 497.2,297.2 530.8,330.8 329481 255",
                                "105:0 497.6,290.6 542.4,335.4 16777215 255"}));
}

}  // namespace
