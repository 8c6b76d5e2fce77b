// The unhandled-error report, the error dialog and the way out of the process.
#include "Files/Code/ErrorReport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Exception.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Debug/Debugger.h"
#include "Files/Run/Options.h"
#include "Platform/MemoryManager.h"
#include "host/HostDialog.h"

int32_t g_ProcessExitCode = 0;

namespace {
RunnerExitHandler s_exitHandler = nullptr;

bool IsExceptionStruct(const RValue* v) {
  return RValue_Kind(v) == VALUE_OBJECT && v->pObj && v->pObj->m_pClassName &&
         std::strcmp(v->pObj->m_pClassName, "QXKTSException") == 0;
}

// A member of the exception struct, without making a slot for a missing one.
const RValue* Member(QXObjectBase* obj, const char* name) {
  const int id = Variable_FindIdByName(name);
  return id < 0 ? nullptr : obj->FindSlot(id);
}

void AppendRule(TErrStreamConsole& out) {
  char rule[ERROR_REPORT_RULE_WIDTH + 1];
  std::memset(rule, '#', ERROR_REPORT_RULE_WIDTH);
  rule[ERROR_REPORT_RULE_WIDTH] = 0;
  out.Output("%s\n", rule);
}

// The handler of exception_unhandled_handler, when it is a method value.
const RValue* InstalledHandler() {
  const RValue* h = &g_Exception.unhandledHandler;
  if (RValue_Kind(h) != VALUE_OBJECT || !h->pObj || !h->pObj->IsScriptRef()) return nullptr;
  return h;
}

[[noreturn]] void ShowReportAndExit(const RValue* value) {
  char* report = Error_BuildUnhandledReport(value);
  Error_Show(report);
  MemFree(report);
  g_ProcessExitCode = 1;
  Runner_Exit(1);
}
}  // namespace

void Runner_SetExitHandler(RunnerExitHandler handler) { s_exitHandler = handler; }

void Runner_Exit(int code) {
  std::fflush(nullptr);
  if (s_exitHandler) s_exitHandler(code);
  // No static destructors and no exit handlers: the room table's would perform
  // Clean Up events, and once an error has been reported no game code runs again.
  std::_Exit(code);
}

char* Error_BuildUnhandledReport(const RValue* value) {
  TErrStreamConsole out;
  if (IsExceptionStruct(value)) {
    QXObjectBase* e = value->pObj;
    AppendRule(out);
    const RValue* longMessage = Member(e, "longMessage");
    if (longMessage && RValue_Kind(longMessage) == VALUE_STRING) out.Output("%s", RefString_Text(longMessage->pRefString));
    AppendRule(out);
    const RValue* stack = Member(e, "stacktrace");
    if (stack && RValue_Kind(stack) == VALUE_ARRAY && stack->pArray) {
      RefDynamicArrayOfRValue* a = stack->pArray;
      for (int i = 0; i < RefArray_Length(a); ++i) {
        const RValue* line = RefArray_Element(a, i);
        if (RValue_Kind(line) == VALUE_STRING) out.Output("%s\n", RefString_Text(line->pRefString));
      }
    }
  } else {
    ScopedStringBuilder text;
    StringBuilder_AppendValueText(&text.sb, value);
    out.Output("%s\n", StringBuilder_Text(&text.sb));
  }
  return QXStrDup(out.Text());
}

void Error_ReportUnhandledException(const RValue* value) {
  RValue undefinedValue;
  RValue_InitUndefined(&undefinedValue);
  if (!value) value = &undefinedValue;

  const RValue* handler = InstalledHandler();
  if (!handler) ShowReportAndExit(value);

  RValueHolder result;
  RValue_SetReal(result.get(), 1.0);
  RValueHolder argument;
  RValue_Assign(argument.get(), value);
  RValue* args[1] = {argument.get()};
  try {
    Method_Call(g_Globals.global, g_Globals.global, result.get(), 1, handler, args);
  } catch (const QXKTSException& e) {
    // A handler that fails itself leaves nobody to catch its error: it is reported
    // the plain way, so the game still ends with its report instead of vanishing.
    ShowReportAndExit(&e.value);
  }
  // From here on nothing is reported any more; an undefined result converts to 0
  // without an error.
  g_Error.suppressErrors = true;
  int32_t code = RValue_ToInt32(result.get());
  g_ProcessExitCode = code;
  Runner_Exit(code);
}

// --- the error dialog ---------------------------------------------------------------

namespace {
// Text cut at a fixed capacity: every append stops at capacity - 1 bytes.
struct BoundedText {
  char* text;
  size_t capacity;
  size_t length = 0;
  BoundedText(char* buffer, size_t cap) : text(buffer), capacity(cap) { text[0] = 0; }
  void Append(const char* s, size_t n) {
    size_t room = capacity - 1 - length;
    if (n > room) n = room;
    std::memcpy(text + length, s, n);
    length += n;
    text[length] = 0;
  }
  void Append(const char* s) { Append(s, std::strlen(s)); }
};

inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
}  // namespace

char* Error_FormatDialogText(const char* text) {
  if (!text) text = "";
  const size_t n = 2 * std::strlen(text) + 256;
  char* dialogBuffer = (char*)MemAlloc_CodeMain(n);
  char* lineBuffer = (char*)MemAlloc_CodeMain(n);
  BoundedText dialog(dialogBuffer, n);
  BoundedText line(lineBuffer, n);

  char rule[44];
  std::memset(rule, '_', 43);
  rule[43] = 0;
  dialog.Append("\r\n");
  dialog.Append(rule);
  dialog.Append("\r\n");

  for (const char* p = text; *p; ++p) {
    if (*p == '\t') {
      line.Append("       ", 7);
    } else if (IsLineEnd(*p)) {
      dialog.Append(line.text, line.length);
      dialog.Append("\r\n");
      line.length = 0;
      line.text[0] = 0;
      // Any pair of line-end characters is one line end.
      if (IsLineEnd(p[1])) ++p;
    } else {
      line.Append(p, 1);
    }
  }
  dialog.Append(line.text, line.length);
  MemFree(lineBuffer);
  return dialogBuffer;
}

bool Error_ShowDialog(const char* text, bool continueAllowed) {
  char* dialogText = Error_FormatDialogText(text);
  if (Debug_IsConnected()) {
    // The tool shows the error and holds the game until it lets it go on.
    Debug_HoldOnError(dialogText);
    MemFree(dialogText);
    return false;
  }
  bool ok = ShowErrorDialog(ErrorDialogRequest{dialogText, continueAllowed});
  MemFree(dialogText);
  return ok;
}

bool ShowErrorDialog(const ErrorDialogRequest& request) {
  return Host_ShowErrorDialog(request.text, request.continueAllowed, g_Options.headless);
}

void ShowMessage(const char* text) { Host_ShowMessageBox(text, g_Options.headless); }
