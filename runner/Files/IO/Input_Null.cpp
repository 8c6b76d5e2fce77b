// The virtual keys' drawing until the debug overlay draws them.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/IO/IO.h"

[[gnu::weak]] void IO_DrawVirtualKeys() {}
