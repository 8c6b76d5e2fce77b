// The draw state and the primitive routines: every primitive writes straight into the
// vertex batch, untextured ones with the white pixel texture.
#include "Files/Graphics/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Object/Instance.h"
#include "Files/Run/Options.h"
#include "Files/Sprite/SpriteClass.h"
#include "Window.h"

namespace {
constexpr float kOffset = 1.0f;  // the primitive offset added to shape vertices

struct PrimitiveVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
  bool operator==(const PrimitiveVertex&) const = default;
};

struct DrawState {
  uint32_t colour = 0xFF000000u;
  uint8_t alpha = 255;
  int precision = 0;  // 0 until the table is first built
  float cosTable[65] = {};
  float sinTable[65] = {};
  // The user primitive.
  int primKind = 0;
  int primTexture = -1;
  const TPE* primPage = nullptr;
  float primPageWidth = 0, primPageHeight = 0;
  int primCount = 0;
  PrimitiveVertex prim[PRIMITIVE_MAX_VERTICES] = {};
  bool operator==(const DrawState&) const = default;
};
DrawState s_draw;

void EnsureTable() {
  if (s_draw.precision == 0) Draw_SetCirclePrecision(24);
}

uint32_t Word(uint32_t colour) { return (uint32_t(s_draw.alpha) << 24) | (colour & 0xFFFFFFu); }

uint8_t AlphaByte(float alpha) {
  if (!(alpha > 0)) return 0;
  if (alpha > 1) alpha = 1;
  return uint8_t(alpha * 255.0f);
}

DeviceTexture* White() { return g_Graphics.whitePixelRecord ? g_Graphics.whitePixelRecord->texture : nullptr; }

// Plain vertices: x, y, z, colour.
struct Plain {
  float* v;
  float z;
  void Put(float x, float y, uint32_t c) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
    std::memcpy(&v[3], &c, 4);
    v += 4;
  }
};
// Textured vertices: u, v, colour, x, y, z.
struct Textured {
  float* v;
  float z;
  void Put(float x, float y, uint32_t c, float u = 0, float w = 0) {
    v[0] = u;
    v[1] = w;
    std::memcpy(&v[2], &c, 4);
    v[3] = x;
    v[4] = y;
    v[5] = z;
    v += 6;
  }
};

bool ReservePlain(int kind, int count, Plain* out) {
  void* p = GR_Vertex_Reserve(kind, White(), VERTEX_FORMAT_COLOUR, count);
  if (!p) return false;
  *out = Plain{static_cast<float*>(p), GR_GetDepth()};
  return true;
}
bool ReserveTextured(int kind, int count, Textured* out, DeviceTexture* texture = nullptr) {
  void* p = GR_Vertex_Reserve(kind, texture ? texture : White(), VERTEX_FORMAT_TEXTURED, count);
  if (!p) return false;
  *out = Textured{static_cast<float*>(p), GR_GetDepth()};
  return true;
}

bool Whole(float v) { return std::floor(v) == v; }

void EllipseCore(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
  EnsureTable();
  const float cx = (x1 + x2) / 2 + kOffset, cy = (y1 + y2) / 2 + kOffset;
  const float rx = std::fabs(x1 - x2) / 2, ry = std::fabs(y1 - y2) / 2;
  const int n = s_draw.precision;
  const uint32_t ce = Word(centre), ed = Word(edge);
  Plain p;
  if (outline) {
    if (!ReservePlain(PRIM_LINESTRIP, n + 1, &p)) return;
    for (int i = 0; i <= n; ++i) p.Put(cx + rx * s_draw.cosTable[i], cy + ry * s_draw.sinTable[i], ed);
    return;
  }
  if (!ReservePlain(PRIM_TRIANGLELIST, 3 * n, &p)) return;
  for (int i = 0; i < n; ++i) {
    p.Put(cx, cy, ce);
    p.Put(cx + rx * s_draw.cosTable[i], cy + ry * s_draw.sinTable[i], ed);
    p.Put(cx + rx * s_draw.cosTable[i + 1], cy + ry * s_draw.sinTable[i + 1], ed);
  }
}

void RoundRectCore(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t centre, uint32_t edge,
                   bool outline) {
  EnsureTable();
  x1 += kOffset, y1 += kOffset, x2 += kOffset, y2 += kOffset;
  const float w = x2 - x1, h = y2 - y1;
  rx = std::min(w, rx);
  ry = std::min(h, ry);
  const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const float ax = w / 2 - rx / 2, ay = h / 2 - ry / 2;
  const int n = s_draw.precision;
  const uint32_t ce = Word(centre), ed = Word(edge);
  const float arcX[4] = {cx + ax, cx - ax, cx - ax, cx + ax}, arcY[4] = {cy + ay, cy + ay, cy - ay, cy - ay};
  Textured t;
  if (!ReserveTextured(outline ? PRIM_LINESTRIP : PRIM_TRIANGLEFAN, n + 6, &t)) return;
  const float fx = arcX[0] + rx / 2 * s_draw.cosTable[0], fy = arcY[0] + ry / 2 * s_draw.sinTable[0];
  if (outline) {
    t.Put(fx, fy, ed);
  } else {
    t.Put(cx, cy, ce);
  }
  for (int a = 0; a < 4; ++a) {
    for (int i = a * n / 4; i <= (a + 1) * n / 4; ++i) {
      t.Put(arcX[a] + rx / 2 * s_draw.cosTable[i], arcY[a] + ry / 2 * s_draw.sinTable[i], ed);
    }
  }
  t.Put(fx, fy, ed);
}

void OrderPlus(float* x1, float* y1, float* x2, float* y2) {
  const float l = std::min(*x1, *x2), r = std::max(*x1, *x2), t = std::min(*y1, *y2), b = std::max(*y1, *y2);
  *x1 = l, *x2 = Whole(r) ? r + 0.01f : r;
  *y1 = t, *y2 = Whole(b) ? b + 0.01f : b;
}

int WholePrimitives(int kind, int count) {
  switch (kind) {
    case PRIM_POINTLIST: return count;
    case PRIM_LINELIST: return count / 2;
    case PRIM_LINESTRIP: return count - 1;
    case PRIM_TRIANGLELIST: return count / 3;
    case PRIM_TRIANGLESTRIP:
    case PRIM_TRIANGLEFAN: return count - 2;
    default: return 0;
  }
}

// Vertices of the whole primitives: a list cut short keeps its complete ones.
int VerticesOfWhole(int kind, int count) {
  switch (kind) {
    case PRIM_LINELIST: return count / 2 * 2;
    case PRIM_TRIANGLELIST: return count / 3 * 3;
    default: return count;
  }
}

void AddPrimitiveVertex(float x, float y, uint32_t colour, float u, float v) {
  if (s_draw.primCount >= PRIMITIVE_MAX_VERTICES) return;
  if (s_draw.primPage && s_draw.primPageWidth > 0 && s_draw.primPageHeight > 0) {
    u = (s_draw.primPage->x + u * s_draw.primPage->cropWidth) / s_draw.primPageWidth;
    v = (s_draw.primPage->y + v * s_draw.primPage->cropHeight) / s_draw.primPageHeight;
  }
  s_draw.prim[s_draw.primCount++] = PrimitiveVertex{x, y, GR_GetDepth(), colour, u, v};
}
}  // namespace

// --- the draw state --------------------------------------------------------------------------

void Draw_ApplyDefaultColour() { Draw_SetColour(g_GameOptions.defaultDrawColour); }

void Draw_SetColour(uint32_t colour) { s_draw.colour = Word(colour); }
uint32_t Draw_GetPackedColour() { return s_draw.colour; }
uint32_t Draw_GetColour() { return s_draw.colour & 0xFFFFFFu; }
float Draw_GetAlpha() { return float(s_draw.alpha) / 255.0f; }
uint8_t Draw_GetAlphaByte() { return s_draw.alpha; }

void Draw_SetAlpha(float alpha) {
  s_draw.alpha = AlphaByte(alpha);
  s_draw.colour = (s_draw.colour & 0xFFFFFFu) | (uint32_t(s_draw.alpha) << 24);
}

void Draw_SetCirclePrecision(int n) {
  if (n < 4) n = 4;
  n = n > 64 ? 64 : n - n % 4;
  s_draw.precision = n;
  for (int i = 0; i <= n; ++i) {
    const double a = 2.0 * 3.141592653589793 * i / n;
    s_draw.cosTable[i] = float(std::cos(a));
    s_draw.sinTable[i] = float(std::sin(a));
  }
}

int Draw_GetCirclePrecision() {
  EnsureTable();
  return s_draw.precision;
}

void Draw_Clear(uint32_t packed) {
  GR_Vertex_Flush();
  GR_Clear(packed, 1.0f, 0, 7);
}

void Draw_ClearAlpha(uint32_t colour, float alpha) {
  Draw_Clear((uint32_t(AlphaByte(alpha)) << 24) | (colour & 0xFFFFFFu));
}

// --- primitives ----------------------------------------------------------------------------

void GR_Draw_Point(float x, float y) { GR_Draw_Point_Colour(x, y, s_draw.colour); }

void GR_Draw_Point_Colour(float x, float y, uint32_t colour) {
  Plain p;
  if (ReservePlain(PRIM_POINTLIST, 1, &p)) p.Put(x + kOffset, y + kOffset, Word(colour));
}

void GR_Draw_Line(float x1, float y1, float x2, float y2) {
  GR_Draw_Line_Colour(x1, y1, x2, y2, s_draw.colour, s_draw.colour);
}

void GR_Draw_Line_Colour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
  Plain p;
  if (!ReservePlain(PRIM_LINELIST, 2, &p)) return;
  p.Put(x1 + kOffset, y1 + kOffset, Word(c1));
  p.Put(x2 + kOffset, y2 + kOffset, Word(c2));
}

void GR_Draw_Line_Width(float x1, float y1, float x2, float y2, float width) {
  GR_Draw_Line_Width_Colour(x1, y1, x2, y2, width, s_draw.colour, s_draw.colour);
}

void GR_Draw_Line_Width_Colour(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
  const float L = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  if (!(L > 0)) return;
  const float h = width / 2, dx = (x2 - x1) * h / L, dy = (y2 - y1) * h / L;
  Plain p;
  if (!ReservePlain(PRIM_TRIANGLEFAN, 4, &p)) return;
  const float o = kOffset;
  p.Put(x1 + o - dy, y1 + o + dx, Word(c1));
  p.Put(x2 + o - dy, y2 + o + dx, Word(c2));
  p.Put(x2 + o + dy, y2 + o - dx, Word(c2));
  p.Put(x1 + o + dy, y1 + o - dx, Word(c1));
}

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
  const float L = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  if (!(L > 0)) return;
  GR_Draw_Line(x1, y1, x2, y2);
  const float s = std::min(L, size), hx = (x2 - x1) * s / L, hy = (y2 - y1) * s / L;
  Textured t;
  if (!ReserveTextured(PRIM_TRIANGLELIST, 3, &t)) return;
  const float o = kOffset;
  const uint32_t c = s_draw.colour;
  t.Put(x2 - hx - hy / 3 + o, y2 - hy + hx / 3 + o, c);
  t.Put(x2 + o, y2 + o, c);
  t.Put(x2 - hx + hy / 3 + o, y2 - hy - hx / 3 + o, c);
}

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline) {
  GR_Draw_Rectangle_Colour(x1, y1, x2, y2, s_draw.colour, s_draw.colour, s_draw.colour, s_draw.colour, outline);
}

void GR_Draw_Rectangle_Colour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3,
                              uint32_t c4, bool outline) {
  // The far corner moves by the offset whichever corner came first.
  const float l = std::min(x1, x2), t = std::min(y1, y2);
  float r = std::max(x1, x2) + kOffset, b = std::max(y1, y2) + kOffset;
  if (Whole(r)) r += 0.01f;
  if (Whole(b)) b += 0.01f;
  const uint32_t w1 = Word(c1), w2 = Word(c2), w3 = Word(c3), w4 = Word(c4);
  Textured v;
  if (!ReserveTextured(outline ? PRIM_LINESTRIP : PRIM_TRIANGLEFAN, 5, &v)) return;
  v.Put(l, t, w1);
  v.Put(r, t, w2);
  v.Put(r, b, w3);
  v.Put(l, b, w4);
  v.Put(l, t, w1);
  if (!outline) return;
  // The strip leaves corner pixels out; the points set them.
  if (!ReserveTextured(PRIM_POINTLIST, 4, &v)) return;
  v.Put(l, t, w1);
  v.Put(r, t, w2);
  v.Put(r, b, w3);
  v.Put(l, b, w4);
}

void Draw_Rectangle(float x1, float y1, float x2, float y2, uint32_t colour) {
  GR_Draw_Rectangle_Colour(x1, y1, x2, y2, colour, colour, colour, colour, false);
}

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, bool outline) {
  GR_Draw_RoundRect_Colour(x1, y1, x2, y2, rx, ry, s_draw.colour, s_draw.colour, outline);
}

void GR_Draw_RoundRect_Colour(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t c1, uint32_t c2,
                              bool outline) {
  OrderPlus(&x1, &y1, &x2, &y2);
  RoundRectCore(x1, y1, x2, y2, rx, ry, c1, c2, outline);
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
  EllipseCore(x1, y1, x2, y2, s_draw.colour, s_draw.colour, outline);
}

void GR_Draw_Ellipse_Colour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, bool outline) {
  EllipseCore(x1, y1, x2, y2, c1, c2, outline);
}

void GR_Draw_Circle(float x, float y, float r, bool outline) {
  EllipseCore(x - r, y - r, x + r, y + r, s_draw.colour, s_draw.colour, outline);
}

void GR_Draw_Circle_Colour(float x, float y, float r, uint32_t c1, uint32_t c2, bool outline) {
  EllipseCore(x - r, y - r, x + r, y + r, c1, c2, outline);
}

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
  GR_Draw_Triangle_Colour(x1, y1, x2, y2, x3, y3, s_draw.colour, s_draw.colour, s_draw.colour, outline);
}

void GR_Draw_Triangle_Colour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                             uint32_t c3, bool outline) {
  Textured t;
  const float o = kOffset;
  if (!ReserveTextured(outline ? PRIM_LINESTRIP : PRIM_TRIANGLELIST, outline ? 4 : 3, &t)) return;
  t.Put(x1 + o, y1 + o, Word(c1));
  t.Put(x2 + o, y2 + o, Word(c2));
  t.Put(x3 + o, y3 + o, Word(c3));
  if (outline) t.Put(x1 + o, y1 + o, Word(c1));
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up) {
  const uint32_t light = up ? 0xFFFFFFu : 0x808080u, dark = up ? 0x808080u : 0xFFFFFFu;
  GR_Draw_Triangle_Colour(x1, y1, x2, y1, x1, y2, light, light, light, false);
  GR_Draw_Triangle_Colour(x1, y2, x2, y1, x2, y2, dark, dark, dark, false);
  GR_Draw_Rectangle_Colour(x1 + 2, y1 + 2, x2 - 2, y2 - 2, s_draw.colour, s_draw.colour, s_draw.colour,
                           s_draw.colour, false);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back, uint32_t minColour,
                       uint32_t midColour, uint32_t maxColour, int direction, bool showBack, bool showBorder) {
  if (showBack) {
    GR_Draw_Rectangle_Colour(x1, y1, x2, y2, back, back, back, back, false);
    if (showBorder) GR_Draw_Rectangle_Colour(x1, y1, x2, y2, 0, 0, 0, 0, true);
  }
  if (!(amount > 0)) return;
  if (amount > 100) amount = 100;
  switch (direction) {
    case 1: x1 = x2 - amount / 100 * (x2 - x1); break;
    case 2: y2 = y1 + amount / 100 * (y2 - y1); break;
    case 3: y1 = y2 - amount / 100 * (y2 - y1); break;
    default: x2 = x1 + amount / 100 * (x2 - x1); break;
  }
  const uint32_t c = amount > 50 ? Colour_Merge(midColour, maxColour, (amount - 50) / 50)
                                 : Colour_Merge(minColour, midColour, amount / 50);
  GR_Draw_Rectangle_Colour(x1, y1, x2, y2, c, c, c, c, false);
  if (showBorder) GR_Draw_Rectangle_Colour(x1, y1, x2, y2, 0, 0, 0, 0, true);
}

// --- user primitives ---------------------------------------------------------------------------

void GR_Primitive_Begin(int kind, int64_t texture) {
  s_draw.primKind = kind;
  s_draw.primCount = 0;
  s_draw.primTexture = -1;
  s_draw.primPage = nullptr;
  s_draw.primPageWidth = s_draw.primPageHeight = 0;
  if (texture == -1) return;
  if (GR_Texture_IsTextureId(texture)) {
    s_draw.primTexture = int(texture);
    return;
  }
  const TPE* page = texture >= 16385 ? Sprite_FindKnownTPE(texture) : nullptr;
  if (!page) {
    ReportRuntimeError("Illegal texture supplied.");
    return;
  }
  const TextureEntry* e = GR_Texture_Find(page->tp);
  if (!e) return;
  s_draw.primTexture = page->tp;
  s_draw.primPage = page;
  s_draw.primPageWidth = e->textureWidth;
  s_draw.primPageHeight = e->textureHeight;
}

void GR_Primitive_Vertex(float x, float y) { AddPrimitiveVertex(x, y, s_draw.colour, 0, 0); }

void GR_Primitive_Vertex_Colour(float x, float y, uint32_t colour, float alpha) {
  AddPrimitiveVertex(x, y, (uint32_t(AlphaByte(alpha)) << 24) | (colour & 0xFFFFFFu), 0, 0);
}

void GR_Primitive_Vertex_Texture(float x, float y, float u, float v) {
  AddPrimitiveVertex(x, y, s_draw.colour, u, v);
}

void GR_Primitive_Vertex_Texture_Colour(float x, float y, float u, float v, uint32_t colour, float alpha) {
  AddPrimitiveVertex(x, y, (uint32_t(AlphaByte(alpha)) << 24) | (colour & 0xFFFFFFu), u, v);
}

void GR_Primitive_End() {
  const int kind = s_draw.primKind;
  if (kind < PRIM_POINTLIST || kind > PRIM_TRIANGLEFAN) return;
  if (WholePrimitives(kind, s_draw.primCount) <= 0) return;
  const int count = VerticesOfWhole(kind, s_draw.primCount);
  DeviceTexture* texture = s_draw.primTexture >= 0 ? GR_Texture_Get_Device(s_draw.primTexture) : nullptr;
  Textured t;
  if (!ReserveTextured(kind, count, &t, texture)) return;
  for (int i = 0; i < count; ++i) {
    const PrimitiveVertex& p = s_draw.prim[i];
    t.z = p.z;
    t.Put(p.x, p.y, p.colour, p.u, p.v);
  }
}

int GR_Primitive_VertexCount() { return s_draw.primCount; }

// --- direct entry points ---------------------------------------------------------------------

void Draw_SpriteExt_Self(CInstance* inst, int sprite, float subimage, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha) {
  if (subimage < 0) subimage = CInstance::GetImageIndex(inst);
  CSprite* s = Sprite_Get(sprite);
  if (!s) {
    ReportRuntimeError("Unable to render sprite %d\n", sprite);
    return;
  }
  CInstance* saved = Sprite_GetDrawingInstance();
  Sprite_SetDrawingInstance(inst && inst->sprite_index == sprite ? inst : nullptr);
  s->Draw(subimage, x, y, xscale, yscale, angle, colour & 0xFFFFFFu, alpha);
  Sprite_SetDrawingInstance(saved);
}

void Draw_SpritePart_Self(CInstance* inst, int sprite, float subimage, float left, float top, float width,
                          float height, float x, float y) {
  if (subimage < 0) subimage = CInstance::GetImageIndex(inst);
  CSprite* s = Sprite_Get(sprite);
  if (!s) {
    ReportRuntimeError("Unable to render sprite %d\n", sprite);
    return;
  }
  s->DrawPart(int(subimage), left, top, width, height, x, y, 1, 1, 0xFFFFFFu, Draw_GetAlpha());
}

void Draw_ResetState() {
  s_draw.colour = 0xFF000000u;
  s_draw.alpha = 255;
  s_draw.precision = 0;
  std::memset(s_draw.cosTable, 0, sizeof s_draw.cosTable);
  std::memset(s_draw.sinTable, 0, sizeof s_draw.sinTable);
  s_draw.primKind = 0;
  s_draw.primTexture = -1;
  s_draw.primPage = nullptr;
  s_draw.primPageWidth = s_draw.primPageHeight = 0;
  s_draw.primCount = 0;
  std::memset(s_draw.prim, 0, sizeof s_draw.prim);
}

bool Draw_StateIsFresh() {
  static const DrawState fresh;
  return s_draw == fresh;
}
