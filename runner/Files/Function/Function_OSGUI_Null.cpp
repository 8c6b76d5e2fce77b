// The GUI-size and application-surface built-ins until the room drawer keeps the GUI
// settings and the surface switches: none are registered.
// Weak, so that the room drawer's module may define them.
#include "Files/Function/Function_OS.h"

[[gnu::weak]] void OS_RegisterGUIFunctions() {}
[[gnu::weak]] void OS_RegisterGUIMouseFunctions() {}
[[gnu::weak]] void OS_RegisterSurfaceFunctions() {}
