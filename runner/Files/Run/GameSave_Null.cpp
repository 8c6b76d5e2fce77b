// Saved games until they exist: nothing is saved, no load is queued, and a load
// request says it is not supported.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Run/GameSave.h"

#include "Files/Code/Console.h"

[[gnu::weak]] void GameSave_SaveToFile(const char*) {}
[[gnu::weak]] bool GameSave_SaveToBuffer(int) { return false; }
[[gnu::weak]] void GameSave_QueueLoad(const char*) {}
[[gnu::weak]] bool GameSave_QueueLoadBuffer(int) { return false; }
[[gnu::weak]] void GameSave_ApplyPendingBufferLoad() {}
[[gnu::weak]] void GameSave_LoadPending() { Console_DebugPrintf("Loading a saved game is not supported yet\n"); }
