// The "ROOM" chunk reader: one template per room index with its settings, views and
// instance creation records. Every offset and count is checked against the file; a
// value that does not fit fails the load as a damaged file.
#include <memory>

#include "Files/Code/Code.h"
#include "Files/Code/RefString.h"
#include "Files/Graphics/Camera.h"
#include "Files/Room/Room.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/GameFile.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr uint32_t VIEW_RECORD_SIZE = 14 * 4;
constexpr uint32_t INSTANCE_RECORD_SIZE = 12 * 4;
constexpr uint32_t ENTRY_SIZE = 88;  // up to the layer list offset of the newer formats

// A list {u32 count, count u32 record offsets}; 0 is no list. Records must lie in the file.
bool OpenList(const GameFileReader& file, uint32_t offset, uint32_t* count, GameFileCursor* out) {
  *count = 0;
  if (offset == 0) return true;
  GameFileCursor c(file, offset, file.Size());
  *count = c.Count(4);
  *out = c;
  return c.Ok();
}

// The code table position of a code index of the file; -1 stays "no code". An index
// the compiled code lacks is damage.
bool AddCode(int32_t codeIndex, int32_t* position, uint32_t room) {
  if (codeIndex == -1) {
    *position = -1;
    return true;
  }
  *position = Code_Add(codeIndex, 0);
  if (*position < 0) {
    return GameFile_Damaged("room %u names code %d, which the compiled code does not have", room, codeIndex);
  }
  return true;
}

bool ReadViews(const GameFileReader& file, uint32_t offset, CRoom* room, uint32_t index) {
  uint32_t n = 0;
  GameFileCursor list(file, 0, 0);
  if (!OpenList(file, offset, &n, &list)) return GameFile_Damaged("the view list of room %u lies outside the file", index);
  for (uint32_t i = 0; i < n && i < (uint32_t)ROOM_VIEW_COUNT; ++i) {
    const uint32_t at = list.U32();
    if (at == 0) continue;
    GameFileCursor r(file, at, (uint64_t)at + VIEW_RECORD_SIZE);
    CRoomView& v = room->m_views[i];
    v.visible = r.S32() != 0;
    v.x = (float)r.S32();
    v.y = (float)r.S32();
    v.width = (float)r.S32();
    v.height = (float)r.S32();
    v.portX = r.S32();
    v.portY = r.S32();
    v.portWidth = r.S32();
    v.portHeight = r.S32();
    v.angle = 0;
    v.borderX = r.S32();
    v.borderY = r.S32();
    v.speedX = r.S32();
    v.speedY = r.S32();
    v.followObject = r.S32();
    if (!r.Ok()) return GameFile_Damaged("view %u of room %u lies outside the file", i, index);
    if (g_GameFile.modernRuntime) v.cameraId = CameraManager().CreateCameraFromView(&v)->GetID();
  }
  return true;
}

bool ReadInstances(const GameFileReader& file, uint32_t offset, CRoom* room, uint32_t index) {
  uint32_t n = 0;
  GameFileCursor list(file, 0, 0);
  if (!OpenList(file, offset, &n, &list)) {
    return GameFile_Damaged("the instance list of room %u lies outside the file", index);
  }
  if (n == 0) return true;
  room->m_pInstanceRecords = (RoomInstanceRecord*)MemAlloc_CodeMain(sizeof(RoomInstanceRecord) * n);
  room->m_ownsRecords = true;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = list.U32();
    if (at == 0) continue;
    GameFileCursor r(file, at, (uint64_t)at + INSTANCE_RECORD_SIZE);
    RoomInstanceRecord rec;
    rec.x = (float)r.S32();
    rec.y = (float)r.S32();
    rec.objectIndex = r.S32();
    rec.id = r.S32();
    const int32_t creationCode = r.S32();
    rec.xscale = r.F32();
    rec.yscale = r.F32();
    rec.imageSpeed = r.F32();
    rec.imageIndex = r.S32();
    rec.colour = r.U32();
    rec.angle = r.F32();
    const int32_t preCreateCode = r.S32();
    if (!r.Ok()) return GameFile_Damaged("instance %u of room %u lies outside the file", i, index);
    if (!AddCode(creationCode, &rec.creationCode, index) || !AddCode(preCreateCode, &rec.preCreateCode, index)) {
      return false;
    }
    room->m_pInstanceRecords[room->m_instanceRecordCount++] = rec;
  }
  return true;
}

bool ReadRoom(const GameFileReader& file, uint32_t offset, uint32_t index, CRoom* room) {
  GameFileCursor e(file, offset, (uint64_t)offset + ENTRY_SIZE);
  const char* name = e.Text();
  const char* caption = e.Text();
  room->m_width = e.S32();
  room->m_height = e.S32();
  room->m_speed = e.S32();
  room->m_persistent = e.U32() != 0;
  room->m_colour = e.U32();
  room->m_showColour = e.U32() != 0;
  const int32_t creationCode = e.S32();
  const uint16_t flags = e.U16();
  e.U16();  // the entry's format version: layers and sequences come with their subsystems
  e.U32();  // legacy backgrounds
  const uint32_t views = e.U32();
  const uint32_t instances = e.U32();
  if (!e.Ok()) return GameFile_Damaged("room %u lies outside the file", index);
  room->m_pName = QXStrDup(name ? name : "");
  room->m_pCaption = caption ? QXStrDup(caption) : nullptr;
  room->m_viewsEnabled = (flags & ROOM_FLAG_VIEWS_ENABLED) != 0;
  room->m_clearWithWindowColour = (flags & ROOM_FLAG_CLEAR_WITH_WINDOW_COLOUR) != 0;
  room->m_clearDisplayBuffer = (flags & ROOM_FLAG_NO_CLEAR_DISPLAY_BUFFER) == 0;
  if (!AddCode(creationCode, &room->m_creationCode, index)) return false;
  return ReadViews(file, views, room, index) && ReadInstances(file, instances, room, index);
}
}  // namespace

bool Room_Load(const GameFileChunk& chunk) {
  const GameFileReader& file = *chunk.file;
  GameFileCursor c = chunk.Cursor();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the room list holds fewer entries than its count");
  Room_DeleteAll();
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t offset = c.U32();
    if (offset == 0) {
      Room_Add(nullptr);
      continue;
    }
    // A damaged room raises its error out of the reader: the record must not leak.
    std::unique_ptr<CRoom> room(new CRoom());
    if (!ReadRoom(file, offset, i, room.get())) return false;
    Room_Add(room.release());
  }
  return true;
}

void Room_RegisterChunkReader() { Chunk_RegisterReader("ROOM", Room_Load); }
