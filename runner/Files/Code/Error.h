#pragma once
// Runtime errors: every error of the runtime is raised through ReportRuntimeError,
// which throws QXKTSException unless errors are suppressed.
#include "Files/Code/RValue.h"

// The engine-level exception: its payload is the script-visible exception value.
struct QXKTSException {
  RValue value;
  QXKTSException();
  QXKTSException(const QXKTSException& other);
  QXKTSException& operator=(const QXKTSException& other);
  ~QXKTSException();
  // The message member of the exception struct (or the text, for a plain value).
  const char* Message() const;
};

// Set by compiled code around an access whose failure it tolerates.
extern bool g_fSuppressErrors;
// Set when an error was raised while suppressed; cleared by each code-object run.
extern bool g_fErrorSuppressed;

[[gnu::format(printf, 1, 2)]] void ReportRuntimeError(const char* format, ...);
void ReportRuntimeErrorText(const char* text);
void Error_Raise(const char* message);
