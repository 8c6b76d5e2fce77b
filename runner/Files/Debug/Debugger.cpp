#include "Files/Debug/Debugger.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Array.h"
#include "Files/Code/CallStack.h"
#include "Files/Code/GC.h"
#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Exception.h"
#include "Files/Code/Function.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/VM.h"
#include "Files/Code/Variable.h"
#include "Files/Debug/Breakpoints.h"
#include "Files/Debug/DebuggerData.h"
#include "Files/Debug/Profiler.h"
#include "Files/IO/IO.h"
#include "Files/Networking/qxServer.h"
#include "Files/Networking/qxSocket.h"
#include "Files/Object/Instance.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/RoomChange.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "host/HostSocket.h"
#include "RunnerMain.h"
#include "Window.h"

DebuggerState g_Debugger;

struct DialogThread {
  ThreadRecord record;
};

namespace {

constexpr int kCommandFrameStats = 1, kCommandGameInfo = 2, kCommandPause = 3, kCommandResume = 4,
              kCommandStep = 6, kCommandInstances = 7, kCommandStructs = 8, kCommandBreakpoints = 9,
              kCommandWatches = 10, kCommandGameState = 11, kCommandArrays = 12, kCommandContainers = 13,
              kCommandRestart = 14, kCommandSelected = 15, kCommandBuffers = 16, kCommandSetElement = 17,
              kCommandImages = 18, kCommandBatch = 19, kCommandQuit = 20, kCommandDebugFile = 21;

bool Modern() { return g_GameFile.modernRuntime; }

void SetPausedFlag(bool on) {
  g_Debugger.paused = on;
  g_FrameLoop.pausedByDebugger = on;
}

void SetRestart(bool on) {
  g_Debugger.restartInProgress = on;
  g_BreakpointsRestartInProgress = on;
  g_Room.debuggerRestartPending = on;
}

void ToFront() {
  if (!g_Window.fullscreen) Window_BringToFront();
}

double ReadBuiltIn(const char* name) {
  const int index = Variable_FindBuiltInIndex(name);
  RValue v;
  RValue_InitReal(&v, 0);
  double d = 0;
  try {
    if (index >= 0 && Variable_GetBuiltInByIndex(nullptr, index, INT32_MIN, &v) && RValue_IsNumber(v)) {
      d = RValue_ToReal(&v);
    }
  } catch (...) {
    d = 0;
  }
  RValue_FreeIfCounted(&v);
  return d;
}

// Heap bytes in use outside the pools, and the pools' bytes.
void WriteMemory(IBuffer* b) {
  const MemoryManagerHeapStats heap = MemoryManager_HeapStats();
  int64_t used = heap.bytesInUse - (g_Debugger.output ? DEBUG_OUTPUT_SIZE : 0) - b->m_size;
  DebugW_U32(b, (uint32_t)std::max<int64_t>(used, 0));
  DebugW_U64(b, (uint64_t)std::max<int64_t>(MemoryManager_CountPoolBlocks(), 0));
}

void WriteOutput(IBuffer* b) {
  Debug_WriteString(b, g_Debugger.output ? g_Debugger.output : "");
  g_Debugger.outputUsed = 0;
  if (g_Debugger.output) g_Debugger.output[0] = 0;
}

void FreeMessages() {
  for (int i = 0; i < g_Debugger.messageCount; ++i) std::free(g_Debugger.messages[i].text);
  g_Debugger.messageCount = 0;
  g_Debugger.messageOverflow = false;
}

void WriteFrameStats(IBuffer* b, DebugReader* r) {
  const uint32_t token = r->U32();
  const int32_t flags = r->S32();
  if (r->failed) return;
  Profiler_SetEnabled((flags & 1) != 0);
  g_FrameLoop.pacingOn = (flags & 2) == 0;
  DebugW_U32(b, g_Debugger.paused ? 1 : 0);
  DebugW_U32(b, token);
  if (Modern()) {
    DebugW_U32(b, (uint32_t)g_Debugger.frameSampleCount);
    for (int i = 0; i < g_Debugger.frameSampleCount; ++i) DebugW_F32(b, g_Debugger.frameSamples[i]);
    DebugW_S32(b, (int32_t)ReadBuiltIn("fps"));
    g_Debugger.frameSampleCount = 0;
  } else {
    const int32_t average =
        g_Debugger.frameTotalCount > 0 ? (int32_t)(g_Debugger.frameTotal / (float)g_Debugger.frameTotalCount) : 0;
    DebugW_S32(b, average);
    g_Debugger.frameTotal = 0;
    g_Debugger.frameTotalCount = 0;
  }
  WriteMemory(b);
  if (Modern()) {
    DebugW_U16(b, g_Debugger.messageCount);
    for (int i = 0; i < g_Debugger.messageCount; ++i) {
      const DebugMessage& m = g_Debugger.messages[i];
      const uint32_t n = (uint32_t)std::strlen(m.text) + 1;
      DebugW_U16(b, (uint16_t)m.kind);
      DebugW_U32(b, n);
      DebugW_Bytes(b, m.text, (int)n);
    }
    FreeMessages();
  }
  WriteOutput(b);
  Profiler_WriteToBuffer(b);
}

void WriteCallStack(IBuffer* b) {
  // The current call's arguments are not kept where this link can read them, and
  // nested frames are not walked: an empty stack.
  DebugW_U32(b, 0);
  DebugW_U32(b, 0);
}

void WriteGameState(IBuffer* b, DebugReader* r) {
  const int32_t flags = r->S32();
  if (r->failed) return;
  DebugW_U32(b, g_Debugger.paused ? 1 : 0);
  if (!g_Debugger.paused) {
    if (flags & 8) {
      Debug_WriteGlobals(b);
    } else {
      DebugW_U32(b, 0);
    }
    Debug_WriteDataStructureCounts(b);
    if (flags & 1) {
      Debug_WriteInstanceList(b);
    } else {
      DebugW_U32(b, 0);
    }
    return;
  }
  WriteMemory(b);
  CCode* code = nullptr;
  int32_t offset = 0;
  QXObjectBase* self = nullptr;
  QXObjectBase* other = nullptr;
  if (VM_CurrentPosition(&code, &offset, &self, &other)) {
    DebugW_U64(b, DebugHandle_ForCode(code) + (uint32_t)offset);
    DebugW_U32(b, (uint32_t)offset);
    Debug_WriteIdOrValue(b, self);
    Debug_WriteIdOrValue(b, other);
    DebugW_U32(b, 0);  // locals: the running frame's locals object is not reachable here
    if ((flags & 32) && self && self->m_kind == OBJECT_KIND_INSTANCE) {
      DebugW_U32(b, 1);
      Debug_WriteInstance(b, self);
    } else {
      DebugW_U32(b, 0);
    }
    if (flags & 64) {
      WriteCallStack(b);
    } else {
      DebugW_U32(b, 0xFFFFFFFFu);
    }
  } else {
    DebugW_U64(b, 0xFFFFFFFFFFFFFFFFull);
  }
  if (flags & 8) {
    Debug_WriteGlobals(b);
  } else {
    DebugW_U32(b, 0);
  }
  WriteOutput(b);
  Debug_WriteDataStructureCounts(b);
  if (flags & 1) {
    Debug_WriteInstanceList(b);
  } else {
    DebugW_U32(b, 0);
  }
  DebugW_U32(b, 0);  // render state: not sent
  DebugW_U32(b, 0);  // textures and surfaces: none sent
  DebugW_U32(b, 0);
  Debug_WriteString(b, g_Debugger.pendingError ? g_Debugger.pendingError : "");
  std::free(g_Debugger.pendingError);
  g_Debugger.pendingError = nullptr;
}

// --- compiled expressions ----------------------------------------------------------------------

// Reads one compiled expression from the request and returns its code with the fix-ups
// applied; false for an expression that does not fit its own bounds.
bool ReadExpression(DebugReader* r, bool breakpointCondition, std::vector<uint8_t>* code) {
  uint32_t size = 0;
  const uint8_t* bytes = r->Bytes(&size);
  if (r->failed) return false;
  code->assign(bytes, bytes + size);
  bool sound = true;
  auto patch = [&](uint64_t at, uint32_t value, uint32_t keepMask) {
    if (at + 4 > code->size()) {
      sound = false;
      return;
    }
    uint32_t word;
    std::memcpy(&word, code->data() + at, 4);
    word = (word & keepMask) | (value & ~keepMask);
    std::memcpy(code->data() + at, &word, 4);
  };
  const uint32_t names = r->U32();
  for (uint32_t i = 0; i < names && !r->failed; ++i) {
    uint32_t n = 0;
    const uint8_t* name = r->Bytes(&n);
    const std::string text(name ? (const char*)name : "", name ? strnlen((const char*)name, n) : 0);
    const uint32_t k = r->U32();
    for (uint32_t j = 0; j < k && !r->failed; ++j) {
      const uint32_t kind = r->U32();
      const uint32_t offset = r->U32();
      if (r->failed) break;
      const int id = Variable_FindIdOfKind(text.c_str(), (int)kind);
      patch((uint64_t)offset + 4, (uint32_t)id, 0xF8000000u);
    }
  }
  const uint32_t functions = r->U32();
  for (uint32_t i = 0; i < functions && !r->failed; ++i) {
    uint32_t n = 0;
    const uint8_t* name = r->Bytes(&n);
    const std::string text(name ? (const char*)name : "", name ? strnlen((const char*)name, n) : 0);
    const uint32_t k = r->U32();
    int index = -1;
    Function_ResolveName(text.c_str(), &index);
    for (uint32_t j = 0; j < k && !r->failed; ++j) {
      const uint32_t offset = r->U32();
      if (r->failed) break;
      patch((uint64_t)offset + (breakpointCondition ? 4 : 0), (uint32_t)index, 0);
    }
  }
  const uint32_t strings = r->U32();
  for (uint32_t i = 0; i < strings && !r->failed; ++i) {
    uint32_t n = 0;
    r->Bytes(&n);
  }
  const uint32_t exits = r->U32();
  for (uint32_t i = 0; i < exits && !r->failed; ++i) {
    const uint32_t offset = r->U32();
    if (r->failed) break;
    if (offset < 4) {
      sound = false;
      continue;
    }
    patch((uint64_t)offset - 4, 0xC0070000u, 0);
  }
  return !r->failed && sound;
}

DebugExpressionRunner s_runner = nullptr;

bool RunExpression(std::vector<uint8_t>& bytes, RValue* out) {
  RValue_SetStringCopy(out, "Unable to evaluate");
  if (s_runner) return s_runner(bytes.data(), (int)bytes.size(), out);
  if (bytes.empty() || bytes.size() % 4 != 0 || bytes.size() > 0x7FFFFFF0u) return false;
  CCode code(-1, 0);
  code.m_pName = "watch";
  code.m_numLocals = 0;
  code.m_pVM = new VMBuffer();
  code.m_pVM->m_pBuffer = bytes.data();
  code.m_pVM->m_size = (int32_t)bytes.size();
  QXObjectBase* self = nullptr;
  QXObjectBase* other = nullptr;
  VM_CurrentPosition(nullptr, nullptr, &self, &other);
  const int32_t savedStep = g_Debugger.stepMode;
  const bool savedSuppress = g_Error.suppressErrors;
  const bool savedSuppressed = g_Error.errorSuppressed;
  g_Debugger.stepMode = -1;
  g_Error.suppressErrors = true;
  g_Error.errorSuppressed = false;
  RValue result;
  RValue_InitUndefined(&result);
  bool ok = true;
  try {
    VM_ExecCode(&code, self, other, &result, nullptr, 0, nullptr);
  } catch (...) {
    ok = false;
  }
  ok = ok && !g_Error.errorSuppressed;
  g_Error.suppressErrors = savedSuppress;
  g_Error.errorSuppressed = savedSuppressed;
  g_Debugger.stepMode = savedStep;
  if (ok) {
    RValue_FreeIfCounted(out);
    *out = result;
  } else {
    RValue_FreeIfCounted(&result);
  }
  return ok;
}

void WriteWatches(IBuffer* b, DebugReader* r) {
  const uint32_t n = r->U32();
  const int at = DebugW_Mark(b);
  DebugW_U32(b, 0);
  uint32_t written = 0;
  for (uint32_t i = 0; i < n && !r->failed; ++i) {
    const uint32_t id = r->U32();
    uint32_t labelLength = 0;
    r->Bytes(&labelLength);
    std::vector<uint8_t> code;
    const bool sound = ReadExpression(r, false, &code);
    if (r->failed) break;
    RValue value;
    RValue_InitUndefined(&value);
    if (sound) {
      RunExpression(code, &value);
    } else {
      RValue_SetStringCopy(&value, "Unable to evaluate");
    }
    DebugW_U32(b, id);
    Debug_WriteValue(b, &value);
    RValue_FreeIfCounted(&value);
    ++written;
  }
  DebugW_Patch(b, at, written);
}

void SetBreakpoints(DebugReader* r) {
  g_Debugger.breakpointsReceived = true;
  const uint32_t n = r->U32();
  for (uint32_t i = 0; i < n && !r->failed; ++i) {
    const uint64_t address = r->U64();
    const uint32_t enabled = r->U32();
    uint32_t conditionLength = 0;
    const uint8_t* condition = nullptr;
    if (Modern()) condition = r->Bytes(&conditionLength);
    if (r->failed) break;
    CCode* code = nullptr;
    int32_t offset = 0;
    // Only a place inside byte code this link named, on an instruction, takes a
    // breakpoint: any other number is refused.
    if (!DebugHandle_CodePosition(address, &code, &offset)) {
      Console_DebugPrintf("Debugger: breakpoint at an unknown place refused\n");
      continue;
    }
    uint8_t* location = code->m_pVM->m_pBuffer + offset;
    if (enabled) {
      Breakpoints_Set(location, conditionLength, conditionLength ? condition : nullptr);
    } else {
      Breakpoints_Remove(location);
    }
  }
}

void ReadArrays(IBuffer* b, DebugReader* r) {
  const uint32_t n = r->U32();
  const int at = DebugW_Mark(b);
  DebugW_U32(b, 0);
  uint32_t written = 0;
  for (uint32_t i = 0; i < n && !r->failed; ++i) {
    const uint64_t address = r->U64();
    r->S32();
    if (r->failed) break;
    QXObjectBase* o = DebugHandle_Object(address);
    RefDynamicArrayOfRValue* a = o && o->m_kind == OBJECT_KIND_ARRAY ? static_cast<RefDynamicArrayOfRValue*>(o) : nullptr;
    const uint32_t length = a && a->m_pElements ? (uint32_t)std::max(a->m_length, 0) : 0;
    DebugW_U64(b, address);
    DebugW_U32(b, length);
    DebugW_U32(b, 0);
    DebugW_U32(b, length);
    for (uint32_t k = 0; k < length; ++k) Debug_WriteValue(b, &a->m_pElements[k]);
    ++written;
  }
  DebugW_Patch(b, at, written);
}

void ReadOne(int command, IBuffer* b, DebugReader* r, IBuffer* own, int depth);

void ReadBatch(IBuffer* b, DebugReader* r, IBuffer* own, int depth) {
  const int32_t n = r->S32();
  const int at = DebugW_Mark(b);
  DebugW_U32(b, 0);
  uint32_t written = 0;
  for (int32_t i = 0; i < n && !r->failed; ++i) {
    const int32_t command = r->S32();
    if (r->failed) break;
    DebugW_U32(b, (uint32_t)command);
    ReadOne(command, b, r, own, depth + 1);
    ++written;
  }
  DebugW_Patch(b, at, written);
}

void ReadOne(int command, IBuffer* b, DebugReader* r, IBuffer* own, int depth) {
  switch (command) {
    case kCommandFrameStats:
      WriteFrameStats(b, r);
      return;
    case kCommandInstances: {
      const uint32_t n = r->U32();
      const int at = DebugW_Mark(b);
      DebugW_U32(b, 0);
      uint32_t written = 0;
      for (uint32_t i = 0; i < n && !r->failed; ++i) {
        const int32_t id = r->S32();
        if (r->failed) break;
        DebugW_U32(b, (uint32_t)id);
        CInstance* inst = id >= 0 ? CInstance_FindById(id) : nullptr;
        if (!inst) {
          DebugW_U32(b, 0);
        } else {
          DebugW_U32(b, 1);
          Debug_WriteInstance(b, inst);
        }
        ++written;
      }
      DebugW_Patch(b, at, written);
      return;
    }
    case kCommandStructs: {
      const uint32_t n = r->U32();
      const int at = DebugW_Mark(b);
      DebugW_U32(b, 0);
      uint32_t written = 0;
      for (uint32_t i = 0; i < n && !r->failed; ++i) {
        const uint64_t address = r->U64();
        if (r->failed) break;
        DebugW_U64(b, address);
        QXObjectBase* o = DebugHandle_Object(address);
        if (!o) {
          DebugW_U32(b, 0);
        } else {
          DebugW_U32(b, 1);
          Debug_WriteStruct(b, o);
        }
        ++written;
      }
      DebugW_Patch(b, at, written);
      return;
    }
    case kCommandWatches:
      WriteWatches(b, r);
      return;
    case kCommandGameState:
      WriteGameState(b, r);
      return;
    case kCommandArrays:
      ReadArrays(b, r);
      return;
    case kCommandContainers: {
      const uint32_t n = r->U32();
      const int at = DebugW_Mark(b);
      DebugW_U32(b, 0);
      uint32_t written = 0;
      for (uint32_t i = 0; i < n && !r->failed; ++i) {
        const uint32_t kind = r->U32();
        const int32_t index = r->S32();
        const int32_t start = r->S32();
        if (r->failed) break;
        DebugW_U32(b, kind);
        DebugW_U32(b, (uint32_t)index);
        DebugW_U32(b, (uint32_t)std::max(start, 0));
        Debug_WriteContainerRange(b, kind, index, start);
        ++written;
      }
      DebugW_Patch(b, at, written);
      return;
    }
    case kCommandSelected:
      DebugW_U32(b, (uint32_t)g_Debugger.selectedInstance);
      return;
    case kCommandBuffers:
      Debug_WriteBuffers(b, r, own);
      return;
    case kCommandSetElement: {
      const uint32_t kind = r->U32();
      const int32_t index = r->S32();
      const uint32_t position = r->U32();
      const uint32_t row = r->U32();
      const uint32_t isString = r->U32();
      RValue value;
      RValue_InitUndefined(&value);
      if (isString == 1) {
        uint32_t n = 0;
        const uint8_t* text = r->Bytes(&n);
        if (!r->failed) RValue_SetStringCopy(&value, std::string((const char*)text, strnlen((const char*)text, n)).c_str());
      } else {
        RValue_SetReal(&value, r->F64());
      }
      bool done = false;
      if (!r->failed) done = Debug_SetContainerElement(kind, index, position, row, &value);
      RValue_FreeIfCounted(&value);
      DebugW_U32(b, done ? 1 : 0);
      return;
    }
    case kCommandImages:
      Debug_WriteImages(b, r);
      return;
    case kCommandBatch:
      // One level of batching: a batch inside a batch is no command.
      if (depth == 0) {
        ReadBatch(b, r, own, depth);
        return;
      }
      break;
    default:
      break;
  }
  Console_DebugPrintf("Debug_ReadCommand: unknown command %d\n", command);
  r->failed = true;
}

void BeginReply(IBuffer* b, int command, bool withCommand) {
  DebugW_U32(b, DEBUG_PACKET_MAGIC);
  DebugW_U32(b, 0);
  if (withCommand) DebugW_U32(b, (uint32_t)command);
}

// The reply ends at the write position: the buffer is rewound, not cleared, between
// packets.
void EndReply(qxSocket* connection, IBuffer* b) {
  DebugW_Patch(b, 4, (uint32_t)b->m_position);
  if (connection && b->m_position > 0) connection->Send(b->m_pData, b->m_position);
}

void Step(DebugReader* r) {
  CCode* code = nullptr;
  int32_t offset = 0;
  if (VM_CurrentPosition(&code, &offset, nullptr, nullptr) && code) {
    VMLineInfo info;
    g_Debugger.stepLine = -1;
    if (code->m_pVMDebugInfo && VM_FindLineInfo(code->m_pVMDebugInfo, offset, &info)) {
      g_Debugger.stepLine = VM_GetSourceLine(&info, code->m_pText, nullptr);
    }
    g_Debugger.stepCode = code;
    g_Debugger.stepDepth = VM_CallDepthTotal();
  } else {
    g_Debugger.stepLine = -1;
    g_Debugger.stepCode = nullptr;
    g_Debugger.stepDepth = 0;
  }
  SetPausedFlag(false);
  g_Debugger.stepMode = (int32_t)r->U32();
}

void Resume() {
  Profiler_SetSuspended(false);
  SetPausedFlag(false);
  g_Debugger.stepCode = nullptr;
  g_Debugger.breakRequest = false;
  g_Debugger.stepLine = -1;
  ToFront();
}

void SelectUnderMouse() {
  if (!IO_Mouse_Button_Pressed(1, 0)) return;
  g_Debugger.selectedInstance = -1;
  if (!g_Room.current) return;
  const float x = (float)ReadBuiltIn("mouse_x"), y = (float)ReadBuiltIn("mouse_y");
  for (CInstance* i = g_Room.current->m_active.head; i; i = i->m_pRoomNext) {
    if (!i->IsActive()) continue;
    if (i->Collision_Point(x, y, true)) {
      g_Debugger.selectedInstance = i->id;
      return;
    }
  }
}

void Serve() {
  g_Debugger.lastService = Timing_Time();
  if (g_Debugger.server) g_Debugger.server->Process();
}

int DialogThreadMain(ThreadRecord* record) {
  while (!record->StopRequested()) {
    if (g_Debugger.server) g_Debugger.server->Process();
    Timing_Sleep(16000, false);
  }
  return 0;
}

}  // namespace

void Debug_SetExpressionRunner(DebugExpressionRunner runner) { s_runner = runner; }

// --- the collectors ----------------------------------------------------------------------------

void Debug_AddMessage(const char* text, int kind) {
  DebuggerState& D = g_Debugger;
  if (D.messageCount >= DEBUG_MESSAGE_LIMIT) {
    D.messageOverflow = true;
    return;
  }
  if (!D.messages) {
    D.messageCapacity = 64;
    D.messages = (DebugMessage*)std::malloc(sizeof(DebugMessage) * D.messageCapacity);
  } else if (D.messageCount + 1 >= D.messageCapacity) {
    const int grown = std::min(D.messageCapacity * 2, 65535);
    D.messages = (DebugMessage*)std::realloc(D.messages, sizeof(DebugMessage) * (size_t)grown);
    D.messageCapacity = (uint16_t)grown;
  }
  char cut[DEBUG_MESSAGE_TEXT];
  std::snprintf(cut, sizeof cut, "%s", text ? text : "");
  D.messages[D.messageCount++] = DebugMessage{kind, strdup(cut)};
}

void Debug_AppendOutput(const char* text) {
  DebuggerState& D = g_Debugger;
  if (!text) return;
  if (!D.output) {
    D.output = (char*)std::calloc(DEBUG_OUTPUT_SIZE, 1);
    D.outputUsed = 0;
  }
  const size_t n = std::strlen(text);
  if ((size_t)D.outputUsed + n > DEBUG_OUTPUT_SIZE - 2) return;
  std::memcpy(D.output + D.outputUsed, text, n);
  D.outputUsed += (int32_t)n;
  D.output[D.outputUsed] = 0;
}

// --- the link ----------------------------------------------------------------------------------

int Debug_OpenServer(int port) {
  if (g_Debugger.server) return -1;
  qxServer* server = new qxServer(false);
  if (server->Init(eSocketType_tcp, port, 1, true) != 0 || !server->listener) {
    delete server;
    return -1;
  }
  g_Debugger.server = server;
  return Host_SocketLocalPort(server->listener->handle);
}

void ProcessDebugPacket(qxSocket* connection, IBuffer* reply, const uint8_t* packet, int size) {
  if (!packet || size < 16) return;
  DebugReader header(packet, (size_t)size);
  const uint32_t magic = header.U32();
  const uint32_t word = header.U32();
  const uint32_t total = header.U32();
  const int32_t command = header.S32();
  if (magic != DEBUG_PACKET_MAGIC || word != 44 || total < 16) return;
  // The payload ends where the packet says it does, and never past the bytes given.
  DebugReader r(packet + 16, std::min<size_t>(total, (size_t)size) - 16);
  if (command < 1 || command > 21 || command == 5) {
    Console_DebugPrintf("ProcessDebugPacket called with unknown command %d\n", command);
    return;
  }
  Buffer_Standard local(1024, BUFFER_GROW, 1);
  IBuffer* b = reply ? reply : &local;
  switch (command) {
    case kCommandGameInfo:
      BeginReply(b, command, true);
      Debug_WriteGameInfo(b);
      EndReply(connection, b);
      return;
    case kCommandPause:
      Profiler_SetSuspended(true);
      SetPausedFlag(true);
      g_Debugger.stepCode = nullptr;
      g_Debugger.breakRequest = false;
      g_Debugger.stepLine = -1;
      return;
    case kCommandResume:
      Resume();
      return;
    case kCommandStep:
      Step(&r);
      return;
    case kCommandBreakpoints:
      SetBreakpoints(&r);
      return;
    case kCommandRestart: {
      SetRestart(true);
      Breakpoints_RestoreAll();
      Game_RequestRestart();
      if (g_Debugger.paused) Resume();
      return;
    }
    case kCommandSelected:
      BeginReply(b, command, true);
      DebugW_U32(b, (uint32_t)g_Debugger.selectedInstance);
      EndReply(connection, b);
      return;
    case kCommandQuit:
      g_Debugger.quitRequested = true;
      Console_DebugPrintf("Got Debugger quit command\n");
      return;
    case kCommandDebugFile:
      BeginReply(b, command, false);
      if (g_GameFile.debugImage && g_GameFile.debugSize > 0) {
        DebugW_Bytes(b, g_GameFile.debugImage, (int)g_GameFile.debugSize);
      } else {
        DebugW_U32(b, 0);
      }
      Console_DebugPrintf("Debug_SendQXDebug: packet size %d\n", b->m_position);
      EndReply(connection, b);
      return;
    default:
      BeginReply(b, command, true);
      Debug_ReadCommand(command, b, &r);
      EndReply(connection, b);
      return;
  }
}

void Debug_ReadCommand(int command, IBuffer* reply, DebugReader* request) {
  ReadOne(command, reply, request, reply, command == kCommandBatch ? 0 : 1);
}

void Debug_NetworkTick() {
  DebuggerState& D = g_Debugger;
  if (!D.server) return;
  D.lastService = Timing_Time();
  Breakpoints_RestoreAll();
  D.server->Process();
  Breakpoints_InstallAll();
  if (D.waitAtStart && !D.paused) D.waitAtStart = false;
  if (D.paused) SelectUnderMouse();
  if (!D.paused) {
    const float fpsReal = (float)ReadBuiltIn("fps_real");
    if (Modern()) {
      if (!D.frameSamples) D.frameSamples = (float*)std::calloc(DEBUG_FRAME_SAMPLES, sizeof(float));
      if (D.frameSampleCount < DEBUG_FRAME_SAMPLES) D.frameSamples[D.frameSampleCount++] = fpsReal;
    } else {
      D.frameTotal += fpsReal;
      ++D.frameTotalCount;
    }
  }
  if (D.quitRequested && !D.connected) {
    Console_DebugPrintf("Killing debug server\n");
    D.quitRequested = false;
    delete D.server;
    D.server = nullptr;
  }
}

bool Debug_PausedLoop() {
  DebuggerState& D = g_Debugger;
  D.breakRequest = false;
  SetPausedFlag(true);
  // Without a server nothing could ever let the game go on.
  while (D.paused && D.server && g_FrameLoop.running) {
    SelectUnderMouse();
    ProcessMessages();
    Serve();
    if (D.stepMode >= 0) return true;
    Timing_Sleep(1000, false);
  }
  return false;
}

void Debug_OnRoomChange() {
  if (g_Debugger.server && g_Debugger.restartInProgress) {
    SetRestart(false);
    Breakpoints_InstallAll();
  }
}

bool Debug_IsConnected() { return g_Debugger.connected; }

void Debug_SetConnected(bool connected) {
  g_Debugger.connected = connected;
  if (connected) {
    Console_DebugPrintf("Debugger connected\n");
    return;
  }
  Console_DebugPrintf("Debugger disconnected\n");
  g_FrameLoop.pacingOn = true;
  Profiler_SetEnabled(false);
  // The tool's handles end with its session.
  DebugHandle_Clear();
}

void Debug_SetPaused(bool paused) {
  Profiler_SetSuspended(paused);
  SetPausedFlag(paused);
  g_Debugger.stepLine = -1;
  g_Debugger.stepCode = nullptr;
  g_Debugger.breakRequest = false;
  if (!paused) ToFront();
}

void Debug_ClearBreakpoints() { Breakpoints_Reset(); }

void DebuggerDestroyIPSocket() {
  Console_DebugPrintf("DebuggerDestroyIPSocket %d\n", g_Debugger.pingSocket);
  g_Debugger.pingSocket = -1;
  g_Debugger.pingEnabled = false;
}

void Debug_StartDialogThread() {
  Profiler_SetSuspended(true);
  if (g_Debugger.dialogThread) return;
  g_Debugger.breakRequest = false;
  g_Debugger.dialogThread = new DialogThread;
  Thread_Start(&g_Debugger.dialogThread->record, DialogThreadMain, nullptr, "Debugger Thread", THREAD_PRIORITY_NORMAL);
}

void Debug_StopDialogThread() {
  Profiler_SetSuspended(false);
  DialogThread* t = g_Debugger.dialogThread;
  if (!t) return;
  t->record.RequestStop();
  Thread_Join(&t->record);
  delete t;
  g_Debugger.dialogThread = nullptr;
}

void Debug_HoldOnError(const char* text) {
  std::free(g_Debugger.pendingError);
  g_Debugger.pendingError = strdup(text ? text : "");
  g_Debugger.stepMode = -1;
  Debug_PausedLoop();
  std::free(g_Debugger.pendingError);
  g_Debugger.pendingError = nullptr;
}

void Debug_AddGCRoots(int generation) { DebugHandle_AddRoots(generation); }

void Debug_Free() {
  Debug_StopDialogThread();
  FreeMessages();
  std::free(g_Debugger.messages);
  std::free(g_Debugger.output);
  std::free(g_Debugger.pendingError);
  std::free(g_Debugger.frameSamples);
  delete g_Debugger.server;
  DebugHandle_Clear();
  if (g_Debugger.restartInProgress) SetRestart(false);
  if (g_Debugger.paused) SetPausedFlag(false);
  g_Debugger = DebuggerState{};
}

// --- the interpreter's side -------------------------------------------------------------------

void Debug_ServeFromInterpreter() {
  if (!g_GCFlags.mainLoopRunning) return;
  if (Timing_Time() - g_Debugger.lastService > 500000) Debug_NetworkTick();
}

bool Debug_ShouldStop(CCode* code, const char* text, VMBuffer* lineTable, int32_t offset) {
  DebuggerState& D = g_Debugger;
  bool stop = false;
  if (D.stepMode >= 0 && code && text) {
    int line = -1;
    VMLineInfo info;
    if (lineTable && VM_FindLineInfo(lineTable, offset, &info)) line = VM_GetSourceLine(&info, text, nullptr);
    const int depth = VM_CallDepthTotal();
    if (code != D.stepCode || line != D.stepLine) {
      stop = D.stepMode == 0 || (depth <= D.stepDepth && (D.stepMode != 2 || code != D.stepCode));
    }
  }
  if (D.breakRequest) stop = true;
  if (stop) {
    D.stepMode = -1;
    D.breakRequest = false;
  }
  return stop;
}

bool Debug_EvaluateCondition(const BreakpointEntry* bp) {
  if (!bp || !bp->condition || bp->conditionLength == 0) return true;
  DebugReader r(bp->condition, bp->conditionLength);
  std::vector<uint8_t> code;
  if (!ReadExpression(&r, true, &code)) return true;
  RValue value;
  RValue_InitUndefined(&value);
  const bool ok = RunExpression(code, &value);
  const bool pause = !ok || (RValue_IsNumber(value) && RValue_ToReal(&value) > 0.5);
  RValue_FreeIfCounted(&value);
  return pause;
}

bool Debug_EvaluateCode(const uint8_t* expression, int size, bool breakpointCondition, RValue* out) {
  DebugReader r(expression, size > 0 ? (size_t)size : 0);
  std::vector<uint8_t> code;
  if (!ReadExpression(&r, breakpointCondition, &code)) {
    RValue_SetStringCopy(out, "Unable to evaluate");
    return false;
  }
  return RunExpression(code, out);
}
