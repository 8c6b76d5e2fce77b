#pragma once
// The byte-code interpreter: runs code objects that carry byte code instead of a
// native function, and the expressions of the debugger. Game thread only.
//
// An instruction is one little-endian word, optionally followed by one operand:
// bits 0-15 an immediate, 16-19 type 1, 20-23 type 2, 24-28 the opcode, 29 the
// branch form (bits 0-22 a signed word offset), 30 an operand follows (its size is
// given by type 1), 31 the single-type listing form.
#include <cstdint>

#include "Files/Code/RValue.h"

struct VMExecFrame;
class CCode;
class CScript;
class VMBuffer;
class QXObjectBase;
class tagIConsole;

// Unwinds one call nested in the frame (lowering its nesting count).
void VM_UnwindNested(VMExecFrame* frame);

enum VMOpcode : uint32_t {
  VMOP_PUSH = 0, VMOP_PUSHLOC, VMOP_PUSHGLB, VMOP_PUSHBLTN, VMOP_PUSHI, VMOP_POP, VMOP_DUP, VMOP_CONV,
  VMOP_MUL, VMOP_DIV, VMOP_REM, VMOP_MOD, VMOP_ADD, VMOP_SUB, VMOP_AND, VMOP_OR, VMOP_XOR, VMOP_NEG, VMOP_NOT,
  VMOP_SHL, VMOP_SHR, VMOP_SET, VMOP_B, VMOP_BT, VMOP_BF, VMOP_CALL, VMOP_PUSHENV, VMOP_POPENV, VMOP_RET,
  VMOP_EXIT, VMOP_POPZ, VMOP_BREAK,
};
enum VMType : uint32_t {
  VMT_DOUBLE = 0, VMT_FLOAT = 1, VMT_INT = 2, VMT_LONG = 3, VMT_BOOL = 4, VMT_VAR = 5, VMT_STRING = 6,
  VMT_DSTRING = 7, VMT_DELETE = 8, VMT_UNSET = 9, VMT_IMM = 15,
};
constexpr uint32_t VM_BREAK_WORD = 0xFFFF0000u;

// Operand size of a type code, as the interpreter counts it.
int VM_OperandSize(uint32_t type);
// 4, plus the operand size of type 1 when bit 30 is set.
int VM_InstructionLength(uint32_t word);
// The target of a branch word at offset.
int32_t VM_BranchTarget(uint32_t word, int32_t offset);

// Why the last preparation failed ("" when it did not).
const char* VM_PrepareError();

// Runs the code object. The argument values are lent to the run and written back;
// result (may be null) receives the value left on top of the stack.
void VM_ExecCode(CCode* code, QXObjectBase* self, QXObjectBase* other, RValue* result, QXObjectBase* locals,
                 int argc, RValue* args);
// Whether any running frame has an open try record with a catch or finally target.
bool VM_HasTryHandler();
// The interpreter's error: stops the running code and raises the message.
[[gnu::format(printf, 1, 2)]] void VM_Error(const char* format, ...);

// The byte-code listing of a whole buffer, one line per instruction.
void VM_ListCode(tagIConsole* console, const VMBuffer* buffer);
// One instruction's listing line (no line end); returns the instruction length.
int VM_ListInstruction(char* out, int outSize, const uint8_t* code, int32_t offset, int32_t length);

// Whether the byte offset starts an instruction of the buffer (prepared on the way);
// false for a buffer that fails its checks and for the end of the code.
bool VM_IsInstructionStart(VMBuffer* buffer, int32_t offset);

// The running code's position, for the debugger and error texts: false outside the
// interpreter.
bool VM_CurrentPosition(CCode** code, int32_t* offset, QXObjectBase** self, QXObjectBase** other);
// The sum over the running contexts of (call depth + 1).
int VM_CallDepthTotal();

// Switches of the interpreter: the trace of script entries ("-vmtrace") and the
// listing of every unit before it runs; and the bad-references switch of debug_event.
struct VMSwitches {
  bool trace = false;
  bool listing = false;
  bool badRefsIgnored = false;
  // Every instruction through the one-by-one loop, none through the statement runs
  // made at preparation (tests compare the two).
  bool plainLoop = false;
  bool operator==(const VMSwitches&) const = default;
};
extern VMSwitches g_VMSwitches;
// The trace is on with "-vmtrace" (or debug_event "VMTraceOn"), and with "-trace" or the
// options file's "Trace" key.
bool VM_Tracing();
// Frees the prepared code and the stack pool and puts the switches back.
void VM_ResetState();
// Live interpreter bookkeeping, for the reset test: prepared buffers, pooled blocks.
int VM_PreparedCount();
