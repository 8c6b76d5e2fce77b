#pragma once
// The built-ins behind language constructs (`new`, literals, `typeof`,
// `instanceof`, `delete`, self/other/global, the try protocol, test aids), one
// group of the built-in function table.
#include <cstdint>

#include "Files/Code/CallFrame.h"

class QXObjectBase;

// Registers the group's 27 entries in table order.
void JSLanguage_Register();


void F_NewKTSObject(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_NewKTSArray(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_This(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Global(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Print(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Fail(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_TypeOf(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_New(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Delete(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_InstanceOf(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Null(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_NullObject(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Other(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_GetInstance(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_GlobalScope(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_NewObject(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_NewProperty(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_CopyStatic(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
