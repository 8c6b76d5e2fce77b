// The statement form of a prepared unit: runs of instructions that compute on real
// locals and constants, each made into register operations (see Run in VMInternal.h).
//
// A run is found by following the instructions from each instruction start with the
// stack they build kept here, at preparation, instead of on the value stack: push.l of a
// local with a dense number, an int or double constant with its conversion to a value,
// add, sub and mul of two values, the direct local store, and at the end either nothing
// (the run stops where its stack is empty again), an unconditional branch, or a typed
// value comparison with the bt or bf that follows it. Anything else ends the run.
#include <vector>

#include "Files/Code/VMInternal.h"

namespace vm {
namespace {
constexpr int kMaxRegisters = 64;
constexpr int kMaxRunInstructions = 64;

struct Built {
  std::vector<int32_t> runAt;
  std::vector<Run> runs;
  std::vector<RunOp> ops;
  std::vector<RunGuard> guards;
  std::vector<uint8_t> bytes;
  std::vector<double> regs;
};

uint32_t WordAt(const uint8_t* code, int32_t pos) {
  uint32_t w;
  std::memcpy(&w, code + pos, 4);
  return w;
}

bool IsRealArithmetic(uint32_t word) {
  const uint32_t op = Opcode(word);
  return !IsBreakWord(word) && (op == VMOP_ADD || op == VMOP_SUB || op == VMOP_MUL) &&
         ((word >> 16) & 0xFF) == 0x55 && ((word >> 8) & 0xF) == 0;
}

// push.d with its operand followed by conv.d.v without mode bits.
bool IsDoubleConstant(uint32_t word, uint32_t following) {
  return !IsBreakWord(word) && Opcode(word) == VMOP_PUSH && Type1(word) == VMT_DOUBLE && (word & 0x40000000u) &&
         !IsBreakWord(following) && Opcode(following) == VMOP_CONV && ((following >> 16) & 0xFF) == 0x50 &&
         ((following >> 8) & 0xF) == 0;
}

// Working storage of the run search, kept from one attempt to the next.
struct Scratch {
  std::vector<int> stack;
  std::vector<RunOp> ops;
  std::vector<RunGuard> guards;
  std::vector<double> regs;
  std::vector<int32_t> touched;
  std::vector<int> localReg;     // per dense local: the register holding its value
  std::vector<uint8_t> guarded;  // per dense local: a guard was made
};

// Whether a run can start with the instruction: a push it knows, or a branch.
bool CanStart(const uint8_t* code, int32_t length, int32_t pos, const Prepared* p) {
  const uint32_t word = WordAt(code, pos);
  if (IsBreakWord(word)) return false;
  if (Opcode(word) == VMOP_PUSHLOC) return p->localOf[pos >> 2] >= 0;
  if (Opcode(word) == VMOP_B) return true;
  const int32_t next = pos + VM_InstructionLength(word);
  if (next + 4 > length) return false;
  const uint32_t following = WordAt(code, next);
  return (IsPushOfInt(word) && IsConvIntToVar(following)) || IsDoubleConstant(word, following);
}

// Tries a run from the instruction at pc; adds it to b and returns true when there is one.
bool TryRun(const Prepared* p, const uint8_t* code, int32_t length, int32_t pc, Built* b, Scratch* w) {
  if (!CanStart(code, length, pc, p)) return false;
  std::vector<int>& stack = w->stack;
  std::vector<RunOp>& ops = w->ops;
  std::vector<RunGuard>& guards = w->guards;
  std::vector<double>& regs = w->regs;
  std::vector<int32_t>& touched = w->touched;
  std::vector<int>* localReg = &w->localReg;
  std::vector<uint8_t>* guarded = &w->guarded;
  stack.clear();
  ops.clear();
  guards.clear();
  regs.clear();
  touched.clear();
  struct Mark {
    int32_t end = -1;
    size_t ops = 0, guards = 0, regs = 0;
  } good;
  Run run{};
  bool ended = false;
  int32_t pos = pc;
  auto newReg = [&](double value) {
    regs.push_back(value);
    return (int)regs.size() - 1;
  };
  auto guard = [&](int32_t local, int reg, bool load) {
    guards.push_back(RunGuard{local, (uint8_t)reg, (uint8_t)load});
    (*guarded)[(size_t)local] = 1;
    touched.push_back(local);
  };
  for (int steps = 0; pos < length && steps < kMaxRunInstructions && !ended; ++steps) {
    if ((int)regs.size() >= kMaxRegisters - 1) break;
    const uint32_t word = WordAt(code, pos);
    if (IsBreakWord(word)) break;
    const int32_t next = pos + VM_InstructionLength(word);
    const uint32_t following = next + 4 <= length ? WordAt(code, next) : 0xFFFFFFFFu;
    const uint32_t op = Opcode(word);
    const int32_t local = p->localOf[pos >> 2];
    if (op == VMOP_PUSHLOC && next - pos >= 8 && local >= 0) {
      int& reg = (*localReg)[(size_t)local];
      if (reg < 0) {
        reg = newReg(0);
        touched.push_back(local);
        if (!(*guarded)[(size_t)local]) guard(local, reg, true);
      }
      stack.push_back(reg);
      pos = next;
    } else if (IsPushOfInt(word) && IsConvIntToVar(following)) {
      stack.push_back(newReg((double)PushedInt(word, code + pos + 4)));
      pos = next + VM_InstructionLength(following);
    } else if (IsDoubleConstant(word, following)) {
      stack.push_back(newReg(LoadF64(code + pos + 4)));
      pos = next + VM_InstructionLength(following);
    } else if (IsRealArithmetic(word)) {
      if (stack.size() < 2) break;
      const int right = stack.back();
      stack.pop_back();
      const int left = stack.back();
      stack.pop_back();
      const int d = newReg(0);
      const uint8_t c = op == VMOP_ADD ? RUN_ADD : op == VMOP_SUB ? RUN_SUB : RUN_MUL;
      ops.push_back(RunOp{c, (uint8_t)d, (uint8_t)left, (uint8_t)right, -1, 0, 0});
      stack.push_back(d);
      pos = next;
    } else if (local >= 0 && p->handlers[p->indexMap[pos >> 2]] == PopLocalDirect) {
      // Only the form with neither index nor target on the stack.
      const uint32_t ref = (uint32_t)LoadI32(code + pos + 4);
      if (!(ref & (1u << 31)) || !(ref & (1u << 29)) || stack.empty()) break;
      const int src = stack.back();
      stack.pop_back();
      if (!(*guarded)[(size_t)local]) guard(local, 0, false);
      if (!ops.empty() && ops.back().code <= RUN_MUL && ops.back().d == src) {
        // The result of the operation just made goes straight into the local.
        ops.back().code = (uint8_t)(ops.back().code + RUN_ADD_STORE);
        ops.back().local = local;
      } else {
        ops.push_back(RunOp{RUN_STORE, (uint8_t)src, 0, 0, local, 0, 0});
      }
      (*localReg)[(size_t)local] = src;
      touched.push_back(local);
      pos = next;
    } else if (!IsBreakWord(word) && op == VMOP_SET && ((word >> 16) & 0xFF) == 0x55 && ((word >> 8) & 0xF) >= 1 &&
               ((word >> 8) & 0xF) <= 6 && IsConditionalBranch(following)) {
      if (stack.size() != 2) break;
      // The run goes on past the branch: what follows it is the way not taken.
      const uint8_t c = Opcode(following) == VMOP_BT ? RUN_EXIT_IF_TRUE : RUN_EXIT_IF_FALSE;
      pos = next + VM_InstructionLength(following);
      ops.push_back(RunOp{c, (uint8_t)((word >> 8) & 0xF), (uint8_t)stack[0], (uint8_t)stack[1], pos,
                          VM_BranchTarget(following, next), next});
      stack.clear();
    } else if (!IsBreakWord(word) && op == VMOP_B && stack.empty()) {
      run.jumpPc = pos;
      run.target = VM_BranchTarget(word, pos);
      pos = next;
      ended = true;
    } else {
      break;
    }
    if (stack.empty()) good = Mark{pos, ops.size(), guards.size(), regs.size()};
  }
  for (int32_t l : touched) {
    (*localReg)[(size_t)l] = -1;
    (*guarded)[(size_t)l] = 0;
  }
  if (good.end <= pc) return false;
  if (!ended) {
    run.jumpPc = -1;
    ops.resize(good.ops);
    guards.resize(good.guards);
    regs.resize(good.regs);
  }
  // The preparation has checked every jump; the end of a run is an instruction start
  // (or the end of the code) because it was reached by whole instructions.
  run.pc = pc;
  run.end = good.end;
  run.bytesAt = (int32_t)b->bytes.size();
  b->bytes.insert(b->bytes.end(), code + pc, code + good.end);
  run.guardsAt = (int32_t)b->guards.size();
  run.guardCount = (int32_t)guards.size();
  b->guards.insert(b->guards.end(), guards.begin(), guards.end());
  run.opsAt = (int32_t)b->ops.size();
  run.opCount = (int32_t)ops.size();
  b->ops.insert(b->ops.end(), ops.begin(), ops.end());
  run.regsAt = (int32_t)b->regs.size();
  b->regs.insert(b->regs.end(), regs.begin(), regs.end());
  b->runs.push_back(run);
  return true;
}

template <typename T>
T* CopyOut(const std::vector<T>& v) {
  T* out = (T*)std::malloc(sizeof(T) * (v.size() + 1));
  if (out && !v.empty()) std::memcpy((void*)out, v.data(), sizeof(T) * v.size());
  return out;
}
}  // namespace

Thread* BuildThread(const Prepared* p, const uint8_t* code, int32_t length) {
  if (!code || length <= 0) return nullptr;
  Built b;
  b.runAt.assign((size_t)p->count + 1, -1);
  Scratch w;
  w.localReg.assign((size_t)p->localCount, -1);
  w.guarded.assign((size_t)p->localCount, 0);
  for (int32_t pos = 0, n = 0; pos < length; ++n) {
    if (TryRun(p, code, length, pos, &b, &w)) b.runAt[(size_t)n] = (int32_t)b.runs.size() - 1;
    pos += VM_InstructionLength(WordAt(code, pos));
  }
  if (b.runs.empty()) return nullptr;
  Thread* t = (Thread*)std::calloc(1, sizeof(Thread));
  if (!t) return nullptr;
  t->runAt = CopyOut(b.runAt);
  t->runs = CopyOut(b.runs);
  t->ops = CopyOut(b.ops);
  t->guards = CopyOut(b.guards);
  t->bytes = CopyOut(b.bytes);
  t->regs = CopyOut(b.regs);
  t->regFlags = (uint32_t*)std::calloc(b.regs.size() + 1, sizeof(uint32_t));
  t->runCount = (int32_t)b.runs.size();
  if (!t->runAt || !t->runs || !t->ops || !t->guards || !t->bytes || !t->regs || !t->regFlags) {
    FreeThread(t);
    return nullptr;
  }
  return t;
}

void FreeThread(Thread* t) {
  if (!t) return;
  std::free(t->runAt);
  std::free(t->runs);
  std::free(t->ops);
  std::free(t->guards);
  std::free(t->bytes);
  std::free(t->regs);
  std::free(t->regFlags);
  std::free(t);
}

}  // namespace vm
