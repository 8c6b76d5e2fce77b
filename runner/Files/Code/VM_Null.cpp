// The interpreter until it exists: no frame has interpreted calls to unwind; the
// exception search lowers the nesting count itself.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Code/VM.h"

[[gnu::weak]] void VM_UnwindNested(VMExecFrame*) {}
