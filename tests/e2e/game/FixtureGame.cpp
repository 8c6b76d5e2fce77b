// The fixture game's compiled units and their registration before main.
#include "tests/e2e/game/FixtureGame.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Font/Font.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameBody.h"
#include "Files/Run/RoomChange.h"
#include "Platform/MemoryManager.h"

namespace {
CInstance* AsInstance(QXObjectBase* self) {
  return self && self->m_kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

const char* ObjectName(CInstance* inst) { return inst ? Object_GetName(inst->object_index) : "?"; }
int IdOf(CInstance* inst) { return inst ? inst->id : -1; }
const char* RoomName() { return g_Room.current && g_Room.current->m_pName ? g_Room.current->m_pName : "?"; }

// What game_end does: the exit code, then the game-end request.
void EndTheGame(int code) {
  g_ProcessExitCode = code;
  if (g_Room.gameEnding) return;
  Game_End();
  Console_ReleasePrintf("###game_end###%d\n", code);
}

// Steps taken in the current room, per instance. A frame number that went back means
// a new game (a restart in the same process): the counts start over.
int CountStep(CInstance* inst) {
  static std::map<int, std::pair<int, int>> steps;
  static int32_t lastFrame = -1;
  if (g_FrameBody.frameNumber < lastFrame) steps.clear();
  lastFrame = g_FrameBody.frameNumber;
  auto& s = steps[IdOf(inst)];
  if (s.first != g_Room.currentIndex) s = {g_Room.currentIndex, 0};
  return ++s.second;
}

#define FIXTURE_EVENT(fn, label)                                                        \
  void fn(QXObjectBase* self, QXObjectBase*) {                                          \
    KTSFrame frame("kts_Fixture_" #fn, 0, self);                                        \
    CInstance* inst = AsInstance(self);                                                 \
    Console_ReleasePrintf("[fixture] " label " %s %d\n", ObjectName(inst), IdOf(inst)); \
  }

FIXTURE_EVENT(LogPreCreate, "PreCreate")
FIXTURE_EVENT(LogCreate, "Create")
FIXTURE_EVENT(LogGameStart, "GameStart")
FIXTURE_EVENT(LogGameEnd, "GameEnd")
FIXTURE_EVENT(LogCleanUp, "CleanUp")

void LogRoomStart(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Fixture_LogRoomStart", 0, self);
  CInstance* inst = AsInstance(self);
  Console_ReleasePrintf("[fixture] RoomStart %s %d %s\n", ObjectName(inst), IdOf(inst), RoomName());
}

void LogRoomEnd(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Fixture_LogRoomEnd", 0, self);
  CInstance* inst = AsInstance(self);
  Console_ReleasePrintf("[fixture] RoomEnd %s %d %s\n", ObjectName(inst), IdOf(inst), RoomName());
}

void RoomCreation(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Fixture_RoomCreation", 0, self);
  Console_ReleasePrintf("[fixture] RoomCreation %s type=%d number=%d object=%d\n", RoomName(), g_Error.eventType,
                        g_Error.eventSubtype, g_Error.eventObjectIndex);
}

void InstanceCreation(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Fixture_InstanceCreation", 0, self);
  Console_ReleasePrintf("[fixture] InstanceCreation %d\n", IdOf(AsInstance(self)));
}

void NextRoomAfter3(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Fixture_NextRoomAfter3", 0, self);
  CInstance* inst = AsInstance(self);
  const int n = CountStep(inst);
  Console_ReleasePrintf("[fixture] Step %s %d %s %d\n", ObjectName(inst), IdOf(inst), RoomName(), n);
  if (n == 3) Room_RequestNext();
}

void EndGameAfter3(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Fixture_EndGameAfter3", 0, self);
  CInstance* inst = AsInstance(self);
  const int n = CountStep(inst);
  Console_ReleasePrintf("[fixture] Step %s %d %s %d\n", ObjectName(inst), IdOf(inst), RoomName(), n);
  if (n == 3) EndTheGame(FIXTURE_END_CODE);
}

void Crash(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Fixture_Crash", 12, self);
  std::raise(SIGSEGV);
}

// The play game: the room's colour brightens and darkens over two seconds.
void PlayStep(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Fixture_PlayStep", 0, self);
  CRoom* room = g_Room.current;
  if (!room) return;
  static std::map<int, uint32_t> base;
  auto it = base.find(g_Room.currentIndex);
  if (it == base.end()) it = base.emplace(g_Room.currentIndex, room->m_colour).first;
  const int phase = g_FrameBody.frameNumber % 120;
  const int level = phase < 60 ? 64 + phase * 3 : 64 + (120 - phase) * 3;  // 64..244
  uint32_t c = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t component = (it->second >> shift) & 0xFF;
    c |= ((component * (uint32_t)level / 255u) & 0xFF) << shift;
  }
  room->m_colour = c;
}

void PlayNextRoom(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Fixture_PlayNextRoom", 0, self);
  const int next = Room_Next(g_Room.currentIndex);
  Console_ReleasePrintf("[fixture] next room\n");
  Room_RequestGoto(next >= 0 ? next : Room_First());
}

void PlayEnd(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Fixture_PlayEnd", 0, self);
  EndTheGame(0);
}

void RuntimeError(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Fixture_RuntimeError", 4, self);
  CInstance* inst = AsInstance(self);
  Console_ReleasePrintf("[fixture] Step %s %d %s %d\n", ObjectName(inst), IdOf(inst), RoomName(), CountStep(inst));
  ReportRuntimeError("fixture failure");
}

// The play game's moving instance: right along the room, back in at the left.
void PlayMove(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Fixture_PlayMove", 0, self);
  CInstance* inst = AsInstance(self);
  if (!inst || !g_Room.current) return;
  inst->x += 3;
  if (inst->x > float(g_Room.current->m_width) + 16) inst->x = -16;
  inst->m_instFlags |= INSTFLAG_BBOX_DIRTY;
}

void PlayGUI(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Fixture_PlayGUI", 0, self);
  const int font = Font_FindByName("fnt_fixture");
  if (font < 0) return;
  Font_SetCurrent(font);
  Draw_SetColour(0xFFFFFF);
  Draw_SetAlpha(1);
  GR_Draw_Text(8, 8, "FIXTURE", -1, -1);
}

void PlayCapture(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Fixture_PlayCapture", 0, self);
  const char* path = std::getenv("KW_FIXTURE_CAPTURE");
  if (!path || g_FrameBody.frameNumber != FIXTURE_CAPTURE_FRAME) return;
  GR_Vertex_Flush();
  const int w = g_Display.backBufferWidth, h = g_Display.backBufferHeight;
  int format = 0;
  uint8_t* pixels = GR_Read_BackBuffer_Rect(0, 0, w, h, &format);
  int size = 0;
  uint8_t* png = pixels ? TextureImage_EncodePNG(pixels, w, h, &size) : nullptr;
  FILE* f = png ? std::fopen(path, "wb") : nullptr;
  if (f) {
    std::fwrite(png, 1, size_t(size), f);
    std::fclose(f);
  }
  Console_ReleasePrintf("[fixture] Capture %s\n", f ? "written" : "failed");
  MemFree(png);
  MemFree(pixels);
  EndTheGame(0);
}

struct Unit {
  const char* name;
  PFUNC_KTS_EVENT fn;
};
constexpr Unit kUnits[FIXTURE_CODE_COUNT] = {
    {"kts_Fixture_LogPreCreate", LogPreCreate},
    {"kts_Fixture_LogCreate", LogCreate},
    {"kts_Fixture_LogGameStart", LogGameStart},
    {"kts_Fixture_LogRoomStart", LogRoomStart},
    {"kts_Fixture_LogRoomEnd", LogRoomEnd},
    {"kts_Fixture_LogGameEnd", LogGameEnd},
    {"kts_Fixture_LogCleanUp", LogCleanUp},
    {"kts_Fixture_RoomCreation", RoomCreation},
    {"kts_Fixture_InstanceCreation", InstanceCreation},
    {"kts_Fixture_NextRoomAfter3", NextRoomAfter3},
    {"kts_Fixture_EndGameAfter3", EndGameAfter3},
    {"kts_Fixture_Crash", Crash},
    {"kts_Fixture_PlayStep", PlayStep},
    {"kts_Fixture_PlayNextRoom", PlayNextRoom},
    {"kts_Fixture_PlayEnd", PlayEnd},
    {"kts_Fixture_RuntimeError", RuntimeError},
    {"kts_Fixture_PlayMove", PlayMove},
    {"kts_Fixture_PlayGUI", PlayGUI},
    {"kts_Fixture_PlayCapture", PlayCapture},
};

// Compiled game code registers its units before main, as the game's own will.
[[maybe_unused]] const bool s_registered = [] {
  for (int i = 0; i < FIXTURE_CODE_COUNT; ++i) {
    if (CodeLink_Register(kUnits[i].name, kUnits[i].fn) != i) std::abort();
  }
  return true;
}();
}  // namespace
