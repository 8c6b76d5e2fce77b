#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/VM.h"
#include "Files/Code/Variable.h"
#include "Files/Variable/BuiltinVariables.h"
#include "fixtures/ByteCodeAsm.h"
#include "fixtures/Raised.h"
#include "fixtures/RunnerTest.h"

using kwtest::Assemble;

namespace {
constexpr int kX = 100001;  // local variable ids
constexpr int kY = 100002;

class VMTest : public kwtest::RunnerTest {
 protected:
  std::vector<std::unique_ptr<std::vector<uint8_t>>> bytes;
  std::vector<std::unique_ptr<CCode>> codes;

  void SetUp() override {
    GC_CreateGlobals();
    Variable_InitNames(0, 16);
  }
  void TearDown() override { codes.clear(); }

  CCode* Unit(const std::string& source, int argCount = 0, uint32_t start = 0) {
    bytes.push_back(std::make_unique<std::vector<uint8_t>>(Assemble(source)));
    auto c = std::make_unique<CCode>(-1, 0);
    c->m_pVM = new VMBuffer();
    c->m_pVM->m_size = (int32_t)bytes.back()->size();
    c->m_pVM->m_pBuffer = bytes.back()->data();
    c->m_argCount = argCount;
    c->m_numLocals = 4;
    c->m_pName = "gml_test";
    c->m_shape = (int32_t)start;
    codes.push_back(std::move(c));
    return codes.back().get();
  }

  // Runs the unit; the result or the raised message.
  std::string Run(const std::string& source, RValue* out = nullptr, int argc = 0, RValue* args = nullptr) {
    CCode* c = Unit(source);
    RValueHolder result;
    std::string raised = kwtest::RaisedMessage([&] { VM_ExecCode(c, nullptr, nullptr, result.get(), nullptr, argc, args); });
    if (out) RValue_CopyInit(out, result.get());
    return raised;
  }
  RValue Value(const std::string& source) {
    RValue v;
    RValue_InitUndefined(&v);
    std::string raised = Run(source, &v);
    EXPECT_EQ(raised, "") << source;
    return v;
  }
};

std::string Text(const RValue& v) {
  return RValue_Kind(&v) == VALUE_STRING ? RefString_Text(v.pRefString) : std::string("<not a string>");
}
}  // namespace

TEST_F(VMTest, InstructionLengthsAndBranchTargets) {
  EXPECT_EQ(VM_InstructionLength(0xC0000000u), 12);  // push with a double operand
  EXPECT_EQ(VM_InstructionLength(0x840F0004u), 4);   // push.i
  EXPECT_EQ(VM_InstructionLength(0x80050000u), 4);   // pushv without operand
  EXPECT_EQ(VM_BranchTarget(0xB67FFFFFu, 40), 36);   // offset -1: the word before
  CCode* c = Unit("pushi 1\npush.d 2.5\nb end\nend:\nexit");
  ASSERT_TRUE(c->m_pVM->Prepare());
  // Sharing: a second buffer over the same code takes the first one's tables.
  VMBuffer other;
  other.m_pBuffer = c->m_pVM->m_pBuffer;
  other.m_size = c->m_pVM->m_size;
  ASSERT_TRUE(other.Prepare());
  EXPECT_EQ(other.m_pPrepared, c->m_pVM->m_pPrepared);
  other.FreePrepared();
}

TEST_F(VMTest, DamagedByteCodeFailsPreparation) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
  } cases[] = {
      {"operand past the end", {0, 0, 0, 0xC0, 1, 2}},
      {"branch outside", Assemble("b far\nexit\nfar:").size() ? Assemble("word 0xB6000010\nexit") : std::vector<uint8_t>{}},
      {"branch into an operand", Assemble("word 0xB6000002\npush.d 1\nexit")},
      {"negative branch", Assemble("word 0xB67FFFF0\nexit")},
  };
  for (auto& c : cases) {
    VMBuffer b;
    b.m_pBuffer = c.code.data();
    b.m_size = (int32_t)c.code.size();
    EXPECT_FALSE(b.Prepare()) << c.name;
    EXPECT_STRNE(VM_PrepareError(), "") << c.name;
  }
}

TEST_F(VMTest, TypedArithmetic) {
  struct Case {
    const char* source;
    double expected;
  } cases[] = {
      {"push.i 2147483647\npush.i 1\nadd.i.i\nconv.i.v\nret.v", -2147483648.0},
      {"push.i 7\npush.i -2\ndiv.i.i\nconv.i.v\nret.v", -3},
      {"push.d 7.9\npush.d 2.5\nrem.d.d\nconv.d.v\nret.v", 3},
      {"push.i -7\npush.i 3\nmod.i.i\nconv.i.v\nret.v", -1},
      {"push.d 5.5\npush.d 2\nmod.d.d\nconv.d.v\nret.v", 1.5},
      {"push.i -8\npush.i 1\nshr.i.i\nconv.i.v\nret.v", -4},
      {"push.i -8\npush.i 1\nshr.i.i bits 0x8000\nconv.i.v\nret.v", 0x7FFFFFFC},
      {"push.d 1.5\npush.i 2\nadd.i.d\nconv.d.v\nret.v", 3.5},
      {"push.i 6\npush.i 3\nxor.i.i\nconv.i.v\nret.v", 5},
      {"push.i 5\nneg.i\nconv.i.v\nret.v", -5},
  };
  for (auto& c : cases) {
    RValue v = Value(c.source);
    EXPECT_EQ(RValue_ToReal(&v), c.expected) << c.source;
    RValue_FreeIfCounted(&v);
  }
  // The smallest int32 divided by -1 does not trap.
  RValue v = Value("push.i -2147483648\npush.i -1\ndiv.i.i\nconv.i.v\nret.v");
  EXPECT_EQ(RValue_ToReal(&v), -2147483648.0);
}

TEST_F(VMTest, DivisionByZeroAndTypeErrors) {
  EXPECT_EQ(Run("push.i 1\npush.i 0\ndiv.i.i\nexit"), "DoDiv :: Divide by zero");
  EXPECT_EQ(Run("push.d 1\npush.d 0.5\nrem.d.d\nexit"), "DoRem :: Divide by zero");
  EXPECT_EQ(Run("push.d 1\npush.d 1e-11\nmod.d.d\nexit"), "DoMod :: Divide by zero");
  RValue inf = Value("push.d 1\npush.d 0\ndiv.d.d\nconv.d.v\nret.v");
  EXPECT_TRUE(std::isinf(inf.val));
  EXPECT_THAT(Run("push.v -7 100001\nexit"), testing::EndsWith("(100001, -2147483648) not set before reading it."));
  EXPECT_EQ(Run("push.e 0\nword 0x05330000\nexit"), "Pop :: Execution Error - Instruction malformed");
  EXPECT_EQ(Run("push.d 1\nconv.d.v\nword 0x08FF0000\nexit"), "DoMul :: Execution Error");
}

TEST_F(VMTest, StringsAddMultiplyAndConvert) {
  RValue cat = Value("push.s 0\nconv.s.v\npush.s 1\nconv.s.v\nadd.v.v\nret.v");
  (void)cat;
  RValue_FreeIfCounted(&cat);
  RValue t = Value("push.b 1\nconv.b.s\nconv.s.v\nret.v");
  EXPECT_EQ(Text(t), "true");
  RValue_FreeIfCounted(&t);
  RValue b = Value("push.d 0.5\nconv.d.b\nconv.b.v\nret.v");
  EXPECT_EQ(RValue_ToReal(&b), 0.0);
}

TEST_F(VMTest, LocalsLoopsAndComparisons) {
  // x = 0; y = 0; while (x < 10) { y = y + x; x = x + 1 } return y
  RValue v = Value(R"(
    pushi 0
    conv.i.v
    pop.v.v -7 100001
    pushi 0
    conv.i.v
    pop.v.v -7 100002
  loop:
    pushl 100001
    pushi 10
    conv.i.v
    set.v.v 1
    bf done
    pushl 100002
    pushl 100001
    add.v.v
    pop.v.v -7 100002
    pushl 100001
    pushi 1
    conv.i.v
    add.v.v
    pop.v.v -7 100001
    b loop
  done:
    pushl 100002
    ret.v
  )");
  EXPECT_EQ(RValue_ToReal(&v), 45.0);
  EXPECT_THAT(Run("pushl 100001\nret.v"), testing::MatchesRegex("local variable .*\\(100001\\) not set before reading it\\."));
  struct Case {
    const char* source;
    bool expected;
  } cases[] = {
      {"push.d 0.1\npush.d 0.2\nadd.d.d\npush.d 0.3\nset.d.d 3", true},
      {"push.i 1\npush.d 1\nconv.d.v\nset.v.i 15", false},  // !== of int32 1 and real 1
      {"push.d 1\nconv.d.v\npush.d 1\nconv.d.v\nset.v.v 14", true},
  };
  for (auto& c : cases) {
    RValue r = Value(std::string(c.source) + "\nconv.b.v\nret.v");
    EXPECT_EQ(RValue_ToBool(&r), c.expected) << c.source;
  }
}

TEST_F(VMTest, DupAndMoveForms) {
  // dup.v 1 duplicates the top two; dup.v 0x8801 swaps them; the move form swaps too.
  RValue v = Value("push.d 1\nconv.d.v\npush.d 2\nconv.d.v\ndup.v 0x8801\nsub.v.v\nret.v");
  EXPECT_EQ(RValue_ToReal(&v), 1.0);  // 1 - 2 swapped: 2 - 1
  RValue w = Value("push.d 1\nconv.d.v\npush.d 2\nconv.d.v\npopmove.v 4\nsub.v.v\nret.v");
  EXPECT_EQ(RValue_ToReal(&w), 1.0);
  RValue d = Value("push.d 5\nconv.d.v\npush.d 3\nconv.d.v\ndup.v 1\nsub.v.v\npopz.v\nsub.v.v\nret.v");
  EXPECT_EQ(RValue_ToReal(&d), 2.0);
}

TEST_F(VMTest, ArgumentsArePaddedToTheDeclaredCount) {
  Variable_InitBuiltIns();
  const int rel = Variable_FindBuiltInIndex("argument_relative");
  ASSERT_GE(rel, 0);
  RValue arg;
  RValue_InitReal(&arg, 7);
  // argument1 of a unit declaring three arguments, run with one: undefined.
  CCode* second = Unit("push.v -15 " + std::to_string(rel + 3) + "\nret.v", 3);
  RValueHolder result;
  VM_ExecCode(second, nullptr, nullptr, result.get(), nullptr, 1, &arg);
  EXPECT_EQ(RValue_Kind(result.get()), VALUE_UNDEFINED);
  // argument[0] is the first argument, and the argument count seen inside is 3.
  CCode* first = Unit("pushi 0\npush.vi -15 " + std::to_string(rel + 1) + "\nret.v", 3);
  VM_ExecCode(first, nullptr, nullptr, result.get(), nullptr, 1, &arg);
  EXPECT_EQ(RValue_Kind(result.get()), VALUE_REAL);
  EXPECT_EQ(result->val, 7.0);
}

TEST_F(VMTest, BadStackUseIsAnErrorNotACrash) {
  for (const char* source : {"popz.v\nexit", "add.v.v\nexit", "push.l 5\nconv.l.v\npopz.s\nexit",
                             "pushi 3\npopenv end\nend:\nexit", "push.d 1\nret.v\n"}) {
    std::string raised = Run(source);
    (void)raised;
  }
  EXPECT_NE(Run("popz.v\nexit"), "");
  EXPECT_NE(Run("push.l 5\npopz.s\nexit"), "");
  // A constant push whose word carries no operand: its bytes would be the next word, or
  // lie past the end of the unit.
  for (const char* word : {"0x80000000", "0x80020000", "0x80060000"}) {
    EXPECT_NE(Run(std::string("word ") + word + "\nret.v").find("no operand"), std::string::npos) << word;
  }
}

TEST_F(VMTest, ListingNamesEachInstruction) {
  const char* source = "push.i.e 4\npush.d 2\nadd.d.i\npopz.d\nb end\nend:\nexit.e";
  CCode* c = Unit(source);
  char line[256];
  std::vector<std::string> mnemonics;
  for (int32_t pos = 0; pos < c->m_pVM->m_size;) {
    pos += VM_ListInstruction(line, sizeof(line), c->m_pVM->m_pBuffer, pos, c->m_pVM->m_size);
    std::string s(line);
    mnemonics.push_back(s.substr(47, s.find(' ', 47) - 47));
  }
  // What the source says, mnemonic and type suffixes, comes back.
  std::vector<std::string> words;
  std::istringstream lines(source);
  for (std::string l; std::getline(lines, l);) {
    std::string first = l.substr(0, l.find(' '));
    if (first.back() != ':') words.push_back(first);
  }
  EXPECT_EQ(mnemonics, words);
  VM_ListInstruction(line, sizeof(line), c->m_pVM->m_pBuffer, 0, c->m_pVM->m_size);
  EXPECT_STREQ(line, "[00000000] 840f0004 : 04000f84                 push.i.e  4");
}

TEST_F(VMTest, ArithmeticLoopOverLocals) {
  RValue v = Value(R"(
    pushi 0
    conv.i.v
    pop.v.v -7 100001
    pushi 0
    conv.i.v
    pop.v.v -7 100002
  loop:
    pushl 100002
    push.i 5000
    conv.i.v
    set.v.v 1
    bf done
    pushl 100001
    pushl 100002
    pushi 2
    conv.i.v
    mul.v.v
    add.v.v
    pop.v.v -7 100001
    pushl 100002
    pushi 1
    conv.i.v
    add.v.v
    pop.v.v -7 100002
    b loop
  done:
    pushl 100001
    ret.v
  )");
  EXPECT_EQ(RValue_ToReal(&v), 24995000.0);  // past the message pump's 4096 branches
}

TEST_F(VMTest, RealVariablePairs) {
  // Arithmetic of two real variables keeps the left operand on the left.
  struct Arith {
    const char* op;
    double expected;
  };
  for (const Arith& a : {Arith{"add.v.v", 9}, Arith{"sub.v.v", 5}, Arith{"mul.v.v", 14}}) {
    RValue r = Value(std::string("push.d 7\nconv.d.v\npush.d 2\nconv.d.v\n") + a.op + "\nret.v");
    EXPECT_EQ(RValue_Kind(&r), (uint32_t)VALUE_REAL) << a.op;
    EXPECT_EQ(r.val, a.expected) << a.op;
  }
  // Comparisons: the epsilon, infinities and NaN as for any two numbers.
  struct Compare {
    const char* left;
    const char* right;
    int kind;
    bool expected;
  };
  for (const Compare& c : {Compare{"2", "7", 1, true}, Compare{"7", "2", 1, false}, Compare{"7", "7", 2, true},
                           Compare{"1", "1.000000001", 3, true}, Compare{"1", "1.1", 4, true},
                           Compare{"7", "2", 6, true}, Compare{"inf", "inf", 3, true},
                           Compare{"nan", "nan", 3, false}, Compare{"nan", "nan", 4, true},
                           Compare{"nan", "1", 4, false}}) {
    const std::string source = std::string("push.d ") + c.left + "\nconv.d.v\npush.d " + c.right +
                               "\nconv.d.v\nset.v.v " + std::to_string(c.kind) + "\nconv.b.v\nret.v";
    RValue r = Value(source);
    EXPECT_EQ(RValue_ToBool(&r), c.expected) << source;
  }
  // A real beside an int32 variable takes the general path.
  RValue mixed = Value("push.d 1.5\nconv.d.v\npush.i 2\nconv.i.v\nadd.v.v\nret.v");
  EXPECT_EQ(RValue_ToReal(&mixed), 3.5);
}

namespace {
// Built-ins that use the locals object by name while byte code runs on it.
QXObjectBase* g_namedLocals = nullptr;
void ReadLocalX(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue* slot = g_namedLocals->FindSlot(kX);
  if (slot && RValue_Kind(slot) != VALUE_UNSET) {
    RValue_CopyInit(&result, slot);
  } else {
    RValue_InitUndefined(&result);
  }
}
void DropLocalX(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  g_namedLocals->RemoveSlot(kX);
  RValue_InitUndefined(&result);
}
}  // namespace

TEST_F(VMTest, LocalsByNumberAreTheLocalsObjectsSlots) {
  Function_Register("test_read_local_x", ReadLocalX, 0, false);
  Function_Register("test_drop_local_x", DropLocalX, 0, false);
  const std::string read = "call.i " + std::to_string(Function_FindBuiltin("test_read_local_x")) + " 0\n";
  const std::string drop = "call.i " + std::to_string(Function_FindBuiltin("test_drop_local_x")) + " 0\npopz.v\n";
  QXObjectBase* locals = Locals_Create(4);
  GCRootScope root(locals);
  g_namedLocals = locals;
  auto run = [&](const std::string& source, RValue* out) {
    CCode* c = Unit(source);
    RValueHolder result;
    std::string raised =
        kwtest::RaisedMessage([&] { VM_ExecCode(c, nullptr, nullptr, result.get(), locals, 0, nullptr); });
    RValue_CopyInit(out, result.get());
    return raised;
  };
  RValueHolder out;

  // A value set by name is read by push.l; the direct store is what a built-in in the
  // middle of the run, and the object afterwards, read by name.
  RValue_InitReal(locals->GetOrCreateSlot(kX), 5);
  EXPECT_EQ(run("pushl 100001\npushi 1\nconv.i.v\nadd.v.v\npop.v.v -7 100001\n" + read + "ret.v", out.get()), "");
  EXPECT_EQ(RValue_ToReal(out.get()), 6.0);
  EXPECT_EQ(RValue_ToReal(locals->FindSlot(kX)), 6.0);

  // A slot dropped while the code runs is gone for push.l too (no read of a freed slot)...
  EXPECT_THAT(run("pushl 100001\npopz.v\n" + drop + "pushl 100001\nret.v", out.get()),
              testing::MatchesRegex("local variable .*\\(100001\\) not set before reading it\\."));
  // ... and a store after the drop makes a new slot that the object holds.
  RValue_InitReal(locals->GetOrCreateSlot(kX), 1);
  EXPECT_EQ(run("pushl 100001\npopz.v\npushi 2\nconv.i.v\npop.v.v -7 100001\n" + drop +
                    "pushi 7\nconv.i.v\npop.v.v -7 100001\n" + read + "ret.v",
                out.get()),
            "");
  EXPECT_EQ(RValue_ToReal(out.get()), 7.0);
  ASSERT_NE(locals->FindSlot(kX), nullptr);
  EXPECT_EQ(RValue_ToReal(locals->FindSlot(kX)), 7.0);
  g_namedLocals = nullptr;
}

TEST_F(VMTest, InstructionPairsFollowTheWordsInTheCode) {
  // A jump onto the second instruction of a pair runs it alone.
  for (auto [source, expected] : {std::pair<const char*, double>{"pushi 5\nb mid\npushi 3\nmid:\nconv.i.v\nret.v", 5.0},
                                  {"push.i 70000\nconv.i.v\nret.v", 70000.0},
                                  {"push.e -4\nconv.i.v\nret.v", -4.0}}) {
    RValue v = Value(source);
    EXPECT_EQ(RValue_ToReal(&v), expected) << source;
  }

  // A break word written over the second instruction once the unit is prepared (what
  // arming a breakpoint does) is what runs: the unit behaves as one assembled with it.
  // (A break word no breakpoint put there does nothing.)
  struct Case {
    const char* source;
    int patchedWord;  // index of the 4-byte word to overwrite
    uint32_t with;
    double before;
  } cases[] = {
      {"pushi 3\nconv.i.v\nret.v", 1, VM_BREAK_WORD, 3.0},
      // bf (taken: 2 < 1 is false) becomes a break: no jump.
      {"pushi 2\npushi 1\nset.i.i 1\nbf no\npush.d 10\nconv.d.v\nret.v\nno:\npush.d 20\nconv.d.v\nret.v", 3,
       VM_BREAK_WORD, 20.0},
  };
  auto run = [](CCode* unit, RValue* out) {
    return kwtest::RaisedMessage([&] { VM_ExecCode(unit, nullptr, nullptr, out, nullptr, 0, nullptr); });
  };
  for (const Case& c : cases) {
    CCode* unit = Unit(c.source);
    RValueHolder before, after, expected;
    EXPECT_EQ(run(unit, before.get()), "");
    EXPECT_EQ(RValue_ToReal(before.get()), c.before) << c.source;
    std::memcpy(unit->m_pVM->m_pBuffer + 4 * c.patchedWord, &c.with, 4);
    CCode* assembled = Unit(c.source);
    std::memcpy(assembled->m_pVM->m_pBuffer + 4 * c.patchedWord, &c.with, 4);
    EXPECT_EQ(run(unit, after.get()), run(assembled, expected.get())) << c.source;
    EXPECT_EQ(RValue_Kind(after.get()), RValue_Kind(expected.get())) << c.source;
    EXPECT_EQ(after->v64, expected->v64) << c.source;
  }
}
