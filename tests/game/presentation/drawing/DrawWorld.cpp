#include "DrawWorld.h"

#include <cstring>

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

void DrawWorldBase_Record(const char* name, int argc, const RValue* args) {
  DrawCall c{name, {}};
  for (int i = 0; i < argc; ++i) {
    const uint32_t kind = RValue_Kind(args[i]);
    if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL) {
      c.args.push_back(RValue_ToReal(&args[i]));
    } else if (kind == VALUE_PTR) {
      c.args.push_back(double(reinterpret_cast<intptr_t>(args[i].ptr)));
    } else {
      c.args.push_back(NAN);
    }
  }
  DrawLog::Get().calls.push_back(c);
}

namespace {
KWTEST_RECORDER(RecPrimitiveBegin, "draw_primitive_begin")
KWTEST_RECORDER(RecPrimitiveBeginTexture, "draw_primitive_begin_texture")
KWTEST_RECORDER(RecVertexColour, "draw_vertex_colour")
KWTEST_RECORDER(RecVertexTextureColour, "draw_vertex_texture_colour")
KWTEST_RECORDER(RecPrimitiveEnd, "draw_primitive_end")
KWTEST_RECORDER(RecSpriteExt, "draw_sprite_ext")
KWTEST_RECORDER(RecSpritePartExt, "draw_sprite_part_ext")
KWTEST_RECORDER(RecLineWidth, "draw_line_width_color")
KWTEST_RECORDER(RecRectangleColor, "draw_rectangle_color")
KWTEST_RECORDER(RecRectangleColour, "draw_rectangle_colour")
KWTEST_RECORDER(RecSetAlpha, "draw_set_alpha")
KWTEST_RECORDER(RecAlphaTestEnable, "gpu_set_alphatestenable")
KWTEST_RECORDER(RecAlphaTestRef, "gpu_set_alphatestref")
KWTEST_RECORDER(RecTexRepeat, "gpu_set_texrepeat")

int SpriteField(const RValue* args, int field) {
  auto it = DrawLog::Get().sprites.find(RValue_ToInt32(&args[0]));
  return it == DrawLog::Get().sprites.end() ? -1 : it->second[size_t(field)];
}
void RecWidth(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) { RValue_SetReal(&r, SpriteField(a, 0)); }
void RecHeight(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) { RValue_SetReal(&r, SpriteField(a, 1)); }
void RecNumber(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) { RValue_SetReal(&r, SpriteField(a, 2)); }
void RecTexture(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  RValue_SetReal(&r, TextureOf(RValue_ToInt32(&a[0]), RValue_ToInt32(&a[1])));
}

// The real sprite sizes, where the test world's own stand-ins answer fixed ones.
void RealWidth(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  CSprite* s = Sprite_Get(RValue_ToInt32(&a[0]));
  RValue_SetReal(&r, s ? s->m_width : -1);
}
void RealHeight(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  CSprite* s = Sprite_Get(RValue_ToInt32(&a[0]));
  RValue_SetReal(&r, s ? s->m_height : -1);
}
}  // namespace

void RecordWorld::SetUp() {
  DrawWorldBase::SetUp();
  Function_Replace("draw_primitive_begin", RecPrimitiveBegin);
  Function_Replace("draw_primitive_begin_texture", RecPrimitiveBeginTexture);
  Function_Replace("draw_vertex_colour", RecVertexColour);
  Function_Replace("draw_vertex_texture_colour", RecVertexTextureColour);
  Function_Replace("draw_primitive_end", RecPrimitiveEnd);
  Function_Replace("draw_sprite_ext", RecSpriteExt);
  Function_Replace("draw_sprite_part_ext", RecSpritePartExt);
  Function_Replace("draw_line_width_color", RecLineWidth);
  Function_Replace("draw_rectangle_color", RecRectangleColor);
  Function_Replace("draw_rectangle_colour", RecRectangleColour);
  Function_Replace("draw_set_alpha", RecSetAlpha);
  Function_Replace("gpu_set_alphatestenable", RecAlphaTestEnable);
  Function_Replace("gpu_set_alphatestref", RecAlphaTestRef);
  Function_Replace("sprite_get_width", RecWidth);
  Function_Replace("sprite_get_height", RecHeight);
  Function_Replace("sprite_get_number", RecNumber);
  Function_Replace("sprite_get_texture", RecTexture);
  // The legacy texture-repeat switch reaches the sampler through this built-in.
  Function_Replace("gpu_set_texrepeat", RecTexRepeat);
}

void RecordWorld::TearDown() { DrawWorldBase::TearDown(); }

bool RecordWorld::RepeatOn() {
  bool on = false;
  for (const DrawCall& c : DrawLog::Get().calls) {
    if (c.name == "gpu_set_texrepeat") on = c[0] > 0.5;
  }
  return on;
}

void PixelWorld::SetUp() {
  DrawWorldBase::SetUp();
  Function_Replace("sprite_get_width", RealWidth);
  Function_Replace("sprite_get_height", RealHeight);
  ASSERT_TRUE(OpenGLDisplay(W, H));
  g_RenderStateManager.SetFilterAllStages(false);
}

void PixelWorld::TearDown() {
  Sprite_FreeAll();
  CloseGLDisplay();
  DrawWorldBase::TearDown();
}

int PixelWorld::MakeSprite(int width, int height, int frames, int ox, int oy,
                           const std::function<uint32_t(int, int, int)>& fn, int index) {
  while (index >= 0 && Sprite_Count() < index) Sprite_Add(new CSprite(), "spr_filler");
  CSprite* s = new CSprite();
  s->m_width = width;
  s->m_height = height;
  s->m_xOrigin = ox;
  s->m_yOrigin = oy;
  s->m_numFrames = frames;
  s->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*) * size_t(frames));
  std::vector<uint32_t> texels(size_t(width) * size_t(height));
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t rgb = fn(f, x, y);
        // Texels are bytes R, G, B, A.
        texels[size_t(y) * size_t(width) + size_t(x)] =
            0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
      }
    }
    const int page = GR_Texture_Create_From_Data(width, height, reinterpret_cast<uint8_t*>(texels.data()),
                                                 int(texels.size() * 4), 6);
    TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
    t->w = t->h = 0;
    t->w = int16_t(width);
    t->h = int16_t(height);
    t->cropWidth = t->fullWidth = int16_t(width);
    t->cropHeight = t->fullHeight = int16_t(height);
    t->tp = int16_t(page);
    s->m_ppTPE[f] = t;
  }
  s->m_ownsTPE = true;
  s->m_numOwnedTPE = frames;
  s->ComputeCullRadius();
  return Sprite_Add(s, "spr_pixels");
}

void PixelWorld::StartFrame() {
  ASSERT_TRUE(Graphics_StartFrame());
  Graphics_SetViewport(0, 0, W, H);
  Graphics_SetView2D(0, 0, float(W), float(H), 0);
  g_RenderStateManager.SetFilterAllStages(false);
  kts::gpu_set_texrepeat(false);
  Draw_Clear(kBack | 0xFF000000u);
}

std::vector<uint32_t> PixelWorld::Read() {
  return ReadGLFrame(W, H);
}

bool PixelWorld::Wrapping() {
  return g_RenderStateManager.GetSamplerState(0, SS_ADDRESSU) == 0 &&
         g_RenderStateManager.GetSamplerState(0, SS_ADDRESSV) == 0;
}

}  // namespace kwtest
