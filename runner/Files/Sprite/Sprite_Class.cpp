// The sprite record, the sprite table and its name map, the SPRT chunk, and the
// queries the rest of the runner makes of a sprite.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Code/GC.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Object/Instance.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Sprite/SkeletonRuntime.h"
#include "Files/Sprite/SpriteState.h"
#include "Files/Sprite/VectorSprite.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/Sequence_Load.h"
#include "Platform/MemoryManager.h"

SpriteState g_Sprites;

namespace {
// MurmurHash3 (32-bit, seed 0) of a text with bit 31 cleared; 0 is kept for empty slots.
uint32_t NameHash(const char* text) {
  const uint8_t* data = (const uint8_t*)text;
  const size_t len = std::strlen(text);
  uint32_t h = 0;
  const uint32_t c1 = 0xcc9e2d51, c2 = 0x1b873593;
  size_t i = 0;
  for (; i + 4 <= len; i += 4) {
    uint32_t k;
    std::memcpy(&k, data + i, 4);
    k *= c1;
    k = (k << 15) | (k >> 17);
    k *= c2;
    h ^= k;
    h = (h << 13) | (h >> 19);
    h = h * 5 + 0xe6546b64;
  }
  uint32_t k = 0;
  switch (len & 3) {
    case 3: k ^= uint32_t(data[i + 2]) << 16; [[fallthrough]];
    case 2: k ^= uint32_t(data[i + 1]) << 8; [[fallthrough]];
    case 1:
      k ^= data[i];
      k *= c1;
      k = (k << 15) | (k >> 17);
      k *= c2;
      h ^= k;
  }
  h ^= uint32_t(len);
  h ^= h >> 16;
  h *= 0x85ebca6b;
  h ^= h >> 13;
  h *= 0xc2b2ae35;
  h ^= h >> 16;
  h &= 0x7FFFFFFFu;
  return h ? h : 1;
}

void MapClear() {
  MemFree(g_Sprites.map);
  g_Sprites.map = nullptr;
  g_Sprites.mapCapacity = 0;
  g_Sprites.mapCount = 0;
}

void MapInsertRaw(SpriteNameEntry* map, int capacity, const SpriteNameEntry& e) {
  int i = int(e.hash & uint32_t(capacity - 1));
  while (map[i].hash) i = (i + 1) & (capacity - 1);
  map[i] = e;
}

void MapGrow() {
  const int capacity = g_Sprites.mapCapacity ? g_Sprites.mapCapacity * 2 : 128;
  SpriteNameEntry* map = (SpriteNameEntry*)MemAllocZero_CodeMain(sizeof(SpriteNameEntry) * size_t(capacity));
  for (int i = 0; i < g_Sprites.mapCapacity; ++i) {
    if (g_Sprites.map[i].hash) MapInsertRaw(map, capacity, g_Sprites.map[i]);
  }
  MemFree(g_Sprites.map);
  g_Sprites.map = map;
  g_Sprites.mapCapacity = capacity;
}

// The name map keeps the name's hash and its slot. Two names of the same 31-bit hash
// are told apart by comparing the texts, so a colliding name never finds another
// sprite.
void MapInsert(const char* name, int index) {
  if (!name) return;
  if ((g_Sprites.mapCount + 1) * 10 > g_Sprites.mapCapacity * 6) MapGrow();
  const uint32_t h = NameHash(name);
  const int mask = g_Sprites.mapCapacity - 1;
  for (int i = int(h & uint32_t(mask));; i = (i + 1) & mask) {
    SpriteNameEntry& e = g_Sprites.map[i];
    if (!e.hash) {
      e = SpriteNameEntry{index, h};
      ++g_Sprites.mapCount;
      return;
    }
    if (e.hash == h && Sprite_GetName(e.index) && std::strcmp(Sprite_GetName(e.index), name) == 0 &&
        e.index == index) {
      return;
    }
  }
}

void FreeSlotName(int i) {
  if (i >= 0 && i < g_Sprites.count && g_Sprites.names[i]) {
    MemFree(g_Sprites.names[i]);
    g_Sprites.names[i] = nullptr;
  }
}

bool GrowTable(int count) {
  if (count <= g_Sprites.count) return true;
  CSprite** sprites = (CSprite**)MemRealloc_CodeMain(g_Sprites.sprites, sizeof(CSprite*) * size_t(count));
  if (!sprites) return false;
  g_Sprites.sprites = sprites;
  char** names = (char**)MemRealloc_CodeMain(g_Sprites.names, sizeof(char*) * size_t(count));
  if (!names) return false;
  g_Sprites.names = names;
  for (int i = g_Sprites.count; i < count; ++i) {
    g_Sprites.sprites[i] = nullptr;
    g_Sprites.names[i] = nullptr;
  }
  g_Sprites.count = count;
  return true;
}

void DeleteAll(bool freeTextures) {
  for (int i = 0; i < g_Sprites.count; ++i) {
    if (freeTextures && g_Sprites.sprites[i]) g_Sprites.sprites[i]->FreeTextures();
    delete g_Sprites.sprites[i];
    FreeSlotName(i);
  }
  MemFree(g_Sprites.sprites);
  MemFree(g_Sprites.names);
  g_Sprites.sprites = nullptr;
  g_Sprites.names = nullptr;
  g_Sprites.count = 0;
}
}  // namespace

// --- the record --------------------------------------------------------------------------------

CSprite::CSprite() { SetDefaults(); }

CSprite::~CSprite() { Free(); }

void CSprite::SetDefaults() {
  m_numMasks = 0;
  m_masks = nullptr;
  m_numBitmaps = 0;
  m_ppBitmaps = nullptr;
  m_numTextures = 0;
  m_pTextures = nullptr;
  m_ppTPE = nullptr;
  m_pSkeleton = nullptr;
  m_pVector = nullptr;
  m_pFileMasks = nullptr;
  m_pName = nullptr;
  m_pSequence = nullptr;
  m_pNineSlice = nullptr;
  m_pProxy = nullptr;
  m_bboxMode = 0;
  m_bbox[0] = m_bbox[1] = m_bbox[2] = m_bbox[3] = 0;
  m_numFrames = 0;
  m_width = m_height = 1;
  m_xOrigin = m_yOrigin = 0;
  m_numOwnedTPE = 0;
  m_index = 0;
  m_spriteType = SPRITE_KIND_BITMAP;
  m_fromDataFile = false;
  m_collisionCheck = 1;
  m_transparent = true;
  m_smooth = false;
  m_preload = true;
  m_ownsTPE = false;
}

void CSprite::FreeMasks() {
  if (!m_masksOwned) return;
  for (int i = 0; i < m_numMasks; ++i) MemFree(m_masks[i].bits);
  MemFree(m_masks);
  m_masks = nullptr;
  m_numMasks = 0;
  m_masksOwned = false;
}

void CSprite::FreeTextures() {
  for (int i = 0; i < m_numTextures; ++i) {
    if (m_pTextures[i] >= 0) GR_Texture_Free(m_pTextures[i]);
    m_pTextures[i] = -1;
  }
}

void CSprite::Free() {
  FreeVectorData();
  if (m_pSkeleton) Skeleton_Runtime()->Free(static_cast<SkeletonData*>(m_pSkeleton));
  m_pSkeleton = nullptr;
  if (m_ownsTPE && m_ppTPE) {
    for (int i = 0; i < m_numOwnedTPE; ++i) MemFree(m_ppTPE[i]);
  }
  // The pointer array is the sprite's own even when the entries lie in the file.
  MemFree(m_ppTPE);
  m_ppTPE = nullptr;
  m_ownsTPE = false;
  for (int i = 0; i < m_numBitmaps; ++i) delete m_ppBitmaps[i];
  MemFree(m_ppBitmaps);
  m_ppBitmaps = nullptr;
  if (m_pSequence) {
    if (g_GCFlags.enabled) {
      ObjectContainer_Remove(m_pSequence);
    } else {
      delete m_pSequence;
    }
    m_pSequence = nullptr;
  }
  if (m_pProxy) {
    m_pProxy->m_sprite = nullptr;
    ObjectContainer_Remove(m_pProxy);
    m_pProxy = nullptr;
  }
  if (m_pNineSlice && !g_GCFlags.enabled) delete m_pNineSlice;
  m_pNineSlice = nullptr;
  for (int i = 0; i < m_numTextures; ++i) {
    if (m_pTextures[i] >= 0) GR_Texture_Free(m_pTextures[i]);
  }
  MemFree(m_pTextures);
  m_pTextures = nullptr;
  m_numTextures = 0;
  m_numBitmaps = 0;
  FreeMasks();
  SetDefaults();
}

void CSprite::ComputeCullRadius() {
  const int64_t xo = m_xOrigin, yo = m_yOrigin, w = m_width, h = m_height;
  const int64_t a = xo * xo, b = yo * yo, c = (w - xo) * (w - xo), d = (h - yo) * (h - yo);
  const float dist[4] = {std::sqrt(float(a + b)), std::sqrt(float(c + b)), std::sqrt(float(a + d)),
                         std::sqrt(float(c + d))};
  int32_t r = 0;
  for (float f : dist) {
    const float up = std::ceil(f);
    const int32_t v = up < 2147483647.0f ? int32_t(up) : 2147483647;
    if (v > r) r = v;
  }
  m_cullRadius = r;
}

TPE* CSprite::FrameTPE(int frame) const {
  if (!m_ppTPE || m_numFrames <= 0) return nullptr;
  return m_ppTPE[Sprite_WrapIndex(frame, m_numFrames)];
}

int CSprite::FrameTextureId(int frame) const {
  if (m_numTextures <= 0 || !m_pTextures) return -1;
  return m_pTextures[Sprite_WrapIndex(frame, m_numTextures)];
}

intptr_t CSprite::GetTexture(int frame) const {
  if (m_spriteType == SPRITE_KIND_VECTOR || m_numFrames <= 0) return -1;
  if (m_ppTPE) return reinterpret_cast<intptr_t>(FrameTPE(frame));
  return FrameTextureId(frame);
}

void CSprite::InitTexture() {
  FreeTextures();
  if (m_ppTPE && !m_ownsTPE) return;
  if (m_numBitmaps <= 0) return;
  const int n = m_numFrames < m_numBitmaps ? m_numFrames : m_numBitmaps;
  if (n <= 0) return;
  int32_t* textures = (int32_t*)MemRealloc_CodeMain(m_pTextures, sizeof(int32_t) * size_t(n));
  if (!textures) return;
  m_pTextures = textures;
  m_numTextures = n;
  for (int i = 0; i < n; ++i) {
    m_pTextures[i] = GR_Texture_Create_From_Bitmap32(m_ppBitmaps[i]);
    if (m_preload && m_pTextures[i] >= 0) GR_Texture_Preload(m_pTextures[i]);
  }
}

void CSprite::InitTPE() {
  if (m_ppTPE && !m_ownsTPE) return;
  if (m_ownsTPE && m_ppTPE) {
    for (int i = 0; i < m_numOwnedTPE; ++i) MemFree(m_ppTPE[i]);
  }
  MemFree(m_ppTPE);
  m_ppTPE = nullptr;
  if (m_numBitmaps <= 0) {
    m_ownsTPE = false;
    m_numOwnedTPE = 0;
    return;
  }
  m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*) * size_t(m_numBitmaps));
  for (int i = 0; i < m_numBitmaps; ++i) {
    TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
    const int w = m_ppBitmaps[i]->GetWidth(), h = m_ppBitmaps[i]->GetHeight();
    t->w = t->cropWidth = t->fullWidth = int16_t(w);
    t->h = t->cropHeight = t->fullHeight = int16_t(h);
    t->tp = int16_t(i < m_numTextures ? m_pTextures[i] & 0xFFFF : -1);
    m_ppTPE[i] = t;
  }
  m_ownsTPE = true;
  m_numOwnedTPE = m_numBitmaps;
}

void CSprite::SetNineSliceData(CNineSliceData* data) {
  if (!g_GCFlags.enabled && m_pNineSlice && m_pNineSlice != data) delete m_pNineSlice;
  m_pNineSlice = data;
  if (!g_GCFlags.enabled) return;
  if (data) {
    if (!m_pProxy) {
      m_pProxy = new Sprite_GCProxy(this);
      GC_AddRoot(m_pProxy);
    }
    GC_WriteBarrier(m_pProxy, data);
  } else if (m_pProxy) {
    m_pProxy->m_sprite = nullptr;
    ObjectContainer_Remove(m_pProxy);
    m_pProxy = nullptr;
  }
}

// --- reading an entry ----------------------------------------------------------------------------

namespace {
// A page-entry offset of the file: none for 0, else the entry, which must lie inside it,
// aligned, as it is read in place.
bool PageEntryAt(const GameFileReader& file, uint32_t offset, TPE** out) {
  *out = nullptr;
  if (offset == 0) return true;
  uint8_t* p = file.Bytes(offset, sizeof(TPE));
  if (!p || (reinterpret_cast<uintptr_t>(p) % alignof(TPE)) != 0) return false;
  *out = reinterpret_cast<TPE*>(p);
  return true;
}

bool ReadPageEntries(GameFileCursor& c, uint32_t count, TPE*** out) {
  *out = nullptr;
  if (!c.Ok() || c.Remaining() / 4 < count) {
    c.Fail();
    return false;
  }
  TPE** list = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*) * (count ? count : 1));
  for (uint32_t i = 0; i < count; ++i) {
    if (!PageEntryAt(c.File(), c.U32(), &list[i])) {
      MemFree(list);
      c.Fail();
      return false;
    }
  }
  *out = list;
  return c.Ok();
}
}  // namespace

// The skeleton block after the page entries: its texts and page records must lie in
// the chunk (false: a damaged entry). The skeleton itself is the runtime's to build;
// pages it could not place (more pages than the sprite has entries, a size of 0 or
// beyond any texture) leave the sprite without one, with the reason in *why.
bool CSprite::LoadSkeletonBlock(GameFileCursor& c, uint32_t end, uint32_t entries, const char** why) {
  m_pSkeleton = nullptr;
  *why = nullptr;
  const uint32_t version = c.U32();
  c.U32();
  const uint32_t jsonLength = c.U32(), atlasLength = c.U32();
  if (!c.Ok()) return false;
  uint32_t pages = 1;
  SkeletonPage single{};
  if (version <= 1) {
    single.spare = c.U32();
    single.width = c.U32();
    single.height = c.U32();
  } else if (version <= 3) {
    pages = c.U32();
  }
  if (!c.Ok()) return false;
  const uint64_t texts = uint64_t(jsonLength) + atlasLength;
  const uint64_t records = version >= 2 && version <= 3 ? uint64_t(pages) * 12 : 0;
  if (version <= 3 && (uint64_t(c.Pos()) + texts + records > end || !c.File().Contains(c.Pos(), texts + records))) {
    return false;
  }
  if (version > 3) {
    *why = "unknown skeleton block version";
    return true;
  }
  const uint8_t* base = c.File().Base() + c.Pos();
  std::vector<SkeletonPage> list;
  if (version <= 1) {
    list.push_back(single);
  } else {
    if (pages > entries) {
      *why = "the atlas names more pages than the sprite has";
      return true;
    }
    const uint8_t* r = base + texts;
    for (uint32_t i = 0; i < pages; ++i, r += 12) {
      SkeletonPage p{};
      std::memcpy(&p.width, r, 4);
      std::memcpy(&p.height, r + 4, 4);
      std::memcpy(&p.spare, r + 8, 4);
      p.entry = m_ppTPE ? m_ppTPE[i] : nullptr;
      list.push_back(p);
    }
  }
  for (const SkeletonPage& p : list) {
    if (p.width == 0 || p.height == 0 || p.width > 16384 || p.height > 16384) {
      *why = "an atlas page has no usable size";
      return true;
    }
  }
  m_pSkeleton = Skeleton_Runtime()->LoadFromData(reinterpret_cast<const char*>(base), jsonLength,
                                                reinterpret_cast<const char*>(base) + jsonLength, atlasLength,
                                                list.data(), int(list.size()));
  return true;
}

bool CSprite::LoadFromChunk(const GameFileChunk& chunk, uint32_t entry) {
  Free();
  const GameFileReader& file = *chunk.file;
  GameFileCursor c(file, entry, chunk.End());
  const char* name = c.Text();  // the table keeps its own copy
  m_width = c.S32();
  m_height = c.S32();
  m_bbox[0] = float(c.S32());
  m_bbox[2] = float(c.S32());
  m_bbox[3] = float(c.S32());
  m_bbox[1] = float(c.S32());
  m_transparent = c.U32() != 0;
  m_smooth = c.U32() != 0;
  m_preload = c.U32() != 0;
  m_bboxMode = c.S32();
  m_collisionCheck = c.S32();
  m_xOrigin = c.S32();
  m_yOrigin = c.S32();
  const int32_t word56 = c.S32();
  m_fromDataFile = true;
  if (!c.Ok()) return false;
  const bool modern = g_GameFile.modernRuntime;
  uint32_t sequenceAt = 0, nineSliceAt = 0;
  int64_t frames = 0;
  if (word56 != -1) {
    m_spriteType = SPRITE_KIND_BITMAP;
    frames = word56;
  } else {
    const uint32_t version = c.U32();
    m_spriteType = c.S32();
    if (modern) {
      m_playbackSpeed = c.F32();
      m_playbackSpeedType = c.S32();
      if (version >= 2) sequenceAt = c.U32();
      if (version >= 3) nineSliceAt = c.U32();
    }
  }
  if (!c.Ok()) return false;
  if (frames < 0) return false;
  if (m_spriteType == SPRITE_KIND_BITMAP) {
    if (modern && frames == 0) frames = c.U32();
    if (!ReadPageEntries(c, uint32_t(frames), &m_ppTPE)) return false;
    m_numFrames = int32_t(frames);
    const int32_t masks = c.S32();
    if (!c.Ok()) return false;
    if (masks >= 1) {
      // Masks are whole rows of bits for every frame pixel: the count and the frame
      // size must fit the bytes that follow.
      if (m_width < 0 || m_height < 0) return false;
      const uint64_t each = uint64_t(m_height) * uint64_t((int64_t(m_width) + 7) / 8);
      const uint64_t total = each * uint64_t(masks);
      if (!file.Contains(c.Pos(), total) || uint64_t(c.Pos()) + total > chunk.End()) return false;
      m_pFileMasks = file.Base() + c.Pos();
      c.Skip(total);
      m_separateMasks = masks == m_numFrames;
    } else {
      m_pFileMasks = nullptr;
    }
    m_numFileMasks = masks < 0 ? 0 : masks;
    ComputeCullRadius();
  } else if (m_spriteType == SPRITE_KIND_VECTOR) {
    const uint32_t version = c.U32();
    uint32_t count = 0;
    if (version >= 8) {
      count = c.U32();
      if (!ReadPageEntries(c, count, &m_ppTPE)) return false;
    }
    // The block runs to the end of the chunk at most; a damaged one refuses the entry.
    if (!c.Ok() || c.Pos() > chunk.End() || !file.Contains(c.Pos(), chunk.End() - c.Pos())) return false;
    if (!LoadVectorData(file.Base() + c.Pos(), chunk.End() - c.Pos(), m_xOrigin, m_yOrigin)) return false;
    m_pVector->pageEntryCount = int32_t(count);
  } else if (m_spriteType == SPRITE_KIND_SKELETON) {
    const uint32_t count = c.U32();
    if (!ReadPageEntries(c, count, &m_ppTPE)) return false;
    m_numFrames = 2147483647;
    const char* why = nullptr;
    if (!LoadSkeletonBlock(c, chunk.End(), count, &why)) return false;
    if (!m_pSkeleton) {
      char line[512];
      std::snprintf(line, sizeof line, "Spine Error Detected: %s - %s\n", name ? name : "",
                    why ? why : Skeleton_Runtime()->LastError());
      static const char kBang[] =
          "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
      for (int i = 0; i < 2; ++i) g_pDebugConsole->Output("%s\n", kBang);
      g_pDebugConsole->Output("%s", line);
      for (int i = 0; i < 2; ++i) g_pDebugConsole->Output("%s\n", kBang);
    }
  } else {
    return false;
  }
  if (!c.Ok()) return false;
  if (modern && sequenceAt) {
    if (!file.Contains(sequenceAt, 4)) return false;
    CSequence* seq = new CSequence();
    if (!Sequence_LoadTracks(seq, file, sequenceAt + 4)) {
      if (!g_GCFlags.enabled) delete seq;
      return false;
    }
    m_xOrigin = int32_t(seq->m_xorigin);
    m_yOrigin = int32_t(seq->m_yorigin);
    if (g_GCFlags.enabled) GC_AddRoot(seq);
    m_pSequence = seq;
  }
  if (modern && nineSliceAt) {
    GameFileCursor n(file, nineSliceAt, file.Size());
    CNineSliceData* data = new CNineSliceData();
    data->left = n.S32();
    data->top = n.S32();
    data->right = n.S32();
    data->bottom = n.S32();
    data->enabled = n.U32() != 0;
    for (int32_t& m : data->tileModes) m = n.S32();
    data->cacheInvalid = true;
    SetNineSliceData(data);
    if (!n.Ok()) return false;
  }
  return true;
}

// --- the table -----------------------------------------------------------------------------------

bool SPRT_Load(const GameFileChunk& chunk) {
  GameFileCursor c = chunk.Cursor();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the sprite list does not fit its chunk");
  const int first = g_Sprites.count;
  (void)first;
  for (int i = 0; i < g_Sprites.count; ++i) {
    delete g_Sprites.sprites[i];
    g_Sprites.sprites[i] = nullptr;
    FreeSlotName(i);
  }
  g_Sprites.count = 0;
  if (!GrowTable(int(n))) return GameFile_Damaged("too many sprites (%u)", n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = c.U32();
    if (at == 0) continue;
    const char* name = nullptr;
    uint32_t nameAt = 0;
    if (!chunk.file->U32(at, &nameAt) || !chunk.file->Text(nameAt, &name)) {
      return GameFile_Damaged("the name of sprite %u lies outside the file", i);
    }
    CSprite* s = new CSprite();
    if (!s->LoadFromChunk(chunk, at)) {
      delete s;
      return GameFile_Damaged("sprite %u (%s) does not fit the file", i, name ? name : "");
    }
    char* copy = MemoryManager_StrDup(name ? name : "");
    g_Sprites.sprites[i] = s;
    g_Sprites.names[i] = copy;
    s->m_index = int32_t(i);
    s->m_pName = copy;
    MapInsert(copy, int(i));
  }
  return true;
}

CSprite* Sprite_Get(int index) {
  if (index < 0 || index >= g_Sprites.count) return nullptr;
  return g_Sprites.sprites[index];
}

bool Sprite_Exists(int index) { return Sprite_Get(index) != nullptr; }

const char* Sprite_GetName(int index) {
  CSprite* s = Sprite_Get(index);
  return s && s->m_pName ? s->m_pName : "<undefined>";
}

int Sprite_FindByName(const char* name) {
  if (!name || !g_Sprites.mapCapacity) return -1;
  const uint32_t h = NameHash(name);
  const int mask = g_Sprites.mapCapacity - 1;
  for (int i = int(h & uint32_t(mask)), probes = 0; probes < g_Sprites.mapCapacity; i = (i + 1) & mask, ++probes) {
    const SpriteNameEntry& e = g_Sprites.map[i];
    if (!e.hash) return -1;
    if (e.hash != h) continue;
    if (e.index >= 0 && e.index < g_Sprites.count && g_Sprites.names[e.index] &&
        std::strcmp(g_Sprites.names[e.index], name) == 0) {
      return e.index;
    }
  }
  return -1;
}

int Sprite_CountInUse() {
  int n = 0;
  for (int i = 0; i < g_Sprites.count; ++i) n += g_Sprites.sprites[i] != nullptr;
  return n;
}

int Sprite_Count() { return g_Sprites.count; }

int Sprite_Add(CSprite* sprite, const char* name) {
  const int index = g_Sprites.count;
  if (!GrowTable(index + 1)) return -1;
  char* copy = MemoryManager_StrDup(name ? name : "");
  g_Sprites.sprites[index] = sprite;
  g_Sprites.names[index] = copy;
  sprite->m_index = index;
  sprite->m_pName = copy;
  MapInsert(copy, index);
  return index;
}

void Sprite_RemoveSlot(int index, bool dropLastSlot) {
  if (index < 0 || index >= g_Sprites.count) return;
  delete g_Sprites.sprites[index];
  g_Sprites.sprites[index] = nullptr;
  // The name map keeps its entry: a lookup checks the slot's name and passes it by.
  FreeSlotName(index);
  if (dropLastSlot && index == g_Sprites.count - 1) --g_Sprites.count;
}

void Sprite_SetSlotName(int index, const char* name) {
  if (index < 0 || index >= g_Sprites.count) return;
  FreeSlotName(index);
  char* copy = MemoryManager_StrDup(name ? name : "");
  g_Sprites.names[index] = copy;
  if (CSprite* s = g_Sprites.sprites[index]) {
    s->m_pName = copy;
    s->m_index = index;
  }
  MapInsert(copy, index);
}

void Sprite_SetSlot(int index, CSprite* sprite) {
  if (index < 0 || index >= g_Sprites.count) return;
  g_Sprites.sprites[index] = sprite;
  sprite->m_index = index;
  sprite->m_pName = g_Sprites.names[index];
}

void Sprite_FreeNames() { DeleteAll(true); }

void Sprite_FreeAll() {
  DeleteAll(false);
  MapClear();
}

void Sprite_InitTextures() {
  for (int i = 0; i < g_Sprites.count; ++i) {
    if (CSprite* s = g_Sprites.sprites[i]) {
      s->InitTexture();
      s->InitTPE();
    }
  }
}

float Sprite_WrapFrame(float p, float n) {
  if (n <= 0 || (p >= 0 && p < n)) return p;
  return std::fmod(std::fmod(p, n) + n, n);
}

const TPE* Sprite_FindKnownTPE(int64_t reference) {
  const uintptr_t p = uintptr_t(reference);
  const uint8_t* image = g_GameFile.file.Base();
  if (image && p >= uintptr_t(image) && p - uintptr_t(image) + sizeof(TPE) <= g_GameFile.file.Size()) {
    return reinterpret_cast<const TPE*>(p);
  }
  for (int i = 0; i < g_Sprites.count; ++i) {
    const CSprite* s = g_Sprites.sprites[i];
    if (!s || !s->m_ownsTPE || !s->m_ppTPE) continue;
    for (int k = 0; k < s->m_numOwnedTPE; ++k) {
      if (uintptr_t(s->m_ppTPE[k]) == p) return s->m_ppTPE[k];
    }
  }
  return nullptr;
}

void Sprite_SetDrawingInstance(CInstance* inst) { g_Sprites.drawingInstance = inst; }
CInstance* Sprite_GetDrawingInstance() { return g_Sprites.drawingInstance; }

// --- what the rest of the runner reads -----------------------------------------------------------

int Sprite_GetFrameCount(int index) {
  CSprite* s = Sprite_Get(index);
  return s ? s->m_numFrames : 0;
}

bool Sprite_GetMetrics(int index, SpriteMetrics* out) {
  CSprite* s = Sprite_Get(index);
  if (!s) return false;
  *out = SpriteMetrics{s->m_width, s->m_height, s->m_xOrigin, s->m_yOrigin};
  return true;
}

float Sprite_GetPlaybackSpeed(int index, bool* perSecond) {
  CSprite* s = Sprite_Get(index);
  if (!s) {
    *perSecond = false;
    return 1;
  }
  *perSecond = s->m_playbackSpeedType == 0;
  return s->m_playbackSpeed;
}

bool Sprite_CollisionInfo(int index, SpriteCollisionInfo* out) {
  CSprite* s = Sprite_Get(index);
  if (!s) return false;
  out->bboxLeft = s->m_bbox[0];
  out->bboxTop = s->m_bbox[1];
  out->bboxRight = s->m_bbox[2];
  out->bboxBottom = s->m_bbox[3];
  out->originX = s->m_xOrigin;
  out->originY = s->m_yOrigin;
  out->frameCount = s->m_numFrames;
  out->collisionKind = s->m_collisionCheck;
  out->boxMode = s->m_bboxMode;
  out->spriteType = s->m_spriteType;
  out->nineSlice = s->m_pNineSlice && s->m_pNineSlice->enabled;
  return true;
}

int Sprite_GetFirstFrameTexture(int index) {
  CSprite* s = Sprite_Get(index);
  if (!s) return -1;
  if (s->m_ppTPE && s->m_numFrames > 0 && s->m_ppTPE[0]) return s->m_ppTPE[0]->tp;
  if (s->m_numTextures > 0) return s->m_pTextures[0];
  return -1;
}

void Sprite_RefreshInstanceBBoxes(int spriteIndex) {
  CRoom* room = g_Room.current;
  if (!room) return;
  for (CInstance* list : {room->m_active.head, room->m_deactivated.head}) {
    for (CInstance* inst = list; inst; inst = inst->m_pRoomNext) {
      if (inst->sprite_index != spriteIndex) continue;
      inst->m_instFlags |= INSTFLAG_BBOX_DIRTY;
      inst->MarkCollisionDirty();
    }
  }
}

bool Sprite_BuildFromRequest(TextureLoadRequest* r) {
  CSprite* s = Sprite_Get(r->spriteIndex);
  if (!s) return false;
  const uint8_t* data = r->data.load();
  const int size = r->size.load();
  const int width = r->width.load(), height = r->height.load();
  if (!data || size <= 0 || width <= 0 || height <= 0) return false;
  const int frames = r->frameCount > 0 ? r->frameCount : 1;
  const int frameWidth = width / frames;
  if (frameWidth <= 0 || frameWidth > 32767 || height > 32767) return false;
  const int texture = TextureImage::CreateTexture(data, size);
  if (texture < 0) return false;
  // The texture owns the encoded image from now on (it frees it with itself).
  r->data.exchange(nullptr);
  r->size = 0;
  const char* name = s->m_pName;
  const int index = s->m_index;
  s->Free();
  s->m_pName = name;
  s->m_index = index;
  s->m_transparent = false;
  s->m_smooth = false;
  s->m_numFrames = frames;
  s->m_width = frameWidth;
  s->m_height = height;
  s->m_bboxMode = 0;
  s->m_preload = true;
  s->m_collisionCheck = 0;
  s->m_xOrigin = r->xOrigin;
  s->m_yOrigin = r->yOrigin;
  s->m_pTextures = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t));
  s->m_pTextures[0] = texture;
  s->m_numTextures = 1;
  // Each frame's page entry is trimmed to its opaque pixels when the decoded pixels
  // were kept; otherwise it is the whole frame.
  const uint8_t* texels = r->texels.load();
  s->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*) * size_t(frames));
  float box[4] = {float(frameWidth), float(height), -1, -1};
  for (int i = 0; i < frames; ++i) {
    TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
    int l = frameWidth, tp = height, rr = -1, b = -1;
    if (texels) {
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
          if (texels[(size_t(y) * size_t(width) + size_t(i * frameWidth + x)) * 4 + 3] == 0) continue;
          l = x < l ? x : l;
          rr = x > rr ? x : rr;
          tp = y < tp ? y : tp;
          b = y > b ? y : b;
        }
      }
    } else {
      l = 0, tp = 0, rr = frameWidth - 1, b = height - 1;
    }
    if (rr < 0) {
      t->x = int16_t(i * frameWidth);
      t->w = t->h = t->cropWidth = t->cropHeight = 1;
    } else {
      t->x = int16_t(i * frameWidth + l);
      t->y = int16_t(tp);
      t->w = t->cropWidth = int16_t(rr - l + 1);
      t->h = t->cropHeight = int16_t(b - tp + 1);
      t->xOffset = int16_t(l);
      t->yOffset = int16_t(tp);
      box[0] = std::fmin(box[0], float(l));
      box[1] = std::fmin(box[1], float(tp));
      box[2] = std::fmax(box[2], float(rr));
      box[3] = std::fmax(box[3], float(b));
    }
    t->fullWidth = int16_t(frameWidth);
    t->fullHeight = int16_t(height);
    t->tp = int16_t(texture);
    s->m_ppTPE[i] = t;
  }
  s->m_ownsTPE = true;
  s->m_numOwnedTPE = frames;
  if (box[2] < 0) box[0] = box[1] = box[2] = box[3] = 0;
  for (int i = 0; i < 4; ++i) s->m_bbox[i] = box[i];
  s->ComputeCullRadius();
  // The decoded pixels were wanted for the trims and, when prefetching, fill the
  // texture now; either way the request lets them go.
  if (uint8_t* kept = r->texels.exchange(nullptr)) {
    if (r->prefetch) {
      if (DeviceTexture* t = GR_Texture_Get_Device(texture)) GR_Texture_Upload(t, kept, width, height);
    }
    MemFree(kept);
  }
  Sprite_RefreshInstanceBBoxes(r->spriteIndex);
  return true;
}

// --- state ---------------------------------------------------------------------------------------

void Sprite_ResetState() {
  DeleteAll(false);
  MapClear();
  // The nine-slice prototype is a collector root; the reset's collection frees it.
  if (g_Sprites.nineSlicePrototype) ObjectContainer_Remove(g_Sprites.nineSlicePrototype);
  g_Sprites = SpriteState{};
}

bool Sprite_StateIsFresh() { return g_Sprites == SpriteState{}; }
