#pragma once
// Calling method values (CScriptRef::Call in ScriptRef.h does the call itself) and
// calling any function value, number or method, as compiled code does.
#include <cstdint>

#include "Files/Code/RValue.h"

class QXObjectBase;

// Calls value when it is a method object: its result code (0, or 2 when an
// interpreter exception is pending). Any other value: 1, nothing called.
int CallMethodValue(QXObjectBase* self, QXObjectBase* other, RValue* result, const RValue* value, int argc,
                    RValue* args);
int CallMethodValueSelf(QXObjectBase* self, RValue* result, const RValue* value, int argc, RValue* args);

// Calls a function number (built-in position, or 100000 + script index) or a
// method value. The result is released and preset to undefined before the call.
void Method_Call(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, const RValue* callee,
                 RValue** args);

// True for a built-in position or 100000 + the index of an existing script.
bool Method_IsValidFunctionNumber(int number);
// The number behaviour of the `method` built-in: a method value for a function
// number, bound to boundStruct when given. False, out untouched, when the number
// names nothing.
bool Method_FromNumber(RValue* out, QXObjectBase* boundStruct, int number);
// A method value for a function number as callers outside the `method` built-in
// make one: through that built-in (undefined, number) once it is registered, else
// Method_FromNumber. out must hold a value; false when no method came of it.
bool Method_ForNumber(RValue* out, int number, QXObjectBase* self, QXObjectBase* other);
// The cache of unbound method values made from function numbers: the same number
// gives the same method object for the life of the collector's globals. Insert keeps
// the method alive as a collector root; GC_ReleaseGlobals forgets the cache.
QXObjectBase* Method_FindCachedUnbound(int number);
void Method_CacheUnbound(int number, QXObjectBase* method);
void Method_ForgetUnboundCache();
// The name a method value prints with, or null.
const char* Method_GetName(QXObjectBase* method);
// Reads the object's toString and, when it is a method, calls it with the object
// as self; result is preset to undefined.
void Object_CallToString(QXObjectBase* object, RValue* result);
