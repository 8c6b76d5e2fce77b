// Room and game change requests: the operations behind room_goto and its kin,
// game_restart and game_end.
#include "Files/Run/RoomChange.h"

#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Debug/Debugger.h"
#include "Files/Room/Room.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/GameFile.h"


namespace {
// A failed change ends the game; the request is set before the error is raised so
// that a script catching the error cannot keep the game running in a bad state.
void FailChange(const char* message) {
  g_Room.changeRequest = ROOM_CHANGE_ABORT;
  ReportRuntimeErrorText(message);
}
}  // namespace

void Room_RequestGoto(int room) {
  if (g_Room.changeRequest == ROOM_CHANGE_ABORT || g_Room.changeRequest == ROOM_CHANGE_END_GAME) {
    Console_DebugPrintf("Unable to change room when exiting the game\n");
    return;
  }
  g_Room.transitionKind = 0;
  g_Room.changeRequest = room;
  if (!Room_Exists(room)) {
    g_Room.changeRequest = ROOM_CHANGE_ABORT;
    ReportRuntimeError("Unexisting room number: %d", room);
  }
}

void Room_RequestNext() {
  if (g_Room.currentIndex == Room_Last()) {
    FailChange("Moving to next room after the last room.");
    return;
  }
  Room_RequestGoto(Room_Next(g_Room.currentIndex));
}

void Room_RequestPrevious() {
  if (g_Room.currentIndex == Room_First()) {
    FailChange("Moving to previous room before the first room.");
    return;
  }
  Room_RequestGoto(Room_Previous(g_Room.currentIndex));
}

void Game_RequestRestart() {
  g_Room.changeRequest = ROOM_CHANGE_RESTART;
  if (g_GameFile.modernRuntime && !g_GameFile.debuggerDisabled) Debug_AddMessage("Game restarted", 2);
}

void Game_End() {
  if (g_Room.debuggerRestartPending) return;
  // The list is marked as run and the flag cleared also when a script's error leaves
  // early, so the scripts never run twice and later game_end calls still work.
  struct EndingScope {
    EndingScope() { g_Room.gameEnding = true; }
    ~EndingScope() {
      g_GameChunks.gameEndCount = -1;
      g_Room.gameEnding = false;
    }
  } ending;
  for (int32_t i = 0; i < g_GameChunks.gameEndCount; ++i) {
    CCode code(GameChunks_GameEndCode(i), 0);
    RValueHolder result;
    Code_Execute(g_Globals.global, g_Globals.global, &code, result.get());
  }
  g_Room.changeRequest = ROOM_CHANGE_END_GAME;
}
