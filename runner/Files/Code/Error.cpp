// Raising runtime errors.
#include "Files/Code/Error.h"

#include <cstdarg>
#include <cstdio>

#include "Files/Code/RefString.h"

bool g_fSuppressErrors = false;
bool g_fErrorSuppressed = false;

QXKTSException::QXKTSException() { RValue_InitUndefined(&value); }
QXKTSException::QXKTSException(const QXKTSException& other) { RValue_CopyInit(&value, &other.value); }
QXKTSException& QXKTSException::operator=(const QXKTSException& other) {
  RValue_Assign(&value, &other.value);
  return *this;
}
QXKTSException::~QXKTSException() { RValue_DestroyNoThrow(&value); }

const char* QXKTSException::Message() const {
  if ((value.kind & KIND_MASK) == VALUE_STRING) return RefString_Text(value.pRefString);
  return "";
}

void ReportRuntimeError(const char* format, ...) {
  if (g_fSuppressErrors) {
    g_fErrorSuppressed = true;
    return;
  }
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  if (g_fSuppressErrors) return;
  Error_Raise(message);
}

void ReportRuntimeErrorText(const char* text) {
  if (g_fSuppressErrors) {
    g_fErrorSuppressed = true;
    return;
  }
  Error_Raise(text);
}

void Error_Raise(const char* message) {
  QXKTSException e;
  RValue_InitString(&e.value, message ? message : "");
  throw e;
}
