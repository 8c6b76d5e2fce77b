#pragma once
// The name-keyed property protocol: hooks (get, put, delete) inherited along the
// prototype chain, attribute bits in each member's flags word, accessor pairs,
// "Array" and "Arguments" objects over an element store, and the makers of plain
// objects, native function objects and argument objects.
#include <cstdint>

#include "Files/Code/CallFrame.h"
#include "Files/Code/RValue.h"

class QXObjectBase;

// Attribute bits of a member, kept in the member value's flags word.
constexpr uint32_t PROP_ENUMERABLE = 0x1;
constexpr uint32_t PROP_CONFIGURABLE = 0x2;
constexpr uint32_t PROP_WRITABLE = 0x4;
constexpr uint32_t PROP_ATTRIBUTE_MASK = 0x7;
constexpr uint32_t PROP_DEFAULT = 0x7;  // plain data made by the runtime

// Slot of an "Array" or "Arguments" object that holds its element store.
constexpr int ELEMENT_STORE_SLOT = 1;

// --- default hooks ----------------------------------------------------------------------
// Get: the own member as a borrowed bitwise view; unset when absent. Registers the
// name when it has no identifier yet.
void Property_DefaultGet(QXObjectBase* obj, RValue* out, const char* name);
// Put: the define-own-property rule. 1 stored (or nothing to change), 0 or 2
// refused (2 when throwFlag is set).
int Property_DefaultPut(QXObjectBase* obj, RValue* value, const char* name, bool throwFlag);
// Delete: out becomes a bool, which is also returned.
bool Property_DefaultDelete(QXObjectBase* obj, RValue* out, const char* name, bool strict);
// Get of "Arguments" objects: digit keys read the element store.
void Property_ArgumentsGet(QXObjectBase* obj, RValue* out, const char* name);

// --- lookups --------------------------------------------------------------------------------
// The first get hook found on the object or its prototypes, called with the object.
void Object_GetViaAccessor(QXObjectBase* obj, RValue* out, const char* name);
// The object, then each prototype in turn; the first set result wins.
void Object_GetThroughPrototypes(QXObjectBase* obj, RValue* out, const char* name);
bool Object_HasProperty(QXObjectBase* obj, const char* name);
bool Object_CanPut(QXObjectBase* obj, const char* name);
// Writes a member as scripts assign it: setters of accessors run, fixed members
// refuse ("NoMessage" is raised when throwFlag is set).
void Object_Put(QXObjectBase* obj, const RValue* value, const char* name, bool throwFlag);
// Defines through the first put hook of the chain (the default put when none).
int Object_DefineThroughHooks(QXObjectBase* obj, RValue* value, const char* name, bool throwFlag);
// Element write of "Array" objects (other objects: a member by name).
void Array_PutElement(QXObjectBase* obj, const RValue* value, const char* key);
// Element write of "Arguments" objects.
void Arguments_PutElement(QXObjectBase* obj, const RValue* value, const char* key);
// An element of an "Array" object or a member of any other object, copied into
// out (raw storage); false when the first value is no object or nothing is there.
bool Object_GetMemberOrElement(const RValue* objectValue, const RValue* key, RValue* out);

// True for an object value (or accessor-kind value) holding an accessor pair.
bool Property_IsAccessor(const RValue* v);

// --- accessors ----------------------------------------------------------------------------
// Calls the getter of an accessor pair (object kind 2) with self; out is released
// and becomes the getter's result (undefined when there is no getter).
void Accessor_CallGetter(QXObjectBase* self, RValue* out, const RValue* accessor);
void Accessor_CallSetter(QXObjectBase* self, const RValue* value, const RValue* accessor);

// --- object creation ------------------------------------------------------------------------
// Sets an existing object up as a plain struct with the shared "[[Object]]" prototype.
void InitGenericObject(QXObjectBase* obj);
QXObjectBase* NewGenericObject();
// out (raw storage) becomes a new struct with the shared "Object" prototype.
void Object_NewPlain(RValue* out);
// A prototype-less plain object with its own struct-printing toString.
QXObjectBase* Object_NewWithToString();
// Makes the shared "Object" and function prototypes on first use; returns "Object".
QXObjectBase* Init_ObjectAndFunctionPrototypes();
// A "Function" method object over a native built-in.
QXObjectBase* Function_MakeNativeObject(TRoutine fn, int argc, bool constructor);
// out (raw storage) becomes a new "Arguments" object over copies of the arguments.
void Arguments_Create(RValue* out, QXObjectBase* callee, int argc, const RValue* args, bool noCallee);
// The has-instance hook of function objects: 0 no, 1 yes, 2 the function has no
// prototype object for instances.
int Function_HasInstance(QXObjectBase* function, RValue* value);

// --- printing ---------------------------------------------------------------------------------
// The native toString of structs: "{ name : value, ... }" over the set members.
void Struct_ToString(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);

// --- property getters of engine-made objects (sequences, curves, tracks, keyframes) --------
// The owning classes expose their fields through a reader registered per object kind.
struct EngineFieldReader {
  const char* (*name)(QXObjectBase* obj);              // the name text
  double (*number)(QXObjectBase* obj, int field);      // numeric fields 1..7
  bool (*keyframes)(QXObjectBase* obj, int store, RValue* out);  // store 0 message, 1 moment
};
void Property_SetFieldReader(int objectKind, const EngineFieldReader* reader);
// Getters of the native property shape; args[0] holds the array index.
void Property_GetNameField(QXObjectBase* target, QXObjectBase* self, RValue* out, int argc, RValue* args);
void Property_GetField1(QXObjectBase* target, QXObjectBase* self, RValue* out, int argc, RValue* args);
void Property_GetField2(QXObjectBase* target, QXObjectBase* self, RValue* out, int argc, RValue* args);
void Property_GetField3(QXObjectBase* target, QXObjectBase* self, RValue* out, int argc, RValue* args);
void Property_GetField4(QXObjectBase* target, QXObjectBase* self, RValue* out, int argc, RValue* args);
void Property_GetField5(QXObjectBase* target, QXObjectBase* self, RValue* out, int argc, RValue* args);
void Property_GetField6(QXObjectBase* target, QXObjectBase* self, RValue* out, int argc, RValue* args);
void Property_GetField7(QXObjectBase* target, QXObjectBase* self, RValue* out, int argc, RValue* args);
void Property_GetMessageKeyframes(QXObjectBase* target, QXObjectBase* self, RValue* out, int argc, RValue* args);
void Property_GetMomentKeyframes(QXObjectBase* target, QXObjectBase* self, RValue* out, int argc, RValue* args);
