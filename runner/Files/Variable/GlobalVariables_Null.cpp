// The global game variables until they exist: there are none to reset.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Variable/BuiltinVariables.h"

[[gnu::weak]] void Variable_ResetGameGlobals() {}
