#pragma once
// The interpreter's own structures, shared by its source files only.
//
// The value stack is a byte stack growing downward inside a block; slots are packed
// back to back (4, 8 or 16 bytes), so a slot may lie on any 4-byte boundary. Values
// are therefore moved in and out with memcpy, and a tag byte per 4-byte cell records
// what the interpreter itself wrote there: a value or a string slot is read back as
// one only where it was written as one, so byte code can never make the interpreter
// follow a pointer it did not store.
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Files/Code/Code.h"
#include "Files/Code/Exception.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SlotRelease.h"
#include "Files/Code/VM.h"

struct RefString;
class CScript;

namespace vm {

enum CellTag : uint8_t { CELL_DATA = 0, CELL_VALUE = 1, CELL_STRING = 2, CELL_WITH = 3, CELL_MORE = 4 };

struct VMExec;
typedef uint8_t* (*Handler)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e);

// What the loop needs of an instruction, found by its word offset without reading the
// instruction first: its handler and its length.
struct Step {
  Handler handler;
  int32_t length;
  int32_t unused;
};

// The statement form of a unit (VMThread.cpp): straight runs of instructions that only
// read and write real locals and constants (x = x + i * 2; a comparison and its
// branch) made into a few register operations each, so that the loop takes whole
// statements at once. The preparation proves what the stack checks prove at run time:
// every value a run pops it pushed itself, so its operands never touch the stack.
// At run time a run is taken only when its bytes are still the ones it was made from
// (a break word written into it makes the loop step its instructions one by one) and
// its locals hold reals in slots the run's table already knows; otherwise its first
// instruction runs alone, as it always did.
enum RunCode : uint8_t {
  RUN_ADD, RUN_SUB, RUN_MUL, RUN_ADD_STORE, RUN_SUB_STORE, RUN_MUL_STORE, RUN_STORE,
  RUN_EXIT_IF_TRUE, RUN_EXIT_IF_FALSE,  // a comparison and its bt or bf
};
struct RunOp {
  uint8_t code;
  uint8_t d, a, b;   // registers: d = a op b; a store writes register d; an exit
                     // compares a with b by kind d
  int32_t local;     // dense local number a store writes; where an exit not taken goes
  int32_t target;    // where an exit goes
  int32_t branchPc;  // an exit's branch instruction
};
// A local the run reads (its slot must hold a real) or only writes (its slot must hold
// nothing that needs releasing).
struct RunGuard {
  int32_t local;
  uint8_t reg;
  uint8_t load;
};
struct Run {
  int32_t pc, end;  // the code bytes [pc, end) it stands for
  int32_t bytesAt;  // their copy in Thread::bytes
  int32_t guardsAt, guardCount;
  int32_t opsAt, opCount;
  int32_t regsAt;    // its registers in Thread::regs (constants filled in)
  int32_t jumpPc;    // its closing b instruction, -1 when it falls through at end
  int32_t target;    // where that b goes
};
struct Thread {
  int32_t* runAt;  // per instruction number (count + 1): its run, -1 none
  Run* runs;
  RunOp* ops;
  RunGuard* guards;
  uint8_t* bytes;
  double* regs;
  uint32_t* regFlags;
  int32_t runCount;
};
struct Prepared;
// Makes the statement form of a prepared unit (null when it has no runs).
Thread* BuildThread(const Prepared* p, const uint8_t* code, int32_t length);
void FreeThread(Thread* t);

// The prepared form of a buffer: a handler per instruction and the instruction number
// of every 4-byte word (-1 for operand words).
struct Prepared {
  Handler* handlers;
  int32_t* indexMap;
  int32_t count;
  int32_t mapWords;
  int32_t refs;  // buffers over the same code share it; the last one frees it
  const uint8_t* code;
  // Locals read or written by id-fixed instructions (push.l, the direct local store)
  // get a dense number per unit: localOf holds it per word (-1 for other words).
  int32_t* localOf;
  int32_t localCount;
  Step* byWord;  // the loop's table, per word of an instruction start
  Thread* thread;  // the statement form (null when the unit has none)
};

// A call frame on the value stack, directly below the callee's argument area.
struct VMFrame {
  uint32_t guard;
  int32_t callerPc;
  int32_t callerSavedWord;
  int32_t callerArgc;
  int32_t callerFramePos;  // from the end of the block, -1 none
  int32_t callerLocalsNotOwned;
  int32_t callerArgsPos;   // from the end of the block
  int32_t pad;             // bytes the argument area was moved down to align it
  int32_t argsEndPos;      // from the end of the block: where the argument area ends
  int32_t withBase;        // the caller's with-frame count
  QXObjectBase* callerSelf;
  QXObjectBase* callerOther;
  CCode* callerCode;
  VMBuffer* callerBuffer;
  VMBuffer* callerLineTable;
  const char* callerText;
  const char* callerName;
  VMTryStack tryStack;
  QXObjectBase* callerLocals;
  QXObjectBase* savedPrototype;
  CCode* calleeCode;
  void* spare;  // keeps the frame a whole number of 16-byte units
};
static_assert(sizeof(VMFrame) % 16 == 0, "frames keep the stack aligned");
constexpr uint32_t FRAME_GUARD = 0xAABBCCDD;

// An open with block: where its frame lies (from the end of the block).
struct WithMark {
  int32_t pos;
};

struct VMExec {
  VMExec* inner = nullptr;
  VMExec* outer = nullptr;
  uint8_t* block = nullptr;
  int32_t blockSize = 0;
  uint8_t* tags = nullptr;  // one per 4-byte cell of the block
  int32_t localsNotOwned = 1;
  QXObjectBase* locals = nullptr;
  QXObjectBase* self = nullptr;
  QXObjectBase* other = nullptr;
  CCode* code = nullptr;
  RValue* args = nullptr;
  int32_t argc = 0;
  const uint8_t* codePtr = nullptr;
  int32_t codeLen = 0;
  VMFrame* fp = nullptr;
  VMBuffer* buffer = nullptr;
  int32_t savedWord = 0;
  const char* name = nullptr;
  VMBuffer* lineTable = nullptr;
  const char* text = nullptr;
  int32_t pc = 0;
  int32_t curPc = 0;
  int32_t callDepth = 0;
  Prepared* prepared = nullptr;
  uint8_t* sp = nullptr;  // at the start of the current instruction
  // Open with blocks of every frame of this run, innermost last.
  WithMark* withs = nullptr;
  int32_t withCount = 0;
  int32_t withCapacity = 0;
  VMExecFrame xf{};  // the exception machinery's view of this run
  bool pooled = true;
  // The running unit's local slots by dense number: addresses of the locals object's
  // own slots, so the object (what scripts and the debugger see by name) holds the
  // values. Filled on first use; good while locals, unit and the slot release count
  // are the ones it was filled for.
  RValue** localSlots = nullptr;
  int32_t localCapacity = 0;
  QXObjectBase* slotsLocals = nullptr;
  const Prepared* slotsCode = nullptr;
  uint32_t slotsRelease = 0;
};

// The internal exits of an instruction: the run stops (an error was raised and
// returned) or a script throw is pending.
struct Stop {};
struct Pending {};

// --- cells ------------------------------------------------------------------------------
inline int32_t Cell(const VMExec* e, const uint8_t* p) { return (int32_t)((p - e->block) >> 2); }
constexpr uint32_t kValueTags = CELL_VALUE | CELL_MORE << 8 | CELL_MORE << 16 | CELL_MORE << 24;
inline void Tag(VMExec* e, uint8_t* p, int bytes, uint8_t first) {
  uint8_t* t = e->tags + Cell(e, p);
  int n = bytes >> 2;
  if (n <= 0) return;
  if (first == CELL_DATA) {
    std::memset(t, CELL_DATA, (size_t)n);
    return;
  }
  if (first == CELL_VALUE && n == 4) {
    std::memcpy(t, &kValueTags, 4);
    return;
  }
  t[0] = first;
  std::memset(t + 1, CELL_MORE, (size_t)n - 1);
}
[[noreturn]] void StackFault(VMExec* e, const char* what);
// The lowest address the running function may pop up to (its frame).
inline uint8_t* Floor(const VMExec* e) { return (uint8_t*)e->fp; }
inline void Need(VMExec* e, const uint8_t* sp, int bytes) {
  if (sp + bytes > Floor(e)) StackFault(e, "stack underflow");
}
inline void Room(VMExec* e, const uint8_t* sp, int bytes) {
  if (sp - bytes < e->block + 64) StackFault(e, "stack overflow");
}
inline bool IsTagged(const VMExec* e, const uint8_t* p, int bytes, uint8_t first) {
  const uint8_t* t = e->tags + Cell(e, p);
  if (first == CELL_VALUE && bytes == 16) {
    uint32_t four;
    std::memcpy(&four, t, 4);
    return four == kValueTags;
  }
  if (t[0] != first) return false;
  for (int i = 1; i < (bytes >> 2); ++i)
    if (t[i] != CELL_MORE) return false;
  return true;
}

// The slot of the local of the instruction whose operand is at operand, through the
// run's table; create makes a missing slot (stores), else a missing one is null.
RValue* LocalSlotSlow(VMExec* e, int32_t number, int id, bool create);
inline RValue* LocalSlot(VMExec* e, const uint8_t* operand, int id, bool create) {
  const Prepared* p = e->prepared;
  const uint32_t word = (uint32_t)((operand - 4 - e->codePtr) >> 2);
  if (word < (uint32_t)p->mapWords) {
    const int32_t number = p->localOf[word];
    if (number >= 0) {
      if (e->slotsLocals == e->locals && e->slotsCode == p &&
          e->slotsRelease == g_SlotReleaseCount.load(std::memory_order_relaxed)) {
        if (RValue* slot = e->localSlots[number]) return slot;
      }
      return LocalSlotSlow(e, number, id, create);
    }
  }
  if (!e->locals) return nullptr;
  return create ? e->locals->GetOrCreateSlot(id) : e->locals->FindSlot(id);
}

inline int32_t LoadI32(const uint8_t* p) { int32_t v; std::memcpy(&v, p, 4); return v; }
inline int64_t LoadI64(const uint8_t* p) { int64_t v; std::memcpy(&v, p, 8); return v; }
inline double LoadF64(const uint8_t* p) { double v; std::memcpy(&v, p, 8); return v; }
inline float LoadF32(const uint8_t* p) { float v; std::memcpy(&v, p, 4); return v; }
inline void StoreI32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
inline void StoreI64(uint8_t* p, int64_t v) { std::memcpy(p, &v, 8); }
inline void StoreF64(uint8_t* p, double v) { std::memcpy(p, &v, 8); }
inline void StoreF32(uint8_t* p, float v) { std::memcpy(p, &v, 4); }

// Plain data slots.
inline uint8_t* PushI32(VMExec* e, uint8_t* sp, int32_t v) {
  Room(e, sp, 4);
  sp -= 4;
  StoreI32(sp, v);
  e->tags[Cell(e, sp)] = CELL_DATA;
  return sp;
}
inline uint8_t* PushData(VMExec* e, uint8_t* sp, const void* bytes, int n) {
  Room(e, sp, n);
  sp -= n;
  std::memcpy(sp, bytes, (size_t)n);
  Tag(e, sp, n, CELL_DATA);
  return sp;
}
// Writes a value's 16 bytes with one store. Values are read back from the stack
// with one 16-byte load; a value written in parts (or copied out of a temporary that
// was written field by field) would stall that load on every instruction.
inline void StoreValueWords(uint8_t* at, uint64_t payload, uint32_t flags, uint32_t kind) {
#if defined(__SSE2__)
  const __m128i v = _mm_set_epi64x((int64_t)((uint64_t)kind << 32 | flags), (int64_t)payload);
  _mm_storeu_si128((__m128i*)at, v);
#else
  std::memcpy(at, &payload, 8);
  std::memcpy(at + 8, &flags, 4);
  std::memcpy(at + 12, &kind, 4);
#endif
}
inline void StoreValue(uint8_t* at, const RValue* v) {
  uint64_t payload;
  std::memcpy(&payload, v, 8);
  StoreValueWords(at, payload, v->flags, v->kind);
}
// A value slot: the value's count moves into the slot.
inline uint8_t* PushValue(VMExec* e, uint8_t* sp, const RValue* v) {
  Room(e, sp, 16);
  sp -= 16;
  StoreValue(sp, v);
  Tag(e, sp, 16, CELL_VALUE);
  return sp;
}
inline uint8_t* PushReal(VMExec* e, uint8_t* sp, double d) {
  Room(e, sp, 16);
  sp -= 16;
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  StoreValueWords(sp, bits, 0, VALUE_REAL);
  Tag(e, sp, 16, CELL_VALUE);
  return sp;
}
inline void PutValue(VMExec* e, uint8_t* at, const RValue* v) {
  StoreValue(at, v);
  Tag(e, at, 16, CELL_VALUE);
}
[[noreturn]] void NoValueThere();
// Reads the value slot at p (its count moves out; the cells become plain data).
inline void TakeValue(VMExec* e, uint8_t* p, RValue* out) {
  if (!IsTagged(e, p, 16, CELL_VALUE)) NoValueThere();
  std::memcpy(out, p, 16);
  std::memset(e->tags + Cell(e, p), CELL_DATA, 4);
}
// Reads it without taking it.
inline void PeekValue(VMExec* e, const uint8_t* p, RValue* out) {
  if (!IsTagged(e, p, 16, CELL_VALUE)) NoValueThere();
  std::memcpy(out, p, 16);
}
inline uint8_t* PushString(VMExec* e, uint8_t* sp, RefString* s) {
  Room(e, sp, 8);
  sp -= 8;
  std::memcpy(sp, &s, sizeof(s));
  Tag(e, sp, 8, CELL_STRING);
  return sp;
}
RefString* TakeString(VMExec* e, uint8_t* p);

// The stack width of a type code (0 for types that occupy nothing).
inline int SlotWidth(uint32_t t) {
  switch (t) {
    case VMT_DOUBLE: case VMT_LONG: case VMT_STRING: return 8;
    case VMT_FLOAT: case VMT_INT: case VMT_BOOL: return 4;
    case VMT_VAR: return 16;
    default: return 0;
  }
}
// Pops a slot of type t as a full value (count moved into out).
uint8_t* PopAsValue(VMExec* e, uint8_t* sp, uint32_t t, RValue* out);

inline uint32_t Type1(uint32_t w) { return (w >> 16) & 0xF; }
inline uint32_t Type2(uint32_t w) { return (w >> 20) & 0xF; }
inline int32_t Imm16(uint32_t w) { return (int16_t)(w & 0xFFFF); }
inline uint32_t Opcode(uint32_t w) { return (w >> 24) & 31; }
inline bool IsBreakWord(uint32_t w) { return (w >> 24) == 0xFF; }

// conv.i.v without mode bits: the int32 on top becomes a real value.
inline bool IsConvIntToVar(uint32_t word) {
  return !IsBreakWord(word) && Opcode(word) == VMOP_CONV && ((word >> 16) & 0xFF) == 0x52 && ((word >> 8) & 0xF) == 0;
}
// A push of an int32: push.i, push.e, or push.i with its operand.
inline bool IsPushOfInt(uint32_t word) {
  if (IsBreakWord(word)) return false;
  const uint32_t op = Opcode(word);
  if (op == VMOP_PUSHI) return true;
  return op == VMOP_PUSH && ((Type1(word) == VMT_INT && (word & 0x40000000u)) || Type1(word) == VMT_IMM);
}
// The int32 such a push pushes (operand: the bytes after the word).
inline int32_t PushedInt(uint32_t word, const uint8_t* operand) {
  return Opcode(word) == VMOP_PUSH && Type1(word) == VMT_INT ? LoadI32(operand) : Imm16(word);
}
inline bool IsConditionalBranch(uint32_t word) {
  return !IsBreakWord(word) && (Opcode(word) == VMOP_BT || Opcode(word) == VMOP_BF);
}

// Kinds 1 to 6 of set (<, <=, ==, !=, >=, >) decided on a difference and the epsilon.
inline bool DecideDifference(int k, double d, double eps) {
  switch (k) {
    case 1: return d < -eps;
    case 2: return d <= eps;
    case 3: return -eps <= d && d <= eps;
    case 4: return d < -eps || d > eps;
    case 5: return d >= -eps;
    default: return d > eps;
  }
}

// The typed comparison of two reals (kinds 1 to 6 of set): their difference against
// the comparison epsilon; two infinities are equal, two NaNs differ by twice the
// epsilon, and any other NaN makes every kind false.
inline bool CompareReals(int k, double a, double b, double eps) {
  double d = a - b;
  if (d != d) {
    if (std::isinf(a) && std::isinf(b)) {
      d = 0;
    } else if (a != a && b != b) {
      d = 2 * eps;
    } else {
      return false;
    }
  }
  return DecideDifference(k, d, eps);
}

// --- shared operations -----------------------------------------------------------------
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A runtime error inside an instruction: raised; when it returns, the code stops.
[[noreturn]] void Runtime(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ReferenceError(const char* message);
void ThrowIfPending();

RefString* NewString(const char* text, int length);
// The text of the game's string table at index; null when there is none.
const char* StringConstant(int32_t index);

uint8_t* Handler_General(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e);
// Arithmetic, bitwise, conversions and comparisons (VMOps.cpp).
uint8_t* DoAdd(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoSub(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoMul(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoDiv(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoRem(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoMod(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoAnd(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoOr(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoXor(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoShl(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoShr(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoNeg(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoNot(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoConv(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoConvIntToVar(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoSet(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoDup(uint32_t, uint8_t*, const uint8_t*, VMExec*);
// Variables (VMVars.cpp).
uint8_t* Push(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* PushLocal(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* PushGlobal(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoPushBuiltin(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* PushImmediate(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* Pop(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* PopLocalDirect(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* DoPopNull(uint32_t, uint8_t*, const uint8_t*, VMExec*);
uint8_t* BreakArray(uint32_t, uint8_t*, const uint8_t*, VMExec*);
// Calls, with blocks, returns, branches (VM.cpp).
uint8_t* DoCall(uint32_t, uint8_t*, const uint8_t*, VMExec*);

extern VMExec* g_current;
// Array reference owner of nested element writes.
extern QXObjectBase* g_arefOwner;
extern QXObjectBase* g_arefSaved;

}  // namespace vm

uint8_t* VM_CallScript(CScript* script, int n, uint8_t* sp, vm::VMExec* e, QXObjectBase* locals);
