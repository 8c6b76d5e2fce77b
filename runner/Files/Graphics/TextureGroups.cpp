// Texture groups (the TGIN chunk) and the texture load manager.
#include "Files/Graphics/TextureGroups.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "Files/Code/Console.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/Async.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/GameFile.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

TextureLoadManager* g_pTextureLoadManager = nullptr;

namespace {
struct TextureGroupState {
  TextureGroupInfo* groups = nullptr;
  int count = 0;
  int32_t nextGroupId = 0, nextPageId = 0, nextImageId = 0;
  bool operator==(const TextureGroupState&) const = default;
};
TextureGroupState s_groups;

// Ids count up from 0 and start again at 0 before they would turn negative.
int32_t NextId(int32_t* counter) {
  const int32_t id = *counter;
  *counter = id == INT32_MAX ? 0 : id + 1;
  return id;
}

template <typename T>
void Append(TextureRequestList<T>& list, T* r) {
  r->next = nullptr;
  r->prev = list.last;
  if (list.last) list.last->next = r;
  else list.first = r;
  list.last = r;
  ++list.count;
}

template <typename T>
void Unlink(TextureRequestList<T>& list, T* r) {
  if (r->prev) r->prev->next = r->next;
  else list.first = r->next;
  if (r->next) r->next->prev = r->prev;
  else list.last = r->prev;
  r->next = r->prev = nullptr;
  --list.count;
}

uint32_t ListValue(const uint8_t* list, int i) {
  uint32_t v;
  std::memcpy(&v, list + 4 + 4 * size_t(i), 4);
  return v;
}

bool Resident(const TextureEntry* e) { return e && e->texture && !e->substituted; }

struct ManagerLock {
  TextureLoadManager* m;
  explicit ManagerLock(TextureLoadManager* manager) : m(manager) { Mutex_Lock(&m->lock); }
  ~ManagerLock() { Mutex_Unlock(&m->lock); }
};

void DeletePage(TexturePageRequest* r) {
  MemFree(r->fileName);
  MemFree(r->data.exchange(nullptr));
  MemFree(r->texels.exchange(nullptr));
  delete r;
}

void UpdateEntryGroup(const TexturePageRequest* r) {
  if (r->entry) TextureGroup_UpdateStatus(r->entry->group);
}

// Each request's file data and texels belong to it until it hands them on.
void FreePageData(TexturePageRequest* r) {
  MemFree(r->data.exchange(nullptr));
  r->size = 0;
}
void FreePageTexels(TexturePageRequest* r) { MemFree(r->texels.exchange(nullptr)); }

int DecodeKindOf(const uint8_t* data, int size) {
  switch (TextureImage_Kind(data, size)) {
    case IMAGE_PNG:
      return 1;
    case IMAGE_QOI:
      return 2;
    case IMAGE_GIF:
      return 3;
    case IMAGE_JPEG:
      return 4;
  }
  return -1;
}
}  // namespace

// --- the group table -----------------------------------------------------------------------------

bool TGIN_Load(const GameFileChunk& chunk) {
  GameFileCursor c = chunk.Cursor();
  const int32_t version = c.S32();
  if (!c.Ok() || version > 1) return false;
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the texture group list holds fewer entries than its count");
  const GameFileReader& file = *chunk.file;
  TextureGroupInfo* groups = static_cast<TextureGroupInfo*>(MemAllocZero_CodeMain(sizeof(TextureGroupInfo) * (n ? n : 1)));
  auto fail = [&](uint32_t i) {
    for (uint32_t k = 0; k < n; ++k) MemFree(groups[k].textures);
    MemFree(groups);
    return GameFile_Damaged("texture group %u lies outside the file", i);
  };
  for (uint32_t i = 0; i < n; ++i) {
    GameFileCursor e(file, c.U32(), file.Size());
    TextureGroupInfo& g = groups[i];
    g.name = e.Text();
    g.directory = e.Text();
    g.extension = e.Text();
    g.loadType = e.S32();
    g.loaded = g.loadType == 0;
    const uint8_t* lists[4];
    int32_t counts[4];
    for (int l = 0; l < 4; ++l) {
      const uint32_t at = e.U32();
      uint32_t count = 0;
      // Every list must be present and lie whole in the file.
      if (!e.Ok() || at == 0 || !file.U32(at, &count) || !file.Contains(uint64_t(at) + 4, uint64_t(count) * 4) ||
          count > 0x7FFFFFFF / 4)
        return fail(i);
      lists[l] = file.Base() + at;
      counts[l] = int32_t(count);
    }
    if (!e.Ok()) return fail(i);
    g.textureCount = counts[0];
    g.spriteCount = counts[1];
    g.fontCount = counts[2];
    g.tilesetCount = counts[3];
    g.textures = static_cast<int32_t*>(MemAlloc_CodeMain(sizeof(int32_t) * size_t(counts[0] ? counts[0] : 1)));
    for (int k = 0; k < counts[0]; ++k) g.textures[k] = int32_t(ListValue(lists[0], k));
    g.sprites = lists[1];
    g.fonts = lists[2];
    g.tilesets = lists[3];
  }
  for (int k = 0; k < s_groups.count; ++k) MemFree(s_groups.groups[k].textures);
  MemFree(s_groups.groups);
  s_groups.groups = groups;
  s_groups.count = int(n);
  // The pages may have been made before this chunk: they join their groups now.
  if (g_GameChunks.textureIds) TextureGroups_AssignTextures(g_GameChunks.textureIds, g_GameChunks.textureCount);
  return true;
}

int TextureGroup_Count() { return s_groups.count; }

TextureGroupInfo* TextureGroup_Get(int group) {
  return group >= 0 && group < s_groups.count ? &s_groups.groups[group] : nullptr;
}

TextureGroupInfo* TextureGroup_FindByName(const char* name, int* index) {
  if (!name) return nullptr;
  for (int i = 0; i < s_groups.count; ++i)
    if (s_groups.groups[i].name && std::strcmp(s_groups.groups[i].name, name) == 0) {
      if (index) *index = i;
      return &s_groups.groups[i];
    }
  return nullptr;
}

TextureGroupInfo* TextureGroup_FindForTexture(int textureId) {
  for (int i = 0; i < s_groups.count; ++i)
    for (int k = 0; k < s_groups.groups[i].textureCount; ++k)
      if (s_groups.groups[i].textures[k] == textureId) return &s_groups.groups[i];
  return nullptr;
}

void TextureGroups_RemapTextures(const int* ids, int count) {
  for (int i = 0; i < s_groups.count; ++i) {
    TextureGroupInfo& g = s_groups.groups[i];
    for (int k = 0; k < g.textureCount; ++k)
      if (g.textures[k] >= 0 && g.textures[k] < count) g.textures[k] = ids[g.textures[k]];
  }
}

void TextureGroups_AssignTextures(const int* ids, int count) {
  TextureGroups_RemapTextures(ids, count);
  for (int i = 0; i < s_groups.count; ++i) {
    TextureGroupInfo& g = s_groups.groups[i];
    const bool internal = g.name && std::strncmp(g.name, "__QX__", 6) == 0;
    for (int k = 0; k < g.textureCount; ++k)
      if (TextureEntry* e = GR_Texture_Find(g.textures[k])) {
        e->group = i;
        e->internalGroup = internal;
      }
  }
}

void TextureGroup_UpdateStatus(int group) {
  TextureGroupInfo* g = TextureGroup_Get(group);
  if (!g) return;
  g->loaded = g->fetched = true;
  g->failed = false;
  for (int k = 0; k < g->textureCount; ++k) {
    const TextureEntry* e = GR_Texture_Find(g->textures[k]);
    if (!e) {
      g->loaded = g->fetched = false;
      return;
    }
    if (e->loadFailed) g->failed = true;
    if (!Resident(e)) {
      g->loaded = g->fetched = false;
      return;
    }
    if (!(e->texture->flags & TEXTURE_FLAG_RESIDENT)) g->fetched = false;
  }
}

void GR_Texture_UpdateGroupStatus(int textureId) {
  if (const TextureEntry* e = GR_Texture_Find(textureId)) TextureGroup_UpdateStatus(e->group);
}

int TextureGroup_GetStatus(int group) {
  TextureGroupInfo* g = TextureGroup_Get(group);
  if (!g) return TEXGROUP_UNKNOWN;
  if (g->fetched) return TEXGROUP_FETCHED;
  TextureLoadManager* m = g_pTextureLoadManager;
  if (!m) return TEXGROUP_UNKNOWN;
  ManagerLock hold(m);
  for (TextureGroupRequest* r = m->groups.first; r; r = r->next)
    if (r->group == group) return g->loaded ? TEXGROUP_LOADED : TEXGROUP_LOADING;
  return g->loaded ? TEXGROUP_LOADED : TEXGROUP_UNLOADED;
}

void TextureGroup_PageFileName(const TextureEntry* e, int textureId, char* out, int capacity) {
  const TextureGroupInfo* g = TextureGroup_Get(e->group);
  const int page = e->pageIndex >= 0 ? e->pageIndex : textureId;
  if (g && g->directory && g->directory[0])
    std::snprintf(out, size_t(capacity), "%s/%s_%d%s", g->directory, g->name ? g->name : "", e->fileIndex,
                  g->extension ? g->extension : "");
  else if (g)
    std::snprintf(out, size_t(capacity), "%s_%d%s", g->name ? g->name : "", e->fileIndex,
                  g->extension ? g->extension : "");
  else
    std::snprintf(out, size_t(capacity), "texture_%d.qxtex", page);
}

// --- the manager ---------------------------------------------------------------------------------

TextureLoadManager::TextureLoadManager() = default;

TextureLoadManager::~TextureLoadManager() {
  // Decode jobs and file reads still running hold request ids, not requests: they
  // find nothing once the requests are gone. What they read must stay until they end.
  while (TextureImage_JobsInFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (lockMade) Mutex_Lock(&lock);
  while (TexturePageRequest* r = pages.first) {
    Unlink(pages, r);
    DeletePage(r);
  }
  while (TextureGroupRequest* r = groups.first) {
    Unlink(groups, r);
    delete r;
  }
  while (TextureLoadRequest* r = images.first) {
    Unlink(images, r);
    TextureLoadRequest_Destroy(r);
  }
  if (lockMade) {
    Mutex_Unlock(&lock);
    Mutex_Destroy(&lock);
  }
}

void TextureLoadManager::InitLock() {
  if (lockMade) return;
  Mutex_InitNamed(&lock, "TextureLoadMutex");
  lockMade = true;
}

void TextureLoadManager_Create() {
  if (g_pTextureLoadManager) return;
  g_pTextureLoadManager = new TextureLoadManager();
  g_pTextureLoadManager->InitLock();
}

TextureGroupRequest* TextureLoadManager::NewGroupRequest(int group, bool prefetch) {
  TextureGroupRequest* r = new TextureGroupRequest{};
  r->id = NextId(&s_groups.nextGroupId);
  r->group = group;
  r->prefetch = prefetch;
  r->state = 0;
  return r;
}

TexturePageRequest* TextureLoadManager::NewPageRequest(int textureId, bool prefetch) {
  TexturePageRequest* r = new TexturePageRequest{};
  r->id = NextId(&s_groups.nextPageId);
  r->textureId = textureId;
  r->prefetch = prefetch;
  r->decodeKind = -1;
  r->state = 0;
  return r;
}

int TextureLoadManager::FindGroupRequest(int group, bool prefetch) {
  ManagerLock hold(this);
  for (TextureGroupRequest* r = groups.first; r; r = r->next)
    if (r->group == group && (!prefetch || r->prefetch)) return r->id;
  return -1;
}

TexturePageRequest* TextureLoadManager::FindPageRequest(int id) {
  ManagerLock hold(this);
  for (TexturePageRequest* r = pages.first; r; r = r->next)
    if (r->id == id) return r;
  return nullptr;
}

TextureLoadRequest* TextureLoadManager::FindEntry(int id) {
  ManagerLock hold(this);
  for (TextureLoadRequest* r = images.first; r; r = r->next)
    if (r->id == id) return r;
  return nullptr;
}

bool GR_Texture_EnsureLoaded(int id, bool assumeReady, bool force, bool synchronous, bool byGroup) {
  TextureEntry* e = GR_Texture_Find(id);
  if (!e) return false;
  auto answer = [&] { return assumeReady || Resident(e); };
  TextureLoadManager* m = g_pTextureLoadManager;
  if (!m || (!force && !e->internalGroup && !m->automaticLoading)) return answer();
  const bool queue = !synchronous && m->queueByDefault;
  TextureGroupInfo* g = TextureGroup_Get(e->group);
  if (byGroup && g && g->loadType == 1) {
    if (g->loaded) return true;
    {
      ManagerLock hold(m);
      for (TextureGroupRequest* r = m->groups.first; r; r = r->next)
        if (r->group == e->group && r->prefetch && r->id >= 0) return answer();
    }
    TextureGroupRequest* r = m->NewGroupRequest(e->group, true);
    m->ProcessGroupRequest(r, queue);
    if (!queue) delete r;
    return answer();
  }
  if (Resident(e)) return true;
  {
    ManagerLock hold(m);
    for (TexturePageRequest* r = m->pages.first; r; r = r->next)
      if (r->textureId == id && r->prefetch && r->id >= 0) return answer();
  }
  TexturePageRequest* r = m->NewPageRequest(id, true);
  m->ProcessPageRequest(r, queue);
  if (!queue) DeletePage(r);
  return answer();
}

bool TextureLoadManager::LoadGroup(int group, bool prefetch, bool queue) {
  TextureGroupInfo* g = TextureGroup_Get(group);
  if (!g) {
    Console_DebugPrintf("TextureLoadManager::LoadGroup(): Texture group with index %d not found\n", group);
    return false;
  }
  if (g->loaded && (!prefetch || g->fetched)) return false;
  if (FindGroupRequest(group, prefetch) != -1) return false;
  TextureGroupRequest* r = NewGroupRequest(group, prefetch);
  ProcessGroupRequest(r, queue);
  if (queue) return false;
  delete r;
  return g->loaded && (!prefetch || g->fetched);
}

bool TextureLoadManager::UnloadGroup(int group) {
  TextureGroupInfo* g = TextureGroup_Get(group);
  if (!g) {
    Console_DebugPrintf("TextureLoadManager::UnloadGroup(): Texture group with index %d not found\n", group);
    return false;
  }
  if (g->loadType == 0) {
    Console_DebugPrintf("TextureLoadManager::UnloadGroup(): Texture group %s is in WAD and can't be unloaded\n",
                        g->name ? g->name : "");
    return false;
  }
  CancelGroupLoads(group, true);
  GR_Vertex_Flush();
  for (int k = 0; k < g->textureCount; ++k)
    if (GR_Texture_Find(g->textures[k])) GR_Texture_Free(g->textures[k]);
  TextureGroup_UpdateStatus(group);
  return true;
}

void TextureLoadManager::CancelGroupLoads(int group, bool alsoTextures) {
  ManagerLock hold(this);
  for (TextureGroupRequest* r = groups.first; r; r = r->next)
    if (r->group == group) r->cancelled = true;
  if (!alsoTextures) return;
  TextureGroupInfo* g = TextureGroup_Get(group);
  if (!g) return;
  for (int k = 0; k < g->textureCount; ++k)
    for (TexturePageRequest* r = pages.first; r; r = r->next)
      if (r->textureId == g->textures[k]) r->cancelled = true;
}

void TextureLoadManager::CancelTextureLoads(int textureId, bool alsoGroup) {
  ManagerLock hold(this);
  for (TexturePageRequest* r = pages.first; r; r = r->next)
    if (r->textureId == textureId) r->cancelled = true;
  if (!alsoGroup) return;
  if (const TextureEntry* e = GR_Texture_Find(textureId))
    for (TextureGroupRequest* r = groups.first; r; r = r->next)
      if (r->group == e->group && e->group >= 0) r->cancelled = true;
}

void TextureLoadManager::CancelRequests(int sprite) {
  ManagerLock hold(this);
  for (TextureLoadRequest* r = images.first; r; r = r->next)
    if (r->spriteIndex == sprite) r->spriteRemoved = true;
}

void TextureLoadManager::Update() {
  ManagerLock hold(this);
  for (TexturePageRequest* r = pages.first; r;) {
    TexturePageRequest* next = r->next;
    StepPage(r, true);
    if (r->state == 10) {
      Unlink(pages, r);
      DeletePage(r);
    }
    r = next;
  }
  for (TextureLoadRequest* r = images.first; r;) {
    TextureLoadRequest* next = r->next;
    StepImage(r, true);
    if (r->state == 11) {
      Unlink(images, r);
      TextureLoadRequest_Destroy(r);
    }
    r = next;
  }
  for (TextureGroupRequest* r = groups.first; r;) {
    TextureGroupRequest* next = r->next;
    StepGroup(r, true);
    if (r->state == 4) {
      Unlink(groups, r);
      delete r;
    }
    r = next;
  }
}

void TextureLoader_Update() {
  if (g_pTextureLoadManager) g_pTextureLoadManager->Update();
}

// --- group requests ------------------------------------------------------------------------------

bool TextureLoadManager::ProcessGroupRequest(TextureGroupRequest* r, bool queue) {
  if (r->state == 0) {
    const bool result = StepGroup(r, queue);
    if (queue) {
      ManagerLock hold(this);
      Append(groups, r);
      return result;
    }
  }
  if (queue) return StepGroup(r, queue);
  bool result = false;
  while (r->state != 4) {
    if (r->state == 1) {
      // Processed at once, the pages are done: a group neither loaded nor failed now
      // never will be by waiting.
      TextureGroupInfo* g = TextureGroup_Get(r->group);
      if (!r->cancelled && g && !g->failed && !(g->loaded && (!r->prefetch || g->fetched))) r->state = 6;
    }
    result = StepGroup(r, queue);
  }
  return result;
}

bool TextureLoadManager::StepGroup(TextureGroupRequest* r, bool queue) {
  TextureGroupInfo* g = TextureGroup_Get(r->group);
  switch (r->state) {
    case 0:
      if (!g) {
        r->state = 5;
        return false;
      }
      for (int k = 0; k < g->textureCount; ++k) {
        const int id = g->textures[k];
        if (id < 0 || id >= GR_Texture_Count()) continue;
        TexturePageRequest* p = NewPageRequest(id, r->prefetch);
        ProcessPageRequest(p, queue);
        if (!queue) DeletePage(p);
      }
      r->state = 1;
      return false;
    case 1:
      if (r->cancelled) r->state = 3;
      else if (!g) r->state = 5;
      else if (g->failed) r->state = 6;
      else if (g->loaded && (!r->prefetch || g->fetched)) r->state = 2;
      return false;
    case 2:
    case 3:
      r->state = 4;
      return true;
    case 5:
    case 6:
      r->state = 4;
      return false;
  }
  return false;
}

// --- page requests -------------------------------------------------------------------------------

bool TextureLoadManager::ProcessPageRequest(TexturePageRequest* r, bool queue) {
  if (r->state == 0) {
    const bool result = StepPage(r, queue);
    if (queue) {
      ManagerLock hold(this);
      Append(pages, r);
      return result;
    }
  }
  if (queue) return StepPage(r, queue);
  bool result = false;
  while (r->state != 10) result = StepPage(r, queue);
  return result;
}

bool TextureLoadManager::StepPage(TexturePageRequest* r, bool queue) {
  TextureEntry* e = r->entry;
  const int32_t done = r->prefetch ? 7 : 8;
  auto failWith = [&](int state) {
    if (e) e->loadFailed = -1;
    r->state = state;
    return false;
  };
  switch (r->state.load()) {
    case 0:
      r->entry = GR_Texture_Find(r->textureId);
      r->state = r->entry ? 1 : 11;
      return false;
    case 1: {
      if (r->cancelled) {
        r->state = 9;
        return false;
      }
      if (!e) {
        r->state = 11;
        return false;
      }
      if (Resident(e)) {
        r->state = done;
        return false;
      }
      char name[260];
      TextureGroup_PageFileName(e, r->textureId, name, sizeof name);
      MemFree(r->fileName);
      r->fileName = static_cast<char*>(MemAlloc_CodeMain(std::strlen(name) + 1));
      std::memcpy(r->fileName, name, std::strlen(name) + 1);
      int32_t size = 0;
      char* data = nullptr;
      if (LoadSave_SaveFileExists(name)) {
        data = LoadSave_ReadSaveFile(name, &size);
      } else if (queue) {
        r->state = 2;
        if (!LoadSave_ReadBundleFileAsync(name, TexturePageRequest_OnFileRead,
                                          reinterpret_cast<void*>(intptr_t(r->id))))
          return failWith(12);
        return false;
      } else {
        data = LoadSave_ReadBundleFile(name, &size);
      }
      if (!data || size <= 0) {
        MemFree(data);
        return failWith(12);
      }
      r->data = reinterpret_cast<uint8_t*>(data);
      r->size = size;
      r->state = queue && r->prefetch ? 3 : 5;
      return false;
    }
    case 2:
    case 4:
      return false;
    case 3: {
      if (r->cancelled) {
        FreePageData(r);
        r->state = 9;
        return false;
      }
      if (!e) {
        r->state = 11;
        return false;
      }
      if (Resident(e)) {
        FreePageData(r);
        r->state = done;
        return false;
      }
      uint8_t* data = r->data;
      if (!data) return failWith(12);
      const int size = r->size;
      const int kind = DecodeKindOf(data, size);
      void* user = reinterpret_cast<void*>(intptr_t(r->id));
      if (kind > 0) {
        r->decodeKind = kind;
        r->state = 4;
        bool queued = false;
        switch (kind) {
          case 1:
            queued = TextureImage_QueueDecodePNG(data, size, TexturePageRequest_OnDecoded, user, -1, true);
            break;
          case 2:
            queued = TextureImage_QueueDecodeQOI(data, size, TexturePageRequest_OnDecoded, user, -1, true);
            break;
          case 3:
            queued = TextureImage_QueueDecodeGIF(data, size, TexturePageRequest_OnDecoded, user, -1, true);
            break;
          case 4:
            queued = TextureImage_QueueDecodeJPEG(data, size, TexturePageRequest_OnDecoded, user, -1, true);
            break;
        }
        // A completion may already have moved the state on: only a refused job goes to 5.
        if (!queued) r->state = 5;
      } else {
        r->state = 5;
      }
      return false;
    }
    case 5:
    case 6: {
      const bool upload = r->state == 6;
      if (r->cancelled) {
        FreePageData(r);
        FreePageTexels(r);
        r->state = 9;
        return false;
      }
      if (!e) {
        r->state = 11;
        return false;
      }
      if (Resident(e)) {
        FreePageData(r);
        FreePageTexels(r);
        r->state = upload ? 8 : done;
        return false;
      }
      uint8_t* data = r->data;
      if (!data) return failWith(12);
      const int size = r->size;
      Console_DebugPrintf("Loaded texture - %s - %d(%08x)\n", r->fileName ? r->fileName : "", size, size);
      int w = 0, h = 0, bits = 0, format = 0;
      DeviceTexture* t = TextureImage::Decode(data, size, false, &w, &h, &bits, &format);
      if (!t) {
        FreePageData(r);
        FreePageTexels(r);
        return failWith(14);
      }
      r->data = nullptr;  // the device texture's now
      r->size = 0;
      t->textureId = r->textureId;
      e->texture = t;
      e->width = e->textureWidth = int16_t(w);
      e->height = e->textureHeight = int16_t(h);
      e->uScale = 1.0f / float(w);
      e->vScale = 1.0f / float(h);
      e->substituted = false;
      e->loadFailed = 0;
      if (upload) {
        if (uint8_t* texels = r->texels.exchange(nullptr)) {
          GR_Texture_Upload(t, texels, r->width, r->height);
          MemFree(texels);
        }
        r->state = 8;
      } else {
        r->state = done;
      }
      return false;
    }
    case 7:
      if (r->cancelled) {
        r->state = 9;
        return false;
      }
      if (Resident(e)) GR_Texture_Prefetch(e->texture);
      r->state = 8;
      return false;
    case 8:
    case 9:
      UpdateEntryGroup(r);
      r->state = 10;
      return true;
    case 12:
    case 13:
    case 14:
      // A missing or empty file (also one whose read completed on a worker) and a page
      // that could not be decoded all fail the page.
      if (e) e->loadFailed = -1;
      [[fallthrough]];
    case 11:
      UpdateEntryGroup(r);
      r->state = 10;
      return false;
  }
  return false;
}

void TexturePageRequest_OnFileRead(char* data, int32_t size, void* requestId) {
  TextureLoadManager* m = g_pTextureLoadManager;
  if (!m) {
    MemFree(data);
    return;
  }
  ManagerLock hold(m);
  TexturePageRequest* r = m->FindPageRequest(int(intptr_t(requestId)));
  if (!r) {
    MemFree(data);
    return;
  }
  if (data && size > 0) {
    r->data = reinterpret_cast<uint8_t*>(data);
    r->size = size;
    r->state.exchange(r->prefetch ? 3 : 5);
  } else {
    MemFree(data);
    r->state.exchange(12);
  }
}

void TexturePageRequest_OnDecoded(uint8_t* texels, int width, int height, void* requestId) {
  TextureLoadManager* m = g_pTextureLoadManager;
  if (!m) {
    MemFree(texels);
    return;
  }
  ManagerLock hold(m);
  TexturePageRequest* r = m->FindPageRequest(int(intptr_t(requestId)));
  if (!r) {
    // The request is gone: nobody will upload these.
    MemFree(texels);
    return;
  }
  if (texels) {
    MemFree(r->texels.exchange(texels));
    r->width = width;
    r->height = height;
    r->state.exchange(6);
  } else {
    r->state.exchange(13);
  }
}

// --- image requests ------------------------------------------------------------------------------

void TextureLoadRequest_Init(TextureLoadRequest* r, const char* fileName, int sprite, int frameCount, int xOrigin,
                             int yOrigin, bool prefetch) {
  r->id = NextId(&s_groups.nextImageId);
  r->spriteIndex = sprite;
  r->frameCount = frameCount < 1 ? 0 : frameCount;
  r->xOrigin = xOrigin;
  r->yOrigin = yOrigin;
  r->prefetch = prefetch;
  const size_t n = fileName ? std::strlen(fileName) : 0;
  r->fileName = static_cast<char*>(MemAlloc_CodeMain(n + 1));
  if (n) std::memcpy(r->fileName, fileName, n);
  r->fileName[n] = 0;
  r->httpStatus = 200;
  r->state = 0;
}

void TextureLoadRequest_Destroy(TextureLoadRequest* r) {
  MemFree(r->fileName);
  MemFree(r->data.exchange(nullptr));
  if (!r->built) MemFree(r->texels.exchange(nullptr));
  delete r;
}

bool TextureLoadManager::ProcessRequest(TextureLoadRequest* r, bool queue) {
  if (r->state == 0) {
    r->state = 1;
    if (queue) {
      ManagerLock hold(this);
      Append(images, r);
    }
    return false;
  }
  return StepImage(r, queue);
}

namespace {
void PostImageEvent(const TextureLoadRequest* r, int status) {
  const int map = CreateDsMap(4, "filename", 0.0, r->fileName ? r->fileName : "", "id", double(r->spriteIndex),
                              (const char*)nullptr, "http_status", double(r->httpStatus), (const char*)nullptr,
                              "status", double(status), (const char*)nullptr);
  Async_PostMapEvent(map, 60);
}
}  // namespace

bool TextureLoadManager::StepImage(TextureLoadRequest* r, bool) {
  switch (r->state.load()) {
    case 1:
    case 3:
    case 5:
      return false;
    case 2:
    case 4:
      // Skeleton pages: no skeleton runtime is linked, so a request never has pages.
      r->state = r->spriteRemoved ? 8 : 12;
      return false;
    case 6:
      if (r->spriteRemoved) r->state = 8;
      else if (!Sprite_Exists(r->spriteIndex)) r->state = 12;
      else r->state = Sprite_BuildFromRequest(r) ? 7 : 15;
      return false;
    case 7:
      PostImageEvent(r, 0);
      r->built = true;
      r->state = 11;
      return true;
    case 8:
      PostImageEvent(r, -2);
      r->state = 11;
      return true;
    case 10:
      r->state = 11;
      return false;
    case 12:
    case 13:
    case 14:
    case 15:
      PostImageEvent(r, -3 - (r->state - 12));
      r->state = 10;
      return false;
  }
  return false;
}

// --- flushing and the debug table ----------------------------------------------------------------

void GR_Texture_FlushAll(bool all) {
  for (DeviceTexture* t = GR_Texture_First(); t;) {
    DeviceTexture* next = t->next;
    if (all || !(t->flags & TEXTURE_FLAG_NEVER_FLUSH)) GR_Texture_Flush(t);
    t = next;
  }
}

void TextureGroups_DrawDebugInfo() {
  static const char* const kLabels[] = {"Unknown", "Unloaded", "Loading", "Loaded", "Fetched"};
  int column = 200;
  for (int i = 0; i < s_groups.count; ++i) {
    const char* name = s_groups.groups[i].name ? s_groups.groups[i].name : "";
    const int w = Debug_TextWidth(name, -1) + 20;
    if (w > column) column = w;
  }
  Debug_DrawOutlinedText(10, 100, 0xFF000000u, 0xFFFFFFFFu, "Texture Group Info");
  Debug_DrawOutlinedText(10, 128, 0xFF000000u, 0xFFFFFFFFu, "Name:");
  Debug_DrawOutlinedText(float(column + 10), 128, 0xFF000000u, 0xFFFFFFFFu, "Status:");
  float y = 142;
  for (int i = 0; i < s_groups.count; ++i) {
    const char* name = s_groups.groups[i].name ? s_groups.groups[i].name : "";
    if (std::strncmp(name, "__QX__", 6) == 0) continue;
    const int status = TextureGroup_GetStatus(i);
    Debug_DrawOutlinedText(10, y, 0xFF000000u, 0xFFFFFFFFu, "%s", name);
    Debug_DrawOutlinedText(float(column + 10), y, 0xFF000000u, 0xFFFFFFFFu, "%s", kLabels[status + 1]);
    y += 14;
  }
}

namespace {
std::mutex& ManagerLife() {
  static std::mutex m;
  return m;
}
}  // namespace

void TextureLoadManager_LockLife() { ManagerLife().lock(); }
void TextureLoadManager_UnlockLife() { ManagerLife().unlock(); }

void TextureGroups_ResetState() {
  // Workers find no manager from here on; the deletion waits for the decodes in flight,
  // which then drop their data, so it must not hold the lock they take.
  TextureLoadManager* m = nullptr;
  {
    std::lock_guard<std::mutex> life(ManagerLife());
    m = g_pTextureLoadManager;
    g_pTextureLoadManager = nullptr;
  }
  delete m;
  for (int k = 0; k < s_groups.count; ++k) MemFree(s_groups.groups[k].textures);
  MemFree(s_groups.groups);
  s_groups = TextureGroupState{};
}

bool TextureGroups_StateIsFresh() { return s_groups == TextureGroupState{} && !g_pTextureLoadManager; }
