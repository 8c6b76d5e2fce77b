// The texture table: ids, creation from stored images, pixels and device textures, the
// lookup that lends a placeholder while a page loads, freeing, the pages of the game
// data file, and the embedded-images chunk.
#include "Files/Graphics/Texture.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Files/Code/Console.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/IO/EmbeddedImages.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Files/Sprite/Sprite.h"
#include "Platform/MemoryManager.h"

namespace {
struct EmbeddedImage {
  const char* name;
  const TPE* tpe;
};

struct TextureState {
  TextureEntry** entries = nullptr;
  int count = 0;
  EmbeddedImage* embedded = nullptr;
  int embeddedCount = 0;
  const TPE* fallback = nullptr;
  bool surfaceDepth = true;
  int debugLevel = 0;  // texture_debug_messages
  bool operator==(const TextureState&) const = default;
};
TextureState s_tex;

void ClearEntry(TextureEntry* e) {
  *e = TextureEntry{};
  e->pageIndex = -1;
  e->group = -1;
  e->internalGroup = false;
}

bool ValidId(int id) { return id >= 0 && id < s_tex.count && s_tex.entries[id] && s_tex.entries[id]->inUse; }

// Stores a device texture as the entry's own, with sizes from the device texture.
void Adopt(int id, DeviceTexture* t, int width, int height) {
  TextureEntry* e = s_tex.entries[id];
  e->texture = t;
  e->width = int16_t(width);
  e->height = int16_t(height);
  e->textureWidth = int16_t(t ? t->width : width);
  e->textureHeight = int16_t(t ? t->height : height);
  e->uScale = e->textureWidth > 0 ? 1.0f / float(e->textureWidth) : 1.0f;
  e->vScale = e->textureHeight > 0 ? 1.0f / float(e->textureHeight) : 1.0f;
  e->inUse = true;
  e->substituted = false;
  if (t) t->textureId = id;
}

// The texture of a sprite's first frame, -1 when it has none.
int FirstFrameTexture(int sprite) { return Sprite_GetFirstFrameTexture(sprite); }

bool Lend(TextureEntry* e, int lender, bool assumeReady, bool force, bool synchronous, bool byGroup) {
  if (lender < 0 || !GR_Texture_EnsureLoaded(lender, assumeReady, force, synchronous, byGroup)) return false;
  TextureEntry* from = GR_Texture_Find(lender);
  if (!from || !from->texture || from->substituted || from == e) return false;
  e->texture = from->texture;
  e->substituted = true;
  return true;
}
}  // namespace

// --- the table -----------------------------------------------------------------------------------

void GR_Texture_FreeTable() {
  for (int i = 0; i < s_tex.count; ++i) MemFree(s_tex.entries[i]);
  MemFree(s_tex.entries);
  s_tex.entries = nullptr;
  s_tex.count = 0;
}

int GR_Texture_Alloc() {
  for (int i = 0; i < s_tex.count; ++i)
    if (!s_tex.entries[i]->inUse) {
      ClearEntry(s_tex.entries[i]);
      return i;
    }
  TextureEntry** grown =
      static_cast<TextureEntry**>(MemAlloc_CodeMain(sizeof(TextureEntry*) * size_t(s_tex.count + 1)));
  if (s_tex.count) std::memcpy(grown, s_tex.entries, sizeof(TextureEntry*) * size_t(s_tex.count));
  MemFree(s_tex.entries);
  s_tex.entries = grown;
  TextureEntry* e = static_cast<TextureEntry*>(MemAlloc_CodeMain(sizeof(TextureEntry)));
  ClearEntry(e);
  s_tex.entries[s_tex.count] = e;
  return s_tex.count++;
}

int GR_Texture_Count() { return s_tex.count; }

TextureEntry* GR_Texture_Find(int id) { return ValidId(id) ? s_tex.entries[id] : nullptr; }

TextureEntry* GR_Texture_Get(int id, bool assumeReady, bool force, bool synchronous, bool byGroup) {
  if (!ValidId(id)) return nullptr;
  TextureEntry* e = s_tex.entries[id];
  if (GR_Texture_EnsureLoaded(id, assumeReady, force, synchronous, byGroup)) return e;
  if (e->texture && !e->substituted) {
    Console_DebugPrintf("State error for texture %d\n", id);
    return e;
  }
  const TextureLoadManager* m = g_pTextureLoadManager;
  const int sprite = m ? m->placeholderSprite : -1;
  if (sprite >= 0 && Sprite_Exists(sprite) && Lend(e, FirstFrameTexture(sprite), true, true, false, false)) return e;
  const TPE* fallback = s_tex.fallback;
  if (fallback && Lend(e, fallback->tp, false, true, false, false)) return e;
  return nullptr;
}

DeviceTexture* GR_Texture_Get_Device(int id) {
  TextureEntry* e = GR_Texture_Get(id, false, false, false, true);
  return e && !e->substituted ? e->texture : nullptr;
}

bool GR_Texture_IsTextureId(int64_t texture) {
  if (texture < 0 || texture >= s_tex.count) return false;
  return GR_Texture_EnsureLoaded(int(texture), true, false, false, true);
}

namespace {
float UVSize(int64_t texture, bool width) {
  if (texture == -1) return 1.0f;
  int id;
  if (GR_Texture_EnsureLoaded(int(texture), true, false, false, true) && texture >= 0 && texture < s_tex.count) {
    id = int(texture);
  } else if (texture < s_tex.count) {
    return 1.0f;
  } else {
    id = reinterpret_cast<const TPE*>(texture)->tp;
  }
  TextureEntry* e = GR_Texture_Get(id, true, false, false, true);
  if (!e) return 1.0f;
  return width ? float(e->width) * e->uScale : float(e->height) * e->vScale;
}
}  // namespace

float GR_Texture_GetUVWidth(int64_t texture) { return UVSize(texture, true); }
float GR_Texture_GetUVHeight(int64_t texture) { return UVSize(texture, false); }

bool GR_Texture_Preload(int id) {
  if (!GR_Texture_EnsureLoaded(id, false, false, false, true)) return false;
  return GR_Texture_Get(id, false, true, false, true) != nullptr;
}

bool GR_Texture_SetPriority(int id, int) { return GR_Texture_Get(id, false, false, false, true) != nullptr; }

bool GR_Texture_IsFormatSupported(int format) { return GR_IsFormatSupported(format); }

void GR_Texture_Free(int id) {
  if (id < 0 || id >= s_tex.count) return;
  TextureEntry* e = s_tex.entries[id];
  if (!e) return;
  if (e->texture && !e->substituted) {
    GR_Texture_Destroy(e->texture);
    e->texture = nullptr;
  }
  if (TextureGroupInfo* g = TextureGroup_Get(e->group)) g->loaded = false;
  if (e->pageIndex == -1) e->inUse = false;
}

void GR_Texture_FreeAll() {
  for (int i = 0; i < s_tex.count; ++i) GR_Texture_Free(i);
  GR_Texture_FreeTable();
  GR_Surface_ForgetAll();
}

// --- creation ------------------------------------------------------------------------------------

int GR_Texture_CreateFromImage(const uint8_t* blob, int size, bool scalable) {
  const int id = GR_Texture_Alloc();
  TextureEntry* e = s_tex.entries[id];
  DeviceTexture* t = nullptr;
  int w = 1, h = 1;
  if (blob && size > 0) {
    // The device texture owns the image it keeps, unless it lies in the game data file
    // (which stays loaded): an image from anywhere else is copied.
    const uint8_t* image = blob;
    if (!IsInWADMemory(blob) && !IsInEmbeddedImageTable(blob)) {
      uint8_t* copy = static_cast<uint8_t*>(MemAlloc_CodeMain(size_t(size)));
      std::memcpy(copy, blob, size_t(size));
      image = copy;
    }
    int bits = 0, format = 0;
    t = TextureImage::Decode(image, size, scalable, &w, &h, &bits, &format);
    if (!t) {
      if (image != blob) MemFree(const_cast<uint8_t*>(image));
      Console_DebugPrintf("Texture %d: the image data is of no known kind\n", id);
      w = h = 1;
    }
  }
  Adopt(id, t, w, h);
  if (!t) e->textureWidth = e->textureHeight = 1, e->uScale = e->vScale = 1.0f;
  return id;
}

int TextureImage::CreateTexture(const uint8_t* blob, int size) {
  int w = 0, h = 0, bits = 0, format = 0;
  DeviceTexture* t = TextureImage::Decode(blob, size, false, &w, &h, &bits, &format);
  if (!t) return -1;
  const int id = GR_Texture_Alloc();
  Adopt(id, t, w, h);
  return id;
}

int GR_Texture_Create_From_Data(int width, int height, const uint8_t* data, int size, int format) {
  if (width <= 0 || height <= 0 || !data || size <= 0) return -1;
  int bpt = 1;
  switch (format) {
    case 6:
    case 10:
      bpt = 4;
      break;
    case 9:
    case 11:
    case 13:
      bpt = 2;
      break;
    case 14:
      bpt = 8;
      break;
    case 15:
      bpt = 16;
      break;
  }
  DeviceTexture* t = nullptr;
  if (int64_t(size) == int64_t(width) * height * bpt) {
    TextureImageDesc desc;
    t = GR_Texture_CreateFromPixels(data, size_t(size), width, height, &desc, format);
  } else {
    // Encoded data: the device texture keeps its own copy.
    uint8_t* copy = static_cast<uint8_t*>(MemAlloc_CodeMain(size_t(size)));
    std::memcpy(copy, data, size_t(size));
    int w, h, bits, fmt;
    t = TextureImage::Decode(copy, size, false, &w, &h, &bits, &fmt);
    if (!t) MemFree(copy);
  }
  if (!t) return -1;
  const int id = GR_Texture_Alloc();
  Adopt(id, t, width, height);
  return id;
}

int GR_Texture_Create_From_Bitmap32(const CBitmap32* bitmap) {
  if (!bitmap) return -1;
  const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
  return GR_Texture_Create_From_Data(w, h, reinterpret_cast<const uint8_t*>(bitmap->GetBits(nullptr)), w * h * 4, 6);
}

void GR_Texture_SetSurfaceDepth(bool on) { s_tex.surfaceDepth = on; }
bool GR_Texture_GetSurfaceDepth() { return s_tex.surfaceDepth; }

int GR_Texture_CreateTarget(int width, int height, bool renderTarget, int extra, int format) {
  uint32_t flags = 0;
  if (renderTarget) {
    flags = (uint32_t(extra) << 3) | TEXTURE_CREATE_TARGET;
    if (s_tex.surfaceDepth) flags |= TEXTURE_CREATE_DEPTH;
  }
  DeviceTexture* t = GR_Texture_CreateDevice(width, height, 0, flags, format);
  if (!t) return -1;
  const int id = GR_Texture_Alloc();
  Adopt(id, t, width, height);
  return id;
}

int GR_Texture_WrapDevice(DeviceTexture* texture, int width, int height) {
  const int id = GR_Texture_Alloc();
  TextureEntry* e = s_tex.entries[id];
  e->texture = texture;
  e->width = e->textureWidth = int16_t(width);
  e->height = e->textureHeight = int16_t(height);
  e->uScale = width > 0 ? 1.0f / float(width) : 1.0f;
  e->vScale = height > 0 ? 1.0f / float(height) : 1.0f;
  e->inUse = true;
  e->substituted = false;
  if (texture) texture->textureId = id;
  return id;
}

int GR_Texture_CreateFromAlpha8(int width, int height, uint8_t* alpha) {
  if (width <= 0 || height <= 0 || !alpha) return -1;
  const size_t count = size_t(width) * size_t(height);
  uint32_t* texels = static_cast<uint32_t*>(MemAlloc_CodeMain(count * 4));
  for (size_t i = 0; i < count; ++i) texels[i] = (uint32_t(alpha[i]) << 24) | 0xFFFFFFu;
  const int id = GR_Texture_CreateTarget(width, height, false, 0, TEXTURE_FORMAT_RGBA8);
  TextureEntry* e = id >= 0 ? GR_Texture_Get(id, false, true, true, true) : nullptr;
  const bool copied = e && !e->substituted &&
                      Graphics::CopySurface(e->texture, width, height, reinterpret_cast<uint8_t*>(texels), count * 4,
                                            TEXTURE_FORMAT_RGBA8);
  MemFree(texels);
  if (!copied) {
    if (id >= 0) GR_Texture_Free(id);
    return -1;
  }
  return id;
}

// --- the game data file's pages ------------------------------------------------------------------

bool Texture_CreatePages(const TextureChunkEntry* entries, int count, int* ids) {
  for (int page = 0; page < count; ++page) {
    const TextureChunkEntry& c = entries[page];
    const int id = GR_Texture_CreateFromImage(c.blob, c.blob ? int(c.blobSize) : 0, (c.flags & 1) != 0);
    ids[page] = id;
    TextureEntry* e = s_tex.entries[id];
    e->pageIndex = page;
    e->fileIndex = int32_t(c.fileIndex);
    e->mipLevels = int32_t(c.mipCount);
    if (!e->texture) {
      // The page lives in a texture file: its size comes from the chunk until it loads.
      const int w = c.width ? c.width : 1, h = c.height ? c.height : 1;
      e->width = e->textureWidth = int16_t(w);
      e->height = e->textureHeight = int16_t(h);
      e->uScale = 1.0f / float(w);
      e->vScale = 1.0f / float(h);
    } else if (c.mipCount != 0) {
      e->texture->flags |= TEXTURE_FLAG_WANTS_MIPS;
      e->texture->mipLimit = int(c.mipCount);
    }
  }
  return true;
}

// --- embedded images -----------------------------------------------------------------------------

bool EMBI_Load(const GameFileChunk& chunk) {
  GameFileCursor c = chunk.Cursor();
  const uint32_t version = c.U32();
  if (!c.Ok() || version != 1) return false;
  const uint32_t n = c.Count(8);
  if (!c.Ok()) return GameFile_Damaged("the embedded-image list holds fewer entries than its count");
  const GameFileReader& file = *chunk.file;
  EmbeddedImage* list = static_cast<EmbeddedImage*>(MemAlloc_CodeMain(sizeof(EmbeddedImage) * (n ? n : 1)));
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t nameAt = c.U32(), tpeAt = c.U32();
    list[i].name = nullptr;
    list[i].tpe = nullptr;
    if (nameAt && !file.Text(nameAt, &list[i].name)) list[i].name = nullptr;
    if (tpeAt) {
      const uint8_t* p = file.Bytes(tpeAt, sizeof(TPE));
      // The entries are read in place: they must lie whole in the file, aligned.
      if (p && (reinterpret_cast<uintptr_t>(p) & 1) == 0) list[i].tpe = reinterpret_cast<const TPE*>(p);
    }
  }
  MemFree(s_tex.embedded);
  s_tex.embedded = list;
  s_tex.embeddedCount = int(n);
  return true;
}

const TPE* EmbeddedImage_Find(const char* name, bool matchPart) {
  if (!name) return nullptr;
  for (int i = 0; i < s_tex.embeddedCount; ++i) {
    const char* n = s_tex.embedded[i].name;
    if (!n) continue;
    if (matchPart ? std::strstr(n, name) != nullptr : std::strcmp(n, name) == 0) return s_tex.embedded[i].tpe;
  }
  return nullptr;
}

void TextureGroups_FindFallback() { s_tex.fallback = EmbeddedImage_Find("fallbacktexture", true); }

const TPE* TextureGroups_GetFallback() { return s_tex.fallback; }

// --- texture debug lines -------------------------------------------------------------------------

int Texture_GetDebugLevel() { return s_tex.debugLevel; }
void Texture_SetDebugLevel(int level) { s_tex.debugLevel = level; }
void Texture_LogUnpacked(DeviceTexture* t) {
  Console_DebugPrintf("Texture %d unpacked (%d x %d)\n", t ? t->textureId : -1, t ? t->width : 0, t ? t->height : 0);
}
void Texture_LogFlushed(DeviceTexture* t) { Console_DebugPrintf("Texture %d flushed\n", t ? t->textureId : -1); }

void Texture_ResetState() {
  // The device textures go with the device layer's own reset.
  GR_Texture_FreeTable();
  MemFree(s_tex.embedded);
  s_tex = TextureState{};
}

bool Texture_StateIsFresh() { return s_tex == TextureState{}; }
