// Run-time fonts: TrueType files read through the file sandbox and opened with
// FreeType, glyph metrics and kerning built at load, glyph images rasterised on first
// use into a per-font cache texture of equal cells (least recently used replaced), and
// distance-field (SDF) glyphs drawn through the SDF shader.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Font/Font.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/FrameBody.h"
#include "Files/Shader/Shader.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/MemoryManager.h"
#include "host/HostFiles.h"

namespace {

constexpr uint32_t kEmptyTexel = 0x00FFFFFFu;  // white, alpha 0
constexpr int kLargestCacheTexture = 4096;

// ceil(v / 64), kept within what the 16-bit glyph fields and int arithmetic hold.
int Ceil64(FT_Pos v) { return int(std::clamp<FT_Pos>((v + 63) >> 6, -0x7FFF, 0x7FFF)); }

FT_Library Library() { return reinterpret_cast<FT_Library>(g_Fonts.library); }

// Sets FreeType's distance-field spread; false when FreeType refuses it.
bool SetLibrarySpread(int spread) {
  if (!Library()) return false;
  FT_Int value = spread;
  if (FT_Property_Set(Library(), "bsdf", "spread", &value) != 0) return false;
  g_Fonts.librarySpread = spread;
  return true;
}

// The file of a font name: the save area's, else the program folder's, else the
// system's fonts (only a plain file name, ".ttf" added when it has no extension). A
// memory-manager block, or none.
uint8_t* ReadFontFile(const char* name, int32_t* size) {
  char path[4096];
  if (LoadSave_ExistingPath(path, sizeof path, name)) {
    return reinterpret_cast<uint8_t*>(LoadSave_ReadFile(path, size));
  }
  if (Host_FindSystemFont(name, path, sizeof path)) {
    return reinterpret_cast<uint8_t*>(LoadSave_ReadFile(path, size));
  }
  return nullptr;
}

}  // namespace

// --- the library ------------------------------------------------------------------------------

namespace {
// Starts FreeType once and reads its distance-field spread.
void StartLibrary() {
  if (!g_Fonts.library) {
    FT_Library library = nullptr;
    if (const FT_Error e = FT_Init_FreeType(&library); e != 0) {
      g_pReleaseConsole->Output("Error while initialising FreeType %d\n", int(e));
    } else {
      g_Fonts.library = reinterpret_cast<FT_LibraryRec_*>(library);
      FT_Int spread = 0;
      if (const FT_Error s = FT_Property_Get(library, "bsdf", "spread", &spread); s != 0) {
        g_pReleaseConsole->Output("Couldn't get SDF spread value from FreeType %d\n", int(s));
      } else {
        g_Fonts.librarySpread = spread;
      }
    }
  }
}
}  // namespace

void Font_InitFreeType() {
  StartLibrary();
  Font_FreeAll();
}

void Font_DoneFreeType() {
  if (g_Fonts.library) FT_Done_FreeType(Library());
  g_Fonts.library = nullptr;
}

// --- loading ----------------------------------------------------------------------------------

void CFontKW::LoadFreeType(bool antiAliased) {
  m_valid = false;
  m_antiAlias = antiAliased ? 3 : 0;
  if (!Library()) StartLibrary();
  if (!Library()) return;
  const char* name = m_name ? m_name : "";
  int32_t size = 0;
  uint8_t* data = ReadFontFile(name, &size);
  if (!data) {
    g_pReleaseConsole->Output("FreeType :: unable to find font file %s\n", name);
    return;
  }
  LoadFreeTypeMemory(data, size, antiAliased);
}

void CFontKW::LoadFreeTypeMemory(uint8_t* data, int32_t size, bool antiAliased) {
  m_valid = false;
  m_antiAlias = antiAliased ? 3 : 0;
  if (!Library()) StartLibrary();
  MemFree(m_fileData);
  m_fileData = data;
  m_fileSize = size;
  if (!Library() || !data) return;
  const char* name = m_name ? m_name : "";
  FT_Face face = nullptr;
  if (const FT_Error e = FT_New_Memory_Face(Library(), data, size, 0, &face); e != 0) {
    g_pReleaseConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", unsigned(e), int(e),
                              name);
    return;
  }
  m_face = reinterpret_cast<FT_FaceRec_*>(face);
  if (const FT_Error e = FT_Set_Char_Size(face, 0, FT_F26Dot6(m_size * 64), 96, 96); e != 0) {
    g_pReleaseConsole->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", unsigned(e), int(e));
  }
  if (const FT_Error e = FT_Select_Charmap(face, FT_ENCODING_UNICODE); e != 0) {
    g_pReleaseConsole->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n",
                              unsigned(e), int(e));
    return;
  }
  // The map's characters below 0x10000 (the space is made apart, first).
  struct Code {
    uint32_t ch;
    FT_UInt index;
  };
  std::vector<Code> codes;
  FT_UInt index = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index)) {
    if (c < 0x10000 && c != 32) codes.push_back({uint32_t(c), index});
  }
  const FT_Size_Metrics& metrics = face->size->metrics;
  const FT_Pos ascender = metrics.ascender;
  std::vector<FontGlyph*> records;
  records.reserve(codes.size() + 1);
  auto record = [&](size_t pairs) {
    FontGlyph* g = reinterpret_cast<FontGlyph*>(new uint8_t[sizeof(FontGlyph) + pairs * 4]());
    g->x = g->y = -1;
    records.push_back(g);
    return g;
  };
  FontGlyph* space = record(0);
  space->ch = 32;
  if (FT_Load_Char(face, 32, FT_LOAD_DEFAULT) == 0) space->shift = int16_t(Ceil64(face->glyph->advance.x));
  // Kerning is kept among the characters of first..last only.
  std::vector<Code> ranged;
  for (const Code& c : codes) {
    if (int64_t(c.ch) >= m_first && int64_t(c.ch) <= m_last) ranged.push_back(c);
  }
  const bool kerning = FT_HAS_KERNING(face);
  std::vector<int16_t> pairs;
  for (const Code& c : codes) {
    pairs.clear();
    if (kerning && int64_t(c.ch) >= m_first && int64_t(c.ch) <= m_last) {
      // A pair on a glyph applies when the glyph follows the pair's character.
      for (const Code& d : ranged) {
        FT_Vector k{0, 0};
        if (FT_Get_Kerning(face, d.index, c.index, FT_KERNING_DEFAULT, &k) == 0 && k.x != 0) {
          pairs.push_back(int16_t(d.ch));
          pairs.push_back(int16_t(Ceil64(k.x)));
        }
      }
    }
    FontGlyph* g = record(pairs.size() / 2);
    g->ch = uint16_t(c.ch);
    g->kerningCount = uint16_t(pairs.size() / 2);
    if (!pairs.empty()) std::memcpy(g + 1, pairs.data(), pairs.size() * 2);
    if (FT_Load_Glyph(face, c.index, FT_LOAD_DEFAULT) == 0) {
      const FT_Glyph_Metrics& m = face->glyph->metrics;
      g->w = int16_t(Ceil64(m.width));
      g->h = int16_t(Ceil64(ascender + m.height - m.horiBearingY));
      g->shift = int16_t(Ceil64(face->glyph->advance.x));
      g->offset = int16_t(Ceil64(m.horiBearingX));
    }
  }
  std::sort(records.begin(), records.end(), [](const FontGlyph* a, const FontGlyph* b) { return a->ch < b->ch; });
  m_glyphCount = int32_t(records.size());
  m_glyphs = new const FontGlyph*[records.size()];
  for (size_t i = 0; i < records.size(); ++i) m_glyphs[i] = records[i];
  m_lineHeight = Ceil64(metrics.height);
  m_cacheSlots = new GlyphSlot*[records.size()]();
  IndexLowCharacters();

  // The cache texture: about four cells per character of the map.
  // (A damaged face may give any metrics: the estimate stays positive.)
  const int64_t cellW = std::max(1, Ceil64(metrics.max_advance) + 4), cellH = std::max(1, Ceil64(metrics.height) + 4);
  const int64_t area = std::max<int64_t>(1, cellW * cellH);
  const int64_t start = std::clamp(g_GlobalVars.fontTexturePageSize, 16, kLargestCacheTexture);
  int64_t w = start;
  const int64_t wanted = (start / cellW) * (start / cellH);
  while (w < kLargestCacheTexture && w * w / area < wanted) w *= 2;
  while (w > 16 && w * w / area > 4 * int64_t(codes.size() + 2)) w /= 2;
  m_cache = GlyphCache{};
  m_cache.face = m_face;
  m_cache.spread = m_sdfSpread;
  m_cache.texture = GR_Texture_CreateTarget(int(w), int(w), false, 0, TEXTURE_FORMAT_RGBA8);
  TextureEntry* entry = m_cache.texture >= 0 ? GR_Texture_Find(m_cache.texture) : nullptr;
  DeviceTexture* device = entry ? entry->texture : nullptr;
  if (!device || !device->pixels) {
    if (m_cache.texture >= 0) GR_Texture_Free(m_cache.texture);
    m_cache.texture = -1;
    ReportRuntimeError("Couldn't initialise glyph cache due to missing texture");
    return;
  }
  m_cache.textureObject = device;
  m_cache.textureWidth = device->width;
  m_cache.textureHeight = device->height;
  uint32_t* texels = reinterpret_cast<uint32_t*>(device->pixels);
  std::fill(texels, texels + size_t(device->width) * size_t(device->height), kEmptyTexel);
  m_texture = m_cache.texture;
  m_texelInset = 0;
  m_valid = true;
}

void CFontKW::ReleaseFreeType() {
  if (m_cacheSlots) {
    for (int i = 0; i < m_glyphCount; ++i) delete[] reinterpret_cast<const uint8_t*>(m_glyphs[i]);
    m_glyphCount = 0;
  }
  delete[] m_cache.slots;
  if (m_face) FT_Done_Face(reinterpret_cast<FT_Face>(m_face));
  m_face = nullptr;
  // The cache texture is the font's own texture, released with it.
  m_cache = GlyphCache{};
  MemFree(m_fileData);
  m_fileData = nullptr;
  m_fileSize = 0;
}

int Font_Add(const char* name, float size, bool bold, bool italic, int first, int last) {
  CFontKW* font = new CFontKW();
  font->m_name = MemoryManager_StrDup(name ? name : "");
  font->m_size = size;
  font->m_bold = bold;
  font->m_italic = italic;
  font->m_first = std::max(first, 0);
  font->m_last = std::min(last, 255);
  font->m_charset = 0;
  font->LoadFreeType(g_Fonts.addAntiAlias);
  return Font_AddFont(font);
}

// --- the glyph cache --------------------------------------------------------------------------

void CFontKW::CacheUnlink(GlyphSlot* s) {
  (s->prev ? s->prev->next : m_cache.first) = s->next;
  (s->next ? s->next->prev : m_cache.last) = s->prev;
  s->next = s->prev = nullptr;
}

void CFontKW::CachePushFront(GlyphSlot* s) {
  s->prev = nullptr;
  s->next = m_cache.first;
  (m_cache.first ? m_cache.first->prev : m_cache.last) = s;
  m_cache.first = s;
}

void CFontKW::CacheRebuild() {
  if (!IsRunTime()) return;
  GR_Vertex_Flush();
  ++m_cache.losses;
  for (GlyphSlot* s = m_cache.first; s; s = s->next) {
    if (s->glyph) s->glyph->x = s->glyph->y = -1;
  }
  std::fill(m_cacheSlots, m_cacheSlots + m_glyphCount, nullptr);
  delete[] m_cache.slots;
  m_cache.slots = nullptr;
  m_cache.first = m_cache.last = nullptr;
  m_cache.slotCount = 0;
  if (m_cache.cellWidth < 0 || m_cache.cellHeight < 0) return;
  const int pitchX = m_cache.cellWidth + 2 * m_cache.marginX, pitchY = m_cache.cellHeight + 2 * m_cache.marginY;
  // A cell larger than the texture gets no slot: its glyphs are refused, never written
  // outside the texture.
  if (pitchX > m_cache.textureWidth || pitchY > m_cache.textureHeight) return;
  const int count = std::max(1, (m_cache.textureHeight / pitchY) * (m_cache.textureWidth / pitchX));
  m_cache.slots = new GlyphSlot[size_t(count)];
  m_cache.slotCount = count;
  int x = m_cache.marginX, y = m_cache.marginY;
  for (int i = 0; i < count; ++i) {
    if (x > m_cache.textureWidth - m_cache.cellWidth) {
      x = m_cache.marginX;
      y += pitchY;
    }
    GlyphSlot& s = m_cache.slots[i];
    s.x = x;
    s.y = y;
    s.prev = i > 0 ? &m_cache.slots[i - 1] : nullptr;
    s.next = i + 1 < count ? &m_cache.slots[i + 1] : nullptr;
    x += pitchX;
  }
  m_cache.first = &m_cache.slots[0];
  m_cache.last = &m_cache.slots[count - 1];
}

GlyphSlot* CFontKW::CacheAdd(int index, int frame, bool antiAliased) {
  if (!IsRunTime() || index < 0 || index >= m_glyphCount || !m_cache.textureObject || !m_face) return nullptr;
  FontGlyph* g = const_cast<FontGlyph*>(m_glyphs[index]);
  FT_Face face = reinterpret_cast<FT_Face>(m_face);
  bool rendered = false;
  const FT_UInt glyphIndex = FT_Get_Char_Index(face, g->ch);
  // A glyph whose image could not fit the texture is not rendered at all: a damaged or
  // hostile outline must not make FreeType draw a huge bitmap.
  auto fits = [&] {
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    const int64_t pad = 2 + (m_cache.sdf ? 2 * int64_t(std::max(0, m_cache.spread)) : 0);
    return (m.width >> 6) + pad <= m_cache.textureWidth && (m.height >> 6) + pad <= m_cache.textureHeight;
  };
  // A glyph no cell can hold is refused: it keeps no image and draws nothing.
  auto refuse = [&]() -> GlyphSlot* {
    g->x = g->y = -1;
    g->w = 0;
    return nullptr;
  };
  const bool loaded = glyphIndex != 0 && FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) == 0;
  if (loaded && !fits()) return refuse();
  if (loaded && FT_Render_Glyph(face->glyph, antiAliased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
    rendered = true;
    if (m_cache.sdf) {
      if (m_cache.spread != g_Fonts.librarySpread) SetLibrarySpread(m_cache.spread);
      rendered = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) == 0;
    }
  }
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  int top = 0;
  if (rendered) {
    top = std::max(0, Ceil64(face->size->metrics.ascender - face->glyph->metrics.horiBearingY));
    const int w = int(bitmap.width), h = top + int(bitmap.rows);
    if (w > m_cache.cellWidth || h > m_cache.cellHeight) {
      const int cellW = std::max(m_cache.cellWidth, w), cellH = std::max(m_cache.cellHeight, h);
      // Cells the texture cannot hold would leave no cell for any glyph: only this one
      // goes without.
      if (cellW + 2 * m_cache.marginX > m_cache.textureWidth || cellH + 2 * m_cache.marginY > m_cache.textureHeight) {
        return refuse();
      }
      m_cache.cellWidth = cellW;
      m_cache.cellHeight = cellH;
      CacheRebuild();
    }
  }
  GlyphSlot* s = m_cache.last;
  if (!s) return refuse();
  CacheUnlink(s);
  CachePushFront(s);
  if (s->glyph) {
    // Vertices of this frame may still sample the glyph that leaves.
    if (s->lastUsed == frame) {
      GR_Vertex_Flush();
      ++m_cache.losses;
    }
    s->glyph->x = s->glyph->y = -1;
    if (s->glyphIndex >= 0 && s->glyphIndex < m_glyphCount) m_cacheSlots[s->glyphIndex] = nullptr;
  }
  s->glyph = g;
  s->glyphIndex = index;
  s->lastUsed = frame;
  m_cacheSlots[index] = s;
  g->x = int16_t(s->x);
  g->y = int16_t(s->y);

  DeviceTexture* t = m_cache.textureObject;
  uint32_t* texels = reinterpret_cast<uint32_t*>(t->pixels);
  const int x0 = std::max(0, s->x - 2), y0 = std::max(0, s->y - 2);
  const int x1 = std::min(t->width, s->x + m_cache.cellWidth + 2);
  const int y1 = std::min(t->height, s->y + m_cache.cellHeight + 2);
  for (int y = y0; y < y1; ++y) std::fill(texels + size_t(y) * t->width + x0, texels + size_t(y) * t->width + x1, kEmptyTexel);
  if (rendered) {
    g->w = int16_t(bitmap.width);
    g->shift = int16_t(Ceil64(face->glyph->advance.x));
    g->offset = int16_t(Ceil64(face->glyph->metrics.horiBearingX));
    g->h = int16_t(top + int(bitmap.rows));
    const int rows = std::min(int(bitmap.rows), m_cache.cellHeight - top);
    const int cols = std::min(int(bitmap.width), std::min(m_cache.cellWidth, t->width - s->x));
    for (int r = 0; r < rows && s->y + top + r < t->height; ++r) {
      const uint8_t* src = bitmap.buffer + ptrdiff_t(r) * bitmap.pitch;
      uint32_t* dst = texels + size_t(s->y + top + r) * t->width + s->x;
      for (int c = 0; c < cols; ++c) {
        uint32_t coverage = 0;
        switch (bitmap.pixel_mode) {
          case FT_PIXEL_MODE_MONO: coverage = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0; break;
          case FT_PIXEL_MODE_GRAY2: coverage = ((src[c >> 2] >> (6 - 2 * (c & 3))) & 3) * 63; break;
          case FT_PIXEL_MODE_GRAY4: coverage = ((src[c >> 1] >> (4 - 4 * (c & 1))) & 15) * 7; break;
          case FT_PIXEL_MODE_GRAY:
          case FT_PIXEL_MODE_LCD:
          case FT_PIXEL_MODE_LCD_V: coverage = src[c]; break;
          default: break;
        }
        dst[c] = kEmptyTexel | (coverage << 24);
      }
    }
  }
  GR_Texture_UploadRect(t, x0, y0, x1 - x0, y1 - y0);
  return s;
}

// --- distance fields --------------------------------------------------------------------------

void CFontKW::EnableSDF(bool on) {
  if (!IsRunTime()) return;
  m_sdf = on;
  if (m_cache.sdf != on) {
    m_cache.sdf = on;
    CacheRebuild();
  }
}

void CFontKW::SetSDFSpread(int spread) {
  if (!IsRunTime()) return;
  m_sdfSpread = spread;
  if (m_cache.spread != spread) {
    m_cache.spread = spread;
    if (m_cache.sdf) CacheRebuild();
  }
}

void Font_FindSDFShader() { g_Fonts.sdfShader = Shader_FindByName("__qx_sdf_shader"); }

void Font_BeginSDF(CFontKW* font) {
  if (font && font->IsRunTime() && font->m_sdfSpread != g_Fonts.librarySpread) {
    if (!SetLibrarySpread(font->m_sdfSpread)) {
      g_pReleaseConsole->Output("Could not set spread value of %d for SDF rendering of font %s\n", font->m_sdfSpread,
                                font->m_name ? font->m_name : "unknown");
    }
  }
  if (Shader_GetCurrent() || !g_Fonts.sdfShader || g_Fonts.sdfActive) return;
  Shader_SetCurrent(g_Fonts.sdfShader);
  const int stage = g_Fonts.sdfShader->baseTextureSlot > 0 ? g_Fonts.sdfShader->baseTextureSlot : 0;
  g_Fonts.sdfStage = stage;
  g_Fonts.savedFilter[0] = g_RenderStateManager.GetSamplerState(stage, 0);
  g_Fonts.savedFilter[1] = g_RenderStateManager.GetSamplerState(stage, 1);
  g_RenderStateManager.SetSamplerState(stage, 0, 1);
  g_RenderStateManager.SetSamplerState(stage, 1, 1);
  g_Fonts.sdfActive = true;
}

void Font_EndSDF() {
  if (!g_Fonts.sdfActive) return;
  Shader_SetCurrent(nullptr);
  g_RenderStateManager.SetSamplerState(g_Fonts.sdfStage, 0, g_Fonts.savedFilter[0]);
  g_RenderStateManager.SetSamplerState(g_Fonts.sdfStage, 1, g_Fonts.savedFilter[1]);
  g_Fonts.sdfActive = false;
}
