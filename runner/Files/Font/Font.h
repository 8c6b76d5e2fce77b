#pragma once
// Fonts: the font table, the FONT chunk, sprite fonts, glyph lookup and measuring.
// Game thread only.
#include <cstdint>

struct GameFileChunk;
struct TPE;

// A glyph as stored in the data file and in memory: 16 bytes, then `kerningCount`
// pairs {preceding character, amount} sorted by character.
struct FontGlyph {
  uint16_t ch;
  int16_t x, y;    // place on the page (-1, -1: not in a glyph cache)
  int16_t w, h;    // sprite fonts: frame index and the sprite's height
  int16_t shift;   // pen advance
  int16_t offset;  // pen to the glyph's left edge
  uint16_t kerningCount;
  const int16_t* Kerning() const { return reinterpret_cast<const int16_t*>(this + 1); }
};
static_assert(sizeof(FontGlyph) == 16);

class CFontKW {
 public:
  CFontKW();
  virtual ~CFontKW();
  CFontKW(const CFontKW&) = delete;
  CFontKW& operator=(const CFontKW&) = delete;

  // Fills the font from a chunk entry (either layout); false when the entry, its page
  // entry or a glyph record does not lie inside the file.
  bool LoadFromChunk(const GameFileChunk& chunk, uint32_t entry);
  // Builds a sprite font of the UTF-8 characters; leaves the font not valid when the
  // sprite does not exist or has no frames.
  void BuildFromSprite(int sprite, const char* characters, bool proportional, int separation);

  const FontGlyph* FindGlyph(uint32_t ch);
  static const int16_t* FindKerning(uint32_t preceding, const FontGlyph* glyph);
  int GlyphAdvance(uint32_t ch);
  int TextHeight(const uint32_t* text = nullptr) const;
  int StringWidth(const uint32_t* text, float spacing);
  float RunWidth(const uint32_t* characters, int count, float spacing);
  // Draws one line at the pen (x, y) in the colour (24-bit) and alpha.
  void Draw(float x, float y, const uint32_t* text, uint32_t colour, float alpha);
  // The other glyph-run drawers (Files/Graphics/Graphics_Text.cpp): corner colours
  // (top-left, top-right, bottom-right, bottom-left) blended along the line, extra
  // character and word spacing, and scaled and turned runs (angle in degrees).
  void DrawColour(float x, float y, const uint32_t* text, const uint32_t colours[4], float alpha);
  void DrawSpaced(float x, float y, const uint32_t* text, uint32_t colour, float alpha, float charSpacing,
                  float wordSpacing);
  void DrawTransformed(float x, float y, const uint32_t* text, float xscale, float yscale, float angle,
                       uint32_t colour, float alpha);
  void DrawTransformedColour(float x, float y, const uint32_t* text, float xscale, float yscale, float angle,
                             const uint32_t colours[4], float alpha);
  intptr_t GetTexture() const;
  void FreeTexture();

  bool GetBold() const { return m_bold; }
  bool GetItalic() const { return m_italic; }
  int GetLast() const { return m_last; }
  float GetSize() const { return m_size; }
  bool IsSDF() const { return m_sdf; }
  bool IsRunTime() const { return m_cacheSlots != nullptr; }

  char* m_name = nullptr;
  TPE* m_pTPE = nullptr;
  bool m_ownsTPE = false;
  const FontGlyph** m_glyphs = nullptr;
  FontGlyph* m_ownedGlyphs = nullptr;  // sprite fonts: the block the glyph array points into
  uint8_t* m_fileData = nullptr;
  void** m_cacheSlots = nullptr;  // run-time fonts only
  float m_size = 12;
  int32_t m_ascenderOffset = 0;
  int32_t m_ascender = 0;
  int32_t m_sdfSpread = 0;
  int32_t m_charset = 0;
  int32_t m_antiAlias = 0;
  int32_t m_first = 32;
  int32_t m_last = 128;
  int32_t m_sprite = -1;
  int32_t m_pageWidth = 0, m_pageHeight = 0;
  int32_t m_lineHeight = 0;
  int32_t m_texture = -1;
  int32_t m_glyphCount = 0;
  float m_xscale = 1, m_yscale = 1;
  float m_texelInset = 0;
  bool m_bold = false, m_italic = false;
  bool m_valid = true;
  bool m_sdf = false;

 private:
  void Release();
};

struct FontState {
  int32_t count = 0;
  int32_t capacity = 0;
  CFontKW** fonts = nullptr;
  char** names = nullptr;  // owned, parallel to fonts
  int32_t librarySpread = 8;
  bool operator==(const FontState&) const = default;
};
extern FontState g_Fonts;

// Frees every font and name and empties the table (before the game data is read).
void Font_FreeAll();
// After the last chunk: finds the built-in shader distance-field fonts are drawn with.
void Font_FindSDFShader();
bool FONT_Load(const GameFileChunk& chunk);
CFontKW* Font_Get(int index);
bool Font_Exists(int index);
const char* Font_GetName(int index);
int Font_FindByName(const char* name);
int Font_AddSprite(int sprite, int first, bool proportional, int separation);
int Font_AddSpriteExt(int sprite, const char* characters, bool proportional, int separation);
bool Font_ReplaceSprite(int index, int sprite, int first, bool proportional, int separation);
bool Font_ReplaceSpriteExt(int index, int sprite, const char* characters, bool proportional, int separation);
bool Font_Delete(int index);
void Font_ResetState();
bool Font_StateIsFresh();

int UTF32_Length(const uint32_t* text);
