#pragma once
// Texture groups and texture streaming: the group table of the TGIN chunk, and the one
// TextureLoadManager that drives every pending request (groups, pages and run-time
// sprite images) through its states once per frame on the game thread, while file
// reads and image decodes run on job workers. Completions from other threads take the
// manager's lock and change only their own request.
#include <atomic>
#include <cstdint>

#include "Platform/Thread.h"

struct GameFileChunk;
struct TextureEntry;

struct TextureGroupInfo {
  const char* name;
  const char* directory;
  const char* extension;
  int32_t loadType;  // 0 pages in the game data file, 1 in texture files
  bool loaded;       // every page has its device texture
  bool fetched;      // and its device objects
  bool failed;       // a page could not be loaded
  int32_t textureCount, spriteCount, fontCount, tilesetCount;
  int32_t* textures;  // owned; page numbers until the pages exist, then texture ids
  const uint8_t* sprites;  // u32 lists in the game data file
  const uint8_t* fonts;
  const uint8_t* tilesets;
};

// Group status values.
constexpr int TEXGROUP_UNKNOWN = -1;
constexpr int TEXGROUP_UNLOADED = 0;
constexpr int TEXGROUP_LOADING = 1;
constexpr int TEXGROUP_LOADED = 2;
constexpr int TEXGROUP_FETCHED = 3;

struct TextureGroupRequest {
  int32_t id;
  int32_t group;
  bool prefetch;
  std::atomic<int32_t> state;
  bool cancelled;
  TextureGroupRequest* next;
  TextureGroupRequest* prev;
};

struct TexturePageRequest {
  int32_t id;
  int32_t textureId;
  bool prefetch;
  char* fileName;  // owned
  std::atomic<uint8_t*> data;  // the file, owned until it becomes the texture's
  std::atomic<int32_t> size;
  std::atomic<uint8_t*> texels;  // decoded, owned until uploaded
  std::atomic<int32_t> width, height;
  int32_t decodeKind;  // 1 PNG, 2 qoif or qoz2, 3 GIF, 4 JPEG, -1 none
  std::atomic<int32_t> state;
  bool cancelled;
  TextureEntry* entry;
  TexturePageRequest* next;
  TexturePageRequest* prev;
};

// An image loaded for a sprite at run time (sprite_add); the sprite code fills the data
// and moves the state on from 1.
struct TextureLoadRequest {
  int32_t id;
  int32_t spriteIndex;
  int32_t frameCount;
  int32_t xOrigin, yOrigin;
  bool prefetch;
  char* fileName;  // owned
  std::atomic<uint8_t*> texels;
  bool keepTexels;
  std::atomic<uint8_t*> data;  // encoded, owned
  std::atomic<int32_t> size;
  std::atomic<int32_t> width, height;
  int32_t httpStatus;
  std::atomic<int32_t> outstanding;
  std::atomic<int32_t> state;
  bool spriteRemoved;
  bool built;
  TextureLoadRequest* next;
  TextureLoadRequest* prev;
};

template <typename T>
struct TextureRequestList {
  T* first = nullptr;
  T* last = nullptr;
  int32_t count = 0;
};

class TextureLoadManager {
 public:
  TextureLoadManager();
  ~TextureLoadManager();
  TextureLoadManager(const TextureLoadManager&) = delete;
  TextureLoadManager& operator=(const TextureLoadManager&) = delete;

  void InitLock();
  void Update();
  bool LoadGroup(int group, bool prefetch, bool queue);
  bool UnloadGroup(int group);
  void CancelGroupLoads(int group, bool alsoTextures);
  void CancelTextureLoads(int textureId, bool alsoGroup);
  void CancelRequests(int sprite);
  // State 0 queues (or, not queued, runs to the end); later states make one step.
  bool ProcessGroupRequest(TextureGroupRequest* request, bool queue);
  bool ProcessPageRequest(TexturePageRequest* request, bool queue);
  bool ProcessRequest(TextureLoadRequest* request, bool queue);
  TextureLoadRequest* FindEntry(int id);
  int FindGroupRequest(int group, bool prefetch);
  TexturePageRequest* FindPageRequest(int id);
  TextureGroupRequest* NewGroupRequest(int group, bool prefetch);
  TexturePageRequest* NewPageRequest(int textureId, bool prefetch);

  TextureRequestList<TexturePageRequest> pages;
  TextureRequestList<TextureLoadRequest> images;
  TextureRequestList<TextureGroupRequest> groups;
  bool automaticLoading = true;
  bool debug = false;
  bool queueByDefault = true;
  int32_t placeholderSprite = -1;
  Mutex lock;
  bool lockMade = false;

 private:
  bool StepGroup(TextureGroupRequest* request, bool queue);
  bool StepPage(TexturePageRequest* request, bool queue);
  bool StepImage(TextureLoadRequest* request, bool queue);
};
extern TextureLoadManager* g_pTextureLoadManager;
// Start-up, once the job workers run: the manager and its lock.
void TextureLoadManager_Create();
// Held by a worker thread while it hands a finished read or decode to the manager: the
// reset deletes the manager only under it, and a worker that then finds none drops its
// data (a load still in flight when the game ends).
void TextureLoadManager_LockLife();
void TextureLoadManager_UnlockLife();

void TextureLoadRequest_Init(TextureLoadRequest* request, const char* fileName, int sprite, int frameCount,
                             int xOrigin, int yOrigin, bool prefetch);
void TextureLoadRequest_Destroy(TextureLoadRequest* request);

// Whether the texture can be drawn now; starts its loading when needed.
bool GR_Texture_EnsureLoaded(int id, bool assumeReady, bool force, bool synchronous, bool byGroup);

bool TGIN_Load(const GameFileChunk& chunk);
int TextureGroup_Count();
TextureGroupInfo* TextureGroup_Get(int group);
int TextureGroup_GetStatus(int group);
void TextureGroup_UpdateStatus(int group);
TextureGroupInfo* TextureGroup_FindByName(const char* name, int* index);
TextureGroupInfo* TextureGroup_FindForTexture(int textureId);
void TextureGroups_RemapTextures(const int* ids, int count);
void TextureGroups_DrawDebugInfo();
// The external file of a page (at most 259 characters).
void TextureGroup_PageFileName(const TextureEntry* entry, int textureId, char* out, int capacity);

// A page request's completions (any thread).
void TexturePageRequest_OnFileRead(char* data, int32_t size, void* requestId);
void TexturePageRequest_OnDecoded(uint8_t* texels, int width, int height, void* requestId);

// Back to the state of a process start (waits for decode jobs still running).
void TextureGroups_ResetState();
bool TextureGroups_StateIsFresh();
