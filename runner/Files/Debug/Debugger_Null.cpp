// The debugger link until it exists: no debugger is ever connected.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Debug/Debugger.h"

#include <cstdint>

[[gnu::weak]] void Debug_AddMessage(const char*, int) {}
[[gnu::weak]] void Debug_OnRoomChange() {}
[[gnu::weak]] void Debug_NetworkTick() {}
[[gnu::weak]] void Debug_AddGCRoots(int) {}
[[gnu::weak]] void Debug_ProcessPacket(qxSocket*, IBuffer*, const unsigned char*, int) {}
[[gnu::weak]] void Debug_CloseSocket() {}
[[gnu::weak]] void Debug_SetConnected(bool) {}
[[gnu::weak]] void Debug_SetPaused(bool) {}
[[gnu::weak]] void Debug_ResetSession() {}
[[gnu::weak]] bool Debug_IsConnected() { return false; }
[[gnu::weak]] bool Debug_PausedLoop() { return false; }
[[gnu::weak]] void Debug_ServeFromInterpreter() {}
[[gnu::weak]] bool Debug_ShouldStop(CCode*, const char*, VMBuffer*, int32_t) { return false; }
[[gnu::weak]] bool Debug_EvaluateCondition(const BreakpointEntry*) { return true; }
