// Font files as font_add reads them: the first byte picks the size, anti-aliasing and
// distance fields, the rest is the TrueType file. A font that opens has its glyphs
// measured and rasterised into its glyph cache (also as distance fields).
#include <cstdint>
#include <cstring>

#include "Files/Code/Error.h"
#include "Files/Font/Font.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static bool started = [] {
    Font_InitFreeType();
    return true;
  }();
  (void)started;
  // Small cache textures: many evictions and rebuilds, little memory.
  g_GlobalVars.fontTexturePageSize = 64;
  const uint8_t mode = data[0];
  CFontKW* font = new CFontKW();
  font->m_name = MemoryManager_StrDup("fuzz.ttf");
  font->m_size = float(2 + (mode & 31));
  font->m_first = 0;
  font->m_last = 255;
  uint8_t* copy = static_cast<uint8_t*>(MemAlloc_CodeMain(size - 1));
  std::memcpy(copy, data + 1, size - 1);
  try {
    font->LoadFreeTypeMemory(copy, int32_t(size - 1), (mode & 0x40) != 0);
    if (font->m_valid) {
      static const uint32_t text[] = {'A', 'B', 'g', ' ', 0xE9, 0x25AF, 0x4E00, 'W', 'A', 0};
      font->StringWidth(text, 1.5f);
      if (mode & 0x80) {
        font->EnableSDF(true);
        font->SetSDFSpread(2 + (mode & 7));
        font->StringWidth(text, 0);
      }
      for (int i = 0; i < font->m_glyphCount && i < 64; ++i) font->FindGlyph(font->m_glyphs[i]->ch);
    }
  } catch (const QXKTSException&) {
  }
  delete font;
  return 0;
}
