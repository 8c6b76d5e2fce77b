#pragma once
// The remote debugger link. Game thread only.

// Queues a message for a connected debugger (kind 2: a game message).
void Debug_AddMessage(const char* text, int kind);
// The debugger's part of a restart (ends a restart it asked for).
void Debug_OnRoomChange();
// The per-frame service of the debugger connection.
void Debug_NetworkTick();
// The marking step: the values a debugger watches join the generation's roots.
void Debug_AddGCRoots(int generation);
