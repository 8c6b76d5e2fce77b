#pragma once
// Game and room start and end: entering the main loop, starting (and restarting) the
// game, building a running room from its template and creating its instances with
// their events, ending a room while keeping persistent instances and persistent rooms,
// switching rooms and ending the game.
//
// Game thread only.
#include <cstdint>

class CRoom;

// Enters the main loop (once, after PrepareGame).
void Run_Start();
// Starts (or restarts) the game and enters the first room of the room order.
void StartGame();
// Makes the room current and starts it: a persistent room entered again keeps its
// instances and gets no creation events; any other room is built from its template.
void StartRoom(int roomIndex, bool gameStart);
// Ends the current room; with gameEnd the game-end events run before it goes.
void EndRoom(bool gameEnd);
void SwitchRoom(int roomIndex);
// Ends the current room with the game-end events, frees the running rooms and the
// game's run-time state.
void EndGame();
// At shutdown: deletes the persistent instances still waiting for a room.
void Instance_FreePersistent();
// Makes a room the current room.
void Room_SetCurrent(CRoom* room);

// The running rooms by room index: a slot is filled when its room is first entered
// and emptied when a room that is not persistent ends. Null for an empty slot.
CRoom* RunRoom_Get(int roomIndex);
int RunRoom_Count();
// Deletes every running room without the room-end events (shutdown of a run that did
// not end its game).
void RunRoom_FreeAll();
