// Sprites made while the game runs. Frames made here are the sprite's own: one bitmap,
// one texture and one page entry per frame. Copies, merges and assignments read the
// source into new bitmaps first, so a source that is also the destination is never
// read after it was freed.
#include "Files/Sprite/SpriteRuntime.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/IO/LoadSave.h"
#include "Files/Networking/Http.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Run/Async.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SkeletonRuntime.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"

namespace {

bool IsAddress(const char* name) { return !std::strncmp(name, "http://", 7) || !std::strncmp(name, "https://", 8); }

// The located path of a file: the save area first, then the program folder.
bool Locate(const char* name, char* path, size_t capacity, bool* inSaveArea) {
  if (LoadSave_SaveFileExists(name)) {
    LoadSave_SaveAreaPath(path, capacity, name);
    *inSaveArea = true;
    return true;
  }
  if (LoadSave_BundleFileExists(name)) {
    LoadSave_BundlePath(path, capacity, name);
    *inSaveArea = false;
    return true;
  }
  return false;
}

// RGBA texels (the caller's) of encoded data, by its first bytes; none when undecodable.
uint8_t* DecodeImage(const uint8_t* data, int size, int* width, int* height) {
  *width = *height = 0;
  if (!data || size < 4) return nullptr;
  if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ReadJPEG(data, size, width, height);
  if (!std::memcmp(data, "GIF8", 4)) return ReadGIF(data, size, width, height, true);
  if (data[0] == 0x89 && !std::memcmp(data + 1, "PNG", 3)) return ReadPNG(data, size, width, height);
  return nullptr;
}

void FreeKeepingName(CSprite* s) {
  const char* name = s->m_pName;
  const int index = s->m_index;
  s->Free();
  s->m_pName = name;
  s->m_index = index;
}

void FinishFrames(CSprite* s) {
  s->InitTexture();
  s->InitTPE();
  s->ComputeBoundingBox();
  s->GenerateMasks();
  s->ComputeCullRadius();
}

// A frame read back from its page: a bitmap of the whole untrimmed frame with the page
// rectangle at its offsets (stretched by nearest sample when the entry is scaled) and
// transparent elsewhere; none when the frame has no readable texture.
CBitmap32* ReadFrame(const CSprite* s, int frame) {
  if (s->m_spriteType != SPRITE_KIND_BITMAP || !s->m_ppTPE || frame < 0 || frame >= s->m_numFrames) return nullptr;
  const TPE* t = s->m_ppTPE[frame];
  if (!t || t->w <= 0 || t->h <= 0) return nullptr;
  TextureEntry* e = GR_Texture_Get(t->tp, true, true, true, false);
  if (!e || !e->texture || e->substituted) return nullptr;
  if (e->texture->format != 6) {
    ReportRuntimeError("GenerateBitmapDataForFrame() - can't use texture with format %s, must be %s",
                       GR_Surface_Format_Name(e->texture->format), GR_Surface_Format_Name(6));
    return nullptr;
  }
  uint8_t* page = GR_Texture_Get_Pixels(e->texture, t->x, t->y, t->w, t->h);
  if (!page) return nullptr;
  const int cw = t->cropWidth > 0 ? t->cropWidth : 1, ch = t->cropHeight > 0 ? t->cropHeight : 1;
  const int width = t->fullWidth > cw ? t->fullWidth : cw, height = t->fullHeight > ch ? t->fullHeight : ch;
  CBitmap32* b = new CBitmap32(width, height, 0);
  uint32_t* out = b->Pixels();
  std::memset(out, 0, sizeof(uint32_t) * size_t(width) * size_t(height));
  int ox = t->xOffset, oy = t->yOffset;
  if (ox + cw > width) ox = width - cw;
  if (oy + ch > height) oy = height - ch;
  if (ox < 0) ox = 0;
  if (oy < 0) oy = 0;
  const uint32_t* in = reinterpret_cast<const uint32_t*>(page);
  for (int y = 0; y < ch; ++y) {
    const int sy = int(int64_t(y) * t->h / ch);
    for (int x = 0; x < cw; ++x) {
      const int sx = int(int64_t(x) * t->w / cw);
      out[size_t(oy + y) * size_t(width) + size_t(ox + x)] = in[size_t(sy) * size_t(t->w) + size_t(sx)];
    }
  }
  MemFree(page);
  return b;
}

// Copies of a sprite's frames: its own bitmaps, or the frames read back from its pages;
// none when a frame cannot be had.
CBitmap32** CopyFrames(const CSprite* s, int* count) {
  *count = 0;
  if (s->m_numFrames <= 0 || s->m_spriteType != SPRITE_KIND_BITMAP) return nullptr;
  const bool own = s->m_ppBitmaps && s->m_numBitmaps >= s->m_numFrames;
  CBitmap32** out = (CBitmap32**)MemAllocZero_CodeMain(sizeof(CBitmap32*) * size_t(s->m_numFrames));
  for (int i = 0; i < s->m_numFrames; ++i) {
    out[i] = own ? CBitmap32::CBitmap32_Copy(s->m_ppBitmaps[i]) : ReadFrame(s, i);
    if (!out[i]) {
      for (int k = 0; k < i; ++k) delete out[k];
      MemFree(out);
      return nullptr;
    }
  }
  *count = s->m_numFrames;
  return out;
}

// --- downloads for sprite_add ------------------------------------------------------------------

struct SpriteRequest {
  int32_t spriteIndex;
  int32_t frames;
  int32_t xOrigin, yOrigin;
  int32_t flags;  // bit 0 collision check, 1 remove background, 2 smooth
};

void ReleaseSpriteRequest(HTTP_REQ_CONTEXT* c) {
  MemFree(c->m_pUserData);
  c->m_pUserData = nullptr;
}

// Runs on the game thread when the download's event is delivered.
int SpriteHttpDone(HTTP_REQ_CONTEXT* c, void* user, int* mapIndex) {
  const SpriteRequest* r = static_cast<const SpriteRequest*>(user);
  const int n = c->m_sizeDownloaded;
  const int http = c->m_httpStatus.load();
  int status = n > 0 ? 0 : -1;
  CSprite* s = r ? Sprite_Get(r->spriteIndex) : nullptr;
  if (r && s && status == 0) {
    if (http != 200) {
      status = -4;
    } else if (!Sprite_LoadFromData(s, c->m_pData, n, r->frames, (r->flags & 1) != 0, (r->flags & 2) != 0,
                                    (r->flags & 4) != 0, r->xOrigin, r->yOrigin, (r->flags & 2) == 0)) {
      g_pReleaseConsole->Output("Failed to decode data in Sprite_Add %s\n", c->m_pURL ? c->m_pURL : "");
      status = -5;
    }
  } else if (r && !s) {
    status = -3;
  }
  // A failed download or decode leaves no empty sprite that would pass for a loaded one.
  if (status < 0 && s) Sprite_RemoveSlot(r->spriteIndex, false);
  if (status == 0 && s) Sprite_RefreshInstanceBBoxes(r->spriteIndex);
  *mapIndex = CreateDsMap(4, "filename", 0.0, c->m_pURL ? c->m_pURL : "", "id", double(r ? r->spriteIndex : -1),
                          (const char*)nullptr, "http_status", double(http), (const char*)nullptr, "status",
                          double(status), (const char*)nullptr);
  return 60;
}

void StartDownload(const char* name, int index, int frames, bool collisionCheck, bool removeBackground, bool smooth,
                   int xOrigin, int yOrigin) {
  SpriteRequest* r = (SpriteRequest*)MemAllocZero_CodeMain(sizeof(SpriteRequest));
  r->spriteIndex = index;
  r->frames = frames;
  r->xOrigin = xOrigin;
  r->yOrigin = yOrigin;
  r->flags = (collisionCheck ? 1 : 0) | (removeBackground ? 2 : 0) | (smooth ? 4 : 0);
  Http_SetInUse(true);
  Http_Get(name, SpriteHttpDone, ReleaseSpriteRequest, r);
}

// --- background loads for sprite_add_ext ---------------------------------------------------------

// The manager stays while held; a read or decode that finishes after the game has ended
// finds none and drops its data.
struct ManagerHold {
  TextureLoadManager* m;
  ManagerHold() {
    TextureLoadManager_LockLife();
    m = g_pTextureLoadManager;
    if (m) Mutex_Lock(&m->lock);
  }
  ~ManagerHold() {
    if (m) Mutex_Unlock(&m->lock);
    TextureLoadManager_UnlockLife();
  }
};

void OnImageDecoded(uint8_t* texels, int width, int height, void* user) {
  const int id = int(intptr_t(user));
  ManagerHold hold;
  TextureLoadRequest* r = hold.m ? hold.m->FindEntry(id) : nullptr;
  if (!r) {
    MemFree(texels);
    return;
  }
  if (!texels || width <= 0 || height <= 0) {
    MemFree(texels);
    r->state = 14;
    return;
  }
  r->width = width;
  r->height = height;
  MemFree(r->texels.exchange(texels));
  r->state = 6;
}

// Hands the data (now the request's) to a decode job; under the manager's lock.
void DecodeRequest(TextureLoadRequest* r) {
  const uint8_t* d = r->data.load();
  const int size = r->size.load();
  void* user = (void*)intptr_t(r->id);
  bool queued = false;
  const char* what = nullptr;
  if (size >= 4 && !std::memcmp(d, "GIF8", 4)) {
    queued = TextureImage_QueueDecodeGIF(d, size, OnImageDecoded, user, -1, false);
    what = "GIF";
  } else if (size >= 4 && d[0] == 0x89 && !std::memcmp(d + 1, "PNG", 3)) {
    queued = TextureImage_QueueDecodePNG(d, size, OnImageDecoded, user, -1, false);
    what = "PNG";
  } else if (size >= 4 && (!std::memcmp(d, "qoif", 4) || !std::memcmp(d, "qoz2", 4))) {
    queued = TextureImage_QueueDecodeQOI(d, size, OnImageDecoded, user, -1, false);
    what = "QIOF";
  } else if (size >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) {
    queued = TextureImage_QueueDecodeJPEG(d, size, OnImageDecoded, user, -1, false);
    what = "JPEG";
  } else {
    r->state = 14;
    return;
  }
  if (!queued) {
    g_pReleaseConsole->Output("sprite_add_ext() - couldn't decompress %s\n", what);
    r->state = 14;
  }
}

// The data of a file or download (now the request's) arrives; under the manager's lock.
void RequestDataArrived(int id, char* data, int size, int httpStatus) {
  TextureLoadRequest* r = g_pTextureLoadManager ? g_pTextureLoadManager->FindEntry(id) : nullptr;
  if (!r) {
    MemFree(data);
    return;
  }
  r->httpStatus = httpStatus;
  // Workers do not read the sprite table: an emptied slot is found when the request is
  // built on the game thread.
  if (httpStatus != 200 || !data || size <= 0 || r->spriteRemoved) {
    MemFree(data);
    r->state = 13;
    return;
  }
  MemFree(r->data.exchange(reinterpret_cast<uint8_t*>(data)));
  r->size = size;
  DecodeRequest(r);
}

void OnBundleRead(char* block, int32_t size, void* user) {
  ManagerHold hold;
  RequestDataArrived(int(intptr_t(user)), block, size, 200);
}

int AddExtHttpDone(HTTP_REQ_CONTEXT* c, void* user, int* mapIndex) {
  *mapIndex = -1;
  const int n = c->m_sizeDownloaded;
  char* copy = nullptr;
  if (n > 0 && c->m_pData) {
    copy = (char*)MemAlloc_CodeMain(size_t(n));
    std::memcpy(copy, c->m_pData, size_t(n));
  }
  ManagerHold hold;
  RequestDataArrived(int(intptr_t(user)), copy, n, c->m_httpStatus.load());
  return 0;
}

void NoRelease(HTTP_REQ_CONTEXT* c) { c->m_pUserData = nullptr; }

void PostAddExtFailure(const char* name, int status) {
  const int map = CreateDsMap(4, "filename", 0.0, name, "id", -1.0, (const char*)nullptr, "http_status", 0.0,
                              (const char*)nullptr, "status", double(status), (const char*)nullptr);
  Async_PostMapEvent(map, 60);
}

}  // namespace

// --- slots --------------------------------------------------------------------------------------

int Sprite_AddNew() {
  char name[32];
  std::snprintf(name, sizeof name, "__newsprite%d", Sprite_Count());
  return Sprite_Add(new CSprite(), name);
}

// --- filling a sprite ----------------------------------------------------------------------------

bool Sprite_LoadFromImageData(CSprite* s, const uint8_t* texels, int width, int height, int frames,
                              bool collisionCheck, bool removeBackground, bool smooth, int xOrigin, int yOrigin,
                              bool keepColours) {
  BitmapLoader* loader = BitmapLoader_New(reinterpret_cast<const uint32_t*>(texels), width, height);
  IBitmap* image = loader ? loader->GetFrame(0) : nullptr;
  FreeKeepingName(s);
  s->m_transparent = removeBackground;
  s->m_smooth = smooth;
  if (!image) {
    g_pReleaseConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
    delete loader;
    return false;
  }
  const int n = frames > 0 ? frames : 1;
  const int frameWidth = width / n;
  CBitmap32* whole = keepColours ? CBitmap32::CBitmap32_CopyTBitmap(static_cast<TBitmap*>(image), false, false)
                                 : CBitmap32::CBitmap32_FromTBitmap(static_cast<TBitmap*>(image), true, smooth);
  delete image;
  delete loader;
  if (!whole || !whole->IsValid() || frameWidth <= 0) {
    delete whole;
    return false;
  }
  s->m_numFrames = n;
  s->m_width = frameWidth;
  s->m_height = height;
  s->m_ppBitmaps = (CBitmap32**)MemAllocZero_CodeMain(sizeof(CBitmap32*) * size_t(n));
  for (int i = 0; i < n; ++i) s->m_ppBitmaps[i] = CBitmap32::CBitmap32_Region(whole, i * frameWidth, 0, frameWidth, height);
  s->m_numBitmaps = n;
  delete whole;
  s->m_bboxMode = 0;
  s->m_preload = true;
  s->m_collisionCheck = collisionCheck ? 1 : 0;
  s->m_xOrigin = xOrigin;
  s->m_yOrigin = yOrigin;
  FinishFrames(s);
  return true;
}

bool Sprite_LoadFromData(CSprite* s, const uint8_t* data, int size, int frames, bool collisionCheck,
                         bool removeBackground, bool smooth, int xOrigin, int yOrigin, bool keepColours) {
  int width = 0, height = 0;
  uint8_t* texels = DecodeImage(data, size, &width, &height);
  if (!texels) return false;
  const bool ok = Sprite_LoadFromImageData(s, texels, width, height, frames, collisionCheck, removeBackground, smooth,
                                           xOrigin, yOrigin, keepColours);
  MemFree(texels);
  return ok;
}

namespace {
bool LoadFromFile(CSprite* s, const char* name, int frames, bool collisionCheck, bool removeBackground, bool smooth,
                  int xOrigin, int yOrigin) {
  char path[1024];
  bool inSaveArea = false;
  if (!Locate(name, path, sizeof path, &inSaveArea)) return false;
  int32_t size = 0;
  char* data = LoadSave_ReadFile(path, &size);
  if (!data) return false;
  const bool ok = Sprite_LoadFromData(s, reinterpret_cast<const uint8_t*>(data), size, frames, collisionCheck,
                                      removeBackground, smooth, xOrigin, yOrigin, !removeBackground);
  MemFree(data);
  return ok;
}
}  // namespace

namespace {
bool HasExtension(const char* name, const char* ext) {
  const size_t n = std::strlen(name), e = std::strlen(ext);
  return n > e && !strcasecmp(name + n - e, ext);
}
// A skeleton description and its atlas beside it ("<folder><name>.atlas"); the runtime
// builds the skeleton or says why it did not.
bool LoadSkeletonFiles(CSprite* s, const char* name) {
  std::string atlas(name, std::strlen(name) - 5);
  atlas += ".atlas";
  SkeletonData* data = Skeleton_Runtime()->LoadFromFiles(name, atlas.c_str());
  if (!data) {
    g_pDebugConsole->Output("Spine Error Detected: %s - %s\n", name, Skeleton_Runtime()->LastError());
    return false;
  }
  s->Free();
  s->m_pSkeleton = data;
  s->m_spriteType = SPRITE_KIND_SKELETON;
  s->m_numFrames = 2147483647;
  return true;
}
}  // namespace

int Sprite_Add(const char* name, int frames, bool collisionCheck, bool removeBackground, bool smooth, int xOrigin,
               int yOrigin) {
  if (!name) return -1;
  if (IsAddress(name)) {
    const int index = Sprite_AddNew();
    if (index >= 0) StartDownload(name, index, frames, collisionCheck, removeBackground, smooth, xOrigin, yOrigin);
    return index;
  }
  char path[1024];
  bool inSaveArea = false;
  if (!Locate(name, path, sizeof path, &inSaveArea)) return -1;
  const int index = Sprite_AddNew();
  CSprite* s = Sprite_Get(index);
  if (!s) return -1;
  bool ok;
  if (HasExtension(name, ".qxs")) {
    ok = s->LoadVectorFile(name, xOrigin, yOrigin);
  } else if (HasExtension(name, ".json")) {
    ok = LoadSkeletonFiles(s, name);
  } else {
    ok = LoadFromFile(s, name, frames, collisionCheck, removeBackground, smooth, xOrigin, yOrigin);
  }
  if (!ok) {
    Sprite_RemoveSlot(index, true);
    return -1;
  }
  return index;
}

bool Sprite_Replace(int index, const char* name, int frames, bool collisionCheck, bool removeBackground, bool smooth,
                    int xOrigin, int yOrigin) {
  if (index < 0 || index >= Sprite_Count() || !name) return false;
  CSprite* s = Sprite_Get(index);
  if (!s) {
    s = new CSprite();
    Sprite_SetSlot(index, s);
  }
  if (IsAddress(name)) {
    StartDownload(name, index, frames, collisionCheck, removeBackground, smooth, xOrigin, yOrigin);
    return false;
  }
  const bool ok = LoadFromFile(s, name, frames, collisionCheck, removeBackground, smooth, xOrigin, yOrigin);
  Sprite_RefreshInstanceBBoxes(index);
  return ok;
}

int Sprite_AddExt(const char* name, int frames, int xOrigin, int yOrigin, bool prefetch) {
  if (!name) return -1;
  if (frames <= 0) frames = 1;
  char path[1024];
  bool inSaveArea = false;
  const bool address = IsAddress(name);
  if (!address && !Locate(name, path, sizeof path, &inSaveArea)) {
    PostAddExtFailure(name, -3);
    return -1;
  }
  if (!g_pTextureLoadManager) {
    PostAddExtFailure(name, -4);
    return -1;
  }
  const int index = Sprite_AddNew();
  TextureLoadRequest* r = new TextureLoadRequest();
  TextureLoadRequest_Init(r, name, index, frames, xOrigin, yOrigin, prefetch);
  r->keepTexels = prefetch;
  const int id = r->id;
  g_pTextureLoadManager->ProcessRequest(r, true);
  if (address) {
    Http_SetInUse(true);
    Http_Get(name, AddExtHttpDone, NoRelease, (void*)intptr_t(id));
    return index;
  }
  if (inSaveArea) {
    int32_t size = 0;
    char* data = LoadSave_ReadFile(path, &size);
    ManagerHold hold;
    RequestDataArrived(id, data, size, 200);
  } else if (!LoadSave_ReadBundleFileAsync(name, OnBundleRead, (void*)intptr_t(id))) {
    ManagerHold hold;
    RequestDataArrived(id, nullptr, 0, 200);
  }
  return index;
}

// --- editing ------------------------------------------------------------------------------------

void Sprite_CreateFromBitmap(CSprite* s, const CBitmap32* bitmap, bool collisionCheck, int xOrigin, int yOrigin) {
  FreeKeepingName(s);
  s->m_numFrames = 1;
  s->m_width = bitmap->GetWidth();
  s->m_height = bitmap->GetHeight();
  s->m_bboxMode = 0;
  s->m_preload = false;
  s->m_collisionCheck = collisionCheck ? 1 : 0;
  s->m_xOrigin = xOrigin;
  s->m_yOrigin = yOrigin;
  s->m_ppBitmaps = (CBitmap32**)MemAllocZero_CodeMain(sizeof(CBitmap32*));
  s->m_ppBitmaps[0] = CBitmap32::CBitmap32_Copy(bitmap);
  s->m_numBitmaps = 1;
  FinishFrames(s);
}

void Sprite_AddFrameBitmap(CSprite* s, const CBitmap32* bitmap) {
  if (s->m_numFrames <= 0) {
    s->m_width = bitmap->GetWidth();
    s->m_height = bitmap->GetHeight();
  }
  const int n = s->m_numFrames + 1;
  s->m_ppBitmaps = (CBitmap32**)MemRealloc_CodeMain(s->m_ppBitmaps, sizeof(CBitmap32*) * size_t(n));
  CBitmap32* frame = CBitmap32::CBitmap32_Copy(bitmap);
  if (frame->GetWidth() != s->m_width || frame->GetHeight() != s->m_height) frame->Stretch(s->m_width, s->m_height);
  s->m_ppBitmaps[n - 1] = frame;
  s->m_numFrames = n;
  s->m_numBitmaps = n;
  FinishFrames(s);
}

bool Sprite_AddFromSprite(CSprite* s, const CSprite* source) {
  if (s->m_fromDataFile || (s->m_ppTPE && !s->m_ownsTPE)) {
    ReportRuntimeError(
        "sprite_merge() requires the destination sprite to have been either duplicated or loaded dynamically");
    return false;
  }
  // The source's frames are copied before anything of the destination changes: the
  // two may be one sprite.
  int count = 0;
  CBitmap32** frames = CopyFrames(source, &count);
  if (!frames || !s->m_ppBitmaps) {
    for (int i = 0; i < count; ++i) delete frames[i];
    MemFree(frames);
    return false;
  }
  if (s->m_numFrames <= 0) {
    s->m_width = source->m_width;
    s->m_height = source->m_height;
  }
  const int n = s->m_numFrames + count;
  s->m_ppBitmaps = (CBitmap32**)MemRealloc_CodeMain(s->m_ppBitmaps, sizeof(CBitmap32*) * size_t(n));
  for (int i = 0; i < count; ++i) {
    if (frames[i]->GetWidth() != s->m_width || frames[i]->GetHeight() != s->m_height) {
      frames[i]->Stretch(s->m_width, s->m_height);
    }
    s->m_ppBitmaps[s->m_numFrames + i] = frames[i];
  }
  MemFree(frames);
  s->m_numFrames = n;
  s->m_numBitmaps = n;
  FinishFrames(s);
  return true;
}

namespace {
// Makes the destination a copy of the source from a snapshot of its frames.
bool AssignSprite(CSprite* d, const CSprite* source) {
  if (source->m_spriteType != SPRITE_KIND_BITMAP) return false;
  int count = 0;
  CBitmap32** frames = CopyFrames(source, &count);
  // The fields are read before the destination is freed (they may be one sprite).
  const int width = source->m_width, height = source->m_height, frameCount = source->m_numFrames;
  const int xo = source->m_xOrigin, yo = source->m_yOrigin, mode = source->m_bboxMode, check = source->m_collisionCheck;
  const bool transparent = source->m_transparent, smooth = source->m_smooth, preload = source->m_preload;
  float box[4];
  std::memcpy(box, source->m_bbox, sizeof box);
  TPE** sharedPages = nullptr;
  if (!frames && source->m_ppTPE && !source->m_ownsTPE) {
    // Pages of the game data file are shared, not owned.
    sharedPages = (TPE**)MemAlloc_CodeMain(sizeof(TPE*) * size_t(frameCount > 0 ? frameCount : 1));
    std::memcpy(sharedPages, source->m_ppTPE, sizeof(TPE*) * size_t(frameCount));
  }
  CNineSliceData* nine = nullptr;
  if (source->m_pNineSlice) {
    nine = new CNineSliceData();
    const CNineSliceData* from = source->m_pNineSlice;
    nine->left = from->left, nine->top = from->top, nine->right = from->right, nine->bottom = from->bottom;
    nine->enabled = from->enabled;
    std::memcpy(nine->tileModes, from->tileModes, sizeof nine->tileModes);
  }
  FreeKeepingName(d);
  d->m_width = width, d->m_height = height, d->m_numFrames = frameCount;
  d->m_xOrigin = xo, d->m_yOrigin = yo, d->m_bboxMode = mode, d->m_collisionCheck = check;
  d->m_transparent = transparent, d->m_smooth = smooth, d->m_preload = preload;
  std::memcpy(d->m_bbox, box, sizeof box);
  if (frames) {
    d->m_ppBitmaps = frames;
    d->m_numBitmaps = count;
    d->InitTexture();
    d->InitTPE();
  } else if (sharedPages) {
    d->m_ppTPE = sharedPages;
    d->m_ownsTPE = false;
  }
  d->GenerateMasks();
  d->ComputeCullRadius();
  if (nine) d->SetNineSliceData(nine);
  return true;
}
}  // namespace

bool Sprite_Assign(int destination, int source) {
  if (destination < 0 || destination >= Sprite_Count()) return false;
  CSprite* src = Sprite_Get(source);
  if (!src) return false;
  CSprite* d = Sprite_Get(destination);
  if (!d) {
    d = new CSprite();
    Sprite_SetSlot(destination, d);
  }
  return AssignSprite(d, src);
}

int Sprite_Duplicate(int index) {
  CSprite* src = Sprite_Get(index);
  if (!src) return -1;
  const int copy = Sprite_AddNew();
  CSprite* d = Sprite_Get(copy);
  if (!d) return -1;
  AssignSprite(d, Sprite_Get(index));
  return copy;
}

bool Sprite_Delete(int index) {
  if (!Sprite_Get(index)) return false;
  if (g_pTextureLoadManager) g_pTextureLoadManager->CancelRequests(index);
  Sprite_Get(index)->Free();
  // The slot stays in the table, empty: indices are never reused.
  Sprite_RemoveSlot(index, false);
  return true;
}
