#pragma once
// The pending room change, read after every step stage and at the end of each
// frame: -1 none, 0 or more a room index, -100 end the game, -200 restart,
// -300 load a saved game, -400 end the game after an error. Scripts never change
// rooms or end the game on the spot: they set this request.
#include <cstdint>

constexpr int ROOM_CHANGE_NONE = -1;
constexpr int ROOM_CHANGE_END_GAME = -100;
constexpr int ROOM_CHANGE_RESTART = -200;
constexpr int ROOM_CHANGE_LOAD_GAME = -300;
constexpr int ROOM_CHANGE_ABORT = -400;

inline int g_RoomChangeRequest = ROOM_CHANGE_NONE;

// The legacy room-transition setting; every room change request resets it to 0.
extern int32_t g_TransitionKind;
// Set while the game-end scripts run.
extern bool g_fGameEnding;

// The remote debugger's part in game end and restart; nothing sets it until the
// debugger link exists. A restart the debugger asked for holds game end back; the
// debugger's messages receive "Game restarted" (kind 2) when a restart is requested.
extern bool g_fDebuggerRestartPending;

// room_goto and room_restart (with the current room). While the game is ending only
// a console line is written; a room index that names no room raises "Unexisting room
// number: <index>" after setting the request to -400.
void Room_RequestGoto(int room);
// room_goto_next and room_goto_previous along the room order; past either end they
// raise their error after setting the request to -400.
void Room_RequestNext();
void Room_RequestPrevious();
// game_restart.
void Game_RequestRestart();
// game_end: runs the game-end scripts of the game data file once, then requests -100.
void Game_End();
