#pragma once
// Fonts: the font table, the FONT chunk, sprite fonts, glyph lookup and measuring.
// Game thread only.
#include <cstdint>

struct GameFileChunk;
struct TPE;
struct DeviceTexture;
struct Shader;
struct FT_FaceRec_;
struct FT_LibraryRec_;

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

// One cell of a run-time font's glyph cache.
struct GlyphSlot {
  GlyphSlot* next = nullptr;  // towards the least recently used
  GlyphSlot* prev = nullptr;
  FontGlyph* glyph = nullptr;  // the glyph it holds, or none
  int glyphIndex = -1;         // that glyph's place in the font's glyph array
  int x = 0, y = 0;            // the cell's inner corner on the cache texture
  int lastUsed = -1;           // frame number of the last lookup
};

// The glyph cache of a run-time font: one texture laid out as a grid of equal cells,
// refilled least recently used first.
struct GlyphCache {
  GlyphSlot* first = nullptr;  // most recently used
  GlyphSlot* last = nullptr;
  GlyphSlot* slots = nullptr;  // the block every slot lives in
  DeviceTexture* textureObject = nullptr;
  FT_FaceRec_* face = nullptr;
  int texture = -1;
  int slotCount = 0;
  int cellWidth = -1, cellHeight = -1;  // -1 until the first glyph is cached
  int textureWidth = 0, textureHeight = 0;
  int marginX = 2, marginY = 2;
  bool sdf = false;
  int spread = 0;  // the spread the cached glyphs were rendered with
  // Counts the times a glyph of the current frame lost its cell (a refill or a rebuild):
  // glyphs looked up before such a loss no longer say where their image is.
  uint32_t losses = 0;
};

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

  // Reads the TrueType file named by m_name, opens it with FreeType and builds the
  // glyph metrics, kerning and the glyph-cache texture; marks the font not valid on
  // failure.
  void LoadFreeType(bool antiAliased);
  // The same from the file's bytes (a memory-manager block the font takes).
  void LoadFreeTypeMemory(uint8_t* data, int32_t size, bool antiAliased);
  // Run-time fonts: SDF glyphs on or off, and the distance-field spread; a change the
  // cached glyphs do not match empties the cache.
  void EnableSDF(bool on);
  void SetSDFSpread(int spread);
  // Run-time fonts: flushes the batch, evicts every glyph and lays the cells out again.
  void CacheRebuild();
  // Rasterises the glyph (at `index` in the glyph array) into the least recently used
  // cell; none when the glyph cannot have a cell.
  GlyphSlot* CacheAdd(int index, int frame, bool antiAliased);

  const FontGlyph* FindGlyph(uint32_t ch);
  // Indexes the characters below 256 for FindGlyph (after the glyph array is set).
  void IndexLowCharacters();
  const FontGlyph* GetGlyph(uint32_t ch) { return FindGlyph(ch); }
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
  bool IsFreeType() const { return IsRunTime(); }
  bool GetSDFEnabled() const { return m_sdf; }
  int GetSDFSpread() const { return m_sdfSpread; }

  char* m_name = nullptr;
  TPE* m_pTPE = nullptr;
  bool m_ownsTPE = false;
  const FontGlyph** m_glyphs = nullptr;
  FontGlyph* m_ownedGlyphs = nullptr;  // sprite fonts: the block the glyph array points into
  uint8_t* m_fileData = nullptr;
  int32_t m_fileSize = 0;
  FT_FaceRec_* m_face = nullptr;
  GlyphCache m_cache;                   // run-time fonts only
  GlyphSlot** m_cacheSlots = nullptr;  // run-time fonts only: the slot of each glyph, or none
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
  bool m_lowIndexed = false;
  int16_t m_low[256];  // glyph array place of each character below 256, -1 none

 private:
  void Release();
  void ReleaseFreeType();
  // A run-time font's glyph at `index`, rasterised into the cache when it is not there,
  // its cell stamped with the frame and moved to the front.
  const FontGlyph* Cached(int index);
  void CacheUnlink(GlyphSlot* slot);
  void CachePushFront(GlyphSlot* slot);
};

struct FontState {
  int32_t count = 0;
  int32_t capacity = 0;
  CFontKW** fonts = nullptr;
  char** names = nullptr;  // owned, parallel to fonts
  int32_t librarySpread = 8;
  FT_LibraryRec_* library = nullptr;  // started once, lives with the process
  Shader* sdfShader = nullptr;        // the shader distance-field glyphs are drawn with
  bool sdfActive = false;             // between Font_BeginSDF and Font_EndSDF
  uint32_t savedFilter[2] = {0, 0};   // the filter states Font_BeginSDF replaced
  int32_t sdfStage = 0;
  bool addAntiAlias = true;           // font_add rasterises anti-aliased glyphs
  CFontKW* builtIn = nullptr;         // the font text draws with when none is set
  bool operator==(const FontState&) const = default;
};
extern FontState g_Fonts;

// Frees every font and name and empties the table (before the game data is read).
void Font_FreeAll();
// Starts FreeType once (reading its distance-field spread), then frees every font.
void Font_InitFreeType();
// Lets go of FreeType (after every font is gone).
void Font_DoneFreeType();
// After the last chunk: finds the built-in shader distance-field fonts are drawn with.
void Font_FindSDFShader();
// Around drawing a distance-field font: the spread FreeType renders with, the SDF
// shader and linear filtering.
void Font_BeginSDF(CFontKW* font);
void Font_EndSDF();
// A run-time font from a TrueType file of the save area, the program folder or the
// system's fonts; its index, or -1.
int Font_Add(const char* name, float size, bool bold, bool italic, int first, int last);
// The font text draws with when no font is set: made on first need.
CFontKW* Font_CreateBuiltIn();
void Font_DestroyBuiltIn();
bool FONT_Load(const GameFileChunk& chunk);
CFontKW* Font_Get(int index);
bool Font_Exists(int index);
const char* Font_GetName(int index);
int Font_FindByName(const char* name);
// Adds a built font at the next index ("__newfont<index>"); a font that is not valid
// is destroyed and keeps no slot (-1).
int Font_AddFont(CFontKW* font);
int Font_AddSprite(int sprite, int first, bool proportional, int separation);
int Font_AddSpriteExt(int sprite, const char* characters, bool proportional, int separation);
bool Font_ReplaceSprite(int index, int sprite, int first, bool proportional, int separation);
bool Font_ReplaceSpriteExt(int index, int sprite, const char* characters, bool proportional, int separation);
bool Font_Delete(int index);
void Font_ResetState();
bool Font_StateIsFresh();

int UTF32_Length(const uint32_t* text);

// The font built-ins of the graphics group by name (none when the name is not one).
typedef void (*FontBuiltin)(struct RValue& result, class QXObjectBase* self, class QXObjectBase* other, int argc,
                            struct RValue* args);
FontBuiltin Font_FindBuiltin(const char* name);
// The font block of the resource group.
void Font_RegisterFunctions();
