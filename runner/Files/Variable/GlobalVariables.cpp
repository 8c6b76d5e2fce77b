// Getters and setters of the global list of the built-in variable table, and its
// registration in the fixed order that gives every variable its id.
#include "Files/Variable/GlobalVariables.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Files/Code/Array.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Function/Function_Date.h"
#include "Files/Function/Function_String.h"
#include "Files/IO/IO.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/RoomChange.h"
#include "Files/Script/Script.h"
#include "Files/Variable/BuiltinVariables.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "Platform/Utilities.h"
#include "RunnerMain.h"
#include "host/HostDate.h"
#include "host/HostFiles.h"
#include "host/HostProcess.h"

GlobalVariableState::GlobalVariableState() {
  RValue_InitUnset(&captionScore);
  RValue_InitUnset(&captionLives);
  RValue_InitUnset(&captionHealth);
}

bool GlobalVariableState::operator==(const GlobalVariableState& o) const {
  auto same = [](const RValue& a, const RValue& b) { return std::memcmp(&a, &b, sizeof(RValue)) == 0; };
  return score == o.score && lives == o.lives && health == o.health && showScore == o.showScore &&
         showLives == o.showLives && showHealth == o.showHealth && scoreDisplayChosen == o.scoreDisplayChosen &&
         same(captionScore, o.captionScore) && same(captionLives, o.captionLives) &&
         same(captionHealth, o.captionHealth) && cursorSprite == o.cursorSprite && cursorImage == o.cursorImage &&
         fontTexturePageSize == o.fontTexturePageSize && argumentRelative == o.argumentRelative &&
         viewCurrent == o.viewCurrent && fpsReal == o.fpsReal && applicationSurface == o.applicationSurface &&
         audioBusMain == o.audioBusMain;
}

GlobalVariableState g_GlobalVars;

void Variable_ResetGlobals() {
  GlobalVariableState& g = g_GlobalVars;
  Variable_ReleaseGlobals();
  // The captions were released above: the fresh record's unset values replace them.
  g = GlobalVariableState();
  RValue_SetStringCopy(&g.captionHealth, "Health: ");
  g_Room.transitionKind = 0;
}

void Variable_ReleaseGlobals() {
  RValue_Clear(&g_GlobalVars.captionScore);
  RValue_Clear(&g_GlobalVars.captionLives);
  RValue_Clear(&g_GlobalVars.captionHealth);
}

void Variable_ResetGameGlobals() {
  GlobalVariableState& g = g_GlobalVars;
  g.lives = -1;
  g.score = 0;
  g.cursorSprite = -1;
  g.cursorImage = 0;
  g_Room.transitionKind = 0;
}

namespace {
inline bool OutReal(RValue* out, double d) {
  RValue_FreeIfCounted(out);
  RValue_InitReal(out, d);
  return true;
}
inline bool OutUndefined(RValue* out) {
  RValue_FreeIfCounted(out);
  RValue_InitUndefined(out);
  return true;
}
inline bool OutText(RValue* out, const char* text) {
  RValue_SetStringCopy(out, text ? text : "");
  return true;
}
// A shared string, or the empty string while there is none.
inline bool OutShared(RValue* out, const RValue* held) {
  if (RValue_Kind(held) == VALUE_STRING) {
    RValue_Assign(out, held);
  } else {
    RValue_SetStringCopy(out, "");
  }
  return true;
}
// A folder with a separator at its end; an empty folder (the current one) stays empty.
inline bool OutFolder(RValue* out, const char* folder) {
  if (!folder || !*folder) return OutText(out, "");
  Path_AddTrailingSlash(out, folder);
  return true;
}

inline CRoom* Room() { return g_Room.current; }
constexpr int kNoInstance = -4;
// Index 0-7 of a view or background slot; any other index, and no index, is 0.
inline int Slot(int arrayIndex) { return arrayIndex >= 0 && arrayIndex < ROOM_VIEW_COUNT ? arrayIndex : 0; }

// --- script call arguments -----------------------------------------------------------------------

bool ArgumentMissing() {
  ReportRuntimeError("illegal access of argument, argument is not provided to script");
  return false;
}

bool GetArgument(QXObjectBase*, int index, RValue* out) {
  if (index < 0 || index >= g_Call.argumentCount || !g_Call.arguments) return ArgumentMissing();
  RValue_Assign(out, &g_Call.arguments[index]);
  return true;
}

bool SetArgument(QXObjectBase*, int index, RValue* value) {
  if (index < 0 || index > 15) index = 0;
  if (index >= g_Call.argumentCount || !g_Call.arguments) return ArgumentMissing();
  RValue_Assign(&g_Call.arguments[index], value);
  return true;
}

template <int N>
bool GetArgumentN(QXObjectBase* self, int arrayIndex, RValue* out) {
  if (g_Call.argumentCount <= N || !g_Call.arguments) return OutUndefined(out);
  if (arrayIndex == ARRAY_INDEX_NO_INDEX) {
    RValue_Assign(out, &g_Call.arguments[N]);
    return true;
  }
  return RValue_GetProperty(out, &g_Call.arguments[N], self, arrayIndex, false, false);
}

template <int N>
bool SetArgumentN(QXObjectBase* self, int arrayIndex, RValue* value) {
  if (g_Call.argumentCount <= N || !g_Call.arguments) return true;
  RefArray_SetElement(&g_Call.arguments[N], value, self, arrayIndex);
  return true;
}

bool GetArgumentCount(QXObjectBase*, int, RValue* out) { return OutReal(out, g_Call.argumentCount); }
bool GetArgumentRelative(QXObjectBase*, int, RValue* out) { return OutReal(out, g_GlobalVars.argumentRelative); }

// --- constants -----------------------------------------------------------------------------------

bool GetUndefined(QXObjectBase*, int, RValue* out) { return OutUndefined(out); }
bool GetPointerNull(QXObjectBase*, int, RValue* out) {
  RValue_FreeIfCounted(out);
  RValue_InitPointer(out, nullptr);
  return true;
}
bool GetPointerInvalid(QXObjectBase*, int, RValue* out) {
  RValue_FreeIfCounted(out);
  RValue_InitPointer(out, (void*)~(uintptr_t)0);
  return true;
}
bool GetNaN(QXObjectBase*, int, RValue* out) { return OutReal(out, std::numeric_limits<double>::quiet_NaN()); }
bool GetInfinity(QXObjectBase*, int, RValue* out) { return OutReal(out, std::numeric_limits<double>::infinity()); }
bool GetZero(QXObjectBase*, int, RValue* out) { return OutReal(out, 0); }
bool SetNothing(QXObjectBase*, int, RValue*) { return true; }

// --- game, folders and header --------------------------------------------------------------------

bool GetDebugMode(QXObjectBase*, int, RValue* out) {
  const uint8_t* header = g_GameFile.header;
  return OutReal(out, header && g_GameFile.headerSize >= 4 && (header[0] & 1) == 0 ? 1 : 0);
}
bool GetGameId(QXObjectBase*, int, RValue* out) { return OutReal(out, g_GameFile.gameId); }
bool GetGameProjectName(QXObjectBase*, int, RValue* out) { return OutText(out, g_GameFile.gameName); }
bool GetGameDisplayName(QXObjectBase*, int, RValue* out) {
  return OutText(out, g_GameFile.caption ? g_GameFile.caption : "Made with Kettleworks");
}
bool GetGameSaveId(QXObjectBase*, int, RValue* out) { return OutText(out, GetSavePrePend()); }
bool GetWorkingDirectory(QXObjectBase*, int, RValue* out) { return OutFolder(out, g_GameFile.workingFolder); }
bool GetProgramDirectory(QXObjectBase*, int, RValue* out) { return OutFolder(out, Host_ProgramFolder()); }
bool GetTempDirectory(QXObjectBase*, int, RValue* out) {
  const char* folder = Host_GetEnv("TMPDIR");
  if (!folder) folder = Host_GetEnv("TMP");
  if (!folder) folder = Host_GetEnv("TEMP");
  return OutFolder(out, folder ? folder : "/tmp");
}

// --- room and instances --------------------------------------------------------------------------

bool GetRoom(QXObjectBase*, int, RValue* out) { return OutReal(out, g_Room.currentIndex); }
bool SetRoom(QXObjectBase*, int, RValue* value) {
  Room_RequestGoto(Real_RoundNearestInt32(BuiltinValue_RawReal(value)));
  return true;
}
bool GetRoomFirst(QXObjectBase*, int, RValue* out) { return OutReal(out, Room_First()); }
bool GetRoomLast(QXObjectBase*, int, RValue* out) { return OutReal(out, Room_Last()); }

bool GetTransitionKind(QXObjectBase*, int, RValue* out) { return OutReal(out, g_Room.transitionKind); }
bool SetTransitionKind(QXObjectBase*, int, RValue* value) {
  g_Room.transitionKind = Real_RoundNearestInt32(BuiltinValue_RawReal(value));
  Console_DebugPrintf(
      "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
  g_Room.transitionKind = 0;
  return true;
}

bool GetRoomWidth(QXObjectBase*, int, RValue* out) { return OutReal(out, Room() ? Room()->m_width : -1); }
bool SetRoomWidth(QXObjectBase*, int, RValue* value) {
  const int32_t v = BuiltinValue_IntNearest(value);
  if (Room()) Room()->m_width = v;
  return true;
}
bool GetRoomHeight(QXObjectBase*, int, RValue* out) { return OutReal(out, Room() ? Room()->m_height : -1); }
bool SetRoomHeight(QXObjectBase*, int, RValue* value) {
  const int32_t v = BuiltinValue_IntNearest(value);
  if (Room()) Room()->m_height = v;
  return true;
}
bool GetRoomCaption(QXObjectBase*, int, RValue* out) {
  return OutText(out, Room() && Room()->m_pCaption ? Room()->m_pCaption : "");
}
bool SetRoomCaption(QXObjectBase*, int, RValue* value) {
  CRoom* room = Room();
  if (!room) return true;
  MemFree(room->m_pCaption);
  room->m_pCaption = RValue_Kind(value) == VALUE_STRING ? QXStrDup(RefString_Text(value->pRefString)) : nullptr;
  return true;
}
bool GetRoomSpeed(QXObjectBase*, int, RValue* out) { return OutReal(out, FrameTimer_GetSpeed(&g_FrameLoop.timer)); }
bool SetRoomSpeed(QXObjectBase*, int, RValue* value) {
  const double v = BuiltinValue_Real(value);
  if (Real_RoundNearestInt32(v) <= 0) {
    ReportRuntimeError("Trying to set the room speed to a value <= 0.");
    return false;
  }
  if (g_GameFile.modernRuntime) {
    FrameTimer_SetSpeed(&g_FrameLoop.timer, v);
  } else if (Room()) {
    Room()->m_speed = Real_TruncInt32(v);
  }
  return true;
}
bool GetRoomPersistent(QXObjectBase*, int, RValue* out) { return OutReal(out, Room() ? Room()->m_persistent : -1); }
bool SetRoomPersistent(QXObjectBase*, int, RValue* value) {
  const bool v = BuiltinValue_FlagRounded(value);
  if (Room()) Room()->m_persistent = v;
  return true;
}

bool GetInstanceCount(QXObjectBase*, int, RValue* out) { return OutReal(out, Room() ? Room()->m_active.count : -1); }
bool GetInstanceId(QXObjectBase*, int arrayIndex, RValue* out) {
  CRoom* room = Room();
  if (!room || arrayIndex < 0 || arrayIndex >= room->m_active.count) return OutReal(out, kNoInstance);
  CInstance* inst = room->m_active.head;
  for (int i = 0; i < arrayIndex && inst; ++i) inst = inst->m_pRoomNext;
  return OutReal(out, inst ? inst->id : kNoInstance);
}

// --- views -----------------------------------------------------------------------------------------

bool GetViewEnabled(QXObjectBase*, int, RValue* out) { return OutReal(out, Room() ? Room()->m_viewsEnabled : -1); }
bool SetViewEnabled(QXObjectBase*, int, RValue* value) {
  const bool v = BuiltinValue_FlagRounded(value);
  if (Room()) Room()->m_viewsEnabled = v;
  return true;
}
bool GetViewCurrent(QXObjectBase*, int, RValue* out) { return OutReal(out, Room() ? g_GlobalVars.viewCurrent : -1); }

template <typename T, T CRoomView::*F>
bool GetView(QXObjectBase*, int arrayIndex, RValue* out) {
  return OutReal(out, Room() ? (double)(Room()->m_views[Slot(arrayIndex)].*F) : -1);
}
template <bool CRoomView::*F>
bool SetViewFlag(QXObjectBase*, int arrayIndex, RValue* value) {
  const bool v = BuiltinValue_FlagRounded(value);
  if (Room()) Room()->m_views[Slot(arrayIndex)].*F = v;
  return true;
}
// The view rectangle and port setters mark the view settings changed, with or without
// a room.
template <float CRoomView::*F, bool MarkChanged = false>
bool SetViewFloat(QXObjectBase*, int arrayIndex, RValue* value) {
  const float v = BuiltinValue_Float(value);
  if (Room()) Room()->m_views[Slot(arrayIndex)].*F = v;
  if (MarkChanged) Views_MarkChanged();
  return true;
}
template <int32_t CRoomView::*F, bool MarkChanged = false>
bool SetViewInt(QXObjectBase*, int arrayIndex, RValue* value) {
  const int32_t v = BuiltinValue_IntNearest(value);
  if (Room()) Room()->m_views[Slot(arrayIndex)].*F = v;
  if (MarkChanged) Views_MarkChanged();
  return true;
}
bool GetViewCamera(QXObjectBase*, int arrayIndex, RValue* out) {
  return OutReal(out, Room() ? Room()->m_views[Slot(arrayIndex)].cameraId : 0);
}

// --- legacy backgrounds ------------------------------------------------------------------------------

bool GetBackgroundColour(QXObjectBase*, int, RValue* out) { return OutReal(out, Room() ? Room()->m_colour : -1); }
bool SetBackgroundColour(QXObjectBase*, int, RValue* value) {
  const int32_t v = BuiltinValue_IntNearest(value);
  if (Room()) Room()->m_colour = (uint32_t)v;
  return true;
}
bool GetBackgroundShowColour(QXObjectBase*, int, RValue* out) {
  return OutReal(out, Room() ? Room()->m_showColour : -1);
}
bool SetBackgroundShowColour(QXObjectBase*, int, RValue* value) {
  const bool v = BuiltinValue_FlagRounded(value);
  if (Room()) Room()->m_showColour = v;
  return true;
}

template <typename T, T CRoomBackground::*F>
bool GetBackground(QXObjectBase*, int arrayIndex, RValue* out) {
  return OutReal(out, Room() ? (double)(Room()->m_backgrounds[Slot(arrayIndex)].*F) : -1);
}
template <bool CRoomBackground::*F>
bool SetBackgroundFlag(QXObjectBase*, int arrayIndex, RValue* value) {
  const bool v = BuiltinValue_FlagRounded(value);
  if (Room()) Room()->m_backgrounds[Slot(arrayIndex)].*F = v;
  return true;
}
template <float CRoomBackground::*F>
bool SetBackgroundFloat(QXObjectBase*, int arrayIndex, RValue* value) {
  const float v = BuiltinValue_Float(value);
  if (Room()) Room()->m_backgrounds[Slot(arrayIndex)].*F = v;
  return true;
}
template <int32_t CRoomBackground::*F>
bool SetBackgroundInt(QXObjectBase*, int arrayIndex, RValue* value) {
  const int32_t v = BuiltinValue_IntNearest(value);
  if (Room()) Room()->m_backgrounds[Slot(arrayIndex)].*F = v;
  return true;
}
// The size of the background a slot names; 0 until backgrounds exist.
bool GetBackgroundWidth(QXObjectBase*, int, RValue* out) { return OutReal(out, Room() ? 0 : -1); }
bool GetBackgroundHeight(QXObjectBase*, int, RValue* out) { return OutReal(out, Room() ? 0 : -1); }

// --- score, lives, health and the legacy display -----------------------------------------------------

bool GetScore(QXObjectBase*, int, RValue* out) { return OutReal(out, g_GlobalVars.score); }
bool SetScore(QXObjectBase*, int, RValue* value) {
  g_GlobalVars.score = BuiltinValue_IntNearest(value);
  return true;
}
bool GetLives(QXObjectBase*, int, RValue* out) { return OutReal(out, g_GlobalVars.lives); }
bool SetLives(QXObjectBase*, int, RValue* value) {
  const int32_t old = g_GlobalVars.lives;
  g_GlobalVars.lives = BuiltinValue_IntNearest(value);
  if (old > 0 && g_GlobalVars.lives <= 0) Perform_Event_All(EVENT_OTHER, 6);
  return true;
}
bool GetHealth(QXObjectBase*, int, RValue* out) { return OutReal(out, g_GlobalVars.health); }
bool SetHealth(QXObjectBase*, int, RValue* value) {
  const double old = g_GlobalVars.health;
  g_GlobalVars.health = BuiltinValue_Real(value);
  if (old > 0 && g_GlobalVars.health <= 0) Perform_Event_All(EVENT_OTHER, 9);
  return true;
}

template <bool GlobalVariableState::*F>
bool GetShow(QXObjectBase*, int, RValue* out) {
  return OutReal(out, g_GlobalVars.*F ? 1 : 0);
}
template <bool GlobalVariableState::*F>
bool SetShow(QXObjectBase*, int, RValue* value) {
  g_GlobalVars.*F = BuiltinValue_FlagRounded(value);
  if (F == &GlobalVariableState::showScore) g_GlobalVars.scoreDisplayChosen = true;
  return true;
}
template <RValue GlobalVariableState::*F>
bool GetCaption(QXObjectBase*, int, RValue* out) {
  return OutShared(out, &(g_GlobalVars.*F));
}
template <RValue GlobalVariableState::*F>
bool SetCaption(QXObjectBase*, int, RValue* value) {
  if (RValue_Kind(value) == VALUE_STRING) RValue_Assign(&(g_GlobalVars.*F), value);
  return true;
}
bool GetCursorSprite(QXObjectBase*, int, RValue* out) { return OutReal(out, g_GlobalVars.cursorSprite); }
bool SetCursorSprite(QXObjectBase*, int, RValue* value) {
  g_GlobalVars.cursorSprite = BuiltinValue_IntNearest(value);
  return true;
}

// --- input ---------------------------------------------------------------------------------------------

bool GetMouseX(QXObjectBase*, int, RValue* out) { return OutReal(out, IO_Mouse_X(0)); }
bool GetMouseY(QXObjectBase*, int, RValue* out) { return OutReal(out, IO_Mouse_Y(0)); }
bool GetMouseButton(QXObjectBase*, int, RValue* out) { return OutReal(out, IO_Mouse_GetButton(0)); }
bool SetMouseButton(QXObjectBase*, int, RValue* value) {
  IO_Mouse_SetButton(BuiltinValue_IntNearest(value), 0);
  return true;
}
bool GetMouseLastButton(QXObjectBase*, int, RValue* out) { return OutReal(out, IO_Mouse_GetLastButton(0)); }
bool SetMouseLastButton(QXObjectBase*, int, RValue* value) {
  IO_Mouse_SetLastButton(BuiltinValue_IntNearest(value), 0);
  return true;
}
bool GetKeyboardKey(QXObjectBase*, int, RValue* out) { return OutReal(out, IO_GetKeyboardKey()); }
bool SetKeyboardKey(QXObjectBase*, int, RValue* value) {
  IO_SetKeyboardKey(BuiltinValue_IntNearest(value));
  return true;
}
bool GetKeyboardLastKey(QXObjectBase*, int, RValue* out) { return OutReal(out, IO_GetLastKey()); }
bool SetKeyboardLastKey(QXObjectBase*, int, RValue* value) {
  IO_SetLastKey(BuiltinValue_IntNearest(value));
  return true;
}
bool GetKeyboardLastChar(QXObjectBase*, int, RValue* out) {
  char text[5] = {};
  const int c = IO_Keyboard_GetLastChar();
  if (c != 0) {
    char* cursor = text;
    UTF8_PutChar(&cursor, (uint32_t)c & 0x1FFFFF);
    *cursor = 0;
  }
  return OutText(out, text);
}
bool SetKeyboardLastChar(QXObjectBase*, int, RValue* value) {
  if (RValue_Kind(value) == VALUE_STRING) IO_Keyboard_SetLastChar((int8_t)RefString_Text(value->pRefString)[0]);
  return true;
}
bool GetKeyboardString(QXObjectBase*, int, RValue* out) { return OutText(out, IO_GetKeyboardString()); }
bool SetKeyboardString(QXObjectBase*, int, RValue* value) {
  IO_SetKeyboardString(RValue_Kind(value) == VALUE_STRING ? RefString_Text(value->pRefString) : nullptr);
  return true;
}

// --- clocks, dates and frame statistics ------------------------------------------------------------------

bool GetCurrentTime(QXObjectBase*, int, RValue* out) { return OutReal(out, (double)(Timing_Time() / 1000)); }

template <int HostDateFields::*F>
bool GetCurrentField(QXObjectBase*, int, RValue* out) {
  HostDateFields f{};
  if (!Date_SplitNow(&f)) return OutReal(out, 0);
  return OutReal(out, f.*F);
}

bool GetFps(QXObjectBase*, int, RValue* out) { return OutReal(out, g_FrameLoop.fps); }
bool GetFpsReal(QXObjectBase*, int, RValue* out) { return OutReal(out, g_GlobalVars.fpsReal); }

// --- events, errors and other runner objects ---------------------------------------------------------

bool GetEventType(QXObjectBase*, int, RValue* out) { return OutReal(out, g_Error.eventType); }
bool GetEventNumber(QXObjectBase*, int, RValue* out) { return OutReal(out, g_Error.eventSubtype); }
bool GetEventObject(QXObjectBase*, int, RValue* out) { return OutReal(out, g_Error.eventObjectIndex); }
bool GetErrorOccurred(QXObjectBase*, int, RValue* out) { return OutReal(out, g_Error.occurred ? 1 : 0); }
bool SetErrorOccurred(QXObjectBase*, int, RValue* value) {
  g_Error.occurred = BuiltinValue_RawReal(value) >= 0.5;
  return true;
}
bool GetErrorLast(QXObjectBase*, int, RValue* out) { return OutText(out, Error_GetLastText()); }
bool SetErrorLast(QXObjectBase*, int, RValue* value) {
  if (RValue_Kind(value) == VALUE_STRING) Error_SetLastText(RefString_Text(value->pRefString));
  return true;
}
bool GetApplicationSurface(QXObjectBase*, int, RValue* out) { return OutReal(out, g_GlobalVars.applicationSurface); }
bool GetFontTexturePageSize(QXObjectBase*, int, RValue* out) {
  RValue_FreeIfCounted(out);
  RValue_InitInt64(out, g_GlobalVars.fontTexturePageSize);
  return true;
}
bool SetFontTexturePageSize(QXObjectBase*, int, RValue* value) {
  g_GlobalVars.fontTexturePageSize = BuiltinValue_Int32Arg(value);
  return true;
}
bool GetAudioBusMain(QXObjectBase*, int, RValue* out) {
  if (!g_GlobalVars.audioBusMain) return OutUndefined(out);
  RValue_SetObject(out, g_GlobalVars.audioBusMain);
  return true;
}

struct GlobalEntry {
  const char* name;
  TGetVarRoutine getter;
  TSetVarRoutine setter;
};

#define KW_ARG(n) {"argument" #n, GetArgumentN<n>, SetArgumentN<n>}
const GlobalEntry kGlobals[] = {
    {"argument_relative", GetArgumentRelative, nullptr},
    {"argument", GetArgument, SetArgument},
    KW_ARG(0), KW_ARG(1), KW_ARG(2), KW_ARG(3), KW_ARG(4), KW_ARG(5), KW_ARG(6), KW_ARG(7), KW_ARG(8), KW_ARG(9),
    KW_ARG(10), KW_ARG(11), KW_ARG(12), KW_ARG(13), KW_ARG(14), KW_ARG(15),
    {"argument_count", GetArgumentCount, nullptr},
    {"debug_mode", GetDebugMode, nullptr},
    {"pointer_invalid", GetPointerInvalid, nullptr},
    {"pointer_null", GetPointerNull, nullptr},
    {"undefined", GetUndefined, nullptr},
    {"NaN", GetNaN, nullptr},
    {"infinity", GetInfinity, nullptr},
    {"room", GetRoom, SetRoom},
    {"room_first", GetRoomFirst, nullptr},
    {"room_last", GetRoomLast, nullptr},
    {"transition_kind", GetTransitionKind, SetTransitionKind},
    {"transition_steps", GetZero, SetNothing},
    {"score", GetScore, SetScore},
    {"lives", GetLives, SetLives},
    {"health", GetHealth, SetHealth},
    {"game_id", GetGameId, nullptr},
    {"game_display_name", GetGameDisplayName, nullptr},
    {"game_project_name", GetGameProjectName, nullptr},
    {"game_save_id", GetGameSaveId, nullptr},
    {"working_directory", GetWorkingDirectory, nullptr},
    {"temp_directory", GetTempDirectory, nullptr},
    {"program_directory", GetProgramDirectory, nullptr},
    {"instance_count", GetInstanceCount, nullptr},
    {"instance_id", GetInstanceId, nullptr},
    {"room_width", GetRoomWidth, SetRoomWidth},
    {"room_height", GetRoomHeight, SetRoomHeight},
    {"room_caption", GetRoomCaption, SetRoomCaption},
    {"room_speed", GetRoomSpeed, SetRoomSpeed},
    {"room_persistent", GetRoomPersistent, SetRoomPersistent},
    {"background_color", GetBackgroundColour, SetBackgroundColour},
    {"background_showcolor", GetBackgroundShowColour, SetBackgroundShowColour},
    {"background_colour", GetBackgroundColour, SetBackgroundColour},
    {"background_showcolour", GetBackgroundShowColour, SetBackgroundShowColour},
    {"background_visible", GetBackground<bool, &CRoomBackground::visible>, SetBackgroundFlag<&CRoomBackground::visible>},
    {"background_foreground", GetBackground<bool, &CRoomBackground::foreground>,
     SetBackgroundFlag<&CRoomBackground::foreground>},
    {"background_index", GetBackground<int32_t, &CRoomBackground::index>, SetBackgroundInt<&CRoomBackground::index>},
    {"background_x", GetBackground<float, &CRoomBackground::x>, SetBackgroundFloat<&CRoomBackground::x>},
    {"background_y", GetBackground<float, &CRoomBackground::y>, SetBackgroundFloat<&CRoomBackground::y>},
    {"background_width", GetBackgroundWidth, nullptr},
    {"background_height", GetBackgroundHeight, nullptr},
    {"background_htiled", GetBackground<bool, &CRoomBackground::htiled>, SetBackgroundFlag<&CRoomBackground::htiled>},
    {"background_vtiled", GetBackground<bool, &CRoomBackground::vtiled>, SetBackgroundFlag<&CRoomBackground::vtiled>},
    {"background_xscale", GetBackground<float, &CRoomBackground::xscale>, SetBackgroundFloat<&CRoomBackground::xscale>},
    {"background_yscale", GetBackground<float, &CRoomBackground::yscale>, SetBackgroundFloat<&CRoomBackground::yscale>},
    {"background_hspeed", GetBackground<float, &CRoomBackground::hspeed>, SetBackgroundFloat<&CRoomBackground::hspeed>},
    {"background_vspeed", GetBackground<float, &CRoomBackground::vspeed>, SetBackgroundFloat<&CRoomBackground::vspeed>},
    {"background_blend", GetBackground<int32_t, &CRoomBackground::blend>, SetBackgroundInt<&CRoomBackground::blend>},
    {"background_alpha", GetBackground<float, &CRoomBackground::alpha>, SetBackgroundFloat<&CRoomBackground::alpha>},
    {"view_enabled", GetViewEnabled, SetViewEnabled},
    {"view_current", GetViewCurrent, nullptr},
    {"view_visible", GetView<bool, &CRoomView::visible>, SetViewFlag<&CRoomView::visible>},
    {"view_xview", GetView<float, &CRoomView::x>, SetViewFloat<&CRoomView::x, true>},
    {"view_yview", GetView<float, &CRoomView::y>, SetViewFloat<&CRoomView::y, true>},
    {"view_wview", GetView<float, &CRoomView::width>, SetViewFloat<&CRoomView::width, true>},
    {"view_hview", GetView<float, &CRoomView::height>, SetViewFloat<&CRoomView::height, true>},
    {"view_xport", GetView<int32_t, &CRoomView::portX>, SetViewInt<&CRoomView::portX, true>},
    {"view_yport", GetView<int32_t, &CRoomView::portY>, SetViewInt<&CRoomView::portY, true>},
    {"view_wport", GetView<int32_t, &CRoomView::portWidth>, SetViewInt<&CRoomView::portWidth, true>},
    {"view_hport", GetView<int32_t, &CRoomView::portHeight>, SetViewInt<&CRoomView::portHeight, true>},
    {"view_angle", GetView<float, &CRoomView::angle>, SetViewFloat<&CRoomView::angle>},
    {"view_hborder", GetView<int32_t, &CRoomView::borderX>, SetViewInt<&CRoomView::borderX>},
    {"view_vborder", GetView<int32_t, &CRoomView::borderY>, SetViewInt<&CRoomView::borderY>},
    {"view_hspeed", GetView<int32_t, &CRoomView::speedX>, SetViewInt<&CRoomView::speedX>},
    {"view_vspeed", GetView<int32_t, &CRoomView::speedY>, SetViewInt<&CRoomView::speedY>},
    {"view_object", GetView<int32_t, &CRoomView::followObject>, SetViewInt<&CRoomView::followObject>},
    {"view_surface_id", GetView<int32_t, &CRoomView::surfaceId>, SetViewInt<&CRoomView::surfaceId>},
    {"view_camera", GetViewCamera, SetViewInt<&CRoomView::cameraId>},
    {"mouse_x", GetMouseX, nullptr},
    {"mouse_y", GetMouseY, nullptr},
    {"mouse_button", GetMouseButton, SetMouseButton},
    {"mouse_lastbutton", GetMouseLastButton, SetMouseLastButton},
    {"keyboard_key", GetKeyboardKey, SetKeyboardKey},
    {"keyboard_lastkey", GetKeyboardLastKey, SetKeyboardLastKey},
    {"keyboard_lastchar", GetKeyboardLastChar, SetKeyboardLastChar},
    {"keyboard_string", GetKeyboardString, SetKeyboardString},
    {"cursor_sprite", GetCursorSprite, SetCursorSprite},
    {"show_score", GetShow<&GlobalVariableState::showScore>, SetShow<&GlobalVariableState::showScore>},
    {"show_lives", GetShow<&GlobalVariableState::showLives>, SetShow<&GlobalVariableState::showLives>},
    {"show_health", GetShow<&GlobalVariableState::showHealth>, SetShow<&GlobalVariableState::showHealth>},
    {"caption_score", GetCaption<&GlobalVariableState::captionScore>, SetCaption<&GlobalVariableState::captionScore>},
    {"caption_lives", GetCaption<&GlobalVariableState::captionLives>, SetCaption<&GlobalVariableState::captionLives>},
    {"caption_health", GetCaption<&GlobalVariableState::captionHealth>,
     SetCaption<&GlobalVariableState::captionHealth>},
    {"fps", GetFps, nullptr},
    {"fps_real", GetFpsReal, nullptr},
    {"current_time", GetCurrentTime, nullptr},
    {"current_year", GetCurrentField<&HostDateFields::year>, nullptr},
    {"current_month", GetCurrentField<&HostDateFields::month>, nullptr},
    {"current_day", GetCurrentField<&HostDateFields::day>, nullptr},
    {"current_weekday", GetCurrentField<&HostDateFields::weekday>, nullptr},
    {"current_hour", GetCurrentField<&HostDateFields::hour>, nullptr},
    {"current_minute", GetCurrentField<&HostDateFields::minute>, nullptr},
    {"current_second", GetCurrentField<&HostDateFields::second>, nullptr},
    {"event_type", GetEventType, nullptr},
    {"event_number", GetEventNumber, nullptr},
    {"event_object", GetEventObject, nullptr},
    {"event_action", GetZero, nullptr},
    {"error_occurred", GetErrorOccurred, SetErrorOccurred},
    {"error_last", GetErrorLast, SetErrorLast},
    {"application_surface", GetApplicationSurface, nullptr},
    {"font_texture_page_size", GetFontTexturePageSize, SetFontTexturePageSize},
    {"audio_bus_main", GetAudioBusMain, nullptr},
};
#undef KW_ARG
static_assert(sizeof(kGlobals) / sizeof(kGlobals[0]) == VARIABLE_GLOBAL_BUILTIN_COUNT, "the global list");
}  // namespace

void Variable_RegisterGlobalBuiltIns() {
  for (const GlobalEntry& e : kGlobals) Variable_RegisterBuiltIn(e.name, e.getter, e.setter, e.setter != nullptr);
}
