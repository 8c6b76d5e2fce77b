// The clipboard built-ins until the clipboard exists: it never holds text.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Function/Function_MiscTable.h"

[[gnu::weak]] void F_ClipboardHasText(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetBool(&result, false);
}
[[gnu::weak]] void F_ClipboardSetText(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {}
[[gnu::weak]] void F_ClipboardGetText(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetStringCopy(&result, "");
}
