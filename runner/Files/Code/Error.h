#pragma once
// Runtime errors: every error of the runtime is raised through ReportRuntimeError,
// which throws QXKTSException unless errors are suppressed. The thrown value is the
// script-visible exception struct (members message, longMessage, script, line and
// stacktrace); script try/catch and the unhandled-error report catch it.
#include <cstdint>

#include "Files/Code/RValue.h"

class QXObjectBase;

// The engine-level exception: its payload is the script-visible exception value.
struct QXKTSException {
  RValue value;
  QXKTSException();
  QXKTSException(const QXKTSException& other);
  QXKTSException& operator=(const QXKTSException& other);
  ~QXKTSException();
  // The message member of the exception struct (or the text, for a plain value).
  const char* Message() const;
  // A member of the exception struct; null for a payload that is not a struct.
  const RValue* Member(const char* name) const;

  // Fills result with a new exception struct. Takes ownership of the stack strings
  // (each string and the array, from the memory manager) and frees them. Until the
  // collector's pooled objects are linked in, the payload is the message as text.
  static void Create(RValue* result, const char* message, const char* longMessage, const char* script, int line,
                     char** stackStrings, int count);
};

struct RefString;

// The current event context's kinds besides object events.
constexpr int EVENT_CONTEXT_ROOM_CREATION = -2;
constexpr int EVENT_CONTEXT_SHADER = -1;
constexpr int EVENT_CONTEXT_TIMELINE = 100000;

struct ErrorState {
  // Set by compiled code around an access whose failure it tolerates.
  bool suppressErrors = false;
  // Set when an error was raised while suppressed; cleared by each code-object run.
  bool errorSuppressed = false;
  // The current event context, kept by event dispatch and the loaders.
  int eventType = 0;
  int eventSubtype = 0;      // for a time line: the moment's time step
  int eventObjectIndex = 0;  // for a time line: the time line's index
  bool shaderFragmentStage = false;  // set by the shader compiler for the fragment stage
  // Set once an error was shown (later ones are not shown: every error shown ends the
  // game), and the flag error_occurred reads and writes.
  bool aborting = false;
  bool occurred = false;
  // The text error_last reads.
  RefString* lastText = nullptr;
  bool operator==(const ErrorState&) const = default;
};
extern ErrorState g_Error;
// Lets go of the last error text and puts back the start values.
void Error_ResetState();

// Names the error texts need from subsystems that own them. Each answers
// "<undefined>" until its owner installs its own lookup, except the event name,
// which is known from the start.
struct ErrorContextLookups {
  const char* (*roomName)();  // the current room
  const char* (*objectName)(int objectIndex);
  const char* (*timeLineName)(int timeLineIndex);
  const char* (*eventName)(int type, int subtype);
  const char* (*shaderName)();  // the shader being compiled
};
extern ErrorContextLookups g_ErrorContextLookups;
void Error_ResetContextLookups();


[[gnu::format(printf, 1, 2)]] void ReportRuntimeError(const char* format, ...);
void ReportRuntimeErrorText(const char* text);
// Builds the error texts; throws once the script-variable name map exists, else
// shows the error (fatal) and returns.
void Error_Raise(const char* message);

// --- showing an error: every error shown ends the game ------------------------------
void Error_Show(const char* text);
const char* Error_GetLastText();  // read by error_last; "" when none
void Error_SetLastText(const char* text);
