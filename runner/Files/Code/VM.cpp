// The byte-code interpreter: preparation, the run context, the loop, call frames,
// calls, returns, branches, with blocks and the break instruction.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Compare.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/VMInternal.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Code/With.h"
#include "Platform/MemoryManager.h"
#include "Files/Debug/Breakpoints.h"
#include "Files/Debug/Debugger.h"
#include "Files/Debug/Profiler.h"
#include "Files/Extension/Extension.h"
#include "Files/Run/GameFile.h"
#include "Files/Script/Script.h"
#include "RunnerMain.h"

VMSwitches g_VMSwitches;
namespace {
uint32_t g_branchCounter = 0;  // message pump every 4096 branches
}  // namespace

namespace vm {
VMExec* g_current = nullptr;
QXObjectBase* g_arefOwner = nullptr;
QXObjectBase* g_arefSaved = nullptr;
}  // namespace vm

using namespace vm;

namespace {
constexpr int32_t kBlockSize = 32768;
constexpr int32_t kGrowStep = 16384;
constexpr int kOperandSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};

struct VMGlobals {
  std::unordered_map<const uint8_t*, Prepared*> prepared;
  std::vector<uint8_t*> pool;  // free stack blocks (block and tags in one allocation)
  char prepareError[256] = "";
};
VMGlobals& G() {
  static VMGlobals g;
  return g;
}

uint8_t* AllocBlock(int32_t size) {
  // The tags follow the block; malloc's 16-byte alignment keeps every frame aligned.
  return (uint8_t*)std::calloc(1, (size_t)size + (size_t)size / 4);
}
}  // namespace

// --- format --------------------------------------------------------------------------------

int VM_OperandSize(uint32_t type) { return kOperandSize[type & 15]; }

int VM_InstructionLength(uint32_t word) {
  return 4 + ((word & 0x40000000u) ? kOperandSize[(word >> 16) & 15] : 0);
}

int32_t VM_BranchTarget(uint32_t word, int32_t offset) {
  int32_t words = (int32_t)(word << 9) >> 9;
  return offset + words * 4;
}

const char* VM_PrepareError() { return G().prepareError; }

// --- preparation -----------------------------------------------------------------------------

namespace {
Handler GeneralHandler(uint32_t op);

bool PrepareFail(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool PrepareFail(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(G().prepareError, sizeof(G().prepareError), format, ap);
  va_end(ap);
  return false;
}

// An instruction that jumps by its 23-bit offset.
bool IsBranching(uint32_t word) {
  uint32_t op = (word >> 24) & 31;
  if ((word >> 24) == 0xFF) return false;
  if (op == VMOP_B || op == VMOP_BT || op == VMOP_BF || op == VMOP_PUSHENV) return true;
  // The leave form of popenv does not jump.
  return op == VMOP_POPENV && ((word >> 16) & 0xFF) != 0xF0;
}

uint8_t* PushIntAsValue(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e);
uint8_t* SetThenBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e);

Handler PairHandler(uint32_t word, uint32_t following) {
  if (IsPushOfInt(word) && IsConvIntToVar(following)) return PushIntAsValue;
  if ((word >> 24) != 0xFF && ((word >> 24) & 31) == VMOP_SET && IsConditionalBranch(following)) return SetThenBranch;
  return nullptr;
}

Handler ChooseHandler(uint32_t word, const uint8_t* operand) {
  uint32_t op = (word >> 24) & 31;
  if (op == VMOP_CONV && ((word >> 16) & 0xFF) == 0x52 && ((word >> 8) & 0xF) == 0) return DoConvIntToVar;
  if (op == VMOP_POP && (word & 0x40000000u) && Type1(word) == VMT_VAR && Type2(word) == VMT_VAR &&
      Imm16(word) == -7) {
    (void)operand;
    return PopLocalDirect;
  }
  return GeneralHandler(op);
}
}  // namespace

bool VMBuffer::Prepare() {
  if (m_pPrepared) return true;
  G().prepareError[0] = 0;
  const uint8_t* code = m_pBuffer;
  const int32_t length = m_size;
  if (length < 0 || (length && !code)) return PrepareFail("the byte code has no bytes");
  if (length & 3) return PrepareFail("the byte code length %d is not a whole number of words", length);
  auto found = G().prepared.find(code);
  if (code && found != G().prepared.end() && found->second->count >= 0) {
    // Another buffer over the same code prepared it: share, if it covers this length.
    Prepared* shared = found->second;
    if (shared->indexMap && length / 4 <= shared->mapWords) {
      ++shared->refs;
      m_pPrepared = shared;
      return true;
    }
  }
  // Walk once to count and check that every instruction lies inside the unit.
  int32_t count = 0;
  for (int32_t pos = 0; pos < length;) {
    uint32_t word;
    std::memcpy(&word, code + pos, 4);
    int len = VM_InstructionLength(word);
    if (len > length - pos) return PrepareFail("the instruction at %d runs past the end of the code", pos);
    pos += len;
    ++count;
  }
  Prepared* p = (Prepared*)std::calloc(1, sizeof(Prepared));
  p->handlers = (Handler*)std::calloc((size_t)count + 1, sizeof(Handler));
  p->indexMap = (int32_t*)std::malloc(sizeof(int32_t) * ((size_t)length / 4 + 1));
  std::memset(p->indexMap, 0xFF, sizeof(int32_t) * ((size_t)length / 4 + 1));
  p->byWord = (Step*)std::calloc((size_t)length / 4 + 1, sizeof(Step));
  p->count = count;
  p->refs = 1;
  p->code = code;
  p->mapWords = length / 4;
  int32_t n = 0;
  for (int32_t pos = 0; pos < length; ++n) {
    uint32_t word;
    std::memcpy(&word, code + pos, 4);
    p->indexMap[pos / 4] = n;
    p->handlers[n] = ChooseHandler(word, code + pos + 4);
    p->byWord[pos / 4] = Step{p->handlers[n], VM_InstructionLength(word), 0};
    pos += VM_InstructionLength(word);
  }
  p->indexMap[length / 4] = n;  // the end of the code is a valid place to land
  // The loop's table takes pair forms where an instruction is usually followed by
  // another; each checks the following word when it runs (a breakpoint may be written
  // there) and does the first one alone otherwise. The debugger's loop and jumps onto
  // the second instruction use the plain handlers.
  for (int32_t pos = 0; pos < length;) {
    uint32_t word;
    std::memcpy(&word, code + pos, 4);
    const int32_t next = pos + VM_InstructionLength(word);
    if (next < length) {
      uint32_t following;
      std::memcpy(&following, code + next, 4);
      Handler pair = PairHandler(word, following);
      if (pair) p->byWord[pos / 4].handler = pair;
    }
    pos = next;
  }
  // Dense numbers of the locals named by push.l and the direct local store.
  p->localOf = (int32_t*)std::malloc(sizeof(int32_t) * ((size_t)length / 4 + 1));
  std::memset(p->localOf, 0xFF, sizeof(int32_t) * ((size_t)length / 4 + 1));
  {
    std::unordered_map<int32_t, int32_t> numbers;
    for (int32_t pos = 0, i = 0; pos < length; ++i) {
      uint32_t word;
      std::memcpy(&word, code + pos, 4);
      // Only instructions whose operand lies inside them (a push.l of a type without an
      // operand has none to read).
      const bool local = VM_InstructionLength(word) >= 8 &&
                         ((((word >> 24) & 31) == VMOP_PUSHLOC && (word >> 24) != 0xFF) ||
                          p->handlers[i] == PopLocalDirect);
      if (local) {
        const int32_t id = LoadI32(code + pos + 4) & 0x7FFFFFF;
        auto [it, added] = numbers.emplace(id, (int32_t)numbers.size());
        p->localOf[pos / 4] = it->second;
      }
      pos += VM_InstructionLength(word);
    }
    p->localCount = (int32_t)numbers.size();
  }
  // Every jump must land on an instruction of this unit (or its end).
  for (int32_t pos = 0; pos < length;) {
    uint32_t word;
    std::memcpy(&word, code + pos, 4);
    if (IsBranching(word)) {
      int32_t target = VM_BranchTarget(word, pos);
      if (target < 0 || target > length || p->indexMap[target / 4] < 0) {
        std::free(p->handlers);
        std::free(p->indexMap);
        std::free(p->localOf);
        std::free(p->byWord);
        std::free(p);
        return PrepareFail("the branch at %d goes to %d, which is not an instruction of the unit", pos, target);
      }
    }
    pos += VM_InstructionLength(word);
  }
  p->thread = BuildThread(p, code, length);
  m_pPrepared = p;
  if (code && found == G().prepared.end()) G().prepared[code] = p;
  return true;
}

void VMBuffer::FreePrepared() {
  if (!m_pPrepared) return;
  Prepared* p = (Prepared*)m_pPrepared;
  m_pPrepared = nullptr;
  if (--p->refs > 0) return;
  auto found = G().prepared.find(p->code);
  if (found != G().prepared.end() && found->second == p) G().prepared.erase(found);
  std::free(p->handlers);
  std::free(p->indexMap);
  std::free(p->localOf);
  std::free(p->byWord);
  FreeThread(p->thread);
  std::free(p);
}

int VM_PreparedCount() { return (int)G().prepared.size(); }

void VM_ResetState() {
  for (uint8_t* b : G().pool) std::free(b);
  G().pool.clear();
  g_branchCounter = 0;
  g_VMSwitches = VMSwitches{};
  g_arefOwner = g_arefSaved = nullptr;
}

// --- stack helpers ---------------------------------------------------------------------------

namespace vm {

void StackFault(VMExec*, const char* what) { Fail("%s", what); }

void NoValueThere() { Fail("the stack slot at this point holds no value"); }

RValue* LocalSlotSlow(VMExec* e, int32_t number, int id, bool create) {
  QXObjectBase* locals = e->locals;
  if (!locals) return nullptr;
  const Prepared* p = e->prepared;
  const uint32_t release = g_SlotReleaseCount.load(std::memory_order_relaxed);
  if (e->slotsLocals != locals || e->slotsCode != p || e->slotsRelease != release) {
    if (e->localCapacity < p->localCount) {
      std::free(e->localSlots);
      e->localSlots = (RValue**)std::malloc(sizeof(RValue*) * (size_t)p->localCount);
      if (!e->localSlots) {
        e->localCapacity = 0;
        e->slotsCode = nullptr;
        return create ? locals->GetOrCreateSlot(id) : locals->FindSlot(id);
      }
      e->localCapacity = p->localCount;
    }
    std::memset(e->localSlots, 0, sizeof(RValue*) * (size_t)p->localCount);
    e->slotsLocals = locals;
    e->slotsCode = p;
    e->slotsRelease = release;
  }
  RValue* slot = create ? locals->GetOrCreateSlot(id) : locals->FindSlot(id);
  // A dense object's slots move when it grows: only slot-map slots stay put. Creating
  // a slot releases none, so the table stays good.
  if (slot && !locals->m_pDense && e->slotsRelease == g_SlotReleaseCount.load(std::memory_order_relaxed)) {
    e->localSlots[number] = slot;
  }
  return slot;
}

RefString* TakeString(VMExec* e, uint8_t* p) {
  if (!IsTagged(e, p, 8, CELL_STRING)) Fail("the stack slot at this point holds no string");
  RefString* s;
  std::memcpy(&s, p, sizeof(s));
  Tag(e, p, 8, CELL_DATA);
  return s;
}

uint8_t* PopAsValue(VMExec* e, uint8_t* sp, uint32_t t, RValue* out) {
  int w = SlotWidth(t);
  Need(e, sp, w);
  switch (t) {
    case VMT_DOUBLE: RValue_InitReal(out, LoadF64(sp)); break;
    case VMT_FLOAT: RValue_InitReal(out, LoadF32(sp)); break;
    case VMT_INT: RValue_InitInt32(out, LoadI32(sp)); break;
    case VMT_LONG: RValue_InitInt64(out, LoadI64(sp)); break;
    case VMT_BOOL: RValue_InitBool(out, LoadI32(sp) != 0); break;
    case VMT_VAR: TakeValue(e, sp, out); break;
    case VMT_STRING: RValue_InitStringRecord(out, TakeString(e, sp)); break;
    default: RValue_InitUndefined(out); break;
  }
  return sp + w;
}

RefString* NewString(const char* text, int length) {
  char* copy = (char*)std::malloc((size_t)length + 1);
  std::memcpy(copy, text, (size_t)length);
  copy[length] = 0;
  RefString* s = new RefString(copy);
  std::free(copy);
  return s;
}

const char* StringConstant(int32_t index) {
  if (index < 0 || (uint32_t)index >= g_GameFile.stringCount || !g_GameFile.stringList) return nullptr;
  uint32_t offset;
  std::memcpy(&offset, g_GameFile.stringList + 4 * (size_t)index, 4);
  const char* text = nullptr;
  if (!g_GameFile.file.Text((uint64_t)offset + 4, &text)) return nullptr;
  return text;
}

void Fail(const char* format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof(text), format, ap);
  va_end(ap);
  VM_Error("%s", text);
  throw Stop{};
}

void Runtime(const char* format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof(text), format, ap);
  va_end(ap);
  ReportRuntimeErrorText(text);
  throw Stop{};
}

void ThrowIfPending() {
  if (Exception_Pending()) throw Pending{};
}

void ReferenceError(const char* message) {
  Exception_ThrowReferenceError(message);
  ThrowIfPending();
  throw Stop{};
}

}  // namespace vm

void VM_Error(const char* format, ...) {
  g_Error.errorSuppressed = true;
  if (g_Error.suppressErrors) throw Stop{};
  char text[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof(text), format, ap);
  va_end(ap);
  Error_Raise(text);
  // Shown without a throw (no name map yet): the error ends the game; the code stops.
  throw Stop{};
}

// --- frames ------------------------------------------------------------------------------------

namespace {
uint8_t* End(VMExec* e) { return e->block + e->blockSize; }
int32_t PosOf(VMExec* e, const void* p) { return (int32_t)(End(e) - (const uint8_t*)p); }
uint8_t* AtPos(VMExec* e, int32_t pos) { return End(e) - pos; }

VMFrame* CallerFrame(VMExec* e, VMFrame* f) {
  return f->callerFramePos < 0 ? nullptr : (VMFrame*)AtPos(e, f->callerFramePos);
}

void FreeTryRecords(VMTryStack* s) {
  while (s->top) {
    VMTryRecord* r = s->top;
    s->top = r->prev;
    MemFree(r);
  }
}

void FreeLocals(QXObjectBase* locals) {
  if (!locals) return;
  GC_RemoveObject(locals);
  GC_FreeObject(locals, false);
}

// Frees the target arrays of with blocks above count.
void DropWiths(VMExec* e, int32_t count) {
  while (e->withCount > count) {
    WithMark m = e->withs[--e->withCount];
    uint8_t* at = AtPos(e, m.pos);
    if (at >= e->block && at + 24 <= End(e) && IsTagged(e, at, 8, CELL_WITH)) {
      int64_t iter = LoadI64(at);
      if (iter == -1) {
        void* array;
        std::memcpy(&array, at + 16, sizeof(array));
        std::free(array);
        Tag(e, at, 8, CELL_DATA);
      }
    }
  }
}

void SyncOut(VMExec* e, uint8_t* sp) {
  e->xf.stackBase = e->block;
  e->xf.stackTop = sp;
  e->xf.tryStack = &e->fp->tryStack;
  e->xf.self = e->self;
  e->xf.other = e->other;
  e->xf.pc = e->pc;
  e->xf.code = (const uint32_t*)e->codePtr;
  e->xf.codeBytes = e->codeLen;
  e->xf.nestedCalls = e->callDepth;
  e->xf.savedWord = e->savedWord;
}

void UsePrepared(VMExec* e) {
  if (!e->buffer->Prepare()) Fail("damaged byte code in %s: %s", e->name ? e->name : "<unknown>", VM_PrepareError());
  e->prepared = (Prepared*)e->buffer->m_pPrepared;
  e->codePtr = e->buffer->m_pBuffer;
  e->codeLen = e->buffer->m_size;
}

// Checks that a byte offset starts an instruction of the running buffer.
bool IsInstructionStart(VMExec* e, int32_t pc) {
  return pc >= 0 && pc <= e->codeLen && (pc & 3) == 0 && e->prepared->indexMap[pc >> 2] >= 0;
}

// Leaves the current callee frame without a result; returns the address just above
// its argument area.
uint8_t* UnwindFrame(VMExec* e) {
  VMFrame* f = e->fp;
  if (f->guard != FRAME_GUARD) {
    // A damaged frame cannot be left safely: end the run here.
    e->callDepth = 0;
    Fail("the interpreter's call frame is damaged");
  }
  --e->callDepth;
  if (g_Profiling) Profiler_PopSection();
  if (f->calleeCode && (f->calleeCode->m_flags & 0x80000000) && e->self) e->self->m_pPrototype = f->savedPrototype;
  if (!e->localsNotOwned) FreeLocals(e->locals);
  FreeTryRecords(&f->tryStack);
  for (int i = 0; i < e->argc; ++i) {
    uint8_t* slot = (uint8_t*)&e->args[i];
    if (IsTagged(e, slot, 16, CELL_VALUE)) RValue_Clear(&e->args[i]);
    Tag(e, slot, 16, CELL_DATA);
  }
  DropWiths(e, f->withBase);
  e->self = f->callerSelf;
  e->other = f->callerOther;
  e->code = f->callerCode;
  e->pc = f->callerPc;
  e->buffer = f->callerBuffer;
  e->lineTable = f->callerLineTable;
  e->text = f->callerText;
  e->name = f->callerName;
  e->savedWord = f->callerSavedWord;
  e->locals = f->callerLocals;
  e->localsNotOwned = f->callerLocalsNotOwned;
  e->fp = CallerFrame(e, f);
  e->args = (RValue*)AtPos(e, f->callerArgsPos);
  e->argc = f->callerArgc;
  uint8_t* end = AtPos(e, f->argsEndPos);
  f->guard = 0;
  UsePrepared(e);
  g_Call.arguments = e->args;
  g_Call.argumentCount = e->argc;
  g_Call.self = e->self;
  return end;
}

uint8_t* GrowStack(VMExec* e, uint8_t* sp) {
  const int32_t size = e->blockSize + kGrowStep;
  uint8_t* grown = AllocBlock(size);
  if (!grown) Fail("out of memory growing the interpreter stack");
  // Positions measured from the end stay the same: the old contents go to the top.
  std::memcpy(grown + kGrowStep, e->block, (size_t)e->blockSize);
  std::memcpy(grown + size + kGrowStep / 4, e->tags, (size_t)e->blockSize / 4);
  const ptrdiff_t d = (grown + kGrowStep) - e->block;
  const bool argsCurrent = g_Call.arguments == e->args;
  if (e->pooled && G().pool.size() < 16) {
    std::memset(e->tags, 0, (size_t)e->blockSize / 4);
    G().pool.push_back(e->block);
  } else {
    std::free(e->block);
  }
  e->block = grown;
  e->tags = grown + size;
  e->blockSize = size;
  e->pooled = false;
  sp += d;
  e->sp += d;
  e->fp = (VMFrame*)((uint8_t*)e->fp + d);
  e->args = (RValue*)((uint8_t*)e->args + d);
  if (argsCurrent) g_Call.arguments = e->args;
  // Try records count from the start of the block, which moved.
  for (VMFrame* f = e->fp; f; f = CallerFrame(e, f)) {
    for (VMTryRecord* r = f->tryStack.top; r; r = r->prev) {
      r->stackPos += kGrowStep;
      r->stackDepth += kGrowStep;
    }
  }
  return sp;
}
}  // namespace

void VM_UnwindNested(VMExecFrame* frame) {
  if (!frame) return;
  VMExec* e = (VMExec*)((uint8_t*)frame - offsetof(VMExec, xf));
  if (e->callDepth <= 0) return;
  try {
    UnwindFrame(e);
  } catch (Stop&) {
  }
  SyncOut(e, e->xf.stackTop);
}

bool VM_HasTryHandler() {
  for (VMExec* e = g_current; e; e = e->outer) {
    for (VMFrame* f = e->fp; f; f = CallerFrame(e, f)) {
      for (VMTryRecord* r = f->tryStack.top; r; r = r->prev) {
        if (r->catchTarget != -1 || r->finallyTarget != -1) return true;
      }
    }
  }
  return false;
}

bool VM_Tracing() { return g_VMSwitches.trace || g_GameFile.trace; }

bool VM_IsInstructionStart(VMBuffer* buffer, int32_t offset) {
  if (!buffer || offset < 0 || offset >= buffer->m_size || (offset & 3) != 0 || !buffer->Prepare()) return false;
  const Prepared* p = (const Prepared*)buffer->m_pPrepared;
  return p && offset / 4 < p->mapWords && p->indexMap[offset >> 2] >= 0;
}

bool VM_CurrentPosition(CCode** code, int32_t* offset, QXObjectBase** self, QXObjectBase** other) {
  VMExec* e = g_current;
  if (!e) return false;
  if (code) *code = e->code;
  if (offset) *offset = e->curPc;
  if (self) *self = e->self;
  if (other) *other = e->other;
  return true;
}

int VM_CallDepthTotal() {
  int d = 0;
  for (VMExec* e = g_current; e; e = e->outer) d += e->callDepth + 1;
  return d;
}

// --- script calls --------------------------------------------------------------------------

namespace {
void CheckArguments(VMExec* e, uint8_t* sp, int n) {
  Need(e, sp, 16 * n);
  for (int i = 0; i < n; ++i) {
    if (!IsTagged(e, sp + 16 * i, 16, CELL_VALUE)) Fail("argument %d of the call is not a value", i);
  }
}

void ReleaseArguments(VMExec* e, uint8_t* sp, int n) {
  for (int i = 0; i < n; ++i) {
    RValue v;
    TakeValue(e, sp + 16 * i, &v);
    RValue_FreeIfCounted(&v);
  }
}

// Puts the result of a call in place of its n arguments.
uint8_t* PlaceResult(VMExec* e, uint8_t* sp, int n, RValue* result) {
  if (n == 0) return PushValue(e, sp, result);
  ReleaseArguments(e, sp, n);
  sp += 16 * (n - 1);
  PutValue(e, sp, result);
  return sp;
}

// Arguments for native callees need an aligned array; slots on the stack lie on
// 4-byte boundaries.
struct AlignedArgs {
  RValue inlineValues[8];
  RValue* v;
  uint8_t* at;
  int n;
  AlignedArgs(uint8_t* sp, int count) : at(sp), n(count) {
    if (((uintptr_t)sp & 7) == 0) {
      v = (RValue*)sp;
      return;
    }
    v = count <= 8 ? inlineValues : (RValue*)std::malloc(sizeof(RValue) * (size_t)count);
    std::memcpy((void*)v, sp, 16 * (size_t)count);
  }
  void CopyBack() {
    if ((uint8_t*)v != at) std::memcpy(at, (void*)v, 16 * (size_t)n);
  }
  ~AlignedArgs() {
    if ((uint8_t*)v != at && v != inlineValues) std::free(v);
  }
};
}  // namespace

uint8_t* VM_CallScript(CScript* script, int n, uint8_t* sp, VMExec* e, QXObjectBase* locals) {
  if (!script) Fail("call to non-existent script\n");
  CheckArguments(e, sp, n);
  CCode* code = script->m_pCode;
  if (!code || !code->m_pVM) {
    if (script->m_pFunction && script->m_pFunction->function) {
      // A native script called from byte code.
      RValueHolder result;
      SyncOut(e, sp);
      {
        AlignedArgs args(sp, n);
        std::vector<RValue*> pointers((size_t)n + 1);
        for (int i = 0; i < n; ++i) pointers[(size_t)i] = &args.v[i];
        reinterpret_cast<PFUNC_KTS>(script->m_pFunction->function)(e->self, e->other, result.get(), n, pointers.data());
        args.CopyBack();
      }
      g_current = e;
      ThrowIfPending();
      RValue r = result.v;
      RValue_InitUndefined(&result.v);
      return PlaceResult(e, sp, n, &r);
    }
    RValue undef;
    RValue_InitUndefined(&undef);
    return PlaceResult(e, sp, n, &undef);
  }
  if (VM_Tracing()) Console_DebugPrintf("script call = %s\n", script->m_pName ? script->m_pName : "");
  uint8_t* argsEnd = sp + 16 * n;
  const int m = code->m_argCount;
  if (n < m) {
    int extra = (m - n) * 16;
    Room(e, sp, extra + 16);
    std::memmove(sp - extra, sp, 16 * (size_t)n);
    std::memmove(e->tags + Cell(e, sp - extra), e->tags + Cell(e, sp), 4 * (size_t)n);
    sp -= extra;
    for (int i = n; i < m; ++i) {
      RValue u;
      RValue_InitUndefined(&u);
      PutValue(e, sp + 16 * i, &u);
    }
    n = m;
  }
  int32_t pad = 0;
  if ((uintptr_t)sp & 7) {
    Room(e, sp, 4);
    std::memmove(sp - 4, sp, 16 * (size_t)n);
    std::memmove(e->tags + Cell(e, sp - 4), e->tags + Cell(e, sp), 4 * (size_t)n);
    sp -= 4;
    pad = 4;
  }
  Room(e, sp, (int)sizeof(VMFrame) + 64);
  VMFrame* f = (VMFrame*)(sp - sizeof(VMFrame));
  std::memset((void*)f, 0, sizeof(VMFrame));
  Tag(e, (uint8_t*)f, (int)sizeof(VMFrame), CELL_DATA);
  f->guard = FRAME_GUARD;
  f->callerPc = e->pc;
  f->callerSavedWord = e->savedWord;
  f->callerArgc = e->argc;
  f->callerFramePos = e->fp ? PosOf(e, e->fp) : -1;
  f->callerLocalsNotOwned = e->localsNotOwned;
  f->callerArgsPos = PosOf(e, e->args);
  f->pad = pad;
  f->argsEndPos = PosOf(e, argsEnd);
  f->withBase = e->withCount;
  f->callerSelf = e->self;
  f->callerOther = e->other;
  f->callerCode = e->code;
  f->callerBuffer = e->buffer;
  f->callerLineTable = e->lineTable;
  f->callerText = e->text;
  f->callerName = e->name;
  f->tryStack.guard = VM_TRY_STACK_GUARD;
  f->callerLocals = e->locals;
  f->savedPrototype = e->self ? e->self->m_pPrototype : nullptr;
  f->calleeCode = code;

  e->code = code;
  e->buffer = code->m_pVM;
  e->name = code->m_pName;
  e->lineTable = code->m_pVMDebugInfo;
  e->text = code->m_pText;
  e->savedWord = 0;
  e->fp = f;
  e->args = (RValue*)sp;
  e->argc = n;
  ++e->callDepth;
  UsePrepared(e);
  e->pc = code->m_shape;
  if (!IsInstructionStart(e, e->pc)) Fail("the entry of %s is not an instruction", e->name ? e->name : "");
  if ((code->m_flags & 0x80000000) && e->self) e->self->m_pPrototype = code->GetStaticStruct();
  g_Call.arguments = e->args;
  g_Call.argumentCount = n;
  g_Call.self = e->self;
  if (code->m_flags & 4) {
    e->locals = nullptr;
    e->localsNotOwned = 1;
  } else if (locals) {
    e->locals = locals;
    e->localsNotOwned = 1;
  } else {
    e->locals = Locals_Create((uint32_t)(code->m_numLocals > 0 ? code->m_numLocals : 1));
    e->localsNotOwned = 0;
  }
  if (g_Profiling) Profiler_PushSection(1, (uint32_t)code->m_codeIndex);
  return (uint8_t*)f;
}

// --- calls ------------------------------------------------------------------------------------

namespace {
struct BuiltinScope {
  BuiltinFunctionEntry* savedBuiltin = g_Call.builtin;
  QXObjectBase* savedSelf = g_Call.self;
  StackTraceEntry entry;
  bool profiled;
  BuiltinScope(BuiltinFunctionEntry* b, int index) : profiled(g_Profiling) {
    if (profiled) Profiler_PushSection(0, (uint32_t)index);
    g_Call.builtin = b;
    StackTrace_Push(&entry, b->name, -1);
  }
  ~BuiltinScope() {
    StackTrace_Pop(&entry);
    g_Call.builtin = savedBuiltin;
    g_Call.self = savedSelf;
    if (profiled && g_Profiling) Profiler_PopSection();
  }
};

uint8_t* CallBuiltin(VMExec* e, uint8_t* sp, int index, int n) {
  if (index < 0 || index >= g_Functions.count || !g_Functions.entries[index].fn) {
    Fail("DoCall :: function index %d is not a built-in function", index);
  }
  BuiltinFunctionEntry* b = &g_Functions.entries[index];
  RValueHolder result;
  SyncOut(e, sp);
  {
    BuiltinScope scope(b, index);
    AlignedArgs args(sp, n);
    b->fn(result.v, e->self, e->other, n, args.v);
    args.CopyBack();
  }
  g_current = e;
  g_Call.vmFrame = &e->xf;
  e->self = e->xf.self;
  e->other = e->xf.other;
  ThrowIfPending();
  RValue r = result.v;
  RValue_InitUndefined(&result.v);
  return PlaceResult(e, sp, n, &r);
}

uint8_t* CallExtension(VMExec* e, uint8_t* sp, int id, int n) {
  RValueHolder result;
  SyncOut(e, sp);
  {
    AlignedArgs args(sp, n);
    Extension_CallById(e->self, e->other, id, n, args.v, result.get());
    args.CopyBack();
  }
  g_current = e;
  g_Call.vmFrame = &e->xf;
  ThrowIfPending();
  RValue r = result.v;
  RValue_InitUndefined(&result.v);
  return PlaceResult(e, sp, n, &r);
}

bool IsNumberKind(uint32_t k) { return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL; }

uint8_t* CallMethodOnStack(VMExec* e, uint8_t* sp, int n) {
  CheckArguments(e, sp, n + 2);
  RValueHolder callee, selfValue;
  TakeValue(e, sp, callee.get());
  uint32_t k = RValue_Kind(callee.get());
  if (IsNumberKind(k)) {
    int32_t number = RValue_ToInt32(callee.get());
    RValueHolder made;
    if (!Method_IsValidFunctionNumber(number) || !Method_ForNumber(made.get(), number, e->self, e->other)) {
      Runtime("attempting to call invalid function with script index %d", number);
    }
    RValue_Assign(callee.get(), made.get());
  } else if (k == VALUE_UNSET) {
    ReferenceError("Invalid callv target");
  }
  sp += 16;
  CScriptRef* m = nullptr;
  if (RValue_Kind(callee.get()) == VALUE_OBJECT && callee->pObj && callee->pObj->m_kind == OBJECT_KIND_SCRIPTREF) {
    m = static_cast<CScriptRef*>(callee->pObj);
  }
  if (!m) {
    if (!g_VMSwitches.badRefsIgnored) Runtime("Invalid callv target #2");
    // Nothing is called: one undefined value takes the place of self and arguments.
    TakeValue(e, sp, selfValue.get());
    sp += 16;
    RValue undef;
    RValue_InitUndefined(&undef);
    return PlaceResult(e, sp, n, &undef);
  }
  TakeValue(e, sp, selfValue.get());
  sp += 16;
  QXObjectBase* callSelf = e->self;
  if (RValue_Kind(&m->m_boundSelf) == VALUE_OBJECT && m->m_boundSelf.pObj) {
    callSelf = m->m_boundSelf.pObj;
  } else if (RValue_Kind(selfValue.get()) == VALUE_OBJECT && selfValue->pObj) {
    callSelf = selfValue->pObj;
  } else if (IsNumberKind(RValue_Kind(selfValue.get()))) {
    QXObjectBase* found = Instance_FirstForTarget(e->self, e->other, RValue_ToInt32(selfValue.get()));
    if (found) callSelf = found;
  }
  // Bound arguments go first: they are pushed above the given ones.
  RValue* bound = m->FindMember("[[BoundArgs]]");
  if (bound && RValue_Kind(bound) == VALUE_ARRAY && bound->pArray) {
    RefDynamicArrayOfRValue* a = bound->pArray;
    for (int i = RefArray_Length(a) - 1; i >= 0; --i) {
      RValue copy;
      RValue_CopyInit(&copy, RefArray_Element(a, i));
      sp = PushValue(e, sp, &copy);
      ++n;
    }
  }
  RValue* lengthMember = m->FindMember("length");
  int want = lengthMember && RValue_IsNumber(*lengthMember) ? RValue_ToInt32(lengthMember) : 0;
  if (want > n && want < 4096) {
    int extra = want - n;
    Room(e, sp, extra * 16);
    std::memmove(sp - 16 * extra, sp, 16 * (size_t)n);
    std::memmove(e->tags + Cell(e, sp - 16 * extra), e->tags + Cell(e, sp), 4 * (size_t)n);
    sp -= 16 * extra;
    for (int i = n; i < want; ++i) {
      RValue u;
      RValue_InitUndefined(&u);
      PutValue(e, sp + 16 * i, &u);
    }
    n = want;
  }
  if (m->m_pByteCodeFunction) {
    CScript* s = m->m_pByteCodeFunction;
    QXObjectBase* locals = nullptr;
    bool keep = s->m_pCode && (s->m_pCode->m_flags & 2);
    if (s->m_pCode && !(s->m_pCode->m_flags & 4)) locals = Locals_Create((uint32_t)(s->m_pCode->m_numLocals > 0 ? s->m_pCode->m_numLocals : 1));
    sp = VM_CallScript(s, n, sp, e, locals);
    if (locals && !keep && e->locals == locals) e->localsNotOwned = 0;
    e->self = callSelf;
    g_Call.self = callSelf;
    return sp;
  }
  if (!m->m_pNativeBuiltin && !m->m_pCompiledFunction) Runtime("Invalid callv target #1");
  RValueHolder result;
  SyncOut(e, sp);
  {
    AlignedArgs args(sp, n);
    GCRoots_Push(nullptr);
    struct PopRoot {
      ~PopRoot() { GCRoots_Pop(1); }
    } popRoot;
    CScriptRef::Call(callSelf, e->other, result.get(), m, n, args.v);
    args.CopyBack();
  }
  g_current = e;
  g_Call.vmFrame = &e->xf;
  ThrowIfPending();
  RValue r = result.v;
  RValue_InitUndefined(&result.v);
  return PlaceResult(e, sp, n, &r);
}
}  // namespace

namespace vm {
uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e) {
  const uint32_t t = Type1(word);
  int n = (int)(word & 0xFFFF);
  if (t == VMT_VAR) return CallMethodOnStack(e, sp, n);
  if (t != VMT_INT || !(word & 0x40000000u)) Fail("DoCall :: Execution Engine type error");
  int32_t index = LoadI32(operand);
  CheckArguments(e, sp, n);
  if (index >= FUNCTION_INDEX_SCRIPT_BASE && index <= FUNCTION_INDEX_EXTENSION_BASE) {
    if (index == 499999) {
      if (n < 1) Fail("DoCall :: the script to call is missing");
      RValue first;
      TakeValue(e, sp, &first);
      index = RValue_ToInt32(&first);
      RValue_FreeIfCounted(&first);
      sp += 16;
      --n;
      if (index < FUNCTION_INDEX_SCRIPT_BASE) index += FUNCTION_INDEX_SCRIPT_BASE;
    }
    return VM_CallScript(Script_GetByIndex(index - FUNCTION_INDEX_SCRIPT_BASE), n, sp, e, nullptr);
  }
  if (index > FUNCTION_INDEX_EXTENSION_BASE) return CallExtension(e, sp, index - FUNCTION_INDEX_EXTENSION_BASE, n);
  return CallBuiltin(e, sp, index, n);
}
}  // namespace vm

// --- returns, branches, with blocks ----------------------------------------------------------

namespace {
uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e) {
  if (e->callDepth == 0) {
    e->pc = e->codeLen;
    return sp;
  }
  uint32_t t = Type1(word);
  int w = 0;
  if (t == VMT_IMM) {
    RValue u;
    RValue_InitUndefined(&u);
    sp = PushValue(e, sp, &u);
    t = VMT_VAR;
  }
  w = SlotWidth(t);
  Need(e, sp, w);
  uint8_t bytes[16] = {0};
  uint8_t tags[4] = {0, 0, 0, 0};
  std::memcpy(bytes, sp, (size_t)w);
  std::memcpy(tags, e->tags + Cell(e, sp), (size_t)w / 4);
  Tag(e, sp, w, CELL_DATA);  // the result moves out of the callee's stack
  uint8_t* end = UnwindFrame(e);
  uint8_t* slot = end - 16;
  std::memcpy(slot, bytes, (size_t)w);
  std::memset(e->tags + Cell(e, slot), CELL_DATA, 4);
  std::memcpy(e->tags + Cell(e, slot), tags, (size_t)w / 4);
  return slot;
}

uint8_t* DoExit(uint32_t, uint8_t* sp, const uint8_t*, VMExec* e) {
  if (e->callDepth == 0) {
    e->pc = e->codeLen;
    return sp;
  }
  sp = UnwindFrame(e);
  RValue u;
  RValue_InitUndefined(&u);
  return PushValue(e, sp, &u);
}

inline void CountBranch() {
  if ((g_branchCounter++ & 0xFFF) == 0xFFF) ProcessMessages();
}

uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e) {
  CountBranch();
  const uint32_t op = (word >> 24) & 31;
  if (op != VMOP_B) {
    Need(e, sp, 4);
    bool v = LoadI32(sp) != 0;
    sp += 4;
    if (v != (op == VMOP_BT)) return sp;
  }
  e->pc = VM_BranchTarget(word, e->curPc);
  return sp;
}

// push of an int and its conversion to a value, as one: the value is pushed directly.
uint8_t* PushIntAsValue(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e) {
  const int32_t at = e->pc;
  uint32_t conv;
  std::memcpy(&conv, e->codePtr + at, 4);
  if (!IsConvIntToVar(conv) || sp - 16 < e->block + 64) return GeneralHandler((word >> 24) & 31)(word, sp, operand, e);
  const int32_t v = PushedInt(word, operand);
  e->curPc = at;
  e->pc = at + VM_InstructionLength(conv);
  return PushReal(e, sp, (double)v);
}

// A comparison and the conditional branch that follows it, without a trip through
// the loop between them.
uint8_t* SetThenBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e) {
  sp = DoSet(word, sp, operand, e);
  const int32_t at = e->pc;
  uint32_t branch;
  std::memcpy(&branch, e->codePtr + at, 4);
  if (!IsConditionalBranch(branch) || sp - e->block < 1024) return sp;
  e->curPc = at;
  e->sp = sp;
  e->pc = at + VM_InstructionLength(branch);
  return DoBranch(branch, sp, e->codePtr + at + 4, e);
}

void PushWord(VMExec* e, uint8_t*& sp, int64_t w) {
  Room(e, sp, 8);
  sp -= 8;
  StoreI64(sp, w);
  Tag(e, sp, 8, CELL_WITH);
}
int64_t PtrWord(QXObjectBase* p) { return (int64_t)(intptr_t)p; }
QXObjectBase* WordPtr(int64_t w) { return (QXObjectBase*)(intptr_t)w; }

void AddWith(VMExec* e, uint8_t* sp) {
  if (e->withCount == e->withCapacity) {
    e->withCapacity = e->withCapacity ? e->withCapacity * 2 : 8;
    e->withs = (WithMark*)std::realloc(e->withs, sizeof(WithMark) * (size_t)e->withCapacity);
  }
  e->withs[e->withCount++] = WithMark{PosOf(e, sp)};
}

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e) {
  QXObjectBase* prevSelf = e->self;
  QXObjectBase* prevOther = e->other;
  std::vector<QXObjectBase*> targets;
  if (word & 0x800000) {
    RValue v;
    Need(e, sp, 16);
    TakeValue(e, sp, &v);
    sp += 16;
    if (RValue_Kind(&v) != VALUE_OBJECT || !v.pObj) {
      RValue_FreeIfCounted(&v);
      Fail("FOo");
    }
    targets.push_back(v.pObj);
  } else {
    Need(e, sp, 4);
    int32_t target = LoadI32(sp);
    sp += 4;
    QXObjectBase* direct = nullptr;
    bool skip = false;
    if (target == -9) {
      RValue v;
      Need(e, sp, 16);
      TakeValue(e, sp, &v);
      sp += 16;
      uint32_t k = RValue_Kind(&v);
      if (k == VALUE_OBJECT) {
        direct = v.pObj;
        if (!direct) skip = true;
      } else if (k == VALUE_UNDEFINED) {
        skip = true;
      } else if (IsNumberKind(k) || k == VALUE_STRING || k == VALUE_REF) {
        target = RValue_ToInt32(&v);
      } else {
        RValue_FreeIfCounted(&v);
        Runtime("invalid with reference");
      }
      RValue_FreeIfCounted(&v);
    }
    if (direct) {
      targets.push_back(direct);
    } else if (skip) {
    } else if (target == -1 || target == -6) {
      targets.push_back(prevSelf);
    } else if (target == -2) {
      targets.push_back(prevOther);
    } else if (target == -5) {
      Fail("Cannot use global in with statement");
    } else if (target == -7) {
      Fail("Cannot use local in with statement");
    } else if (target == -3 || target >= 0) {
      WithIterator it{};
      QXObjectBase* s = prevSelf;
      QXObjectBase* o = prevOther;
      RValue t;
      RValue_InitReal(&t, target);
      if (WithIterator_Begin(&it, &s, &o, &t) > 0) {
        // The iterator visits the last collected first; collect in collection order.
        std::vector<QXObjectBase*> visit;
        do visit.push_back(s);
        while (WithIterator_Next(&it, &s));
        targets.assign(visit.rbegin(), visit.rend());
      }
      WithIterator_Destroy(&it);
    }
  }
  // The frame: saved self, saved other, then the iterator word(s).
  PushWord(e, sp, PtrWord(prevSelf));
  PushWord(e, sp, PtrWord(prevOther));
  const size_t n = targets.size();
  if (n == 0) {
    PushWord(e, sp, 0);
    AddWith(e, sp);
    e->pc = VM_BranchTarget(word, e->curPc);
    return sp;
  }
  e->other = prevSelf;
  if (n == 1) {
    PushWord(e, sp, 0);
    e->self = targets[0];
  } else if (n == 2) {
    PushWord(e, sp, 0);
    PushWord(e, sp, PtrWord(targets[1]));
    e->self = targets[0];
  } else {
    QXObjectBase** array = (QXObjectBase**)std::malloc(sizeof(QXObjectBase*) * n);
    array[0] = nullptr;
    for (size_t i = 1; i < n; ++i) array[i] = targets[i - 1];
    PushWord(e, sp, (int64_t)(intptr_t)array);
    PushWord(e, sp, (int64_t)(intptr_t)(array + n));
    PushWord(e, sp, -1);
    e->self = targets[n - 1];
  }
  AddWith(e, sp);
  g_Call.self = e->self;
  return sp;
}

// Restores self and other from the frame (saved other at sp + at) and pops it.
uint8_t* EndWith(VMExec* e, uint8_t* sp, int at) {
  e->other = WordPtr(LoadI64(sp + at));
  e->self = WordPtr(LoadI64(sp + at + 8));
  Tag(e, sp, at + 16, CELL_DATA);
  --e->withCount;
  g_Call.self = e->self;
  return sp + at + 16;
}

uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e) {
  int32_t base = e->fp ? e->fp->withBase : 0;
  if (e->withCount <= base || AtPos(e, e->withs[e->withCount - 1].pos) != sp || !IsTagged(e, sp, 8, CELL_WITH)) {
    Fail("popenv without the frame of its with block");
  }
  const int64_t iter = LoadI64(sp);
  const bool leave = ((word >> 16) & 0xFF) == 0xF0;
  if (iter == -1) {
    QXObjectBase** endp = (QXObjectBase**)(intptr_t)LoadI64(sp + 8);
    QXObjectBase** array = (QXObjectBase**)(intptr_t)LoadI64(sp + 16);
    if (!leave) {
      --endp;
      QXObjectBase* next = endp > array ? *endp : nullptr;
      if (next) {
        StoreI64(sp + 8, (int64_t)(intptr_t)endp);
        e->self = next;
        g_Call.self = next;
        e->pc = VM_BranchTarget(word, e->curPc);
        return sp;
      }
    }
    std::free(array);
    return EndWith(e, sp, 24);
  }
  if (iter != 0) {
    if (leave) return EndWith(e, sp, 16);
    Tag(e, sp, 8, CELL_DATA);
    sp += 8;
    e->withs[e->withCount - 1].pos = PosOf(e, sp);
    e->self = WordPtr(iter);
    g_Call.self = e->self;
    e->pc = VM_BranchTarget(word, e->curPc);
    return sp;
  }
  return EndWith(e, sp, 8);
}

uint8_t* DoBreak(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e);

uint8_t* DoPopzOrBreak(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e) {
  if ((word >> 24) == 0xFF) return DoBreak(word, sp, operand, e);
  return DoPopNull(word, sp, operand, e);
}

uint8_t* RunBreakpoint(uint8_t* sp, VMExec* e) {
  const uint8_t* at = e->codePtr + e->curPc;
  const BreakpointEntry* bp = Breakpoints_Find(at);
  bool pause = true;
  if (g_GameFile.modernRuntime && bp && bp->conditionLength > 0 && bp->condition) pause = Debug_EvaluateCondition(bp);
  if (pause) Profiler_SetSuspended(true);
  e->pc = e->curPc;
  Breakpoints_RestoreAll();
  if (pause && Debug_IsConnected()) Debug_PausedLoop();
  if (pause) Profiler_SetSuspended(false);
  uint32_t original;
  std::memcpy(&original, e->codePtr + e->pc, 4);
  uint8_t* result = sp;
  struct Rearm {
    ~Rearm() { Breakpoints_InstallAll(); }
  } rearm;
  if ((original >> 24) == 0xFF && Imm16(original) == 0) {
    // A break word that no breakpoint put there: nothing else to run. It stands where
    // an instruction was prepared, operand and all: the operand is not an instruction.
    const Prepared* p = e->prepared;
    const int32_t prepared = (e->pc >> 2) < p->mapWords ? p->byWord[e->pc >> 2].length : 0;
    e->pc += prepared > 0 ? prepared : 4;
    return result;
  }
  e->curPc = e->pc;
  const uint8_t* op = e->codePtr + e->pc + 4;
  e->pc += VM_InstructionLength(original);
  if ((original >> 24) == 0xFF) return DoBreak(original, sp, op, e);
  return GeneralHandler((original >> 24) & 31)(original, sp, op, e);
}

uint8_t* DoBreak(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e) {
  const int32_t sub = Imm16(word);
  switch (sub) {
    case 0: return RunBreakpoint(sp, e);
    case -1: case -2: case -3: case -4: case -5: case -8: case -9:
      return BreakArray(word, sp, operand, e);
    case -6: {
      bool ok = false;
      if (e->code) {
        QXObjectBase* st = e->code->GetStaticStruct();
        RValue* slot = st ? st->FindSlot(99999) : nullptr;
        ok = slot && RValue_Kind(slot) != VALUE_UNSET;
      }
      return PushI32(e, sp, ok ? 1 : 0);
    }
    case -7: {
      if (e->code) {
        QXObjectBase* st = e->code->GetStaticStruct();
        if (st) RValue_SetReal(st->GetOrCreateSlot(99999), 1.0);
      }
      return sp;
    }
    case -10: {
      RValue v;
      Need(e, sp, 16);
      PeekValue(e, sp, &v);
      uint32_t k = RValue_Kind(&v);
      bool isNull = k == VALUE_UNDEFINED || (k == VALUE_PTR && !v.ptr);
      return PushI32(e, sp, isNull ? 1 : 0);
    }
    default:
      Fail("Unhandled break instruction %08x", word);
  }
}

Handler GeneralHandler(uint32_t op) {
  static const Handler table[32] = {
      Push,      PushLocal, PushGlobal, DoPushBuiltin, PushImmediate, Pop,      DoDup,     DoConv,
      DoMul,     DoDiv,     DoRem,      DoMod,         DoAdd,         DoSub,    DoAnd,     DoOr,
      DoXor,     DoNeg,     DoNot,      DoShl,         DoShr,         DoSet,    DoBranch,  DoBranch,
      DoBranch,  DoCall,    DoPushEnv,  DoPopEnv,      DoRet,         DoExit,   DoPopzOrBreak, DoPopzOrBreak,
  };
  return table[op & 31];
}
}  // namespace

// --- the run ----------------------------------------------------------------------------------

namespace {
// A throw is pending: continue at its handler when it lies in this run.
bool Resume(VMExec* e, uint8_t** sp) {
  if (g_Exception.handlerFrame != &e->xf) return false;
  g_Exception.unwinding = false;
  e->pc = e->xf.pc;
  uint8_t* resume = g_Exception.resumeStack;
  if (!IsInstructionStart(e, e->pc) || e->pc >= e->codeLen || resume - 16 < e->block + 64 || resume > Floor(e)) {
    Fail("the handler of a throw lies outside the running code");
  }
  uint8_t* at = resume - 16;
  // Values the throw skipped over are left behind by the handler's stack.
  RValue thrown;
  RValue_CopyInit(&thrown, &g_Exception.thrown);
  PutValue(e, at, &thrown);
  *sp = at;
  g_Call.arguments = e->args;
  g_Call.argumentCount = e->argc;
  g_Call.self = e->self;
  int32_t base = e->fp ? e->fp->withBase : 0;
  int32_t keep = e->withCount;
  while (keep > base && e->withs[keep - 1].pos < PosOf(e, at)) --keep;
  DropWiths(e, keep);
  return true;
}

void EndAllFrames(VMExec* e) {
  while (e->callDepth > 0) {
    try {
      UnwindFrame(e);
    } catch (Stop&) {
      break;
    }
  }
  e->callDepth = 0;
  e->pc = e->codeLen;
}

// Whether the code bytes at a are still the n bytes (a whole number of words) a run
// was made from.
inline bool SameBytes(const uint8_t* a, const uint8_t* b, int32_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    __m128i diff = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
      diff = _mm_or_si128(diff, _mm_xor_si128(_mm_loadu_si128((const __m128i*)(a + i)),
                                              _mm_loadu_si128((const __m128i*)(b + i))));
    }
    if (i < n) {
      diff = _mm_or_si128(diff, _mm_xor_si128(_mm_loadu_si128((const __m128i*)(a + n - 16)),
                                              _mm_loadu_si128((const __m128i*)(b + n - 16))));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) == 0xFFFF;
  }
#endif
  uint32_t diff = 0;
  for (int32_t i = 0; i < n; i += 4) {
    uint32_t x, y;
    std::memcpy(&x, a + i, 4);
    std::memcpy(&y, b + i, 4);
    diff |= x ^ y;
  }
  return diff == 0;
}

inline void StoreReal(RValue* slot, double v, uint32_t flags) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  StoreValueWords((uint8_t*)slot, bits, flags, VALUE_REAL);
}

// Counts a branch taken inside a run; every 4096th pumps the window messages, with the
// run's place written out first.
inline bool CountRunBranch(VMExec* e, int32_t branchPc, int32_t pc, uint8_t* sp) {
  if ((g_branchCounter++ & 0xFFF) != 0xFFF) return false;
  e->curPc = branchPc;
  e->pc = pc;
  e->sp = sp;
  ProcessMessages();
  return true;
}

// Runs the statement runs of the running unit from e->pc for as long as they can be
// taken (VMThread.cpp); returns with e->pc at the first instruction that must run
// alone, or at the end of the code. Nothing but the message pump runs between two runs
// here, so a run's bytes and the locals' table, once checked, stay good until it runs.
inline void TakeRuns(VMExec* e, uint8_t* sp) {
  const Prepared* const p = e->prepared;
  const Thread* const t = p->thread;
  if (!t || g_VMSwitches.plainLoop) return;
  int32_t pc = e->pc;
  int32_t checked[2] = {-1, -1};  // runs whose bytes were checked
  bool slotsChecked = false;
  for (;;) {
    const int32_t n = p->indexMap[pc >> 2];
    if (n < 0) return;
    const int32_t ri = t->runAt[n];
    if (ri < 0) return;
    const Run& r = t->runs[ri];
    if (ri != checked[0] && ri != checked[1]) {
      if (r.end > e->codeLen || !SameBytes(e->codePtr + r.pc, t->bytes + r.bytesAt, r.end - r.pc)) return;
      checked[1] = checked[0];
      checked[0] = ri;
    }
    // The locals' slots by dense number, as the table of the run's unit has them.
    if (!slotsChecked) {
      if (e->slotsLocals != e->locals || e->slotsCode != p ||
          e->slotsRelease != g_SlotReleaseCount.load(std::memory_order_relaxed)) {
        return;
      }
      slotsChecked = true;
    }
    RValue* const* const slots = e->localSlots;
    double* const R = t->regs + r.regsAt;
    uint32_t* const F = t->regFlags + r.regsAt;
  again:
    const RunGuard* g = t->guards + r.guardsAt;
    for (const RunGuard* end = g + r.guardCount; g != end; ++g) {
      const RValue* s = slots[g->local];
      if (!s) return;
      if (g->load) {
        if (s->kind != VALUE_REAL) return;
        R[g->reg] = s->val;
        F[g->reg] = s->flags;
      } else if (RValue_IsCounted(*s) || RValue_Kind(s) == VALUE_OBJECT) {
        return;
      }
    }
    pc = r.end;
    bool exited = false;
    const RunOp* o = t->ops + r.opsAt;
    for (const RunOp* end = o + r.opCount; o != end; ++o) {
      switch (o->code) {
        case RUN_ADD: R[o->d] = R[o->a] + R[o->b]; break;
        case RUN_SUB: R[o->d] = R[o->a] - R[o->b]; break;
        case RUN_MUL: R[o->d] = R[o->a] * R[o->b]; break;
        case RUN_ADD_STORE: StoreReal(slots[o->local], R[o->d] = R[o->a] + R[o->b], 0); break;
        case RUN_SUB_STORE: StoreReal(slots[o->local], R[o->d] = R[o->a] - R[o->b], 0); break;
        case RUN_MUL_STORE: StoreReal(slots[o->local], R[o->d] = R[o->a] * R[o->b], 0); break;
        case RUN_STORE: StoreReal(slots[o->local], R[o->d], F[o->d]); break;
        default: {
          const bool jump = CompareReals(o->d, R[o->a], R[o->b], g_fCompareEpsilon) == (o->code == RUN_EXIT_IF_TRUE);
          const int32_t to = jump ? o->target : o->local;
          const bool pumped = CountRunBranch(e, o->branchPc, to, sp);
          if (pumped) {
            // The pump may have run anything: the rest of the run checks again.
            checked[0] = checked[1] = -1;
            slotsChecked = false;
          }
          if (jump || pumped) {
            pc = to;
            exited = true;
            o = end - 1;
          }
          break;
        }
      }
    }
    if (r.jumpPc >= 0 && !exited) {
      const bool pumped = CountRunBranch(e, r.jumpPc, r.target, sp);
      if (pumped) {
        checked[0] = checked[1] = -1;
        slotsChecked = false;
      }
      pc = r.target;
      if (pc == r.pc && !pumped) {
        // A loop that is one run: round again, its checks still good.
        e->pc = pc;
        goto again;
      }
    }
    e->pc = pc;
    if (pc >= e->codeLen) return;
  }
}

// The loop without a debugger: no try block here keeps the stack pointer in a
// register; a throw out of an instruction finds e->sp and e->curPc as it started.
__attribute__((noinline)) uint8_t* RunInstructions(VMExec* e, uint8_t* sp) {
  while (e->pc < e->codeLen) {
    TakeRuns(e, sp);
    if (e->pc >= e->codeLen) break;
    if (sp - e->block < 1024) sp = GrowStack(e, sp);
    const int32_t pc = e->pc;
    e->curPc = pc;
    e->sp = sp;
    const uint8_t* at = e->codePtr + pc;
    const Step& step = e->prepared->byWord[pc >> 2];
    if (!step.handler) Fail("the interpreter lost its place in %s at %d", e->name ? e->name : "<unknown>", pc);
    // The length comes from the table (not from the word) to keep the next position off
    // the word's load; only a break word can differ from the prepared one, and the
    // break instruction sets the position itself.
    e->pc = pc + step.length;
    uint32_t word;
    std::memcpy(&word, at, 4);
    // Breakpoints are written into the code: the word decides, not the prepared table.
    if ((word >> 24) == 0xFF) {
      e->pc = pc + VM_InstructionLength(word);
      sp = DoBreak(word, sp, at + 4, e);
    } else {
      sp = step.handler(word, sp, at + 4, e);
    }
  }
  return sp;
}

void RunLoop(VMExec* e, RValue* result, bool debug) {
  uint8_t* sp = e->sp;
  uint32_t debugCount = 0;
  for (;;) {
    try {
      for (;;) {
        if (!debug) sp = RunInstructions(e, sp);
        while (e->pc < e->codeLen) {
          if (sp - e->block < 1024) sp = GrowStack(e, sp);
          e->curPc = e->pc;
          e->sp = sp;
          const uint8_t* at = e->codePtr + e->pc;
          uint32_t word;
          std::memcpy(&word, at, 4);
          if (debug) {
            if (++debugCount >= 20000) {
              debugCount = 0;
              Debug_ServeFromInterpreter();
            }
            if (Debug_ShouldStop(e->code, e->text, e->lineTable, e->curPc)) word = 0xFF0F0000u;
          }
          e->pc += VM_InstructionLength(word);
          if ((word >> 24) == 0xFF) {
            sp = DoBreak(word, sp, at + 4, e);
          } else {
            int32_t n = e->prepared->indexMap[e->curPc >> 2];
            sp = e->prepared->handlers[n](word, sp, at + 4, e);
          }
        }
        if (e->callDepth > 0) {
          sp = UnwindFrame(e);
          RValue zero;
          RValue_InitReal(&zero, 0.0);
          sp = PushValue(e, sp, &zero);
          continue;
        }
        break;
      }
      break;
    } catch (Pending&) {
      if (!Resume(e, &sp)) return;
    } catch (Stop&) {
      EndAllFrames(e);
      return;
    } catch (QXKTSException& ex) {
      if (!VM_HasTryHandler()) throw;
      SyncOut(e, e->sp);
      Exception_Throw(&ex.value);
      if (!Resume(e, &sp)) return;
    }
  }
  if (result && sp < Floor(e) && IsTagged(e, sp, 16, CELL_VALUE)) {
    RValue v;
    TakeValue(e, sp, &v);
    RValue_FreeIfCounted(result);
    std::memcpy(result, &v, 16);
  }
}

// Everything a run changes outside itself, put back on every exit.
struct RunScope {
  VMExec* e;
  RValue* savedArgs;
  int savedArgc;
  QXObjectBase* savedSelf;
  VMExecFrame* savedFrame;
  RValue* callerArgs;
  int callerArgc;
  bool done = false;
  ~RunScope() { Finish(); }
  void Finish() {
    if (done) return;
    done = true;
    EndAllFrames(e);
    DropWiths(e, 0);
    std::free(e->withs);
    e->withs = nullptr;
    std::free(e->localSlots);
    e->localSlots = nullptr;
    e->localCapacity = 0;
    e->slotsCode = nullptr;
    FreeTryRecords(&e->fp->tryStack);
    if (e->outer) e->outer->inner = nullptr;
    g_current = e->outer;
    g_Call.vmFrame = savedFrame;
    // The caller's arguments get back what the run left in them.
    if (!Exception_Pending() && callerArgs) {
      for (int i = 0; i < callerArgc; ++i) std::memcpy((void*)&callerArgs[i], &e->args[i], 16);
    }
    for (int i = callerArgc; i < e->argc; ++i) {
      if (IsTagged(e, (uint8_t*)&e->args[i], 16, CELL_VALUE)) RValue_Clear(&e->args[i]);
    }
    g_Call.arguments = savedArgs;
    g_Call.argumentCount = savedArgc;
    g_Call.self = savedSelf;
    if (!e->localsNotOwned) FreeLocals(e->locals);
    e->locals = nullptr;
    if (e->pooled && G().pool.size() < 16) {
      std::memset(e->tags, 0, (size_t)e->blockSize / 4);
      G().pool.push_back(e->block);
    } else {
      std::free(e->block);
    }
  }
};
}  // namespace

void VM_ExecCode(CCode* code, QXObjectBase* self, QXObjectBase* other, RValue* result, QXObjectBase* locals,
                 int argc, RValue* args) {
  if (!code || !code->m_pVM) return;
  VMBuffer* buffer = code->m_pVM;
  if (!buffer->Prepare()) {
    ReportRuntimeError("damaged byte code in %s: %s", code->m_pName ? code->m_pName : "<unknown>", VM_PrepareError());
    return;
  }
  if (VM_Tracing()) Console_DebugPrintf("script = %s\n", code->m_pName ? code->m_pName : "");
  if (g_VMSwitches.listing) VM_ListCode(g_pDebugConsole, buffer);
  if (argc < 0) argc = 0;
  if (!args) argc = 0;
  VMExec e;
  if (!G().pool.empty()) {
    e.block = G().pool.back();
    G().pool.pop_back();
  } else {
    e.block = AllocBlock(kBlockSize);
  }
  e.blockSize = kBlockSize;
  e.tags = e.block + kBlockSize;
  int n = argc > code->m_argCount ? argc : code->m_argCount;
  if (n > 1000) n = 1000;
  if (argc > n) argc = n;
  uint8_t* end = e.block + kBlockSize;
  uint8_t* area = end - 16 * n - 16;
  for (int i = 0; i < n; ++i) {
    RValue v;
    if (i < argc) {
      std::memcpy(&v, &args[i], 16);
    } else {
      RValue_InitUndefined(&v);
    }
    PutValue(&e, area + 16 * i, &v);
  }
  RunScope scope{&e, g_Call.arguments, g_Call.argumentCount, g_Call.self, g_Call.vmFrame, args, argc};
  g_Call.arguments = (RValue*)area;
  g_Call.argumentCount = n;
  g_Call.self = self;
  VMFrame* bottom = (VMFrame*)(area - sizeof(VMFrame));
  std::memset((void*)bottom, 0, sizeof(VMFrame));
  bottom->guard = FRAME_GUARD;
  bottom->callerFramePos = -1;
  bottom->callerArgc = n;
  bottom->callerArgsPos = (int32_t)(end - area);
  bottom->argsEndPos = 16;
  bottom->tryStack.guard = VM_TRY_STACK_GUARD;
  e.self = self;
  e.other = other;
  e.code = code;
  e.args = (RValue*)area;
  e.argc = n;
  e.fp = bottom;
  e.buffer = buffer;
  e.name = code->m_pName;
  e.lineTable = code->m_pVMDebugInfo;
  e.text = code->m_pText;
  e.sp = (uint8_t*)bottom;
  e.outer = g_current;
  if (g_current) g_current->inner = &e;
  g_current = &e;
  e.xf.caller = g_Call.vmFrame;
  g_Call.vmFrame = &e.xf;
  e.prepared = (Prepared*)buffer->m_pPrepared;
  e.codePtr = buffer->m_pBuffer;
  e.codeLen = buffer->m_size;
  e.pc = code->m_shape;
  SyncOut(&e, e.sp);
  if (locals) {
    e.locals = locals;
    e.localsNotOwned = 1;
  } else {
    e.locals = Locals_Create((uint32_t)(code->m_numLocals > 0 ? code->m_numLocals : 1));
    e.localsNotOwned = 0;
  }
  if (!IsInstructionStart(&e, e.pc)) {
    scope.Finish();
    ReportRuntimeError("the entry of %s is not an instruction", code->m_pName ? code->m_pName : "<unknown>");
    return;
  }
  RunLoop(&e, result, Debug_IsConnected());
  scope.Finish();
}
