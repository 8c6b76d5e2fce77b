#pragma once
// Conversions and comparisons of the script language's own rules (the ECMAScript 5
// algorithms over the runtime's value kinds), used by the property protocol,
// exceptions and the language built-ins. The engine conversions of Conversion.h
// keep their own rules. Each operation returns a status: JS_OK, JS_FAILED (no
// conversion possible) or JS_EXCEPTION (an interpreter exception is pending).
#include <cstdint>

#include "Files/Code/RValue.h"

class QXObjectBase;

constexpr int JS_OK = 0;
constexpr int JS_FAILED = 1;
constexpr int JS_EXCEPTION = 2;

// Hints of F_JS_ToPrimitive.
constexpr int JS_HINT_NUMBER = 0;
constexpr int JS_HINT_STRING = 1;

// out is raw storage in every operation below.
int F_JS_ToPrimitive(RValue* out, const RValue* value, int hint);
int ObjectDefaultValue(QXObjectBase* obj, RValue* out, int hint);
int F_JS_ToNumber(RValue* out, const RValue* value, bool wantInt64);
int F_JS_ToString(RValue* out, const RValue* value);
int F_JS_ToInt32(RValue* out, const RValue* value);
int F_JS_ToUint32(RValue* out, const RValue* value);
bool JS_ToBoolean(const RValue* value);
bool JS_IsCallable(const RValue* value);
bool JS_SameValue(const RValue* a, const RValue* b);
bool JS_StrictEquals(const RValue* a, const RValue* b);
int JS_AbstractEquals(RValue* out, const RValue* a, const RValue* b);
int JS_LessThan(RValue* out, const RValue* a, const RValue* b, bool leftFirst);

// The number text of the string conversion: shortest round-trip digits, laid out
// with exponents below 1e-6 and from k + 21 digits on. Writes at most size bytes.
void JS_NumberToText(double d, char* out, int size);

bool IsJSWhiteSpace(uint32_t codePoint);
bool IsInfiniteOrNaN(double d);
bool IsHexDigitOf(int c, int count);
// Decodes the code point at *cursor and advances it; nothing is validated.
uint32_t Utf8Cursor_Next(const char** cursor);

// The number conversion of an object value for the engine conversions.
int JS_ObjectToNumber(RValue* out, const RValue* object, bool wantInt64);

