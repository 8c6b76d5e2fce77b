// Raising runtime errors: the message, the context text by the running event, the
// stack strings and the exception struct.
#include "Files/Code/Error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GC.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/IO/IO.h"
#include "Files/Object/Event.h"
#include "Files/Run/Options.h"
#include "Files/Run/RoomChange.h"
#include "Platform/MemoryManager.h"
#include "host/HostWindow.h"

ErrorState g_Error;

namespace {
constexpr int kMessageSize = 1024;
constexpr int kContextSize = 32768;

const char* UndefinedName() { return "<undefined>"; }
const char* UndefinedIndexName(int) { return "<undefined>"; }
// Event names depend on nothing loaded: an error raised before the object table
// exists still names its event.
constexpr ErrorContextLookups kUndefinedLookups = {UndefinedName, UndefinedIndexName, UndefinedIndexName,
                                                   GetEventName, UndefinedName};


const char* Or(const char* text, const char* fallback) { return text ? text : fallback; }

// One line of the stack strings, in a memory-manager block of its own.
char* StackLine(const StackTraceEntry* e) {
  if (e->line < 0) return QXStrDup(Or(e->name, ""));
  StringBuilder sb;
  StringBuilder_Printf(&sb, "%s (line %d)", Or(e->name, ""), e->line);
  return sb.text;  // never null: the text is not empty
}

void FreeStackStrings(char** strings, int count) {
  for (int i = 0; i < count; ++i) MemFree(strings[i]);
  MemFree(strings);
}

RValue* MemberForWrite(QXObjectBase* obj, const char* name) { return obj->GetVarRefForWrite(Variable_GetOrAddId(name)); }

// The context text names where the error happened, by the kind of code running.
void FormatContext(char* out, const char* message, int actionNumber) {
  const ErrorContextLookups& names = g_ErrorContextLookups;
  switch (g_Error.eventType) {
    case EVENT_CONTEXT_ROOM_CREATION:
      std::snprintf(out, kContextSize, "%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", "",
                    Or(names.roomName(), ""), message);
      break;
    case EVENT_CONTEXT_SHADER: {
      const char* prefix = g_Error.shaderFragmentStage ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                                  : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ";
      std::snprintf(out, kContextSize, "%s%s\n\n\n%s\n", prefix, Or(names.shaderName(), ""), message);
      break;
    }
    case EVENT_CONTEXT_TIMELINE:
      std::snprintf(out, kContextSize, "%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", "",
                    actionNumber, g_Error.eventSubtype, Or(names.timeLineName(g_Error.eventObjectIndex), ""),
                    message);
      break;
    default:
      std::snprintf(out, kContextSize, "%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", "", actionNumber,
                    Or(names.eventName(g_Error.eventType, g_Error.eventSubtype), ""),
                    Or(names.objectName(g_Error.eventObjectIndex), ""), message);
      break;
  }
}
}  // namespace

ErrorContextLookups g_ErrorContextLookups = kUndefinedLookups;

void Error_ResetContextLookups() { g_ErrorContextLookups = kUndefinedLookups; }

void Error_ResetState() {
  if (g_Error.lastText) g_Error.lastText->DecRef();
  g_Error = ErrorState{};
}

// --- the exception value -------------------------------------------------------------

QXKTSException::QXKTSException() { RValue_InitUndefined(&value); }
QXKTSException::QXKTSException(const QXKTSException& other) { RValue_CopyInit(&value, &other.value); }
QXKTSException& QXKTSException::operator=(const QXKTSException& other) {
  RValue_Assign(&value, &other.value);
  return *this;
}
QXKTSException::~QXKTSException() { RValue_DestroyNoThrow(&value); }

const RValue* QXKTSException::Member(const char* name) const {
  if ((value.kind & KIND_MASK) != VALUE_OBJECT || !value.pObj) return nullptr;
  int id = Variable_FindIdByName(name);
  if (id < 0) id = Variable_FindBuiltInIndex(name);
  return id < 0 ? nullptr : value.pObj->FindSlot(id);
}

const char* QXKTSException::Message() const {
  if ((value.kind & KIND_MASK) == VALUE_STRING) return RefString_Text(value.pRefString);
  const RValue* m = Member("message");
  if (m && (m->kind & KIND_MASK) == VALUE_STRING) return RefString_Text(m->pRefString);
  return "";
}

void QXKTSException::Create(RValue* result, const char* message, const char* longMessage, const char* script,
                            int line, char** stackStrings, int count) {
  RValue_FreeIfCounted(result);
  // Each exception gets its own prototype, so a script that changes one cannot
  // change the next.
  QXObjectBase* proto = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  proto->m_pClassName = "[[QXKTSException]]";
  proto->m_pPrototype = nullptr;
  proto->m_flags |= OBJFLAG_MEMBERS_WRITABLE;
  proto->m_getHook = g_pDefaultGetHook;
  proto->SetMemberObject("toString", Function_MakeNativeObject(Struct_ToString, 0, false),
                         PROP_WRITABLE | PROP_CONFIGURABLE);

  QXObjectBase* obj = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  obj->m_pClassName = "QXKTSException";
  obj->SetPrototype(proto);

  RValue_SetStringCopy(MemberForWrite(obj, "message"), Or(message, ""));
  RValue_SetStringCopy(MemberForWrite(obj, "longMessage"), Or(longMessage, ""));
  RValue_SetStringCopy(MemberForWrite(obj, "script"), Or(script, ""));
  RValue_SetReal(MemberForWrite(obj, "line"), (double)line);

  RefDynamicArrayOfRValue* stack = RefArray_New();  // count 1: the member's
  stack->m_pOwner = obj;
  RefArray_Resize(stack, count);
  for (int i = 0; i < count; ++i) RValue_SetStringCopy(RefArray_Element(stack, i), stackStrings[i]);
  RValue* slot = MemberForWrite(obj, "stacktrace");
  RValue_SetArray(slot, stack);
  GC_WriteBarrier(obj, stack);
  FreeStackStrings(stackStrings, count);

  RValue_InitObject(result, obj);
}

// --- raising ---------------------------------------------------------------------

void ReportRuntimeError(const char* format, ...) {
  if (g_Error.suppressErrors) {
    g_Error.errorSuppressed = true;
    return;
  }
  char message[kMessageSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  if (g_Error.suppressErrors) return;
  Error_Raise(message);
}

void ReportRuntimeErrorText(const char* text) {
  if (g_Error.suppressErrors) {
    g_Error.errorSuppressed = true;
    return;
  }
  char message[kMessageSize];
  std::snprintf(message, sizeof(message), "%s", Or(text, ""));
  Error_Raise(message);
}

void Error_Raise(const char* message) {
  if (!message) message = "";
  // The interpreter would supply the action number, the source line and its own
  // frame lines; compiled code has none of them.
  const int actionNumber = 1;
  const int line = 0;
  const char* scriptName = g_Call.stackTrace ? g_Call.stackTrace->name : nullptr;

  int count = 0;
  for (StackTraceEntry* e = g_Call.stackTrace; e; e = e->next) ++count;
  char** stack = count ? (char**)MemAlloc_CodeMain(sizeof(char*) * (size_t)count) : nullptr;
  int i = 0;
  for (StackTraceEntry* e = g_Call.stackTrace; e; e = e->next, ++i) stack[i] = StackLine(e);

  TErrStreamConsole longMessage;
  {
    char* context = (char*)MemAlloc_CodeMain(kContextSize);
    FormatContext(context, message, actionNumber);
    longMessage.Output("%s\n", context);
    MemFree(context);
  }

  if (Variable_NamesExist()) {
    QXKTSException e;
    QXKTSException::Create(&e.value, message, longMessage.Text(), Or(scriptName, "unknown"), line, stack, count);
    throw e;
  }
  // Too early for scripts to catch anything: the error ends the game at once.
  Error_Show(longMessage.Text());
  FreeStackStrings(stack, count);
}

// --- showing ------------------------------------------------------------------------

void Error_Show(const char* text) {
  if (g_Error.aborting) return;
  if (!g_Options.headless && g_Options.showErrorDialogs) Error_ShowDialog(text, false);
  IO_Clear();
  Error_SetLastText(text);
  if (!g_Error.suppressErrors) Console_ReleasePrintf("ERROR!!! :: %s\n", Or(text, ""));
  g_Error.occurred = true;
  // Every error shown is fatal: the frame loop ends the game after this frame.
  g_Error.aborting = true;
  g_Room.changeRequest = ROOM_CHANGE_ABORT;
  Host_PostQuit();
}

const char* Error_GetLastText() { return RefString_Text(g_Error.lastText); }

void Error_SetLastText(const char* text) {
  if (g_Error.lastText) g_Error.lastText->DecRef();
  g_Error.lastText = text ? new RefString(text) : nullptr;
}
