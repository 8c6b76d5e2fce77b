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

// The hooks of debugger connections accepted by a debugger server.
class qxSocket;
class IBuffer;
// One packet that starts with the debugger header {0xBE11C0DE, 44, length}.
void Debug_ProcessPacket(qxSocket* connection, IBuffer* buffer, const unsigned char* packet, int length);
void Debug_CloseSocket();
void Debug_SetConnected(bool connected);
void Debug_SetPaused(bool paused);
void Debug_ResetSession();
