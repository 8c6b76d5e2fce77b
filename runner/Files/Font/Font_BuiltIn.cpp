// The built-in font text draws with when no font is set: made on first need from the
// description stored in the runner (glyph records and a PNG image).
#include <algorithm>
#include <cstring>

#include "Files/Font/Font.h"
#include "Files/Font/FontBuiltIn.h"
#include "Files/Graphics/Texture.h"
#include "Files/Run/GameFile.h"
#include "Platform/MemoryManager.h"

CFontKW* Font_CreateBuiltIn() {
  if (g_Fonts.builtIn) return g_Fonts.builtIn;
  const int texture = GR_Texture_CreateFromImage(kBuiltInFontImage, kBuiltInFontImageSize, false);
  if (texture < 0) return nullptr;
  const TextureEntry* entry = GR_Texture_Find(texture);
  CFontKW* font = new CFontKW();
  // Older games know it as the debug font: its quads take half a texel more on every side.
  const bool older = !g_GameFile.modernRuntime;
  font->m_name = MemoryManager_StrDup(older ? "debug" : kBuiltInFontName);
  font->m_size = float(kBuiltInFontSize);
  font->m_texture = texture;
  TPE* page = new TPE{};
  page->w = page->cropWidth = page->fullWidth = entry ? entry->width : 0;
  page->h = page->cropHeight = page->fullHeight = entry ? entry->height : 0;
  page->tp = int16_t(texture);
  font->m_pTPE = page;
  font->m_ownsTPE = true;
  font->m_pageWidth = page->w;
  font->m_pageHeight = page->h;
  const size_t bytes = sizeof(FontGlyph) * size_t(kBuiltInFontGlyphCount);
  font->m_ownedGlyphs = reinterpret_cast<FontGlyph*>(new uint8_t[bytes]);
  std::memcpy(font->m_ownedGlyphs, kBuiltInFontGlyphs, bytes);
  font->m_glyphs = new const FontGlyph*[size_t(kBuiltInFontGlyphCount)];
  int tallest = 0;
  for (int i = 0; i < kBuiltInFontGlyphCount; ++i) {
    font->m_glyphs[i] = &font->m_ownedGlyphs[i];
    tallest = std::max(tallest, int(font->m_ownedGlyphs[i].h));
  }
  font->m_glyphCount = kBuiltInFontGlyphCount;
  font->m_first = 32;
  font->m_last = 126;
  font->m_lineHeight = tallest;
  font->m_charset = 0;
  font->m_antiAlias = 3;
  font->m_texelInset = older ? 0.5f : 0.0f;
  font->IndexLowCharacters();
  g_Fonts.builtIn = font;
  return font;
}

void Font_DestroyBuiltIn() {
  delete g_Fonts.builtIn;
  g_Fonts.builtIn = nullptr;
}
