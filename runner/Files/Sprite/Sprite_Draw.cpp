// Drawing a sprite's frame: frame choice, the view cull test, nine-slice frames and the
// texture-page entry and texture drawers. Vector frames go to the vector drawer;
// skeletal frames have no drawer (there is no skeletal runtime) and draw nothing.
#include <cmath>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Object/Instance.h"
#include "Files/Sprite/SpriteClass.h"
#include "Window.h"

namespace {
constexpr float kPi = 3.1415927f;
constexpr const char* kNineSliceRefusal =
    "This function can't be used to draw sprites that have nine-slice drawing enabled";

int FloorFrame(float i, int n) { return Sprite_WrapIndex(int64_t(std::floor(double(i))), n); }
int TruncFrame(float i, int n) {
  const double t = std::trunc(double(i));
  return Sprite_WrapIndex(t > 9.2e18 || t < -9.2e18 ? 0 : int64_t(t), n);
}

bool NineSliceOn(const CSprite* s) { return s->m_pNineSlice && s->m_pNineSlice->enabled; }

void Failed(const char* line, const CSprite* s) { g_pDebugConsole->Output(line, s->m_pName ? s->m_pName : ""); }

bool Culled(float x, float y, float radius) {
  if (GR_GetCullSuspend()) return false;
  const float p[3] = {x, y, GR_GetDepth()};
  return !Sprite_IsInView(p, radius);
}

// The frame drawn with its origin, scale and angle; false when its drawer failed.
bool DrawFrame(CSprite* s, int frame, float x, float y, float xs, float ys, float angle, uint32_t colour, float alpha,
               const char* tpeError, const char* textureError) {
  const float rad = angle * kPi / 180.0f;
  if (s->HasPageEntries()) {
    TPE* t = s->FrameTPE(frame);
    if (!t || !GR_TPE_Draw(t, float(s->m_xOrigin), float(s->m_yOrigin), x, y, xs, ys, rad, colour, alpha)) {
      Failed(tpeError, s);
      return false;
    }
    return true;
  }
  if (!GR_Texture_Draw(s->FrameTextureId(frame), float(s->m_xOrigin), float(s->m_yOrigin), x, y, xs, ys, rad, colour,
                       alpha)) {
    Failed(textureError, s);
    return false;
  }
  return true;
}

void DrawFrameSimple(CSprite* s, int frame, float x, float y, const char* tpeError, const char* textureError) {
  if (s->HasPageEntries()) {
    TPE* t = s->FrameTPE(frame);
    if (!t || !GR_TPE_Draw_Simple(t, x - float(s->m_xOrigin), y - float(s->m_yOrigin))) Failed(tpeError, s);
    return;
  }
  if (!GR_Texture_Draw_Simple(s->FrameTextureId(frame), x - float(s->m_xOrigin), y - float(s->m_yOrigin))) {
    Failed(textureError, s);
  }
}
}  // namespace

bool Sprite_IsInView(const float p[3], float r) {
  // Read in place: this runs once for every sprite drawn.
  const float* m = g_Matrices.m[MATRIX_WORLD];
  float longest = 0;
  for (int c = 0; c < 3; ++c) {
    const float l = m[c] * m[c] + m[4 + c] * m[4 + c] + m[8 + c] * m[8 + c];
    if (l > longest) longest = l;
  }
  const float reach = -(std::sqrt(longest) * r);
  const float wx = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
  const float wy = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
  const float wz = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
  const float* planes = Graphics_GetFrustumPlanes();
  if (!planes) return true;
  for (int i = 0; i < 6; ++i) {
    const float* q = planes + 4 * i;
    if (q[0] * wx + q[1] * wy + q[2] * wz + q[3] < reach) return false;
  }
  return true;
}

void CSprite::Draw(float i, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) {
  const int n = m_numFrames;
  if (n <= 0 || (m_pSequence && i < 0)) return;
  const int frame = FloorFrame(i, n);
  if (m_spriteType == SPRITE_KIND_SKELETON) return;
  const float radius = std::fmax(std::fabs(m_cullRadius * xscale), std::fabs(m_cullRadius * yscale));
  if (Culled(x, y, radius)) return;
  if (m_spriteType == SPRITE_KIND_VECTOR) {
    DrawVectorFrame(frame, float(m_xOrigin), float(m_yOrigin), x, y, xscale, yscale, angle, colour, alpha);
    return;
  }
  if (m_spriteType != SPRITE_KIND_BITMAP) return;
  if (NineSliceOn(this)) {
    m_pNineSlice->Draw(x, y, m_width * xscale, m_height * yscale, angle, colour, alpha, frame, this, false);
    return;
  }
  DrawFrame(this, frame, x, y, xscale, yscale, angle, colour, alpha, "Error attempting to draw sprite %s\n",
            "Error attempting to draw sprite %s\n");
}

void CSprite::DrawForInstance(CInstance* inst) {
  const int n = m_numFrames;
  if (n <= 0 || !inst) return;
  if (m_spriteType == SPRITE_KIND_SKELETON) return;
  const float radius =
      std::fmax(std::fabs(m_cullRadius * inst->image_xscale), std::fabs(m_cullRadius * inst->image_yscale));
  if (Culled(inst->x, inst->y, radius)) return;
  const int frame = TruncFrame(CInstance::GetImageIndex(inst), n);
  if (m_spriteType == SPRITE_KIND_VECTOR) {
    DrawVectorFrame(frame, float(m_xOrigin), float(m_yOrigin), inst->x, inst->y, inst->image_xscale,
                    inst->image_yscale, inst->image_angle, inst->image_blend, inst->image_alpha);
    return;
  }
  if (m_spriteType != SPRITE_KIND_BITMAP) return;
  if (NineSliceOn(this)) {
    m_pNineSlice->Draw(inst->x, inst->y, m_width * inst->image_xscale, m_height * inst->image_yscale,
                       inst->image_angle, inst->image_blend, inst->image_alpha, frame, this, false);
    return;
  }
  DrawFrame(this, frame, inst->x, inst->y, inst->image_xscale, inst->image_yscale, inst->image_angle,
            inst->image_blend, inst->image_alpha, "Error attempting to draw sprite (3) %s\n",
            "Error attempting to draw sprite (4) %s\n");
}

void CSprite::DrawSimple(float i, float x, float y) {
  const int n = m_numFrames;
  if (n <= 0 || (m_pSequence && i < 0)) return;
  if (m_spriteType == SPRITE_KIND_SKELETON) return;
  const int frame = TruncFrame(i, n);
  if (Culled(x, y, float(m_cullRadius))) return;
  if (m_spriteType == SPRITE_KIND_VECTOR) {
    DrawVectorFrame(frame, float(m_xOrigin), float(m_yOrigin), x, y, 1, 1, 0, 0xFFFFFFFFu, 1);
    return;
  }
  if (m_spriteType != SPRITE_KIND_BITMAP) return;
  if (NineSliceOn(this)) {
    m_pNineSlice->Draw(x, y, float(m_width), float(m_height), 0, 0xFFFFFFFFu, 1, frame, this, false);
    return;
  }
  DrawFrameSimple(this, frame, x, y, "Error attempting to draw sprite (7) %s\n",
                  "Error attempting to draw sprite (6) %s\n");
}

void CSprite::DrawForInstanceSimple(CInstance* inst) {
  if (!inst) return;
  if (m_spriteType != SPRITE_KIND_SKELETON && Culled(inst->x, inst->y, float(m_cullRadius))) return;
  const int n = m_numFrames;
  if (n <= 0 || m_spriteType == SPRITE_KIND_SKELETON) return;
  const int frame = TruncFrame(CInstance::GetImageIndex(inst), n);
  if (m_spriteType == SPRITE_KIND_VECTOR) {
    DrawVectorFrame(frame, float(m_xOrigin), float(m_yOrigin), inst->x, inst->y, 1, 1, 0, 0xFFFFFFFFu, 1);
    return;
  }
  if (m_spriteType != SPRITE_KIND_BITMAP) return;
  if (NineSliceOn(this)) {
    m_pNineSlice->Draw(inst->x, inst->y, float(m_width), float(m_height), 0, 0xFFFFFFFFu, 1, frame, this, false);
    return;
  }
  DrawFrameSimple(this, frame, inst->x, inst->y, "Error attempting to draw sprite (9) %s\n",
                  "Error attempting to draw sprite (8) %s\n");
}

void CSprite::DrawStretched(int frame, float x, float y, float w, float h, uint32_t colour, float alpha) {
  const int n = m_numFrames;
  if (n <= 0 || !(w > 0) || !(h > 0) || m_width <= 0 || m_height <= 0 || (m_pSequence && frame < 0)) return;
  frame = Sprite_WrapIndex(frame, n);
  if (m_spriteType == SPRITE_KIND_VECTOR) {
    DrawVectorFrame(frame, 0, 0, x, y, w / float(m_width), h / float(m_height), 0, colour, alpha);
    return;
  }
  if (m_spriteType == SPRITE_KIND_BITMAP && NineSliceOn(this)) {
    m_pNineSlice->Draw(x, y, w, h, 0, colour, alpha, frame, this, true);
    return;
  }
  const float xs = w / float(m_width), ys = h / float(m_height);
  if (HasPageEntries()) {
    TPE* t = FrameTPE(frame);
    if (!t || !GR_TPE_Draw(t, 0, 0, x, y, xs, ys, 0, colour, alpha)) Failed("Error attempting to draw sprite (10) %s\n", this);
    return;
  }
  if (!GR_Texture_Draw(FrameTextureId(frame), 0, 0, x, y, xs, ys, 0, colour, alpha)) {
    Failed("Error attempting to draw sprite (11) %s\n", this);
  }
}

void CSprite::DrawPart(int frame, float left, float top, float width, float height, float x, float y, float xscale,
                       float yscale, uint32_t colour, float alpha) {
  const int n = m_numFrames;
  if (n <= 0 || (m_pSequence && frame < 0) || m_spriteType != SPRITE_KIND_BITMAP) return;
  if (NineSliceOn(this)) {
    ReportRuntimeError("%s", kNineSliceRefusal);
    return;
  }
  frame = Sprite_WrapIndex(frame, n);
  if (HasPageEntries()) {
    TPE* t = FrameTPE(frame);
    if (!t || !GR_TPE_DrawPart(t, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha)) {
      Failed("Error attempting to draw sprite (12) %s\n", this);
    }
    return;
  }
  if (!GR_Texture_DrawPart(FrameTextureId(frame), left, top, width, height, x, y, xscale, yscale, 0, colour, alpha)) {
    Failed("Error attempting to draw sprite (13) %s\n", this);
  }
}

void CSprite::DrawGeneral(int frame, float left, float top, float w, float h, float x, float y, float xscale,
                          float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          float alpha) {
  const int n = m_numFrames;
  if (n <= 0 || (m_pSequence && frame < 0) || m_spriteType != SPRITE_KIND_BITMAP) return;
  if (!GR_GetCullSuspend()) {
    const double a = double(angle) * 3.141592653589793 / 180.0, c = std::cos(a), s = std::sin(a);
    const double W = double(w) * xscale, H = double(h) * yscale;
    const float p[3] = {float(x + 0.5 * (W * c + H * s)), float(y + 0.5 * (H * c - W * s)), GR_GetDepth()};
    if (!Sprite_IsInView(p, float(0.5 * std::sqrt(W * W + H * H)))) return;
  }
  if (NineSliceOn(this)) {
    ReportRuntimeError("%s", kNineSliceRefusal);
    return;
  }
  frame = Sprite_WrapIndex(frame, n);
  const float rad = angle * kPi / 180.0f;
  if (HasPageEntries()) {
    TPE* t = FrameTPE(frame);
    if (!t || !GR_TPE_DrawGeneral(t, left, top, w, h, x, y, xscale, yscale, rad, c1, c2, c3, c4, alpha)) {
      Failed("Error attempting to draw sprite (14) %s\n", this);
    }
    return;
  }
  if (!GR_Texture_DrawGeneral(FrameTextureId(frame), left, top, w, h, x, y, xscale, yscale, rad, c1, c2, c3, c4,
                              alpha)) {
    Failed("Error attempting to draw sprite (15) %s\n", this);
  }
}

void CSprite::DrawPos(int frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha) {
  const int n = m_numFrames;
  if (n < 1 || (m_pSequence && frame < 0)) return;
  if (NineSliceOn(this)) {
    ReportRuntimeError("%s", kNineSliceRefusal);
    return;
  }
  if (!HasPageEntries()) return;
  TPE* t = FrameTPE(Sprite_WrapIndex(frame, n));
  if (!t || !GR_TPE_DrawPos(t, x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha)) {
    Failed("Error attempting to draw sprite (5) %s\n", this);
  }
}

void CSprite::DrawTiled(int frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                        float top, float width, float height, uint32_t colour, float alpha) {
  const int n = m_numFrames;
  if (n <= 0 || (m_pSequence && frame < 0)) return;
  frame = Sprite_WrapIndex(frame, n);
  if (m_spriteType == SPRITE_KIND_VECTOR) {
    DrawVectorTiled(frame, x, y, xscale, yscale, htiled, vtiled, left, top, width, height, colour, alpha);
    return;
  }
  if (NineSliceOn(this)) {
    ReportRuntimeError("%s", kNineSliceRefusal);
    return;
  }
  if (HasPageEntries()) {
    TPE* t = FrameTPE(frame);
    if (!t || !GR_TPE_DrawTiled(t, float(m_xOrigin), float(m_yOrigin), x, y, xscale, yscale, htiled, vtiled, left,
                                top, width, height, colour, alpha)) {
      Failed("Error attempting to draw sprite (16) %s\n", this);
    }
    return;
  }
  if (!GR_Texture_DrawTiled(FrameTextureId(frame), float(m_xOrigin), float(m_yOrigin), x, y, xscale, yscale, htiled,
                            vtiled, left, top, width, height, colour, alpha)) {
    Failed("Error attempting to draw sprite (17) %s\n", this);
  }
}
