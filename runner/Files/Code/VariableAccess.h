#pragma once
// Variable access for compiled code and the interpreter: reads and writes of a
// variable of self, other, the global struct, a struct value, an instance id, the
// instances of an object or all instances, with or without an array index. These
// entry points resolve the target, route built-in variables to their accessors,
// fall back to prototypes on reads, keep array ownership and copy-on-write straight
// and raise the runtime errors of failed accesses.
//
// Targets: -1 self, -2 other, -3 all, -4 no one, -5 global, 0..99999 an object (its
// instances and those of its descendants), 100000 and above an instance id. An array
// index of ARRAY_INDEX_NO_INDEX (Array.h) means no element.
#include <cstdint>

#include "Files/Code/RValue.h"

class QXObjectBase;
class CInstance;
struct RefDynamicArrayOfRValue;

// The rollback layer's managed-object state. Writes to instances of managed objects
// are refused while a session with managed objects runs and the lock counter is
// above 0. Nothing raises the counter until the rollback layer exists.
inline constexpr char ROLLBACK_NO_ERROR[] = "No error";
struct RollbackManagedObjectLock {
  bool managedSession = false;
  int32_t lockCount = 0;
  const char* reason = ROLLBACK_NO_ERROR;
  bool operator==(const RollbackManagedObjectLock&) const = default;
};

struct VariableAccessState {
  // The object whose slot is being accessed (the global struct for globals), set for
  // the duration of each slot access; new arrays stored by a read take their write
  // barrier from it.
  QXObjectBase* owner = nullptr;
  // The no-instance half of the read-failure record (the out-of-range half is
  // g_Arrays.outOfRange of Array.h): set when an interpreter target read finds no
  // instance, cleared at the start of each interpreter target read.
  bool noInstance = false;
  RollbackManagedObjectLock rollbackLock;
  bool operator==(const VariableAccessState&) const = default;
};
extern VariableAccessState g_VariableAccess;
inline void VariableAccess_Reset() { g_VariableAccess = VariableAccessState{}; }

// --- reads (true on success; out receives the value) -----------------------------------------
// One slot. prepare: the result is a reference (pointer kind) to the element for a
// following write, or a copy of the array held without an index; grow: an element
// write may extend the array.
bool RValue_GetProperty(RValue* out, RValue* slot, QXObjectBase* self, int arrayIndex, bool prepare, bool grow);
// Element index of an array as a plain read sees it: an element holding a native
// property gives what its getter returns (self stands in for a property bound to
// none), any other element a copy. False outside the array.
bool RefArray_ReadElement(RValue* out, RefDynamicArrayOfRValue* a, int index, QXObjectBase* self);
// One struct or instance: built-in routing on instances, prototype fallback.
// The slot a read-modify-write of compiled code may update in place: the own slot of
// a plain struct or of an instance (not a built-in variable, not a managed instance
// under a rollback lock), holding a number, so that neither the read nor the write
// has anything to resolve or run. Null otherwise (the general read and write apply).
RValue* Variable_NumberSlotForUpdate(QXObjectBase* obj, int id);
bool Variable_GetOnInstance(QXObjectBase* obj, int id, int arrayIndex, RValue* out, bool prepare, bool grow);
// Compiled code's read through a target number; reports its own failures. A target
// that names no instance succeeds and leaves out untouched.
bool Variable_GetOnInstanceId(int target, int id, int arrayIndex, RValue* out, bool prepare, bool grow);
// The one object a compiled read through a target number reads (the first live
// instance of an object or of the room, the instance of an id, the global struct);
// null when the read finds none and leaves its result alone, and for the targets it
// answers or refuses without an object (no one, self, other, other negatives).
QXObjectBase* Variable_FindReadTarget(int target);
// Object value or target number; reports failures.
bool Variable_GetOnTargetChecked(const RValue* target, int id, int arrayIndex, RValue* out, bool prepare, bool grow);
// Object value: read on it; number: -1 and -2 stand for self's and other's instance
// ids, then Variable_GetChecked; any other kind reads nothing.
bool Variable_GetOnTarget(const RValue* target, int id, int arrayIndex, RValue* out, QXObjectBase* self,
                          QXObjectBase* other);
// The global struct, with a method value for an unset name that names a built-in function.
bool Variable_GetGlobal(int id, int arrayIndex, RValue* out, bool prepare, bool grow);

// The interpreter's target read: a target without an instance sets g_VariableAccess.noInstance.
bool Variable_GetOnTargetId(int target, int id, int arrayIndex, RValue* out, bool prepare, bool grow);
// Variable_GetOnTargetId with the failure messages (out of range, no instance, other).
bool Variable_GetChecked(int target, int id, int arrayIndex, RValue* out);

// --- writes ------------------------------------------------------------------------------------
// Every instance the target names, through QXObjectBase::SetVariable; reports missing
// targets. The result is that of the last write.
bool Variable_SetOnInstances(int target, int id, int arrayIndex, RValue* value);
// Number-like target: Variable_SetOnInstances; object value: SetVariable; else false.
bool Variable_SetOnTargetChecked(const RValue* target, int id, int arrayIndex, RValue* value);
// Object value: SetVariable; anything else: Variable_SetOnInstancesDirect.
bool Variable_SetOnTarget(const RValue* target, int id, int arrayIndex, RValue* value);
// Raw slot writes on every instance the target names: no built-in routing, no managed
// checks, no messages.
bool Variable_SetOnInstancesDirect(int target, int id, int arrayIndex, RValue* value);
bool Variable_SetGlobalByIndex(int id, int arrayIndex, RValue* value);

// --- instances a target names ------------------------------------------------------------------
// The instance a direct write through an object index or an id addresses; null after
// "Unable to find any instance ..." when there is none.
CInstance* Instance_FindByObjectOrId(int target);
// The name of what a target names, for the interpreter's "not set before reading" message.
const char* Instance_DescribeTarget(QXObjectBase* self, QXObjectBase* other, int target, int id);
// The first object the instance iterator gives for a target (inactive ones included).
QXObjectBase* Instance_FirstForTarget(QXObjectBase* self, QXObjectBase* other, int target);
// The id of an instance object; -1 for null and for objects that are not instances.
int32_t Instance_IdOf(QXObjectBase* obj);
