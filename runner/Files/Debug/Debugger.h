#pragma once
// The remote debugger link: the game side of an external debugger tool that pauses,
// steps and inspects the game over a socket. The message and output collectors run
// whether or not a debugger is connected; everything else needs the debugger server,
// which only Debug_OpenServer opens (loopback only). Game thread only, except the
// dialog thread, which only serves the link while a modal dialog blocks the game.
#include <cstdint>

class CCode;
class VMBuffer;
class qxSocket;
class qxServer;
class IBuffer;
class QXObjectBase;
struct BreakpointEntry;
struct RValue;

constexpr uint32_t DEBUG_PACKET_MAGIC = 0xBE11C0DEu;
constexpr int DEBUG_MESSAGE_LIMIT = 4096;
constexpr int DEBUG_MESSAGE_TEXT = 512;
constexpr int DEBUG_OUTPUT_SIZE = 32768;
constexpr int DEBUG_FRAME_SAMPLES = 128;

struct DebugMessage {
  int32_t kind;
  char* text;  // owned
};

struct DebuggerState {
  qxServer* server = nullptr;
  bool connected = false;
  bool paused = false;
  bool waitAtStart = false;
  int32_t stepLine = -1;
  CCode* stepCode = nullptr;
  int32_t stepDepth = 0;
  int32_t stepMode = -1;
  bool breakRequest = false;
  bool restartInProgress = false;
  bool breakpointsReceived = false;
  bool quitRequested = false;
  int32_t selectedInstance = -1;
  char* pendingError = nullptr;  // owned
  int32_t pingSocket = -1;
  bool pingEnabled = false;
  int64_t lastPing = 0;
  int64_t lastService = 0;
  float* frameSamples = nullptr;  // DEBUG_FRAME_SAMPLES, made on first use
  int32_t frameSampleCount = 0;
  float frameTotal = 0;
  int32_t frameTotalCount = 0;
  DebugMessage* messages = nullptr;
  uint16_t messageCount = 0;
  uint16_t messageCapacity = 0;
  bool messageOverflow = false;
  char* output = nullptr;  // DEBUG_OUTPUT_SIZE bytes, made on first use
  int32_t outputUsed = 0;
  struct DialogThread* dialogThread = nullptr;
  bool operator==(const DebuggerState&) const = default;
};
extern DebuggerState g_Debugger;

// --- the collectors ----------------------------------------------------------------------------
// Queues a message for the tool (kind 1 general, 2 game flow, 4 graphics); the text is
// cut to 511 characters; at 4096 waiting messages further ones are dropped.
void Debug_AddMessage(const char* text, int kind);
// Keeps a console line for the tool; text that would take the kept output past 32766
// bytes is dropped.
void Debug_AppendOutput(const char* text);

// --- the link ----------------------------------------------------------------------------------
// Opens the debugger server on 127.0.0.1 at the port (0: any free port); the port
// listened on, or -1. Nothing opens it by default.
int Debug_OpenServer(int port);
// One request packet {0xBE11C0DE, 44, size, command, payload}: the reply (if any) is built
// in reply (rewound by the caller) and sent on the connection when there is one.
void ProcessDebugPacket(qxSocket* connection, IBuffer* reply, const uint8_t* packet, int size);
// The payload of a read command, for a request positioned after its command word.
struct DebugReader;
void Debug_ReadCommand(int command, IBuffer* reply, DebugReader* request);
void Debug_NetworkTick();
// Runs while the game is held; true when a step was requested.
bool Debug_PausedLoop();
void Debug_OnRoomChange();
bool Debug_IsConnected();
void Debug_SetConnected(bool connected);
void Debug_SetPaused(bool paused);
void Debug_ClearBreakpoints();
void DebuggerDestroyIPSocket();
void Debug_StartDialogThread();
void Debug_StopDialogThread();
// The error dialog's branch while a debugger is connected: the text goes to the tool
// and the game is held until the tool lets it go.
void Debug_HoldOnError(const char* text);
// The marking step: objects the tool was given handles for stay alive.
void Debug_AddGCRoots(int generation);
// Everything back to the start (runner reset).
void Debug_Free();

// --- the interpreter's side -------------------------------------------------------------------
// The interpreter serves the link now and then during long runs.
void Debug_ServeFromInterpreter();
// Whether a step or break request stops the interpreter before the instruction at
// offset of the code (its source text and line table given).
bool Debug_ShouldStop(CCode* code, const char* text, VMBuffer* lineTable, int32_t offset);
// Evaluates a breakpoint's condition: true when the game is to pause.
bool Debug_EvaluateCondition(const BreakpointEntry* bp);
// Runs a compiled expression (fix-ups applied) with the current frame's self, other and
// locals; false, with the string "Unable to evaluate" in out, when it raised an error.
bool Debug_EvaluateCode(const uint8_t* expression, int size, bool breakpointCondition, RValue* out);
// Replaces the interpreter as the runner of expressions (null: the interpreter again),
// for a caller that must not run code it was given, such as a fuzzer.
typedef bool (*DebugExpressionRunner)(const uint8_t* code, int size, RValue* out);
void Debug_SetExpressionRunner(DebugExpressionRunner runner);
