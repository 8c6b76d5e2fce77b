// The font record: reading a chunk entry, sprite fonts, glyph and kerning lookup and
// measuring.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Font/Font.h"
#include "Files/Function/Function_String.h"
#include "Files/Graphics/Texture.h"
#include "Files/Run/FrameBody.h"
#include "Files/Run/GameFile.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr uint32_t kMissingGlyph = 0x25AF;
}

CFontKW::CFontKW() : m_sdfSpread(g_Fonts.librarySpread) {}

CFontKW::~CFontKW() { Release(); }

void CFontKW::Release() {
  MemFree(m_name);
  m_name = nullptr;
  // Run-time fonts own each glyph record, the face and the file it reads.
  ReleaseFreeType();
  delete[] m_glyphs;
  m_glyphs = nullptr;
  delete[] reinterpret_cast<uint8_t*>(m_ownedGlyphs);
  m_ownedGlyphs = nullptr;
  delete[] m_cacheSlots;
  m_cacheSlots = nullptr;
  FreeTexture();
  if (m_ownsTPE) delete m_pTPE;
  m_pTPE = nullptr;
  m_ownsTPE = false;
  m_glyphCount = 0;
  m_lowIndexed = false;
}

bool CFontKW::LoadFromChunk(const GameFileChunk& chunk, uint32_t entry) {
  Release();
  const GameFileReader& file = *chunk.file;
  const bool longer = g_GameFile.version >= 17;
  GameFileCursor c(file, entry, file.Size());
  c.U32();  // asset name: the table keeps it
  const char* face = c.Text();
  if (longer) {
    m_size = std::fabs(c.F32());
  } else {
    m_size = float(std::abs(int64_t(c.S32())));
  }
  m_bold = c.U32() != 0;
  m_italic = c.U32() != 0;
  const uint32_t packed = c.U32();
  m_first = int32_t(packed & 0xFFFF);
  if ((packed >> 16) & 0xFF) m_charset = int32_t((packed >> 16) & 0xFF);
  if (packed > 0xFFFFFF) m_antiAlias = int32_t(packed >> 24) - 1;
  m_last = c.S32();
  const uint32_t tpeAt = c.U32();
  m_xscale = c.F32();
  m_yscale = c.F32();
  if (longer) {
    m_ascenderOffset = c.S32();
    m_ascender = c.S32();
    const int32_t spread = c.S32();
    m_sdfSpread = spread;
    m_sdf = spread > 0;
    m_lineHeight = c.S32();
  } else {
    m_lineHeight = 0;
  }
  const uint32_t count = c.Count(4);
  if (!c.Ok()) return false;
  m_name = MemoryManager_StrDup(face ? face : "");
  if (tpeAt) {
    uint8_t* p = file.Bytes(tpeAt, sizeof(TPE));
    if (!p || (tpeAt & 1)) return false;
    m_pTPE = reinterpret_cast<TPE*>(p);
    m_pageWidth = m_pTPE->w;
    m_pageHeight = m_pTPE->h;
  }
  m_glyphs = new const FontGlyph*[count ? count : 1];
  int tallest = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = c.U32();
    // Records are read in place: whole, with their pairs, and 2-byte aligned.
    const uint8_t* head = file.Bytes(at, sizeof(FontGlyph));
    if (!head || (at & 1)) return false;
    const FontGlyph* g = reinterpret_cast<const FontGlyph*>(head);
    if (!file.Contains(uint64_t(at) + sizeof(FontGlyph), uint64_t(g->kerningCount) * 4)) return false;
    m_glyphs[i] = g;
    m_glyphCount = int32_t(i + 1);
    tallest = std::max(tallest, int(g->h));
  }
  if (m_lineHeight == 0) m_lineHeight = tallest;
  if (!c.Ok()) return false;
  IndexLowCharacters();
  return true;
}

void CFontKW::BuildFromSprite(int sprite, const char* characters, bool proportional, int separation) {
  Release();
  m_sprite = sprite;
  CSprite* s = Sprite_Get(sprite);
  if (!s || s->m_numFrames <= 0) {
    m_valid = false;
    return;
  }
  m_name = MemoryManager_StrDup(s->m_pName ? s->m_pName : "");
  std::vector<uint16_t> chars;
  bool hasSpace = false;
  for (const char* p = characters ? characters : ""; *p;) {
    const uint16_t ch = uint16_t(UTF8_GetChar(&p));
    hasSpace = hasSpace || ch == 32;
    chars.push_back(ch);
  }
  const int given = std::min<int>(s->m_numFrames, int(chars.size()));
  const int count = given + (hasSpace ? 0 : 1);
  if (!hasSpace) chars.insert(chars.begin() + given, 32);
  m_ownedGlyphs = reinterpret_cast<FontGlyph*>(new uint8_t[sizeof(FontGlyph) * size_t(count)]());
  m_glyphs = new const FontGlyph*[size_t(count)];
  int widest = 0, tallest = 0;
  for (int j = 0; j < count; ++j) {
    FontGlyph& g = m_ownedGlyphs[j];
    g.ch = chars[size_t(j)];
    g.w = int16_t(j);
    g.h = int16_t(s->m_height);
    float left = 0, right = float(s->m_width);
    if (j < s->m_numFrames && proportional) {
      if (const TPE* t = s->FrameTPE(j); s->HasPageEntries() && t) {
        left = t->xOffset;
        right = float(t->xOffset + t->cropWidth);
      } else if (!s->HasPageEntries()) {
        float* box = s->GetFrameOpaqueBBox(j);
        left = box[0];
        right = box[2];
        MemFree(box);
      }
    }
    g.shift = int16_t(int(right - left + float(separation)));
    g.offset = int16_t(int(-left));
    if (g.ch != 32) widest = std::max(widest, int(g.shift));
    tallest = std::max(tallest, int(g.h));
    m_glyphs[j] = &g;
  }
  if (!hasSpace) m_ownedGlyphs[given].shift = int16_t(widest);
  std::sort(m_glyphs, m_glyphs + count, [](const FontGlyph* a, const FontGlyph* b) { return a->ch < b->ch; });
  m_glyphCount = count;
  m_lineHeight = tallest;
  m_first = m_glyphs[0]->ch;
  m_last = m_first + count;
  m_valid = true;
  IndexLowCharacters();
}

void CFontKW::IndexLowCharacters() {
  std::fill(m_low, m_low + 256, int16_t(-1));
  // From the end, so that of equal characters the first is kept.
  for (int i = std::min(m_glyphCount, 0x7FFF) - 1; i >= 0; --i) {
    if (m_glyphs[i]->ch < 256) m_low[m_glyphs[i]->ch] = int16_t(i);
  }
  m_lowIndexed = true;
}

const FontGlyph* CFontKW::FindGlyph(uint32_t ch) {
  if (ch < 256 && m_lowIndexed) {
    const int at = m_low[ch];
    if (at < 0) return FindGlyph(kMissingGlyph);
    if (!m_cacheSlots) return m_glyphs[at];
    // Cached and already stamped this frame: nothing to do.
    const GlyphSlot* slot = m_cacheSlots[at];
    return slot && slot->lastUsed == g_FrameBody.frameNumber ? m_glyphs[at] : Cached(at);
  }
  int lo = 0, hi = m_glyphCount - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const uint32_t at = m_glyphs[mid]->ch;
    if (at == ch) return m_cacheSlots ? Cached(mid) : m_glyphs[mid];
    if (at < ch) lo = mid + 1;
    else hi = mid - 1;
  }
  return ch == kMissingGlyph ? nullptr : FindGlyph(kMissingGlyph);
}

const int16_t* CFontKW::FindKerning(uint32_t preceding, const FontGlyph* glyph) {
  if (!glyph) return nullptr;
  const int16_t* pairs = glyph->Kerning();
  int lo = 0, hi = int(glyph->kerningCount) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const uint32_t at = uint16_t(pairs[mid * 2]);
    if (at == preceding) return pairs + mid * 2;
    if (at < preceding) lo = mid + 1;
    else hi = mid - 1;
  }
  return nullptr;
}

const FontGlyph* CFontKW::Cached(int index) {
  const FontGlyph* g = m_glyphs[index];
  const int frame = g_FrameBody.frameNumber;
  GlyphSlot* slot = m_cacheSlots[index];
  if (g->w > 0 && g->h > 0 && g->x == -1 && g->y == -1) slot = CacheAdd(index, frame, m_antiAlias != 0);
  // Moved to the front at its first use in a frame: the glyphs of this frame stay ahead
  // of every other, which is all eviction asks.
  if (slot && slot->lastUsed != frame) {
    slot->lastUsed = frame;
    if (slot != m_cache.first) {
      CacheUnlink(slot);
      CachePushFront(slot);
    }
  }
  return g;
}

int CFontKW::GlyphAdvance(uint32_t ch) {
  const FontGlyph* g = FindGlyph(ch);
  return g ? g->shift : 0;
}

int CFontKW::TextHeight(const uint32_t*) const { return int(float(m_lineHeight) * m_yscale); }

int CFontKW::StringWidth(const uint32_t* text, float spacing) {
  float w = 0;
  for (const uint32_t* p = text; p && *p; ++p) {
    const FontGlyph* g = FindGlyph(*p);
    w += g ? float(g->shift) * m_xscale : 0.0f;
    if (p[1] != 0) w = std::trunc(w) + spacing;
  }
  return int(w);
}

float CFontKW::RunWidth(const uint32_t* characters, int count, float spacing) {
  float w = 0;
  for (int i = 0; i < count && characters[i]; ++i) {
    const FontGlyph* g = FindGlyph(characters[i]);
    w += g ? float(g->shift) * m_xscale : 0.0f;
    if (characters[i + 1] != 0) w += spacing;
  }
  return w;
}

intptr_t CFontKW::GetTexture() const { return m_pTPE ? reinterpret_cast<intptr_t>(m_pTPE) : m_texture; }

void CFontKW::FreeTexture() {
  if (m_texture >= 0) GR_Texture_Free(m_texture);
  m_texture = -1;
}

int UTF32_Length(const uint32_t* text) {
  int n = 0;
  while (text && text[n]) ++n;
  return n;
}
