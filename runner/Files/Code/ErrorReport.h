#pragma once
// The end of a game by an error nobody caught: the game's own unhandled-exception
// handler when it installed one, else the report framed by lines of '#' shown in
// the error dialog and logged; then the process ends with its exit code. Also the
// error dialog itself and the plain message box.
#include <cstdint>

struct RValue;

// The code the process ends with; the unhandled-error report sets it.
extern int32_t g_ProcessExitCode;

// Every way out of the process goes through here. The handler (tests install one
// that throws, so they can watch the exit) must not return; without one, or when it
// returns, the process exits at once with the code: the standard streams are
// flushed, but no static destructor or exit handler runs, so no event can run after
// the report.
typedef void (*RunnerExitHandler)(int code);
void Runner_SetExitHandler(RunnerExitHandler handler);
[[noreturn]] void Runner_Exit(int code);

// Width of the '#' lines that frame the report of an uncaught error.
constexpr int ERROR_REPORT_RULE_WIDTH = 92;

// Reports an exception value that no script caught and ends the process: with the
// handler of exception_unhandled_handler its result is the exit code, otherwise the
// report is shown (Error_Show) and the exit code is 1.
[[noreturn]] void Error_ReportUnhandledException(const RValue* value);
// The report text for a value as Error_ReportUnhandledException shows it, in a new
// memory-manager block (MemFree it).
char* Error_BuildUnhandledReport(const RValue* value);

// The error dialog's request and the engine dialog; true when the user closed it
// with OK (only offered when continuing is allowed).
struct ErrorDialogRequest {
  const char* text;
  bool continueAllowed;
};
bool ShowErrorDialog(const ErrorDialogRequest& request);
// Re-flows the error text for the dialog (a rule line first, tabs as 7 spaces,
// every pair of line-end characters as one line end) and shows it.
bool Error_ShowDialog(const char* text, bool continueAllowed);
// The dialog text Error_ShowDialog builds, in a new memory-manager block.
char* Error_FormatDialogText(const char* text);

// A message box with the game's caption (missing game file, extension libraries).
void ShowMessage(const char* text);
