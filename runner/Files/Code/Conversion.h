#pragma once
// Conversions of values to machine types, kind names and value text.
#include <cstdint>

#include "Files/Code/RValue.h"

struct StringBuilder;

// --- truncation of doubles to integers ------------------------------------------
// Truncation toward zero with the range checked first: NaN and values outside the
// target range give the most negative integer (what the processor's truncating
// conversion yields), never undefined behaviour.
inline int64_t Real_TruncInt64(double d) {
  if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return (int64_t)d;
  return INT64_MIN;
}
inline int32_t Real_TruncInt32(double d) {
  if (d > -2147483649.0 && d < 2147483648.0) return (int32_t)d;
  return INT32_MIN;
}

// What text conversion keeps while it runs: the arrays and objects being printed, in
// ascending address order, so that a structure that contains itself prints a warning
// instead of recursing forever; the nesting of text conversions and of quoted parts.
struct ConversionState {
  const void** printing = nullptr;
  int printingCount = 0;
  int printingCapacity = 0;
  int textDepth = 0;
  int quoteDepth = 0;
  bool operator==(const ConversionState&) const = default;
};
extern ConversionState g_Conversion;
// Frees the printing set: the start values.
void Conversion_ResetState();

// --- hooks into the object model ----------------------------------------------------
// Number conversion of an object value by the script language's rules. Fills out
// (raw storage) and returns 0 when it produced a value (JS_ObjectToNumber; null:
// objects take the error path of each conversion).
typedef int (*PFN_ObjectToNumber)(RValue* out, const RValue* object, bool wantInt64);
extern PFN_ObjectToNumber g_pfnObjectToNumber;
// Reads an object's "toString" member and, when it is a method, calls it with the
// object as self; fills result (preset to undefined). Object_CallToString; null:
// objects print nothing.
typedef void (*PFN_ObjectToString)(QXObjectBase* object, RValue* result);
extern PFN_ObjectToString g_pfnObjectToString;
// The name of a method value, or null when it has none (Method_GetName).
typedef const char* (*PFN_MethodName)(QXObjectBase* method);
extern PFN_MethodName g_pfnMethodName;

// Converts an object value through g_pfnObjectToNumber into a number value (real,
// int32, int64 or bool) in out; false when there is no such number.
bool RValue_ObjectToNumber(const RValue* object, RValue* out, bool wantInt64);

// --- conversions --------------------------------------------------------------------
double RValue_ToReal(const RValue* v);
int32_t RValue_ToInt32(const RValue* v);
int64_t RValue_ToInt64(const RValue* v);
bool RValue_ToBool(const RValue* v);
intptr_t RValue_ToPointer(const RValue* v);
uint32_t RValue_ToHash(const RValue* v);
const char* RValue_KindName(const RValue* v);

// The toString of method values: "function", then a blank and the name if any.
void Method_ToText(RValue* result, QXObjectBase* method);

// --- value text -------------------------------------------------------------------------
// Counts an object as being printed for the life of the scope (the recursion guard
// of value text, with strings quoted inside it), so that a printer called directly
// prints members that refer back to the object as the recursion warning.
class ValueTextObjectScope {
 public:
  explicit ValueTextObjectScope(const void* obj);
  ~ValueTextObjectScope();
  ValueTextObjectScope(const ValueTextObjectScope&) = delete;
  ValueTextObjectScope& operator=(const ValueTextObjectScope&) = delete;
  // False when the object was already being printed further up (a cycle).
  bool Entered() const { return m_entered; }

 private:
  const void* m_obj;
  int m_pos = -1;
  bool m_entered = false;
};

// A growable text buffer is (write position, start, capacity); the memory comes from
// the memory manager and the text is kept zero-terminated.
void AppendText_Grow(char** pos, char** start, int* capacity, const char* text);
void RValue_AppendText(char** pos, char** start, int* capacity, const RValue* v);
void StringBuilder_AppendValueText(StringBuilder* sb, const RValue* v);
