#include "Pixels3DWorld.h"

#include "Files/Graphics/Draw.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"
#include "fixtures/GLDisplay.h"

namespace kwtest {

void Pixels3DWorld::SetUp() {
  LegacyWorld::SetUp();
  ASSERT_TRUE(OpenGLDisplay(W, H));
  g_RenderStateManager.SetFilterAllStages(false);
}

void Pixels3DWorld::TearDown() {
  Sprite_FreeAll();
  CloseGLDisplay();
  LegacyWorld::TearDown();
}

int Pixels3DWorld::MakeSprite(int width, int height, const std::function<uint32_t(int, int)>& fn) {
  CSprite* s = new CSprite();
  s->m_width = width;
  s->m_height = height;
  s->m_numFrames = 1;
  s->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*));
  std::vector<uint32_t> texels(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t argb = fn(x, y);
      // Texels are bytes R, G, B, A.
      texels[size_t(y) * size_t(width) + size_t(x)] =
          (argb & 0xFF000000u) | (argb & 0xFF) << 16 | (argb & 0xFF00) | (argb >> 16 & 0xFF);
    }
  }
  const int page = GR_Texture_Create_From_Data(width, height, reinterpret_cast<uint8_t*>(texels.data()),
                                               int(texels.size() * 4), 6);
  TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
  t->w = int16_t(width);
  t->h = int16_t(height);
  t->cropWidth = t->fullWidth = int16_t(width);
  t->cropHeight = t->fullHeight = int16_t(height);
  t->tp = int16_t(page);
  s->m_ppTPE[0] = t;
  s->m_ownsTPE = true;
  s->m_numOwnedTPE = 1;
  s->ComputeCullRadius();
  return Sprite_Add(s, "spr_pixels");
}

void Pixels3DWorld::StartFrame() {
  ASSERT_TRUE(Graphics_StartFrame());
  Graphics_SetViewport(0, 0, W, H);
  Graphics_SetView2D(0, 0, float(W), float(H), 0);
  g_RenderStateManager.SetFilterAllStages(false);
  kts::gpu_set_texrepeat(false);
  kts::draw_set_colour(0xFFFFFF);
  kts::draw_set_alpha(1);
  Draw_Clear(kBack | 0xFF000000u);
}

std::vector<uint32_t> Pixels3DWorld::Read() {
  return ReadGLFrame(W, H);
}

bool Pixels3DWorld::Wrapping() {
  return g_RenderStateManager.GetSamplerState(0, SS_ADDRESSU) == 0 &&
         g_RenderStateManager.GetSamplerState(0, SS_ADDRESSV) == 0;
}

}  // namespace kwtest
