#pragma once
// The pending room change, read after every step stage and at the end of each
// frame: -1 none, 0 or more a room index, -100 end the game, -200 restart,
// -300 load a saved game, -400 end the game after an error.
constexpr int ROOM_CHANGE_NONE = -1;
constexpr int ROOM_CHANGE_END_GAME = -100;
constexpr int ROOM_CHANGE_RESTART = -200;
constexpr int ROOM_CHANGE_LOAD_GAME = -300;
constexpr int ROOM_CHANGE_ABORT = -400;

inline int g_RoomChangeRequest = ROOM_CHANGE_NONE;
