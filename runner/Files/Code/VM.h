#pragma once
// The byte-code interpreter, as the exception search meets it. Game thread only.

struct VMExecFrame;

// Unwinds one call nested in the frame (lowering its nesting count).
void VM_UnwindNested(VMExecFrame* frame);
