#include "Files/Run/GameSave.h"

#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Console.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/SavedGlobals.h"
#include "Files/Code/Variable.h"
#include "Files/Debug/Debugger.h"
#include "Files/Graphics/Camera.h"
#include "Files/IO/IO.h"
#include "Files/IO/LoadSave.h"
#include "Files/IO/VirtualKeySave.h"
#include "Files/Object/Object.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomSave.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameStart.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/MemoryManager.h"

GameSaveState g_GameSave;

void GameSave_Reset() {
  if (g_GameSave.ownedBuffer >= 0) Buffer_Free(g_GameSave.ownedBuffer);
  g_GameSave = GameSaveState{};
}

namespace {

void WriteS32(IBuffer* b, double v) {
  RValue r;
  RValue_InitReal(&r, v);
  b->Write(BUFFER_S32, &r);
}
void WriteF64(IBuffer* b, double v) {
  RValue r;
  RValue_InitReal(&r, v);
  b->Write(BUFFER_F64, &r);
}
void WriteCaption(IBuffer* b, const RValue& caption) {
  b->WriteString(caption.kind == VALUE_STRING ? RefString_Text(caption.pRefString) : "");
}

// Typed reads that fail past the end of the written bytes rather than yielding the
// buffer's filler values.
bool ReadNumber(IBuffer* b, int type, double* out) {
  RValue v;
  RValue_InitUndefined(&v);
  if (b->Read(type, &v) != 0 || b->m_position > b->m_usedSize) return false;
  *out = RValue_AsReal(&v);
  return true;
}
bool ReadS32(IBuffer* b, int32_t* out) {
  double d = 0;
  if (!ReadNumber(b, BUFFER_S32, &d)) return false;
  *out = (int32_t)d;
  return true;
}
bool ReadFlag(IBuffer* b, bool* out) {
  int32_t v = 0;
  if (!ReadS32(b, &v)) return false;
  *out = v != 0;
  return true;
}
bool ReadText(IBuffer* b, std::string* out) {
  if (b->m_position >= b->m_usedSize) return false;
  char* text = b->ReadString();
  if (!text) return false;
  *out = text;
  MemFree(text);
  return b->m_position <= b->m_usedSize;
}

// The cameras block, read whole before any running camera goes.
struct SavedCameras {
  std::vector<CCamera*> cameras;
  SavedCameras() = default;
  SavedCameras(const SavedCameras&) = delete;
  SavedCameras& operator=(const SavedCameras&) = delete;
  ~SavedCameras() {
    for (CCamera* c : cameras) delete c;
  }
};

bool ParseCameras(IBuffer* b, SavedCameras* out) {
  int32_t n = 0;
  if (!ReadS32(b, &n) || n < 0 || n > CAMERA_SLOT_LIMIT || (int64_t)n * 4 > b->m_usedSize - b->m_position)
    return false;
  for (int32_t i = 0; i < n; ++i) {
    int32_t present = 0;
    if (!ReadS32(b, &present)) return false;
    if (!present) continue;
    CCamera* c = new CCamera();
    out->cameras.push_back(c);
    if (!c->ReadState(b)) return false;
  }
  return true;
}

void ApplyCameras(SavedCameras* saved) {
  CCameraManager& manager = CameraManager();
  for (int32_t i = 0; manager.m_ppSlots && i < manager.m_slotCount; ++i)
    if (manager.m_ppSlots[i]) manager.DestroyCamera(manager.m_ppSlots[i]->m_id);
  for (CCamera* c : saved->cameras) {
    // A camera that cannot be placed (an id below -1 or past the limit) is dropped.
    if (!manager.AddCameraAt(c, c->m_id)) delete c;
  }
  saved->cameras.clear();
}

// The table of started rooms, read whole into fresh rooms whose instances are in no
// table yet; what is not taken over by the load is freed without events.
struct SavedRooms {
  int32_t lastInstanceId = 0, lastTileId = 0;
  std::vector<CRoom*> rooms;  // by slot, null for an empty slot
  SavedRooms() = default;
  SavedRooms(const SavedRooms&) = delete;
  SavedRooms& operator=(const SavedRooms&) = delete;
  ~SavedRooms() {
    for (CRoom* r : rooms) Room_FreeQuietly(r);
  }
};

// The running game never has more started rooms than the game has rooms; the limit
// only keeps a damaged count from asking for a huge table.
constexpr int32_t SAVED_ROOM_LIMIT = 1 << 16;

bool ParseRooms(IBuffer* b, SavedRooms* out) {
  int32_t count = 0;
  if (!ReadS32(b, &count) || count < 0 || count > SAVED_ROOM_LIMIT ||
      (int64_t)count * 4 > b->m_usedSize - b->m_position || !ReadS32(b, &out->lastInstanceId) ||
      !ReadS32(b, &out->lastTileId)) {
    return false;
  }
  out->rooms.assign((size_t)count, nullptr);
  for (int32_t i = 0; i < count; ++i) {
    bool present = false;
    if (!ReadFlag(b, &present)) return false;
    if (!present) continue;
    out->rooms[(size_t)i] = new CRoom();
    if (!Room_Deserialise(out->rooms[(size_t)i], b)) return false;
  }
  return true;
}

// The running rooms and their instances go, quietly (no event runs while the world is
// being replaced), and the read ones take their places.
void ApplyRooms(SavedRooms* saved, int32_t roomIndex) {
  if (CRoom* current = g_Room.current) {
    while (current->m_active.head) current->RemoveInstance(current->m_active.head);
    while (current->m_deactivated.head) current->RemoveInstance(current->m_deactivated.head);
  }
  Object_ClearInstanceLists();
  for (int i = 0; i < RunRoom_Count(); ++i) {
    CRoom* room = RunRoom_Get(i);
    if (!room) continue;
    // The cameras were replaced with the cameras block: a room's going frees none.
    for (CRoomView& v : room->m_views) v.cameraId = -1;
    g_Room.runRooms.Set(i, nullptr);
    if (room == g_Room.current) g_Room.current = nullptr;
    Room_FreeQuietly(room);
  }
  g_Room.runRooms.SetLength(saved->rooms.size());
  for (size_t i = 0; i < saved->rooms.size(); ++i) g_Room.runRooms.Set((int64_t)i, saved->rooms[i]);
  saved->rooms.clear();
  g_Room.lastInstanceId = saved->lastInstanceId;
  g_Room.lastTileId = saved->lastTileId;
  g_Room.currentIndex = roomIndex;
  g_Room.current = RunRoom_Get(roomIndex);
  RTree_Reset();
  if (g_Room.current) {
    Room_LinkRestoredInstances(g_Room.current);
    Instance_RebuildRTree(false);
    Room_SetWindowSize();
  }
  g_Instances.activeListDirty = g_Instances.deactivatedListDirty = true;
}

void SetCaption(RValue* caption, const std::string& text) {
  RValue_Clear(caption);
  RValue_InitString(caption, text.c_str());
}

}  // namespace

// The remote debugger hears of saves and queued loads.
static void TellDebugger(const char* what) {
  if (g_GameFile.major >= 2 && !g_GameFile.debuggerDisabled) Debug_AddMessage(what, 2);
}

void GameState_WriteHeader(IBuffer* b) {
  const GlobalVariableState& g = g_GlobalVars;
  WriteS32(b, GAME_SAVE_FORMAT);
  WriteS32(b, g_GameFile.gameId);
  WriteS32(b, g_Room.currentIndex);
  WriteS32(b, g_Room.changeRequest);
  WriteS32(b, g_Room.transitionKind);
  WriteS32(b, g.score);
  WriteS32(b, g.showScore);
  WriteS32(b, g.scoreDisplayChosen);
  WriteCaption(b, g.captionScore);
  WriteS32(b, g.lives);
  WriteS32(b, g.showLives);
  WriteCaption(b, g.captionLives);
  WriteF64(b, g.health);
  WriteS32(b, g.showHealth);
  WriteCaption(b, g.captionHealth);
  WriteS32(b, g.cursorSprite);
  WriteS32(b, g.cursorImage);
  WriteS32(b, g_FrameLoop.drawEventsEnabled);
}

bool GameState_ReadHeader(IBuffer* b, SavedHeader* h) {
  int32_t format = 0;
  if (!ReadS32(b, &format) || format != GAME_SAVE_FORMAT) return false;
  return ReadS32(b, &h->gameId) && ReadS32(b, &h->roomIndex) && ReadS32(b, &h->changeRequest) &&
         ReadS32(b, &h->transitionKind) && ReadS32(b, &h->score) && ReadFlag(b, &h->showScore) &&
         ReadFlag(b, &h->scoreDisplayChosen) && ReadText(b, &h->captionScore) && ReadS32(b, &h->lives) &&
         ReadFlag(b, &h->showLives) && ReadText(b, &h->captionLives) &&
         ReadNumber(b, BUFFER_F64, &h->health) && ReadFlag(b, &h->showHealth) &&
         ReadText(b, &h->captionHealth) && ReadS32(b, &h->cursorSprite) && ReadS32(b, &h->cursorImage) &&
         ReadFlag(b, &h->drawEventsEnabled);
}

void GameState_ApplyHeader(const SavedHeader& h) {
  GlobalVariableState& g = g_GlobalVars;
  // The room index is taken with the rooms themselves (ApplyRooms).
  g_Room.changeRequest = h.changeRequest;
  g_Room.transitionKind = h.transitionKind;
  g.score = h.score;
  g.showScore = h.showScore;
  g.scoreDisplayChosen = h.scoreDisplayChosen;
  SetCaption(&g.captionScore, h.captionScore);
  g.lives = h.lives;
  g.showLives = h.showLives;
  SetCaption(&g.captionLives, h.captionLives);
  g.health = h.health;
  g.showHealth = h.showHealth;
  SetCaption(&g.captionHealth, h.captionHealth);
  g.cursorSprite = h.cursorSprite;
  g.cursorImage = h.cursorImage;
  g_FrameLoop.drawEventsEnabled = h.drawEventsEnabled;
}

bool GameState_SaveBuffer(IBuffer* b) {
  if (!b) return false;
  GameState_WriteHeader(b);
  SaveState_WriteGlobals(b);
  CameraManager().WriteState(b);
  const int rooms = RunRoom_Count();
  WriteS32(b, rooms);
  WriteS32(b, g_Room.lastInstanceId);
  WriteS32(b, g_Room.lastTileId);
  for (int i = 0; i < rooms; ++i) {
    CRoom* room = RunRoom_Get(i);
    WriteS32(b, room ? 1 : 0);
    if (room) Room_Serialise(b, room);
  }
  IO_WriteVirtualKeysToBuffer(b);
  TellDebugger("Save game");
  return true;
}

bool GameSave_SaveToBuffer(int buffer) { return GameState_SaveBuffer(Buffer_Get(buffer)); }

void GameSave_SaveToFile(const char* fileName) {
  if (!fileName) return;
  const int index = Buffer_Create(131072, BUFFER_GROW, 1);
  IBuffer* b = Buffer_Get(index);
  if (!b) return;
  GameState_SaveBuffer(b);
  if (!LoadSave_WriteSaveFile(fileName, b->m_pData, b->m_usedSize))
    Console_DebugPrintf("WARNING: Game save failed, %s could not be written\n", fileName);
  Buffer_Free(index);
}

static bool QueueBuffer(int index, bool owned) {
  if (g_GameSave.pendingBuffer >= 0) {
    Console_DebugPrintf("WARNING: Load game being ignored due to load game already queued\n");
    return false;
  }
  if (!Buffer_Get(index)) {
    Console_DebugPrintf("WARNING: No buffer available for %d\n", index);
    return false;
  }
  g_GameSave.pendingBuffer = index;
  g_GameSave.ownedBuffer = owned ? index : -1;
  TellDebugger("Load game");
  return true;
}

void GameSave_QueueLoad(const char* fileName) {
  if (!fileName) {
    Console_DebugPrintf("WARNING: Game load failed, null filename passed\n");
    return;
  }
  char path[4096];
  int32_t size = 0;
  char* bytes = LoadSave_ExistingPath(path, sizeof path, fileName) ? LoadSave_ReadFile(path, &size) : nullptr;
  if (!bytes) {
    Console_DebugPrintf("WARNING: Game load failed, %s not found\n", fileName);
    return;
  }
  if (g_GameSave.pendingBuffer >= 0) {
    Console_DebugPrintf("WARNING: Load game being ignored due to load game already queued\n");
    MemFree(bytes);
    return;
  }
  const int index = Buffer_CreateFromMemory(bytes, size, true, BUFFER_GROW, 1);
  if (index < 0) {
    MemFree(bytes);
    Console_DebugPrintf("WARNING: No buffer available for %d\n", index);
    return;
  }
  QueueBuffer(index, true);
}

bool GameSave_QueueLoadBuffer(int buffer) { return QueueBuffer(buffer, false); }

bool GameState_Load(IBuffer* b) {
  if (b->m_position != 0) b->Seek(BUFFER_SEEK_START, 0);
  // Everything is parsed before anything is replaced: a damaged or foreign save leaves
  // the running game as it was.
  SavedHeader header;
  if (!GameState_ReadHeader(b, &header)) return false;
  SavedGlobals globals;
  if (!SaveState_ParseGlobals(b, &globals)) return false;
  SavedCameras cameras;
  if (!ParseCameras(b, &cameras)) return false;
  SavedRooms rooms;
  if (!ParseRooms(b, &rooms)) return false;
  // A save always names the room it was made in; without it the game would go on in
  // no room at all.
  if (header.roomIndex < 0 || (size_t)header.roomIndex >= rooms.rooms.size() || !rooms.rooms[(size_t)header.roomIndex])
    return false;
  VirtualKey keys[IO_VIRTUAL_KEY_COUNT];
  std::memcpy(keys, g_IO.virtualKeys, sizeof keys);
  if (!IO_ParseVirtualKeys(b, keys)) return false;
  GameState_ApplyHeader(header);
  SaveState_ApplyGlobals(globals);
  ApplyCameras(&cameras);
  ApplyRooms(&rooms, header.roomIndex);
  std::memcpy(g_IO.virtualKeys, keys, sizeof keys);
  return true;
}

bool GameState_ApplyQueuedLoad() {
  const int index = g_GameSave.pendingBuffer;
  if (index < 0) return false;
  const int owned = g_GameSave.ownedBuffer;
  g_GameSave.pendingBuffer = -1;
  g_GameSave.ownedBuffer = -1;
  IBuffer* b = Buffer_Get(index);
  bool ok = false;
  try {
    ok = b && GameState_Load(b);
  } catch (...) {
    if (owned >= 0) Buffer_Free(owned);
    throw;
  }
  if (owned >= 0) Buffer_Free(owned);
  return ok;
}

void GameSave_ApplyPendingBufferLoad() { GameState_ApplyQueuedLoad(); }
void GameSave_LoadPending() { GameState_ApplyQueuedLoad(); }
