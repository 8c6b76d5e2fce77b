#pragma once
// The remote debugger link. Game thread only.
#include <cstdint>

class CCode;
class VMBuffer;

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

// The interpreter's side of the link.
struct BreakpointEntry;
bool Debug_IsConnected();
// Runs while the game is held; true when a step was requested.
bool Debug_PausedLoop();
// The interpreter serves the link now and then during long runs.
void Debug_ServeFromInterpreter();
// Whether a step or break request stops the interpreter before the instruction at
// offset of the code (its source text and line table given).
bool Debug_ShouldStop(CCode* code, const char* text, VMBuffer* lineTable, int32_t offset);
// Evaluates a breakpoint's condition: true when the game is to pause.
bool Debug_EvaluateCondition(const BreakpointEntry* bp);
