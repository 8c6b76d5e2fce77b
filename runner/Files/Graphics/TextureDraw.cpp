// The textured-quad drawers of textures and texture-page entries. Every quad goes
// straight into the memory the vertex batch reserves (format 24: u, v, colour, x, y, z).
#include <cmath>
#include <cstring>

#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Run/GameFile.h"
#include "Window.h"

namespace {
struct TextureDrawState {
  bool cornerIds = false;
  bool operator==(const TextureDrawState&) const = default;
};
TextureDrawState s_draw;

// The most tiles one tiled texture draw puts into the batch: a tiny tile over a large
// region would otherwise make millions of quads.
constexpr int64_t kMostTiles = 1 << 18;

struct Corner {
  float x, y, u, v;
  uint32_t colour;
};

inline void Put(float*& v, const Corner& c, float z) {
  v[0] = c.u;
  v[1] = c.v;
  std::memcpy(&v[2], &c.colour, 4);
  v[3] = c.x;
  v[4] = c.y;
  v[5] = z;
  v += 6;
}

// Two triangles: top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
void WriteQuad(float* v, const Corner q[4], float z) {
  Put(v, q[0], z);
  Put(v, q[1], z);
  Put(v, q[2], z);
  Put(v, q[2], z);
  Put(v, q[3], z);
  Put(v, q[0], z);
}

bool AddQuad(DeviceTexture* t, const Corner q[4]) {
  float* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, t, VERTEX_FORMAT_TEXTURED, 6));
  if (v) WriteQuad(v, q, GR_GetDepth());
  return true;
}

uint32_t AlphaTrunc(float alpha) {
  float a = alpha * 255.0f;
  if (!(a > 0)) return 0;
  if (a > 255) return 255;
  return uint32_t(a);
}

uint32_t AlphaRound(float alpha) {
  float a = std::nearbyint(alpha * 255.0f);
  if (!(a > 0)) return 0;
  if (a > 255) return 255;
  return uint32_t(a);
}

uint32_t Word(uint32_t colour, uint32_t a) { return (a << 24) | (colour & 0xFFFFFFu); }

void ApplyCornerIds(uint32_t c[4]) {
  // Top-left both bits clear, top-right red bit, bottom-right blue bit, bottom-left both.
  static const uint32_t kSet[4] = {0, 1, 0x10000, 0x10001};
  for (int i = 0; i < 4; ++i) c[i] = (c[i] & ~0x10001u) | kSet[i];
}

// Places four corner offsets about the pivot, turned by the angle when it is past the
// threshold.
void Place(Corner q[4], float px, float py, const float dx[4], const float dy[4], float angle, float threshold) {
  if (std::fabs(angle) < threshold) {
    for (int i = 0; i < 4; ++i) {
      q[i].x = px + dx[i];
      q[i].y = py + dy[i];
    }
    return;
  }
  const float s = std::sin(angle), c = std::cos(angle);
  for (int i = 0; i < 4; ++i) {
    q[i].x = px + dx[i] * c + dy[i] * s;
    q[i].y = py - dx[i] * s + dy[i] * c;
  }
}

void SetUV(Corner q[4], float uL, float vT, float uR, float vB) {
  q[0].u = uL, q[0].v = vT;
  q[1].u = uR, q[1].v = vT;
  q[2].u = uR, q[2].v = vB;
  q[3].u = uL, q[3].v = vB;
}

void SetColours(Corner q[4], const uint32_t c[4]) {
  for (int i = 0; i < 4; ++i) q[i].colour = c[i];
}

TextureEntry* PageEntry(const TPE* tpe) { return tpe ? GR_Texture_Get(tpe->tp, false, false, false, true) : nullptr; }

bool Loaded(int id) { return GR_Texture_EnsureLoaded(id, false, false, false, true); }
}  // namespace

void GR_SetCornerIds(bool on) { s_draw.cornerIds = on; }
bool GR_GetCornerIds() { return s_draw.cornerIds; }

void GR_Get_Vertex_Colours(uint32_t colour, float alpha, uint32_t out[4]) {
  const uint32_t rgb = colour == 0xFFFFFFFFu ? 0xFFFFFFu : colour;
  const uint32_t w = Word(rgb, AlphaTrunc(alpha));
  for (int i = 0; i < 4; ++i) out[i] = w;
  if (s_draw.cornerIds) ApplyCornerIds(out);
}

bool GR_TexturedQuad_Add(DeviceTexture* t, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                         float y4, float uL, float vT, float uR, float vB, uint32_t c1, uint32_t c2, uint32_t c3,
                         uint32_t c4) {
  Corner q[4] = {{x1, y1, 0, 0, c1}, {x2, y2, 0, 0, c2}, {x3, y3, 0, 0, c3}, {x4, y4, 0, 0, c4}};
  SetUV(q, uL, vT, uR, vB);
  return AddQuad(t, q);
}

bool GR_Texture_Draw(int id, float xorig, float yorig, float x, float y, float xscale, float yscale, float angle,
                     uint32_t colour, float alpha) {
  if (!Loaded(id)) return false;
  const uint32_t word = Word(colour, AlphaTrunc(alpha));
  TextureEntry* e = GR_Texture_Get(id, false, false, false, true);
  if (!e) return false;
  if (e->width == 0 || e->height == 0) {
    e->width = e->height = e->textureWidth = e->textureHeight = 8;
    e->uScale = e->vScale = 0.125f;
  }
  const float left = -xscale * xorig, top = -yscale * yorig;
  const float right = e->width * xscale + left, bottom = e->height * yscale + top;
  const float dx[4] = {left, right, right, left}, dy[4] = {top, top, bottom, bottom};
  Corner q[4];
  Place(q, x, y, dx, dy, angle, 0.001f);
  SetUV(q, 0, 0, e->width * e->uScale, e->height * e->vScale);
  const uint32_t c[4] = {word, word, word, word};
  SetColours(q, c);
  return AddQuad(e->texture, q);
}

bool GR_TPE_Draw(TPE* tpe, float xorig, float yorig, float x, float y, float xscale, float yscale, float angle,
                 uint32_t colour, float alpha) {
  TextureEntry* e = PageEntry(tpe);
  if (!e) return false;
  uint32_t c[4];
  GR_Get_Vertex_Colours(colour, alpha, c);
  if (tpe->cropWidth == 0) tpe->cropWidth = 1;
  if (tpe->cropHeight == 0) tpe->cropHeight = 1;
  const float left = -(xorig - tpe->xOffset) * xscale, top = -(yorig - tpe->yOffset) * yscale;
  const float right = tpe->cropWidth * xscale + left, bottom = tpe->cropHeight * yscale + top;
  const float dx[4] = {left, right, right, left}, dy[4] = {top, top, bottom, bottom};
  Corner q[4];
  Place(q, x, y, dx, dy, angle, 0.001f);
  SetUV(q, tpe->x * e->uScale, tpe->y * e->vScale, (tpe->x + tpe->w) * e->uScale, (tpe->y + tpe->h) * e->vScale);
  SetColours(q, c);
  return AddQuad(e->texture, q);
}

namespace {
bool DrawTexturePart(int id, float left, float top, float width, float height, float x, float y, float xscale,
                     float yscale, float angle, const uint32_t c[4], float threshold) {
  TextureEntry* e = GR_Texture_Get(id, false, false, false, true);
  if (!e) return false;
  const float w = width * xscale, h = height * yscale;
  const float dx[4] = {0, w, w, 0}, dy[4] = {0, 0, h, h};
  Corner q[4];
  Place(q, x, y, dx, dy, angle, threshold);
  SetUV(q, left * e->uScale, top * e->vScale, (left + width) * e->uScale, (top + height) * e->vScale);
  SetColours(q, c);
  return AddQuad(e->texture, q);
}
}  // namespace

bool GR_Texture_DrawPart(int id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float angle, uint32_t colour, float alpha) {
  if (!Loaded(id)) return false;
  const uint32_t w = Word(colour, AlphaTrunc(alpha));
  const uint32_t c[4] = {w, w, w, w};
  return DrawTexturePart(id, left, top, width, height, x, y, xscale, yscale, angle, c, 0.001f);
}

bool GR_Texture_DrawGeneral(int id, float left, float top, float width, float height, float x, float y, float xscale,
                            float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                            float alpha) {
  if (!Loaded(id)) return false;
  const uint32_t a = AlphaTrunc(alpha);
  const uint32_t c[4] = {Word(c1, a), Word(c2, a), Word(c3, a), Word(c4, a)};
  DrawTexturePart(id, left, top, width, height, x, y, xscale, yscale, angle, c, 0.0001f);
  return true;
}

namespace {
// The trimming shift of the part drawers: a part starting inside the trimmed border
// moves the quad so that the visible texels stay where the untrimmed frame has them.
void Trim(const TPE* tpe, float s, float c, float xscale, float yscale, float* left, float* top, float* width,
          float* height, float* x, float* y) {
  if (*left < tpe->xOffset) {
    const float d = tpe->xOffset - *left;
    *width -= d;
    *x += d * c * xscale;
    *y -= d * s * yscale;
    *left = 0;
  } else {
    *left -= tpe->xOffset;
  }
  if (*top < tpe->yOffset) {
    const float d = tpe->yOffset - *top;
    *height -= d;
    *x += d * s * xscale;
    *y += d * c * yscale;
    *top = 0;
  } else {
    *top -= tpe->yOffset;
  }
}
}  // namespace

bool GR_TPE_DrawPart(TPE* tpe, float left, float top, float width, float height, float x, float y, float xscale,
                     float yscale, float angle, uint32_t colour, float alpha) {
  TextureEntry* e = PageEntry(tpe);
  if (!e) return false;
  uint32_t c[4];
  GR_Get_Vertex_Colours(colour, alpha, c);
  const float s = std::sin(angle), co = std::cos(angle);
  Trim(tpe, s, co, xscale, yscale, &left, &top, &width, &height, &x, &y);
  if (tpe->cropWidth == 0) tpe->cropWidth = 1;
  if (tpe->cropHeight == 0) tpe->cropHeight = 1;
  if (left + width > tpe->cropWidth) width = tpe->cropWidth - left;
  if (top + height > tpe->cropHeight) height = tpe->cropHeight - top;
  if (width <= 0 || height <= 0) return true;
  const float w = width * xscale, h = height * yscale;
  const float dx[4] = {0, w, w, 0}, dy[4] = {0, 0, h, h};
  Corner q[4];
  Place(q, x, y, dx, dy, angle, 0.001f);
  const float kx = float(tpe->w) / tpe->cropWidth, ky = float(tpe->h) / tpe->cropHeight;
  SetUV(q, (tpe->x + left * kx) * e->uScale, (tpe->y + top * ky) * e->vScale,
        (tpe->x + left * kx + width * kx) * e->uScale, (tpe->y + top * ky + height * ky) * e->vScale);
  SetColours(q, c);
  return AddQuad(e->texture, q);
}

bool GR_TPE_DrawGeneral(TPE* tpe, float left, float top, float width, float height, float x, float y, float xscale,
                        float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
  TextureEntry* e = PageEntry(tpe);
  if (!e) return false;
  const uint32_t a = AlphaRound(alpha);
  uint32_t c[4] = {Word(c1, a), Word(c2, a), Word(c3, a), Word(c4, a)};
  if (s_draw.cornerIds) ApplyCornerIds(c);
  const float s = std::sin(angle), co = std::cos(angle);
  Trim(tpe, s, co, xscale, yscale, &left, &top, &width, &height, &x, &y);
  if (width > tpe->cropWidth) width = tpe->cropWidth;
  if (height > tpe->cropHeight) height = tpe->cropHeight;
  const float w = width * xscale, h = height * yscale;
  const float dx[4] = {0, w, w, 0}, dy[4] = {0, 0, h, h};
  Corner q[4];
  Place(q, x, y, dx, dy, angle, 0.0001f);
  return GR_TexturedQuad_Add(e->texture, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y,
                             (tpe->x + left) * e->uScale, (tpe->y + top) * e->vScale,
                             (tpe->x + left + width) * e->uScale, (tpe->y + top + height) * e->vScale, c[0], c[1],
                             c[2], c[3]);
}

bool GR_TPE_DrawPos(TPE* tpe, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    uint32_t colour, float alpha) {
  TextureEntry* e = PageEntry(tpe);
  if (!e) return false;
  uint32_t c[4];
  GR_Get_Vertex_Colours(colour, alpha, c);
  return GR_TexturedQuad_Add(e->texture, x1, y1, x2, y2, x3, y3, x4, y4, tpe->x * e->uScale, tpe->y * e->vScale,
                             (tpe->x + tpe->w) * e->uScale, (tpe->y + tpe->h) * e->vScale, c[0], c[1], c[2], c[3]);
}

bool GR_Texture_Draw_Simple(int id, float x, float y) {
  if (!Loaded(id)) return false;
  TextureEntry* e = GR_Texture_Get(id, false, false, false, true);
  if (!e) return false;
  uint32_t c[4];
  GR_Get_Vertex_Colours(0xFFFFFFFFu, Draw_GetAlpha(), c);
  const float w = e->width, h = e->height;
  return GR_TexturedQuad_Add(e->texture, x, y, x + w, y, x + w, y + h, x, y + h, 0, 0, w * e->uScale,
                             h * e->vScale, c[0], c[1], c[2], c[3]);
}

bool GR_TPE_Draw_Simple(TPE* tpe, float x, float y) {
  TextureEntry* e = PageEntry(tpe);
  if (!e) return false;
  uint32_t c[4];
  GR_Get_Vertex_Colours(0xFFFFFFFFu, Draw_GetAlpha(), c);
  if (tpe->cropWidth == 0) tpe->cropWidth = 1;
  if (tpe->cropHeight == 0) tpe->cropHeight = 1;
  const float l = x + tpe->xOffset, t = y + tpe->yOffset, r = l + tpe->cropWidth, b = t + tpe->cropHeight;
  return GR_TexturedQuad_Add(e->texture, l, t, r, t, r, b, l, b, tpe->x * e->uScale, tpe->y * e->vScale,
                             (tpe->x + tpe->w) * e->uScale, (tpe->y + tpe->h) * e->vScale, c[0], c[1], c[2], c[3]);
}

namespace {
// The first cell start of a tiled line: at or before the region's start, on the
// grid through x (rounded) with step n.
int64_t TileStart(double x, int64_t n, double regionStart) {
  int64_t s = int64_t(std::floor(x + 0.5));
  const int64_t r = s % n;
  s = r > 0 ? r - n : r;
  if (regionStart > double(s + n)) {
    s += int64_t((regionStart - double(s + n)) / double(n)) * n;
    while (regionStart > double(s + n)) s += n;
  }
  return s;
}
}  // namespace

bool GR_Texture_DrawTiled(int id, float xorig, float yorig, float x, float y, float xscale, float yscale, bool htiled,
                          bool vtiled, float left, float top, float width, float height, uint32_t colour,
                          float alpha) {
  if (!Loaded(id)) return false;
  TextureEntry* e = GR_Texture_Get(id, false, false, false, true);
  if (!e) return false;
  const float tw = e->width * xscale, th = e->height * yscale;
  const double twd = std::trunc(double(tw)), thd = std::trunc(double(th));
  if (!(twd >= 1) || !(thd >= 1) || twd > 1e9 || thd > 1e9) return false;
  const int64_t iw = int64_t(twd), ih = int64_t(thd);
  const uint32_t word = Word(colour, AlphaRound(alpha));
  const float ox = -xscale * xorig, oy = -yscale * yorig;
  const float uR = e->width * e->uScale, vB = e->height * e->vScale;
  const double rightEnd = double(left) + width, bottomEnd = double(top) + height;
  int64_t sx = htiled ? TileStart(x, iw, left) : int64_t(std::floor(x + 0.5));
  int64_t tiles = 0;
  for (; double(sx) < rightEnd; sx += iw) {
    int64_t sy = vtiled ? TileStart(y, ih, top) : int64_t(std::floor(y + 0.5));
    for (; double(sy) < bottomEnd; sy += ih) {
      if (++tiles > kMostTiles) return true;
      float* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLEFAN, e->texture, VERTEX_FORMAT_TEXTURED, 4));
      if (v) {
        const float z = GR_GetDepth();
        const float fx = float(sx) + ox, fy = float(sy) + oy;
        Put(v, Corner{fx, fy, 0, 0, word}, z);
        Put(v, Corner{fx + tw, fy, uR, 0, word}, z);
        Put(v, Corner{fx + tw, fy + th, uR, vB, word}, z);
        Put(v, Corner{fx, fy + th, 0, vB, word}, z);
      }
      if (!vtiled) break;
    }
    if (!htiled) break;
  }
  return true;
}

bool GR_TPE_DrawTiled(TPE* tpe, float xorig, float yorig, float x, float y, float xscale, float yscale, bool htiled,
                      bool vtiled, float, float, float, float, uint32_t colour, float alpha) {
  if (!tpe || std::fabs(xscale) < 0.0001f || std::fabs(yscale) < 0.0001f) return false;
  TextureEntry* e = PageEntry(tpe);
  if (!e) return false;
  const CCamera* camera = CameraManager().GetActiveCamera();
  if ((!htiled && !vtiled) || (g_GameFile.modernRuntime && camera && !camera->Is2D())) {
    GR_TPE_Draw(tpe, xorig, yorig, x, y, xscale, yscale, 0, colour, alpha);
    return true;
  }
  const float cw = tpe->fullWidth * std::fabs(xscale), ch = tpe->fullHeight * std::fabs(yscale);
  // A frame without a size has no cell to repeat.
  if ((htiled && !(cw > 0)) || (vtiled && !(ch > 0))) return false;
  const GraphicsClipRect& clip = g_Graphics.ViewClipRect;
  int64_t nx = 1, ny = 1;
  float x0 = x, y0 = y;
  if (htiled) {
    nx = int64_t(((clip.right - clip.left) + (cw - 1)) / cw + 2);
    x0 = std::fmod(x - clip.left, cw) + clip.left - cw;
  }
  if (vtiled) {
    ny = int64_t(((clip.bottom - clip.top) + (ch - 1)) / ch + 2);
    y0 = std::fmod(y - clip.top, ch) + clip.top - ch;
  }
  if (nx < 1 || ny < 1) return true;
  if (nx * ny > kMostTiles) return true;
  uint32_t c[4];
  GR_Get_Vertex_Colours(colour, alpha, c);
  Corner q[4];
  SetUV(q, tpe->x * e->uScale, tpe->y * e->vScale, (tpe->x + tpe->w) * e->uScale, (tpe->y + tpe->h) * e->vScale);
  SetColours(q, c);
  const float qw = tpe->cropWidth * xscale, qh = tpe->cropHeight * yscale;
  const float z = GR_GetDepth();
  int64_t remaining = nx * ny * 6, index = 0;
  while (remaining > 0) {
    int n = remaining < 16384 ? int(remaining) : 16384;
    if (n > 6) n -= n % 6;
    float* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, e->texture, VERTEX_FORMAT_TEXTURED, n));
    if (!v) return true;
    for (int k = 0; k < n / 6; ++k, ++index) {
      const int64_t j = index / nx, i = index % nx;
      const float l = x0 + float(i) * cw + tpe->xOffset * std::fabs(xscale);
      const float t = y0 + float(j) * ch + tpe->yOffset * std::fabs(yscale);
      q[0].x = l, q[0].y = t;
      q[1].x = l + qw, q[1].y = t;
      q[2].x = l + qw, q[2].y = t + qh;
      q[3].x = l, q[3].y = t + qh;
      WriteQuad(v, q, z);
      v += 36;
    }
    remaining -= n;
  }
  return true;
}

void TextureDraw_ResetState() { s_draw = TextureDrawState{}; }

bool TextureDraw_StateIsFresh() { return s_draw == TextureDrawState{}; }
