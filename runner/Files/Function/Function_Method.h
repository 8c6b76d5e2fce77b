#pragma once
// Method values as call indices, for subsystems that store a method by its index.
#include "Files/Code/RValue.h"

// The call index of what a method value calls: script index + 100000 for a script
// (the script table searched from its end), the table position for a built-in, -1
// when neither is found or the value is no method.
int Script_GetIndexOfMethod(const RValue* method);
