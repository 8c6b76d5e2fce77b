// The clipboard built-ins over the host's clipboard.
#include <cstdlib>

#include "Files/Code/ArgGetters.h"
#include "Files/Function/Function_MiscTable.h"
#include "host/HostShell.h"

void F_ClipboardHasText(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetBool(&result, Host_ClipboardHasText());
}

void F_ClipboardSetText(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Host_ClipboardSetText(QXGetArgString(args, 0));
}

void F_ClipboardGetText(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  char* text = Host_ClipboardGetText();
  RValue_SetStringCopy(&result, text ? text : "");
  std::free(text);
}
