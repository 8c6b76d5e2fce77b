// Text layout and drawing: lines broken at newlines and, when wrapping, at spaces;
// aligned lines drawn as glyph runs into the vertex batch, or as sprite frames.
#include "Files/Graphics/GraphicsText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "Files/Code/Console.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Files/Font/Font.h"
#include "Files/Function/Function_String.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Window.h"

TextState g_Text;

namespace {
constexpr int kNoWrap = 10000000;
constexpr uint32_t CR = 13, LF = 10;
bool IsNewline(uint32_t c) { return c == CR || c == LF; }
// The lines of the text being measured or drawn: one list whose buffers are kept, so
// that a frame of text makes no allocations.
TextLines& ScratchLines() {
  static TextLines lines;
  return lines;
}
}  // namespace

void Text_ResetState() { g_Text = TextState{}; }
bool Text_StateIsFresh() { return g_Text == TextState{}; }

void Font_SetCurrent(int index) {
  if (Font_Exists(index)) {
    g_Text.font = index;
    return;
  }
  Font_CreateBuiltIn();
  g_Text.font = -1;
}
int Draw_GetFont() { return g_Text.font; }
int Text_GetHAlign() { return g_Text.halign; }
int Text_GetVAlign() { return g_Text.valign; }
void Text_SetHAlign(int align) { g_Text.halign = align == 1 || align == 2 ? align : 0; }
void Text_SetVAlign(int align) { g_Text.valign = align == 1 || align == 2 ? align : 0; }

CFontKW* Font_ResolveCurrent() {
  g_Text.inUse = Font_Get(g_Text.font);
  if (!g_Text.inUse) g_Text.inUse = Font_CreateBuiltIn();
  return g_Text.inUse;
}

void Draw_ResetDefaults() {
  g_Text.font = -1;
  g_Text.halign = g_Text.valign = 0;
  Draw_SetColour(g_GameFile.modernRuntime ? g_GameOptions.defaultDrawColour : 0);
  Draw_SetAlpha(1);
}

void Draw_ResetTextState() {
  g_Text.inUse = nullptr;
  Font_DestroyBuiltIn();
  Draw_ResetDefaults();
}

bool Text_IsWhitespace(uint32_t c) {
  return c == 0 || (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0x1680 || c == 0x180E ||
         (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200D) || c == 0x2028 || c == 0x2029 ||
         c == 0x205F || c == 0x3000;
}

void Text_Decode(const char* text, std::vector<uint32_t>* out) {
  out->clear();
  for (const char* p = text ? text : ""; *p;) out->push_back(UTF8_GetChar(&p));
  out->push_back(0);
}

void Text_BuildLinesWrapped(CFontKW* font, const char* text, int width, TextLines* lines) {
  lines->starts.clear();
  Text_Decode(text, &lines->buffer);
  uint32_t* t = lines->buffer.data();
  const int n = int(lines->buffer.size()) - 1;
  if (n == 0) return;
  const bool wrap = width >= 0 && width != kNoWrap;
  int s = 0, p = 0;
  uint32_t c = t[0];
  auto end = [&](int at) {
    c = t[at];
    t[at] = 0;
    lines->starts.push_back(s);
    s = p = at + 1;
  };
  // The second half of a CR LF or LF CR pair ends no line.
  auto pairHalf = [&]() { return (c == LF && t[p] == CR) || (c == CR && t[p] == LF); };
  while (s < n) {
    if (!wrap) {
      while (p < n && !IsNewline(t[p])) c = t[++p];
      if (pairHalf()) {
        ++s, ++p;
        continue;
      }
      end(p);
      continue;
    }
    while (p < n && t[p] == 32) c = t[++p];
    int sum = 0;
    while (p < n && sum < width && !IsNewline(t[p])) {
      sum += font ? font->GlyphAdvance(t[p]) : 0;
      c = t[++p];
    }
    if (pairHalf()) {
      ++s, ++p;
      continue;
    }
    if (sum > width) --p;
    if (IsNewline(t[p])) {
      end(p);
      continue;
    }
    if (p == s) {
      std::string whole;
      for (const char* q = text; *q; ++q) whole += *q;
      g_pReleaseConsole->Output("string \"%s\" with width %d - unable to fit\ncallstack - %s\n", whole.c_str(), width,
                                "");
      return;
    }
    int brk = p;
    if (p < n && !Text_IsWhitespace(t[p])) {
      int q = p - 1;
      while (q > s && t[q] != 32) --q;
      if (q > s) {
        brk = q;
      } else {
        while (brk < n && !Text_IsWhitespace(t[brk])) ++brk;
      }
    }
    for (int q = brk - 1; q > s && Text_IsWhitespace(t[q]); --q) t[q] = 0;
    p = brk;
    end(brk);
  }
}

int Text_Width(const char* text, int width) {
  CFontKW* font = Font_ResolveCurrent();
  if (!font) return 0;
  TextLines& lines = ScratchLines();
  Text_BuildLinesWrapped(font, text, width, &lines);
  int widest = 0;
  for (size_t i = 0; i < lines.Count(); ++i) widest = std::max(widest, font->StringWidth(lines.Line(i), 0));
  return widest;
}

int Text_Height(const char* text, int separation, int width) {
  CFontKW* font = Font_ResolveCurrent();
  if (!font) return 0;
  TextLines& lines = ScratchLines();
  Text_BuildLinesWrapped(font, text, width, &lines);
  if (lines.Count() == 0) return 0;
  const int h = font->TextHeight();
  const int sep = separation < 0 ? h : separation;
  return h + sep * int(lines.Count() - 1);
}

// --- glyph runs ----------------------------------------------------------------------------------

namespace {
constexpr float kDegToRad = 0.017453292f;

uint32_t AlphaByte(float alpha) {
  const float a = alpha * 255.0f;
  return a >= 256 ? 255u : a < 0 ? 0u : uint32_t(a);
}

// The four corner words of one colour, with the corner ids while they are on.
void CornerWords(uint32_t colour, float alpha, uint32_t out[4]) {
  const uint32_t word = (colour & 0xFFFFFF) | (AlphaByte(alpha) << 24);
  for (int i = 0; i < 4; ++i) out[i] = word;
  if (GR_GetCornerIds()) {
    static const uint32_t kIds[4] = {0, 1, 0x10000, 0x10001};
    for (int i = 0; i < 4; ++i) out[i] = (out[i] & ~0x10001u) | kIds[i];
  }
}

// Where a font's glyph texels are: the page entry's texture, else the font's own.
struct GlyphSource {
  DeviceTexture* device = nullptr;
  float pageX = 0, pageY = 0;
  float invW = 1, invH = 1;
};
bool FindSource(const CFontKW* f, GlyphSource* src) {
  const int id = f->m_pTPE ? f->m_pTPE->tp : f->m_texture;
  const TextureEntry* entry = id >= 0 ? GR_Texture_Get(id) : nullptr;
  if (!entry) return false;
  src->device = entry->texture;
  if (f->m_pTPE) src->pageX = f->m_pTPE->x, src->pageY = f->m_pTPE->y;
  src->invW = 1.0f / (entry->width > 0 ? float(entry->width) : 1.0f);
  src->invH = 1.0f / (entry->height > 0 ? float(entry->height) : 1.0f);
  return true;
}

// Two triangles (top-left, top-right, bottom-right) and (bottom-right, bottom-left,
// top-left) of corners {x, y} in that order, written at v.
void WriteQuad(float* v, const float p[4][2], float u0, float v0, float u1, float v1, const uint32_t c[4], float z) {
  const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  static const int kOrder[6] = {0, 1, 2, 2, 3, 0};
  for (int i : kOrder) {
    v[0] = uv[i][0];
    v[1] = uv[i][1];
    std::memcpy(&v[2], &c[i], 4);
    v[3] = p[i][0];
    v[4] = p[i][1];
    v[5] = z;
    v += 6;
  }
}

class SDFScope {
 public:
  explicit SDFScope(CFontKW* f) : on_(f->m_sdf) {
    if (on_) Font_BeginSDF(f);
  }
  ~SDFScope() {
    if (on_) Font_EndSDF();
  }
  SDFScope(const SDFScope&) = delete;
  SDFScope& operator=(const SDFScope&) = delete;

 private:
  bool on_;
};

// How a page-entry run is placed: the scales, the turn (radians), whether the glyph's
// one-texel border and the spread are scaled with it, the extra spacing after every
// character and after a space, and the corner words.
struct RunStyle {
  float xs, ys;
  float angle;
  bool scaledBorder;
  float charSpacing, wordSpacing;
  uint32_t words[4];
};

// Draws a page-entry or own-texture run with the pen at (x, y) (the origin already
// moved for the ascender).
void DrawQuads(CFontKW* f, float x, float y, const uint32_t* text, const RunStyle& st) {
  // The glyphs first (a run-time font caches them now, which may change its texture),
  // then room for every quad in one piece.
  static std::vector<const FontGlyph*> glyphs;
  glyphs.clear();
  int quads = 0;
  const uint32_t losses = f->m_cache.losses;
  for (const uint32_t* p = text; *p; ++p) {
    const FontGlyph* g = f->FindGlyph(*p);
    glyphs.push_back(g);
    quads += g && int(g->w) * int(g->h) > 0;
  }
  // A run-time font that gave the cell of a glyph of this frame to another (more
  // glyphs than cells, or cells regrown) may have done so to a glyph of this run: each
  // glyph is then looked up again just before its quad is written, a quad at a time, so
  // that the cache flushes the quads written so far before it refills a cell.
  const bool again = f->m_cache.losses != losses;
  GlyphSource src;
  if (quads == 0 || !FindSource(f, &src)) return;
  SDFScope sdf(f);
  float* out = again ? nullptr
                     : static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, src.device, VERTEX_FORMAT_TEXTURED,
                                                             6 * quads));
  const bool onePiece = out != nullptr;
  const float z = GR_GetDepth();
  const float S = f->m_sdf ? float(f->m_sdfSpread) : 0.0f;
  const float I = f->m_texelInset;
  const bool turned = st.angle != 0;
  const float c = std::cos(st.angle), s = std::sin(st.angle);
  const FontGlyph* previous = nullptr;
  uint32_t previousChar = 0;
  // Moves the pen along the line by pixels.
  auto advance = [&](float px) {
    if (turned) {
      x += px * c;
      y -= px * s;
    } else {
      x += px;
    }
  };
  size_t i = 0;
  for (const uint32_t* p = text; *p; ++p, ++i) {
    const FontGlyph* g = again ? f->FindGlyph(*p) : glyphs[i];
    if (!g) {
      previous = nullptr;
    } else {
      if (previous && g->kerningCount) {
        if (const int16_t* k = CFontKW::FindKerning(previousChar, g)) advance(float(k[1]) * st.xs);
      }
      if (int(g->w) * int(g->h) > 0) {
        float left, top;
        if (st.scaledBorder) {
          left = (float(g->offset) - 1 - S) * st.xs - I;
          top = -(S + 1) * st.ys - I;
        } else {
          left = (float(g->offset) - S) * st.xs - 1 - I;
          top = -1 - S - I;
        }
        const float right = left + 2 * I + float(g->w + 2) * st.xs;
        const float bottom = top + 2 * I + float(g->h + 2) * st.ys;
        float q[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        for (auto& k : q) {
          const float a = k[0], b = k[1];
          if (turned) {
            k[0] = x + a * c + b * s;
            k[1] = y - a * s + b * c;
          } else {
            k[0] = x + a;
            k[1] = y + b;
          }
        }
        const float u0 = (src.pageX + g->x - 1 - I) * src.invW, v0 = (src.pageY + g->y - 1 - I) * src.invH;
        const float u1 = (src.pageX + g->x - 1 + g->w + 2 + I) * src.invW;
        const float v1 = (src.pageY + g->y - 1 + g->h + 2 + I) * src.invH;
        // A run too long for one piece of the batch goes a quad at a time.
        float* v = onePiece ? out : static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, src.device,
                                                                           VERTEX_FORMAT_TEXTURED, 6));
        if (!v) return;
        WriteQuad(v, q, u0, v0, u1, v1, st.words, z);
        if (onePiece) out += 6 * 6;
      }
      advance(float(g->shift) * st.xs);
      previous = g;
      previousChar = *p;
    }
    advance(st.charSpacing);
    if (*p == 32) advance(st.wordSpacing);
  }
}

// Sprite-font runs: each glyph but the space is its frame with the sprite's origin at
// the pen, turned by the angle (degrees).
void DrawSpriteRun(CFontKW* f, float x, float y, const uint32_t* text, float xs, float ys, float angleDeg,
                   uint32_t colour, float alpha, float charSpacing) {
  CSprite* sprite = Sprite_Get(f->m_sprite);
  if (!sprite) return;
  const float rad = angleDeg * kDegToRad, c = std::cos(rad), s = std::sin(rad);
  for (const uint32_t* p = text; *p; ++p) {
    const FontGlyph* g = f->FindGlyph(*p);
    if (g) {
      const float off = float(g->offset) * xs;
      if (g->ch != 32) sprite->Draw(float(g->w), x + off * c, y - off * s, xs, ys, angleDeg, colour, alpha);
      x += float(g->shift) * xs * c;
      y -= float(g->shift) * xs * s;
    }
    x += charSpacing * c;
    y -= charSpacing * s;
  }
}

// The corner colours of the part of a line between the fractions tl and tr of its
// width: top edge from top-left to top-right, bottom edge from bottom-left to
// bottom-right.
void BlendCorners(const uint32_t colours[4], float tl, float tr, uint32_t out[4]) {
  out[0] = Colour_Merge(colours[0], colours[1], tl);
  out[1] = Colour_Merge(colours[0], colours[1], tr);
  out[2] = Colour_Merge(colours[3], colours[2], tr);
  out[3] = Colour_Merge(colours[3], colours[2], tl);
}

// The blended runs, through the general page-entry, texture and sprite-part drawing:
// each glyph's page rectangle with its border, its corners coloured by where it lies in
// the line.
void DrawBlended(CFontKW* f, float x, float y, const uint32_t* text, float xs, float ys, float angleDeg,
                 const uint32_t colours[4], float alpha) {
  float width = 0;
  for (const uint32_t* p = text; *p; ++p) {
    if (const FontGlyph* g = f->FindGlyph(*p)) width += float(g->shift) * xs;
  }
  const float rad = angleDeg * kDegToRad, c = std::cos(rad), s = std::sin(rad);
  const bool turned = angleDeg != 0;
  CSprite* sprite = f->m_sprite >= 0 ? Sprite_Get(f->m_sprite) : nullptr;
  if (f->m_sprite >= 0 && !sprite) return;
  GlyphSource src;
  if (!sprite && !FindSource(f, &src)) return;
  std::unique_ptr<SDFScope> sdf(sprite ? nullptr : new SDFScope(f));
  const float S = !sprite && f->m_sdf ? float(f->m_sdfSpread) : 0.0f;
  float pen = 0;  // along the line
  const FontGlyph* previous = nullptr;
  uint32_t previousChar = 0;
  auto at = [&](float a, float b, float* px, float* py) {
    *px = x + a * c + b * s;
    *py = y - a * s + b * c;
  };
  for (const uint32_t* p = text; *p; ++p) {
    const FontGlyph* g = f->FindGlyph(*p);
    if (!g) {
      previous = nullptr;
      continue;
    }
    if (!sprite && previous && g->kerningCount) {
      if (const int16_t* k = CFontKW::FindKerning(previousChar, g)) pen += float(k[1]) * xs;
    }
    const float after = pen + float(g->shift) * xs;
    uint32_t corner[4];
    BlendCorners(colours, width > 0 ? pen / width : 0, width > 0 ? after / width : 0, corner);
    float px, py;
    if (sprite) {
      if (g->ch != 32) {
        at(pen + (float(g->offset) - float(sprite->m_xOrigin)) * xs, -float(sprite->m_yOrigin) * ys, &px, &py);
        sprite->DrawGeneral(g->w, 0, 0, float(sprite->m_width), float(sprite->m_height), px, py, xs, ys, angleDeg,
                            corner[0], corner[1], corner[2], corner[3], alpha);
      }
    } else if (int(g->w) * int(g->h) > 0) {
      if (turned) {
        at(pen + (float(g->offset) - 1 - S) * xs, -(1 + S) * ys, &px, &py);
      } else {
        // Placed as the plain run places it: the border and spread are not scaled.
        px = x + pen + float(g->offset) - S - 1;
        py = y - 1 - S;
      }
      const float left = float(g->x - 1), top = float(g->y - 1), w = float(g->w + 2), h = float(g->h + 2);
      if (f->m_pTPE) {
        GR_TPE_DrawGeneral(f->m_pTPE, left, top, w, h, px, py, xs, ys, rad, corner[0], corner[1], corner[2],
                           corner[3], alpha);
      } else {
        GR_Texture_DrawGeneral(f->m_texture, left, top, w, h, px, py, turned ? xs : 1, turned ? ys : 1, rad,
                               corner[0], corner[1], corner[2], corner[3], alpha);
      }
    }
    pen = after;
    previous = g;
    previousChar = *p;
  }
}
}  // namespace

void CFontKW::Draw(float x, float y, const uint32_t* text, uint32_t colour, float alpha) {
  if (m_sprite >= 0) {
    DrawSpriteRun(this, x, y, text, m_xscale, m_yscale, 0, colour, alpha, 0);
    return;
  }
  RunStyle st{m_xscale, m_yscale, 0, false, 0, 0, {}};
  CornerWords(colour, alpha, st.words);
  DrawQuads(this, x, y - float(m_ascenderOffset) * m_yscale, text, st);
}

void CFontKW::DrawSpaced(float x, float y, const uint32_t* text, uint32_t colour, float alpha, float charSpacing,
                         float wordSpacing) {
  if (m_sprite >= 0) {
    const CSprite* sprite = Sprite_Get(m_sprite);
    if (!sprite) return;
    DrawSpriteRun(this, x + float(sprite->m_xOrigin) * m_xscale, y + float(sprite->m_yOrigin) * m_yscale, text,
                  m_xscale, m_yscale, 0, colour, alpha, charSpacing);
    return;
  }
  RunStyle st{m_xscale, m_yscale, 0, false, charSpacing, wordSpacing, {}};
  CornerWords(colour, alpha, st.words);
  DrawQuads(this, x, y + float(m_lineHeight - m_ascender - m_ascenderOffset) * m_yscale, text, st);
}

void CFontKW::DrawTransformed(float x, float y, const uint32_t* text, float xscale, float yscale, float angle,
                              uint32_t colour, float alpha) {
  if (m_sprite >= 0) {
    DrawSpriteRun(this, x, y, text, xscale, yscale, angle, colour, alpha, 0);
    return;
  }
  const bool turned = std::fabs(angle) >= 0.001f;
  RunStyle st{xscale, yscale, turned ? angle * kDegToRad : 0, true, 0, 0, {}};
  CornerWords(colour, alpha, st.words);
  // The origin moves back along the glyphs' downward axis by the ascender offset.
  const float up = float(m_ascenderOffset) * yscale;
  DrawQuads(this, x - (turned ? up * std::sin(st.angle) : 0), y - (turned ? up * std::cos(st.angle) : up), text, st);
}

void CFontKW::DrawColour(float x, float y, const uint32_t* text, const uint32_t colours[4], float alpha) {
  DrawBlended(this, x, m_sprite >= 0 ? y : y - float(m_ascenderOffset) * m_yscale, text, m_xscale, m_yscale, 0,
              colours, alpha);
}

void CFontKW::DrawTransformedColour(float x, float y, const uint32_t* text, float xscale, float yscale, float angle,
                                    const uint32_t colours[4], float alpha) {
  const float rad = angle * kDegToRad, up = m_sprite >= 0 ? 0.0f : float(m_ascenderOffset) * yscale;
  DrawBlended(this, x - up * std::sin(rad), y - up * std::cos(rad), text, xscale, yscale, angle, colours, alpha);
}

// --- text ----------------------------------------------------------------------------------------

namespace {
// The horizontal shift of a line of width w by the alignment.
float AlignShift(CFontKW* font, const uint32_t* line) {
  if (g_Text.halign == 0) return 0;
  const int w = font->StringWidth(line, 0);
  return g_Text.halign == 1 ? float(-(w / 2)) : float(-w);
}

class Marker {
 public:
  Marker() { Profiler_BeginMarker(0xFFFF00, "Text"); }
  ~Marker() { Profiler_EndMarker(); }
  Marker(const Marker&) = delete;
  Marker& operator=(const Marker&) = delete;
};
}  // namespace

void GR_Draw_Text(float x, float y, const char* text, int separation, int width) {
  Marker marker;
  CFontKW* font = Font_ResolveCurrent();
  if (!font) return;
  TextLines& lines = ScratchLines();
  Text_BuildLinesWrapped(font, text, width, &lines);
  const int h = font->TextHeight();
  const int step = separation <= 0 ? h : separation;
  const int count = int(lines.Count());
  if (g_Text.valign == 1) y -= float(h / 2 + (step * (count - 1)) / 2);
  if (g_Text.valign == 2) y -= float(h + step * (count - 1));
  for (size_t i = 0; i < lines.Count(); ++i) {
    const uint32_t* line = lines.Line(i);
    if (line[0]) font->Draw(x + AlignShift(font, line), y, line, Draw_GetColour(), Draw_GetAlpha());
    y += float(step);
  }
}

void GR_Draw_Text_Colour(float x, float y, const char* text, int separation, int width, uint32_t c1, uint32_t c2,
                         uint32_t c3, uint32_t c4, float alpha) {
  CFontKW* font = Font_ResolveCurrent();
  if (!font) return;
  TextLines& lines = ScratchLines();
  Text_BuildLinesWrapped(font, text, width, &lines);
  const int h = font->TextHeight();
  // A separation of 0 stacks the lines.
  const int step = separation < 0 ? h : separation;
  const int count = int(lines.Count());
  if (g_Text.valign == 1) y -= float((step * count) / 2);
  if (g_Text.valign == 2) y -= float(step * count);
  const uint32_t colours[4] = {c1, c2, c3, c4};
  for (size_t i = 0; i < lines.Count(); ++i) {
    const uint32_t* line = lines.Line(i);
    if (line[0]) font->DrawColour(x + AlignShift(font, line), y, line, colours, alpha);
    y += float(step);
  }
}

namespace {
void DrawTransformedLines(float x, float y, const char* text, int separation, int width, float xscale, float yscale,
                          float angle, const uint32_t* colours, float alpha) {
  CFontKW* font = Font_ResolveCurrent();
  if (!font) return;
  TextLines& lines = ScratchLines();
  Text_BuildLinesWrapped(font, text, width, &lines);
  const int h = font->TextHeight();
  const int step = separation < 0 ? h : separation;
  const float count = float(lines.Count());
  const float theta = angle * 3.1415927f / 180.0f, c = std::cos(theta), s = std::sin(theta);
  const float ax = float(step) * yscale * s, ay = float(step) * yscale * c;
  if (g_Text.valign == 1) x -= count * ax * 0.5f, y -= count * ay * 0.5f;
  if (g_Text.valign == 2) x -= count * ax, y -= count * ay;
  const float xs = xscale * font->m_xscale, ys = yscale * font->m_yscale;
  for (size_t i = 0; i < lines.Count(); ++i) {
    const uint32_t* line = lines.Line(i);
    if (line[0]) {
      const float w = float(font->StringWidth(line, 0));
      const float dx = g_Text.halign == 1 ? -(w * xscale * 0.5f) : g_Text.halign == 2 ? -(w * xscale) : 0.0f;
      if (colours) {
        font->DrawTransformedColour(x + dx * c, y - dx * s, line, xs, ys, angle, colours, alpha);
      } else {
        font->DrawTransformed(x + dx * c, y - dx * s, line, xs, ys, angle, Draw_GetColour(), Draw_GetAlpha());
      }
    }
    x += ax;
    y += ay;
  }
}
}  // namespace

void GR_Draw_Text_Transformed(float x, float y, const char* text, int separation, int width, float xscale,
                              float yscale, float angle) {
  Marker marker;
  DrawTransformedLines(x, y, text, separation, width, xscale, yscale, angle, nullptr, 0);
}

void GR_Draw_Text_Transformed_Colour(float x, float y, const char* text, int separation, int width, float xscale,
                                     float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                     float alpha) {
  const uint32_t colours[4] = {c1, c2, c3, c4};
  DrawTransformedLines(x, y, text, separation, width, xscale, yscale, angle, colours, alpha);
}

// --- layer text ----------------------------------------------------------------------------------

void Text_BuildLines(CFontKW* font, const char* text, TextLines* lines, float frameWidth, float frameHeight,
                     int alignment, bool wrap, float charSpacing, float lineSpacing, float paragraphSpacing,
                     float* widest, float* height) {
  lines->buffer.clear();
  lines->starts.clear();
  lines->layout.clear();
  *widest = *height = 0;
  if (!font) return;
  std::vector<uint32_t> t;
  Text_Decode(text, &t);
  const int n = int(t.size()) - 1;

  // Paragraphs: a run of CR and LF of any length is one break.
  std::vector<std::pair<int, int>> paragraphs;
  int start = 0;
  for (int i = 0; i < n;) {
    if (!IsNewline(t[i])) {
      ++i;
      continue;
    }
    if (i > start || i == 0) paragraphs.emplace_back(start, i);
    while (i < n && IsNewline(t[i])) ++i;
    start = i;
  }
  if (start < n) paragraphs.emplace_back(start, n);

  const float g = float(font->m_lineHeight);
  const float space = float(font->GlyphAdvance(32)) + charSpacing;
  float y = 0, wide = 0;
  std::vector<uint32_t> run;
  // Appends a line of the code points [from, to) of a scratch text.
  auto addLine = [&](const uint32_t* from, const uint32_t* to, float width, int words) {
    lines->starts.push_back(int(lines->buffer.size()));
    lines->buffer.insert(lines->buffer.end(), from, to);
    lines->buffer.push_back(0);
    TextLineLayout l;
    l.y = y;
    l.width = width;
    l.words = words;
    lines->layout.push_back(l);
    wide = std::max(wide, width);
    y += g + lineSpacing;
  };

  for (size_t k = 0; k < paragraphs.size(); ++k) {
    const int from = paragraphs[k].first, to = paragraphs[k].second;
    if (!wrap) {
      run.assign(t.begin() + from, t.begin() + to);
      run.push_back(0);
      addLine(run.data(), run.data() + (to - from), float(font->StringWidth(run.data(), charSpacing)), 0);
      if (k + 1 == paragraphs.size()) {
        lines->layout.back().paragraphEnd = true;
        y += paragraphSpacing;
      }
      continue;
    }
    int p = from;
    while (p < to && t[p] == 32) ++p;
    if (p == to) {
      y += g + lineSpacing + paragraphSpacing;
      continue;
    }
    // The line being filled: its words joined by single spaces.
    std::vector<uint32_t> line;
    float lineWidth = 0;
    int words = 0;
    while (p < to) {
      const int w0 = p;
      while (p < to && t[p] != 32) ++p;
      const int len = p - w0;
      while (p < to && t[p] == 32) ++p;
      // RunWidth counts the spacing after a character whose successor is not the end.
      run.assign(t.begin() + w0, t.begin() + w0 + len);
      run.push_back(w0 + len < n ? t[w0 + len] : 0);
      run.push_back(0);
      const float wordWidth = font->RunWidth(run.data(), len, charSpacing);
      if (words > 0 && lineWidth + wordWidth > frameWidth) {
        addLine(line.data(), line.data() + line.size(), lineWidth, words);
        line.clear();
        lineWidth = 0;
        words = 0;
      }
      if (words == 0 && wordWidth > frameWidth) {
        // Too wide for any line: a line of its own.
        addLine(run.data(), run.data() + len, wordWidth, 1);
        continue;
      }
      if (words > 0) {
        line.push_back(32);
        lineWidth += space;
      }
      line.insert(line.end(), run.begin(), run.begin() + len);
      lineWidth += wordWidth;
      ++words;
    }
    if (words > 0) addLine(line.data(), line.data() + line.size(), lineWidth, words);
    lines->layout.back().paragraphEnd = true;
    y += paragraphSpacing;
  }

  const float total = y - lineSpacing - paragraphSpacing;
  const int halign = alignment & 0xFF, valign = (alignment >> 8) & 0xFF;
  for (TextLineLayout& l : lines->layout) {
    if (wrap && valign == 1) l.y += (frameHeight - total) * 0.5f;
    if (wrap && valign == 2) l.y += frameHeight - total;
    const float room = (wrap ? frameWidth : wide) - l.width;
    if (halign == 2) l.x = room;
    if (halign == 1) l.x = room * 0.5f;
    if (halign == 3 && !l.paragraphEnd && l.words > 1) l.wordSpacing = room / float(l.words - 1);
  }
  *widest = wide;
  *height = total;
}

void GR_Draw_TextLines(float x, float y, const TextLines& lines, float charSpacing) {
  CFontKW* font = Font_ResolveCurrent();
  if (!font) return;
  for (size_t i = 0; i < lines.Count(); ++i) {
    const uint32_t* line = lines.Line(i);
    if (!line[0]) continue;
    const TextLineLayout l = i < lines.layout.size() ? lines.layout[i] : TextLineLayout{};
    font->DrawSpaced(x + l.x, y + l.y, line, Draw_GetColour(), Draw_GetAlpha(), charSpacing, l.wordSpacing);
  }
}
