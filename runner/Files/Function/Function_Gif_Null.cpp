// The GIF built-ins until GIF writing exists: nothing is opened, every handle is bad.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Function/Function_MiscTable.h"

[[gnu::weak]] void F_GifOpen(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetReal(&result, -1); }
[[gnu::weak]] void F_GifAddSurface(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, -1);
}
[[gnu::weak]] void F_GifSave(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetReal(&result, -1); }
[[gnu::weak]] void F_GifSaveBuffer(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, -1);
}
