#pragma once
// The saved game: the whole game state written to a file or a buffer, and loading it
// back at the end of a frame. Game thread only.

void GameSave_SaveToFile(const char* fileName);
bool GameSave_SaveToBuffer(int buffer);
// Queues a load: a file's through the room-change request -300, a buffer's for the
// start of the next frame.
void GameSave_QueueLoad(const char* fileName);
bool GameSave_QueueLoadBuffer(int buffer);
// The frame's start: applies a queued buffer load.
void GameSave_ApplyPendingBufferLoad();
// The room-change request -300: loads the saved game the queued load names.
void GameSave_LoadPending();
