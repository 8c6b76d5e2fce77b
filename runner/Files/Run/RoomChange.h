#pragma once
// The requests that change rooms or end the game (g_Room.changeRequest, Room.h).
#include <cstdint>

#include "Files/Room/Room.h"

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
