// The window handles, debug output, the debug_event commands and the collector's
// controls and statistics. Every text a script prints is data: it reaches the console
// through "%s", never as a format.
#include <cstdio>
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/VM.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/Property.h"
#include "Files/Code/RefString.h"
#include "Files/Debug/Debugger.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Function/Function_MiscTable.h"
#include "Files/Function/Function_String.h"
#include "Files/Motion/MotionPlanning.h"
#include "Files/Particle/Particle.h"
#include "Files/Particle/ParticleState.h"
#include "Files/Path/Path.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Files/Run/TimeSource.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "host/HostProcess.h"
#include "host/HostWindow.h"

DebugState g_Debug;

void Debug_Reset() { g_Debug = DebugState{}; }

namespace {
// The longest piece the output console receives in one call.
constexpr int kPiece = 1023;

// Script texts go to a connected debugger while the newer runtime's debug byte allows.
void QueueForDebugger(const char* text) {
  if (g_GameFile.modernRuntime && !g_GameFile.debuggerDisabled) Debug_AddMessage(text, 1);
}

void PrintText(const char* text) {
  const int length = (int)std::strlen(text);
  if (length <= kPiece + 1) {
    Console_ReleasePrintf("%s\n", text);
  } else {
    const int pieces = (length - 1) / kPiece;
    for (int i = 0; i < pieces; ++i) Console_ReleasePrintf("%.*s", kPiece, text + (size_t)i * kPiece);
    Console_ReleasePrintf("%s\n", text + (size_t)pieces * kPiece);
  }
  QueueForDebugger(text);
}

void PrintFormatted(const char* format, const char* const* texts, int count) {
  ScopedStringBuilder sb;
  String_FormatPlaceholders(&sb.sb, format, texts, count);
  PrintText(StringBuilder_Text(&sb.sb));
}

// Room for the texts of n values: inline for the usual few, from the memory manager
// beyond.
struct TextList {
  static constexpr int kInline = 16;
  const char* inlineTexts[kInline];
  const char** texts = inlineTexts;
  explicit TextList(int n) {
    if (n > kInline) texts = (const char**)MemAlloc_CodeMain(sizeof(char*) * (size_t)n);
  }
  ~TextList() {
    if (texts != inlineTexts) MemFree(texts);
  }
  TextList(const TextList&) = delete;
  TextList& operator=(const TextList&) = delete;
};

void NewStruct(RValue& result) {
  RValue_FreeIfCounted(&result);
  Object_NewPlain(&result);
}

// --- debug_event ---------------------------------------------------------------------------

void DumpMemory(QXObjectBase* out, bool quiet) {
  MemoryManager_ReportStats(
      [](void* user, const char* name, int64_t value) {
        static_cast<QXObjectBase*>(user)->SetMemberInt64(name, value, 0);
      },
      out, quiet);
}

void ResourceCounts(QXObjectBase* out, bool quiet) {
  struct Table {
    const char* prefix;
    const char* label;
    int count, highest, slots;
  };
  Table tables[11] = {
      {"list", "DS Lists", 0, -1, 0},     {"map", "DS Maps", 0, -1, 0},       {"queue", "DS Queues", 0, -1, 0},
      {"grid", "DS Grids", 0, -1, 0},     {"priority", "DS Priority", 0, -1, 0}, {"stack", "DS Stacks", 0, -1, 0},
      {"mpGrid", "MP Grids", 0, -1, 0},   {"buffer", "Buffers", 0, -1, 0},    {"audioEmitter", "Audio Emitters", 0, -1, 0},
      {"partSystem", "Particle Systems", 0, -1, 0}, {"partType", "Particle Types", 0, -1, 0}};
  tables[0].count = DsList_CountInUse(&tables[0].highest, &tables[0].slots);
  tables[1].count = DsMap_CountInUse(&tables[1].highest, &tables[1].slots);
  tables[2].count = DsQueue_CountInUse(&tables[2].highest, &tables[2].slots);
  tables[3].count = DsGrid_CountInUse(&tables[3].highest, &tables[3].slots);
  tables[4].count = DsPriority_CountInUse(&tables[4].highest, &tables[4].slots);
  tables[5].count = DsStack_CountInUse(&tables[5].highest, &tables[5].slots);
  MPGrid_Count(&tables[6].count, &tables[6].highest, &tables[6].slots);
  Audio_CountEmitters(&tables[8].count, &tables[8].highest, &tables[8].slots);
  tables[9].count = ParticleSystem_CountInUse(&tables[9].highest, &tables[9].slots);
  tables[10].count = ParticleType_CountInUse(&tables[10].highest, &tables[10].slots);
  // Buffers join the counts with their table.
  char name[64];
  for (const Table& t : tables) {
    std::snprintf(name, sizeof name, "%sCount", t.prefix);
    out->SetMemberReal(name, t.count, 0);
    std::snprintf(name, sizeof name, "%sMaxIndex", t.prefix);
    out->SetMemberReal(name, t.highest, 0);
    std::snprintf(name, sizeof name, "%sArrayAllocatedSize", t.prefix);
    out->SetMemberReal(name, t.slots, 0);
  }
  int rooms = 0;
  for (int i = 0; i < Room_Number(); ++i) rooms += Room_Exists(i) ? 1 : 0;
  struct Single {
    const char* member;
    const char* label;
    int count;
  };
  const Single singles[] = {{"surfaceCount", "Surfaces", 0},
                            {"partEmitterCount", "Particle Emitters", g_Particles.liveEmitters},
                            {"timeSourceCount", "Time Sources", TimeSource_Count()},
                            {"spriteCount", "Sprites", 0},          {"pathCount", "Paths", Path_CountExisting()},
                            {"fontCount", "Fonts", 0},              {"roomCount", "Rooms", rooms},
                            {"timelineCount", "Timelines", 0}};
  for (const Single& s : singles) out->SetMemberReal(s.member, s.count, 0);
  const CRoom* room = g_Room.current;
  if (room) out->SetMemberReal("instanceCount", room->m_active.count, 0);
  if (quiet) return;

  auto line = [](const char* label, int n) { Console_DebugPrintf("%s: %d\n", label, n); };
  Console_DebugPrintf("Resource Counts\n");
  for (int i = 0; i < 8; ++i) line(tables[i].label, tables[i].count);
  line("Surfaces", singles[0].count);
  line(tables[8].label, tables[8].count);
  line(tables[9].label, tables[9].count);
  line("Particle Emitters", singles[1].count);
  line(tables[10].label, tables[10].count);
  for (size_t i = 2; i < sizeof singles / sizeof singles[0]; ++i) line(singles[i].label, singles[i].count);
  if (room) line("Instances", room->m_active.count);
}

// A name selects a command when it begins with the command (over the command's first
// `length` characters; 0: the whole command).
struct DebugCommand {
  const char* name;
  size_t length;
};
enum DebugCommandIndex {
  CMD_DUMP_MEMORY,
  CMD_CRASH_NOW,
  CMD_VM_TRACE_ON,
  CMD_VM_TRACE_OFF,
  CMD_VM_BAD_REFS_IGNORE,
  CMD_VM_BAD_REFS_CRASH,
  CMD_MT_GC_ON,
  CMD_MT_GC_OFF,
  CMD_OUTPUT_DEBUG_ON,
  CMD_OUTPUT_DEBUG_OFF,
  CMD_BREAK_ON_ERROR,
  CMD_RESOURCE_COUNTS,
  CMD_GET_USED_MEM,
  CMD_COUNT
};
constexpr DebugCommand kCommands[CMD_COUNT] = {
    {"DumpMemory", 6},      {"CrashNow", 0},        {"VMTraceOn", 0},         {"VMTraceOff", 0},
    {"VMBadRefsIgnore", 0}, {"VMBadRefsCrash", 0},  {"MultithreadGCOn", 0},   {"MultithreadGCOff", 15},
    {"OutputDebugOn", 0},   {"OutputDebugOff", 0},  {"BreakOnError", 0},      {"ResourceCounts", 0},
    {"GetUsedMem", 0}};

int FindCommand(const char* name) {
  for (int i = 0; i < CMD_COUNT; ++i) {
    const size_t n = kCommands[i].length ? kCommands[i].length : std::strlen(kCommands[i].name);
    if (std::strncmp(name, kCommands[i].name, n) == 0) return i;
  }
  return -1;
}
}  // namespace

// --- window handles ----------------------------------------------------------------------------

void F_WindowHandle(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetPointer(&result, Host_WindowHandle());
}

void F_WindowDevice(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetPointer(&result, Host_GLContextHandle());
}

// --- printing ------------------------------------------------------------------------------------

void DebugMessage_Print(const RValue* value) {
  PrintText(RValue_Kind(value) == VALUE_STRING ? RefString_Text(value->pRefString) : QXGetArgString(value, 0));
}

void F_ShowDebugMessage(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc <= 0) {
    RValue none;
    RValue_InitUndefined(&none);
    DebugMessage_Print(&none);
    return;
  }
  if (argc >= 2 && RValue_Kind(&args[0]) == VALUE_STRING) {
    TextList list(argc - 1);
    for (int i = 1; i < argc; ++i) list.texts[i - 1] = QXGetArgString(args, i);
    PrintFormatted(RefString_Text(args[0].pRefString), list.texts, argc - 1);
    return;
  }
  DebugMessage_Print(&args[0]);
}

void F_ShowDebugMessageExt(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 1 || RValue_Kind(&args[0]) != VALUE_STRING) {
    ReportRuntimeError("string_build_ext :: argument 0 is not a string");
    return;
  }
  if (argc < 2 || RValue_Kind(&args[1]) != VALUE_ARRAY) {
    ReportRuntimeError("string_build_ext :: argument 1 is not an array");
    return;
  }
  RefDynamicArrayOfRValue* a = args[1].pArray;
  const int n = a ? a->m_length : 0;
  TextList list(n);
  for (int i = 0; i < n; ++i) list.texts[i] = QXGetArgString(&a->m_pElements[i], 0);
  PrintFormatted(RefString_Text(args[0].pRefString), list.texts, n);
}

void F_ShowDebugOverlay(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  if (QXGetArgBool(args, 0)) {
    g_Options.debugFlags |= DEBUGFLAG_OVERLAY | DEBUGFLAG_OVERLAY_SHOWN_BY_SCRIPT;
  } else {
    g_Options.debugFlags &= ~DEBUGFLAG_OVERLAY;
  }
}

void F_DebugEvent(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  const char* name = argc > 0 ? QXGetArgString(args, 0) : "";
  const bool quiet = argc == 2 && QXGetArgBool(args, 1);
  NewStruct(result);
  QXObjectBase* out = result.pObj;
  GCRootScope root(out);
  switch (FindCommand(name)) {
    case CMD_DUMP_MEMORY:
      DumpMemory(out, quiet);
      break;
    case CMD_CRASH_NOW:
      // Kept on purpose: it exercises the crash handler (stack to standard output,
      // exit code 1).
      Host_RaiseFault();
    case CMD_VM_TRACE_ON:
      g_Options.vmTrace = true;
      g_VMSwitches.trace = true;
      break;
    case CMD_VM_TRACE_OFF:
      g_Options.vmTrace = false;
      g_VMSwitches.trace = false;
      break;
    case CMD_VM_BAD_REFS_IGNORE:
      g_Debug.vmBadRefsIgnore = true;
      g_VMSwitches.badRefsIgnored = true;
      break;
    case CMD_VM_BAD_REFS_CRASH:
      g_Debug.vmBadRefsIgnore = false;
      g_VMSwitches.badRefsIgnored = false;
      break;
    case CMD_MT_GC_ON:
      g_GCFlags.threadedSweep = true;
      break;
    case CMD_MT_GC_OFF:
      g_GCFlags.threadedSweep = false;
      break;
    case CMD_OUTPUT_DEBUG_ON:
      Console_SetOutputDebugString(true);
      break;
    case CMD_OUTPUT_DEBUG_OFF:
      Console_SetOutputDebugString(false);
      break;
    case CMD_BREAK_ON_ERROR:
      g_Debug.breakOnError = true;
      break;
    case CMD_RESOURCE_COUNTS:
      ResourceCounts(out, quiet);
      break;
    case CMD_GET_USED_MEM:
      out->SetMemberInt64("usedMem", Host_ProcessPrivateBytes(), 0);
      break;
    default:
      break;
  }
  QueueForDebugger(name);
}

// --- the collector -------------------------------------------------------------------------------

void F_GcCollect(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) { GC_RequestCollection(3); }

void F_GcEnable(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) { g_GCFlags.autoCollect = QXGetArgBool(args, 0); }

void F_GcIsEnabled(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, g_GCFlags.autoCollect ? 1 : 0);
}

void F_GcTargetFrameTime(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int64_t micros = QXGetArgInt64(args, 0);
  g_GCFlags.frameBudget = micros < 0 ? 0 : micros;
}

void F_GcGetTargetFrameTime(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetInt64(&result, g_GCFlags.frameBudget);
}

void F_GcGetStats(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  GCStats stats{};
  GC_GetStats(&stats);
  int32_t counts[5];
  GC_CountByGeneration(counts);
  NewStruct(result);
  QXObjectBase* out = result.pObj;
  GCRootScope root(out);
  const int g = stats.lastCollectedGeneration;
  // While an incremental collection is under way its figures are not in yet.
  const bool complete = g >= 0 && g <= 4 && !stats.marking;
  const GCGenerationStats* last = complete ? &stats.generations[g] : nullptr;
  out->SetMemberReal("objects_touched", last ? last->lastMarked : 0, 0);
  out->SetMemberReal("objects_collected", last ? last->lastFreed : 0, 0);
  out->SetMemberReal("traversal_time", last ? (double)last->timeMicros : 0, 0);
  out->SetMemberReal("collection_time", g >= 0 && g <= 4 ? (double)stats.generations[g].timeMicros : 0, 0);
  out->SetMemberReal("gc_frame", (double)stats.lastCollectionFrame, 0);
  out->SetMemberReal("generation_collected", g, 0);
  out->SetMemberReal("num_generations", 5, 0);
  RValue* slot = out->GetMemberForWrite("num_objects_in_generation");
  RefDynamicArrayOfRValue* a = RefArray_New();
  a->m_pOwner = out;
  RefArray_Resize(a, 5);
  for (int i = 0; i < 5; ++i) RValue_SetReal(RefArray_Element(a, i), counts[i]);
  RValue_SetArray(slot, a);
  slot->flags = 0;
  GC_WriteBarrier(out, a);
}
