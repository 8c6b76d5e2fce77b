#include "Files/Room/RoomSave.h"

#include <string>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Error.h"
#include "Files/Code/RValue.h"
#include "Files/Room/Room.h"
#include "Platform/MemoryManager.h"

namespace {

void Put(IBuffer* b, int type, double v) {
  RValue r;
  RValue_InitReal(&r, v);
  b->Write(type, &r);
}
void PutS32(IBuffer* b, double v) { Put(b, BUFFER_S32, v); }
void PutF32(IBuffer* b, double v) { Put(b, BUFFER_F32, v); }
void PutU32(IBuffer* b, uint32_t v) { Put(b, BUFFER_U32, v); }
void PutFlag(IBuffer* b, bool v) { PutS32(b, v ? 1 : 0); }

// Reads that stop at the end of the written bytes: once one fails, every later one
// fails too, so a record can be read straight through and checked once.
class Reader {
 public:
  explicit Reader(IBuffer* b) : m_b(b) {}
  bool Ok() const { return m_ok; }
  int Left() const { return m_b->m_usedSize - m_b->m_position; }
  double Number(int type) {
    if (!m_ok) return 0;
    RValue v;
    RValue_InitUndefined(&v);
    if (m_b->Read(type, &v) != 0 || m_b->m_position > m_b->m_usedSize) {
      m_ok = false;
      return 0;
    }
    return RValue_AsReal(&v);
  }
  int32_t S32() { return (int32_t)Number(BUFFER_S32); }
  float F32() { return (float)Number(BUFFER_F32); }
  uint32_t U32() { return (uint32_t)Number(BUFFER_U32); }
  bool Flag() { return S32() != 0; }
  // A new memory-manager text, null for a null or failed read.
  char* Text() {
    if (!m_ok || m_b->m_position >= m_b->m_usedSize) {
      m_ok = false;
      return nullptr;
    }
    const bool isNull = m_b->m_pData[m_b->m_position] == 0x04 && m_b->m_position + 1 < m_b->m_usedSize &&
                        m_b->m_pData[m_b->m_position + 1] == 0;
    char* text = m_b->ReadString();
    if (!text || m_b->m_position > m_b->m_usedSize) {
      m_ok = false;
      MemFree(text);
      return nullptr;
    }
    if (isNull) {
      MemFree(text);
      return nullptr;
    }
    return text;
  }
  // A count of records of at least minBytes each that the bytes left can hold.
  int Count(int minBytes) {
    const int32_t n = S32();
    if (!m_ok || n < 0 || (int64_t)n * minBytes > Left()) {
      m_ok = false;
      return 0;
    }
    return n;
  }

 private:
  IBuffer* m_b;
  bool m_ok = true;
};

void WriteBackground(IBuffer* b, const CRoomBackground& bg) {
  PutFlag(b, bg.visible);
  PutFlag(b, bg.foreground);
  PutS32(b, bg.index);
  PutF32(b, bg.x);
  PutF32(b, bg.y);
  PutFlag(b, bg.htiled);
  PutFlag(b, bg.vtiled);
  PutF32(b, bg.hspeed);
  PutF32(b, bg.vspeed);
  PutF32(b, bg.xscale);
  PutF32(b, bg.yscale);
  PutS32(b, bg.blend);
  PutF32(b, bg.alpha);
}

void ReadBackground(Reader& r, CRoomBackground& bg) {
  bg.visible = r.Flag();
  bg.foreground = r.Flag();
  bg.index = r.S32();
  bg.x = r.F32();
  bg.y = r.F32();
  bg.htiled = r.Flag();
  bg.vtiled = r.Flag();
  bg.hspeed = r.F32();
  bg.vspeed = r.F32();
  bg.xscale = r.F32();
  bg.yscale = r.F32();
  bg.blend = r.S32();
  bg.alpha = r.F32();
}

void WriteView(IBuffer* b, const CRoomView& v) {
  PutFlag(b, v.visible);
  // The view rectangle is stored in whole pixels.
  PutS32(b, (int32_t)v.x);
  PutS32(b, (int32_t)v.y);
  PutS32(b, (int32_t)v.width);
  PutS32(b, (int32_t)v.height);
  PutS32(b, v.portX);
  PutS32(b, v.portY);
  PutS32(b, v.portWidth);
  PutS32(b, v.portHeight);
  PutF32(b, v.angle);
  PutS32(b, v.borderX);
  PutS32(b, v.borderY);
  PutS32(b, v.speedX);
  PutS32(b, v.speedY);
  PutS32(b, v.followObject);
  PutS32(b, v.surfaceId);
  PutS32(b, v.cameraId);
}

void ReadView(Reader& r, CRoomView& v) {
  v.visible = r.Flag();
  v.x = (float)r.S32();
  v.y = (float)r.S32();
  v.width = (float)r.S32();
  v.height = (float)r.S32();
  v.portX = r.S32();
  v.portY = r.S32();
  v.portWidth = r.S32();
  v.portHeight = r.S32();
  v.angle = r.F32();
  v.borderX = r.S32();
  v.borderY = r.S32();
  v.speedX = r.S32();
  v.speedY = r.S32();
  v.followObject = r.S32();
  v.surfaceId = r.S32();
  v.cameraId = r.S32();
}

constexpr int TILE_BYTES = 14 * 4;

void WriteTile(IBuffer* b, const RoomTile& t) {
  PutF32(b, t.x);
  PutF32(b, t.y);
  PutS32(b, t.backgroundIndex);
  PutS32(b, t.sourceX);
  PutS32(b, t.sourceY);
  PutS32(b, t.width);
  PutS32(b, t.height);
  PutF32(b, t.depth);
  PutS32(b, t.id);
  PutF32(b, t.xscale);
  PutF32(b, t.yscale);
  PutS32(b, (int32_t)t.blend);
  PutF32(b, t.alpha);
  PutFlag(b, t.visible);
}

RoomTile ReadTile(Reader& r) {
  RoomTile t;
  t.x = r.F32();
  t.y = r.F32();
  t.backgroundIndex = r.S32();
  t.sourceX = r.S32();
  t.sourceY = r.S32();
  t.width = r.S32();
  t.height = r.S32();
  t.depth = r.F32();
  t.id = r.S32();
  t.xscale = r.F32();
  t.yscale = r.F32();
  t.blend = (uint32_t)r.S32();
  t.alpha = r.F32();
  t.visible = r.Flag();
  return t;
}

}  // namespace

void Room_SerialiseProperties(IBuffer* b, CRoom* room) {
  if (room->m_physicsEnabled) ReportRuntimeError("ERROR: game_save unavailable for rooms using physics");
  b->WriteString(room->m_pCaption);
  PutS32(b, room->m_width);
  PutS32(b, room->m_height);
  PutS32(b, room->m_speed);
  PutFlag(b, room->m_persistent);
  PutU32(b, room->m_colour);
  PutFlag(b, room->m_showColour);
  // Creation code lives in the code table, not as text: it is not carried by a save.
  b->WriteString(nullptr);
  for (const CRoomBackground& bg : room->m_backgrounds) WriteBackground(b, bg);
  PutFlag(b, room->m_viewsEnabled);
  for (const CRoomView& v : room->m_views) WriteView(b, v);
  PutS32(b, room->m_tileCount);
  for (int i = 0; i < room->m_tileCount; ++i) WriteTile(b, room->m_pTiles[i]);
}

bool Room_DeserialiseProperties(CRoom* room, IBuffer* b) {
  Reader r(b);
  MemFree(room->m_pCaption);
  room->m_pCaption = r.Text();
  room->m_width = r.S32();
  room->m_height = r.S32();
  room->m_speed = r.S32();
  room->m_persistent = r.Flag();
  room->m_colour = r.U32();
  room->m_showColour = r.Flag();
  MemFree(r.Text());
  for (CRoomBackground& bg : room->m_backgrounds) ReadBackground(r, bg);
  room->m_viewsEnabled = r.Flag();
  for (CRoomView& v : room->m_views) ReadView(r, v);
  const int n = r.Count(TILE_BYTES);
  if (!r.Ok()) return false;
  room->SetTileCapacity(n);
  room->m_tileCount = 0;
  for (int i = 0; i < n; ++i) {
    const RoomTile t = ReadTile(r);
    if (!r.Ok()) return false;
    room->m_pTiles[room->m_tileCount++] = t;
    room->m_lastTileIndex = room->m_tileCount - 1;
  }
  return r.Ok();
}
