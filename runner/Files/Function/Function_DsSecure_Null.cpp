// The machine-bound map files need the JSON conversion and the save area, which this
// runner does not have yet: the four built-ins hold their places in the table and say
// so when called, rather than pretend to have saved or loaded anything.
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Function/Function_DataStructures.h"

namespace {
void Unavailable(RValue& result) {
  RValue_SetReal(&result, -1);
  ReportRuntimeError("%s is not available in this runner", g_Call.builtin ? g_Call.builtin->name : "ds_map_secure");
}
}  // namespace

void F_DsMapSecureSave(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { Unavailable(result); }
void F_DsMapSecureLoad(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { Unavailable(result); }
void F_DsMapSecureLoadBuffer(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { Unavailable(result); }
void F_DsMapSecureSaveBuffer(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { Unavailable(result); }
