// Text layout and drawing: lines broken at newlines and, when wrapping, at spaces;
// aligned lines drawn as glyph runs into the vertex batch, or as sprite frames.
#include "Files/Graphics/GraphicsText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Files/Code/Console.h"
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
}  // namespace

void Text_ResetState() { g_Text = TextState{}; }
bool Text_StateIsFresh() { return g_Text == TextState{}; }

void Font_SetCurrent(int index) { g_Text.font = Font_Exists(index) ? index : -1; }
int Draw_GetFont() { return g_Text.font; }
int Text_GetHAlign() { return g_Text.halign; }
int Text_GetVAlign() { return g_Text.valign; }
void Text_SetHAlign(int align) { g_Text.halign = align == 1 || align == 2 ? align : 0; }
void Text_SetVAlign(int align) { g_Text.valign = align == 1 || align == 2 ? align : 0; }

CFontKW* Font_ResolveCurrent() {
  g_Text.inUse = Font_Get(g_Text.font);
  return g_Text.inUse;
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
  TextLines lines;
  Text_BuildLinesWrapped(font, text, width, &lines);
  int widest = 0;
  for (size_t i = 0; i < lines.Count(); ++i) widest = std::max(widest, font->StringWidth(lines.Line(i), 0));
  return widest;
}

int Text_Height(const char* text, int separation, int width) {
  CFontKW* font = Font_ResolveCurrent();
  if (!font) return 0;
  TextLines lines;
  Text_BuildLinesWrapped(font, text, width, &lines);
  if (lines.Count() == 0) return 0;
  const int h = font->TextHeight();
  const int sep = separation < 0 ? h : separation;
  return h + sep * int(lines.Count() - 1);
}

void CFontKW::Draw(float x, float y, const uint32_t* text, uint32_t colour, float alpha) {
  const float sx = m_xscale, sy = m_yscale;
  if (m_sprite >= 0) {
    CSprite* sprite = Sprite_Get(m_sprite);
    if (!sprite) return;
    for (const uint32_t* p = text; *p; ++p) {
      const FontGlyph* g = FindGlyph(*p);
      if (!g) continue;
      if (g->ch != 32) sprite->Draw(float(g->w), x + float(g->offset) * sx, y, sx, sy, 0, colour, alpha);
      x += float(g->shift) * sx;
    }
    return;
  }
  const int textureId = m_pTPE ? m_pTPE->tp : m_texture;
  const TextureEntry* entry = textureId >= 0 ? GR_Texture_Get(textureId) : nullptr;
  if (!entry) return;
  DeviceTexture* device = entry->texture;
  y -= float(m_ascenderOffset) * sy;
  const float a = alpha * 255.0f;
  const uint32_t alphaByte = a >= 256 ? 255u : a < 0 ? 0u : uint32_t(a);
  const uint32_t c = (colour & 0xFFFFFF) | (alphaByte << 24);
  const float spread = m_sdf ? float(m_sdfSpread) : 0.0f;
  const float inset = m_texelInset;
  const float pageX = m_pTPE ? m_pTPE->x : 0, pageY = m_pTPE ? m_pTPE->y : 0;
  const float tw = entry->width > 0 ? float(entry->width) : 1, th = entry->height > 0 ? float(entry->height) : 1;
  const float z = GR_GetDepth();
  const FontGlyph* previous = nullptr;
  uint32_t previousChar = 0;
  for (const uint32_t* p = text; *p; ++p) {
    const FontGlyph* g = FindGlyph(*p);
    if (!g) {
      previous = nullptr;
      continue;
    }
    if (previous && g->kerningCount) {
      if (const int16_t* k = FindKerning(previousChar, g)) x += float(k[1]) * sx;
    }
    if (int(g->w) * int(g->h) > 0) {
      float* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, device, VERTEX_FORMAT_TEXTURED, 6));
      if (!v) return;
      const float left = (float(g->offset) - spread) * sx + x - 1 - inset;
      const float top = y - 1 - spread - inset;
      const float right = left + 2 * inset + float(g->w + 2) * sx;
      const float bottom = top + 2 * inset + float(g->h + 2) * sy;
      const float u0 = (pageX + g->x - 1 - inset) / tw, v0 = (pageY + g->y - 1 - inset) / th;
      const float u1 = (pageX + g->x - 1 + g->w + 2 + inset) / tw, v1 = (pageY + g->y - 1 + g->h + 2 + inset) / th;
      const float corners[6][4] = {{left, top, u0, v0},    {right, top, u1, v0},     {right, bottom, u1, v1},
                                   {right, bottom, u1, v1}, {left, bottom, u0, v1}, {left, top, u0, v0}};
      for (const auto& k : corners) {
        v[0] = k[2];
        v[1] = k[3];
        std::memcpy(&v[2], &c, 4);
        v[3] = k[0];
        v[4] = k[1];
        v[5] = z;
        v += 6;
      }
    }
    x += float(g->shift) * sx;
    previous = g;
    previousChar = *p;
  }
}

void GR_Draw_Text(float x, float y, const char* text, int separation, int width) {
  CFontKW* font = Font_ResolveCurrent();
  if (!font) return;
  TextLines lines;
  Text_BuildLinesWrapped(font, text, width, &lines);
  const int h = font->TextHeight();
  const int step = separation <= 0 ? h : separation;
  const int count = int(lines.Count());
  if (g_Text.valign == 1) y -= float(h / 2 + (step * (count - 1)) / 2);
  if (g_Text.valign == 2) y -= float(h + step * (count - 1));
  for (size_t i = 0; i < lines.Count(); ++i) {
    const uint32_t* line = lines.Line(i);
    if (line[0]) {
      const int w = font->StringWidth(line, 0);
      const float dx = g_Text.halign == 1 ? float(-(w / 2)) : g_Text.halign == 2 ? float(-w) : 0.0f;
      font->Draw(x + dx, y, line, Draw_GetColour(), Draw_GetAlpha());
    }
    y += float(step);
  }
}
