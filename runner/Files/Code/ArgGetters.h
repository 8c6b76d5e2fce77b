#pragma once
// Reading the arguments of built-in functions as machine types. Errors name the
// current built-in and the argument; while errors are suppressed the getters return
// 0, false, -1, the empty text or null instead.
#include <cstdint>

#include "Files/Code/RValue.h"

struct RefDynamicArrayOfRValue;

bool QXGetArgBool(const RValue* args, int i);
double QXGetArgReal(const RValue* args, int i);
float QXGetArgFloat(const RValue* args, int i);
int32_t QXGetArgInt32(const RValue* args, int i);
uint32_t QXGetArgUInt32(const RValue* args, int i);
int64_t QXGetArgInt64(const RValue* args, int i);
int64_t QXGetArgNumberOrPointer(const RValue* args, int i);
void* QXGetArgPointer(const RValue* args, int i);
// Text valid until the end of the frame (the scratch pool) or as long as the string.
const char* QXGetArgString(const RValue* args, int i);
QXObjectBase* QXGetArgStruct(const RValue* args, int i);
RefDynamicArrayOfRValue* QXGetArgArray(const RValue* args, int i, bool refuseImmutable);
// A method value: the argument itself, or one made from a function number and held
// in the scratch pool.
RValue* QXGetArgFunction(RValue* args, int i, QXObjectBase* self, QXObjectBase* other);

// True for a method value and for a number that names a built-in or a script.
bool RValue_IsFunction(const RValue* v);
