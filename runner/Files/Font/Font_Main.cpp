// The font table and the FONT chunk.
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Font/Font.h"
#include "Files/Function/Function_String.h"
#include "Files/Run/GameFile.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"

FontState g_Fonts;

namespace {

void FreeSlot(int i) {
  delete g_Fonts.fonts[i];
  g_Fonts.fonts[i] = nullptr;
  MemFree(g_Fonts.names[i]);
  g_Fonts.names[i] = nullptr;
}

void Resize(int capacity) {
  CFontKW** fonts = new CFontKW*[size_t(capacity ? capacity : 1)]();
  char** names = new char*[size_t(capacity ? capacity : 1)]();
  for (int i = 0; i < g_Fonts.count && i < capacity; ++i) {
    fonts[i] = g_Fonts.fonts[i];
    names[i] = g_Fonts.names[i];
  }
  delete[] g_Fonts.fonts;
  delete[] g_Fonts.names;
  g_Fonts.fonts = fonts;
  g_Fonts.names = names;
  g_Fonts.capacity = capacity;
}

}  // namespace

int Font_AddFont(CFontKW* font) {
  if (g_Fonts.count == g_Fonts.capacity) Resize(g_Fonts.capacity + 5);
  const int index = g_Fonts.count++;
  g_Fonts.fonts[index] = font;
  if (!font->m_valid) {
    g_Fonts.fonts[index] = nullptr;
    delete font;
    --g_Fonts.count;
    return -1;
  }
  char name[32];
  std::snprintf(name, sizeof name, "__newfont%d", index);
  g_Fonts.names[index] = MemoryManager_StrDup(name);
  return index;
}

namespace {

bool Replace(int index, CFontKW* font) {
  if (index < 0 || index >= g_Fonts.count || !font->m_valid) {
    delete font;
    return false;
  }
  delete g_Fonts.fonts[index];
  g_Fonts.fonts[index] = font;
  return true;
}

// One character per sprite frame from `first` on, UTF-8 encoded.
std::string SpriteCharacters(int sprite, int first) {
  const CSprite* s = Sprite_Get(sprite);
  std::string out;
  const int n = s ? s->m_numFrames : 0;
  for (int i = 0; i < n && i < 0x10000; ++i) {
    char buf[8];
    char* p = buf;
    UTF8_PutChar(&p, uint32_t(first + i));
    out.append(buf, size_t(p - buf));
  }
  return out;
}

CFontKW* SpriteFont(int sprite, const char* characters, bool proportional, int separation) {
  CFontKW* font = new CFontKW();
  font->BuildFromSprite(sprite, characters, proportional, separation);
  return font;
}

}  // namespace

void Font_FreeAll() {
  for (int i = 0; i < g_Fonts.count; ++i) FreeSlot(i);
  delete[] g_Fonts.fonts;
  delete[] g_Fonts.names;
  // The library, its spread, the switches and the built-in font outlive the table.
  const FontState kept = g_Fonts;
  g_Fonts = FontState{};
  g_Fonts.librarySpread = kept.librarySpread;
  g_Fonts.library = kept.library;
  g_Fonts.sdfShader = kept.sdfShader;
  g_Fonts.addAntiAlias = kept.addAntiAlias;
  g_Fonts.builtIn = kept.builtIn;
}

void Font_ResetState() {
  Font_FreeAll();
  Font_DestroyBuiltIn();
  Font_DoneFreeType();
  g_Fonts = FontState{};
}

bool Font_StateIsFresh() { return g_Fonts == FontState{}; }

bool FONT_Load(const GameFileChunk& chunk) {
  GameFileCursor c = chunk.Cursor();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the font list does not fit its chunk");
  Font_FreeAll();
  Resize(int(n));
  g_Fonts.count = int(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = c.U32();
    if (at == 0) continue;
    const char* name = nullptr;
    uint32_t nameAt = 0;
    if (!chunk.file->U32(at, &nameAt) || !chunk.file->Text(nameAt, &name)) {
      return GameFile_Damaged("the name of font %u lies outside the file", i);
    }
    CFontKW* font = new CFontKW();
    if (!font->LoadFromChunk(chunk, at)) {
      delete font;
      return GameFile_Damaged("font %u (%s) does not fit the file", i, name ? name : "");
    }
    g_Fonts.fonts[i] = font;
    g_Fonts.names[i] = MemoryManager_StrDup(name ? name : "");
  }
  return true;
}

CFontKW* Font_Get(int index) {
  if (index < 0 || index >= g_Fonts.count) return nullptr;
  return g_Fonts.fonts[index];
}

bool Font_Exists(int index) { return Font_Get(index) != nullptr; }

const char* Font_GetName(int index) {
  if (!Font_Get(index)) return "<undefined>";
  return g_Fonts.names[index] ? g_Fonts.names[index] : "";
}

int Font_FindByName(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < g_Fonts.count; ++i) {
    if (g_Fonts.fonts[i] && g_Fonts.names[i] && std::strcmp(g_Fonts.names[i], name) == 0) return i;
  }
  return -1;
}

int Font_AddSprite(int sprite, int first, bool proportional, int separation) {
  return Font_AddSpriteExt(sprite, SpriteCharacters(sprite, first).c_str(), proportional, separation);
}

int Font_AddSpriteExt(int sprite, const char* characters, bool proportional, int separation) {
  return Font_AddFont(SpriteFont(sprite, characters, proportional, separation));
}

bool Font_ReplaceSprite(int index, int sprite, int first, bool proportional, int separation) {
  return Font_ReplaceSpriteExt(index, sprite, SpriteCharacters(sprite, first).c_str(), proportional, separation);
}

bool Font_ReplaceSpriteExt(int index, int sprite, const char* characters, bool proportional, int separation) {
  return Replace(index, SpriteFont(sprite, characters, proportional, separation));
}

bool Font_Delete(int index) {
  if (!Font_Get(index)) return false;
  FreeSlot(index);
  return true;
}
