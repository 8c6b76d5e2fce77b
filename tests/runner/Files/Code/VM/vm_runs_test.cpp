// The statement runs the preparation makes of real-local arithmetic must leave exactly
// what the one-by-one loop leaves: results, errors, the locals' slots (kinds, flags),
// break words written into the code.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Code.h"
#include "Files/Code/Compare.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/VM.h"
#include "Files/Code/Variable.h"
#include "fixtures/ByteCodeAsm.h"
#include "fixtures/Raised.h"
#include "fixtures/RunnerTest.h"

namespace {
constexpr int kX = 100001, kY = 100002, kI = 100003;

// What a run leaves behind: the raised message, the result and the three locals.
struct Outcome {
  std::string raised;
  RValue result;
  RValue locals[3];
};

std::string Describe(const RValue& v) {
  char text[96];
  std::snprintf(text, sizeof(text), "kind %08x flags %08x payload %016llx", v.kind, v.flags,
                (unsigned long long)v.v64);
  return text;
}

class VMRunsTest : public kwtest::RunnerTest {
 protected:
  std::vector<std::unique_ptr<std::vector<uint8_t>>> bytes;
  std::vector<std::unique_ptr<CCode>> codes;

  void SetUp() override {
    GC_CreateGlobals();
    Variable_InitNames(0, 16);
  }
  void TearDown() override {
    g_VMSwitches.plainLoop = false;
    codes.clear();
  }

  CCode* Unit(const std::string& source) {
    bytes.push_back(std::make_unique<std::vector<uint8_t>>(kwtest::Assemble(source)));
    auto c = std::make_unique<CCode>(-1, 0);
    c->m_pVM = new VMBuffer();
    c->m_pVM->m_size = (int32_t)bytes.back()->size();
    c->m_pVM->m_pBuffer = bytes.back()->data();
    c->m_numLocals = 4;
    c->m_pName = "gml_runs";
    codes.push_back(std::move(c));
    return codes.back().get();
  }

  // Runs the unit on a fresh locals object set up by init, through the loop chosen.
  Outcome Run(CCode* unit, bool plain, void (*init)(QXObjectBase*), int times = 1) {
    g_VMSwitches.plainLoop = plain;
    QXObjectBase* locals = Locals_Create(4);
    GCRootScope root(locals);
    if (init) init(locals);
    Outcome out;
    RValueHolder result;
    for (int i = 0; i < times; ++i) {
      out.raised = kwtest::RaisedMessage([&] { VM_ExecCode(unit, nullptr, nullptr, result.get(), locals, 0, nullptr); });
    }
    std::memcpy((void*)&out.result, result.get(), 16);
    const int ids[3] = {kX, kY, kI};
    for (int i = 0; i < 3; ++i) {
      RValue* slot = locals->FindSlot(ids[i]);
      if (slot) {
        std::memcpy((void*)&out.locals[i], slot, 16);
      } else {
        RValue_InitUnset(&out.locals[i]);
      }
    }
    g_VMSwitches.plainLoop = false;
    return out;
  }

  // The same unit through both loops leaves the same things (counted payloads by kind
  // only: they are different records).
  void ExpectSame(const std::string& source, void (*init)(QXObjectBase*), const char* what, int times = 1) {
    CCode* unit = Unit(source);
    // Once first: an error report can name variables it met on the way (the names of
    // script variables are made on first use), and the two runs should see the same.
    Run(unit, true, init, times);
    Outcome fast = Run(unit, false, init, times);
    Outcome plain = Run(unit, true, init, times);
    EXPECT_EQ(fast.raised, plain.raised) << what;
    auto same = [&](const RValue& a, const RValue& b, const char* which) {
      if (RValue_IsCounted(a) || RValue_IsCounted(b)) {
        EXPECT_EQ(a.kind, b.kind) << what << ": " << which;
      } else {
        EXPECT_EQ(Describe(a), Describe(b)) << what << ": " << which;
      }
    };
    same(fast.result, plain.result, "result");
    same(fast.locals[0], plain.locals[0], "x");
    same(fast.locals[1], plain.locals[1], "y");
    same(fast.locals[2], plain.locals[2], "i");
  }
};

// i = 0; while (i < 10) { x = x + i * 2 - 0.5; y = x; i = i + 1 } return x
const char* const kLoop = R"(
    pushi 0
    conv.i.v
    pop.v.v -7 100003
  loop:
    pushl 100003
    pushi 10
    conv.i.v
    set.v.v 1
    bf done
    pushl 100001
    pushl 100003
    pushi 2
    conv.i.v
    mul.v.v
    add.v.v
    push.d 0.5
    conv.d.v
    sub.v.v
    pop.v.v -7 100001
    pushl 100001
    pop.v.v -7 100002
    pushl 100003
    pushi 1
    conv.i.v
    add.v.v
    pop.v.v -7 100003
    b loop
  done:
    pushl 100001
    ret.v
  )";

void SetReal(QXObjectBase* l, int id, double v, uint32_t flags = 0) {
  RValue* s = l->GetOrCreateSlot(id);
  RValue_InitReal(s, v);
  s->flags = flags;
}
}  // namespace

TEST_F(VMRunsTest, LocalsOfEveryKindLeaveWhatTheOneByOneLoopLeaves) {
  struct Case {
    const char* what;
    void (*init)(QXObjectBase*);
  } cases[] = {
      {"reals", [](QXObjectBase* l) { SetReal(l, kX, 1); SetReal(l, kY, 0); }},
      {"flags on a real that is copied", [](QXObjectBase* l) { SetReal(l, kX, 3, 0x2); SetReal(l, kY, 0, 0x4); }},
      {"x never set", [](QXObjectBase* l) { SetReal(l, kY, 0); }},
      {"x an int32", [](QXObjectBase* l) { RValue_InitInt32(l->GetOrCreateSlot(kX), 4); SetReal(l, kY, 0); }},
      {"x a string",
       [](QXObjectBase* l) { RValue_InitString(l->GetOrCreateSlot(kX), "7"); SetReal(l, kY, 0); }},
      {"y a string that the store releases",
       [](QXObjectBase* l) { SetReal(l, kX, 1); RValue_InitString(l->GetOrCreateSlot(kY), "held"); }},
      {"x undefined", [](QXObjectBase* l) { RValue_InitUndefined(l->GetOrCreateSlot(kX)); SetReal(l, kY, 0); }},
      {"x a bool", [](QXObjectBase* l) { RValue_InitBool(l->GetOrCreateSlot(kX), true); SetReal(l, kY, 0); }},
  };
  for (const Case& c : cases) {
    ExpectSame(kLoop, c.init, c.what);
    ExpectSame(kLoop, c.init, c.what, 3);  // again on the slots the first run left
  }
}

TEST_F(VMRunsTest, ComparisonsOfNaNInfinityAndTheEpsilon) {
  // x = a; y = b; if (x <kind> y) return 1 else return 2, for pairs the epsilon and
  // NaN decide.
  const char* values[] = {"nan", "inf", "-inf", "1", "1.0000000001", "0"};
  for (const char* a : values) {
    for (const char* b : values) {
      for (int kind = 1; kind <= 6; ++kind) {
        for (const char* branch : {"bf", "bt"}) {
          const std::string source = std::string("push.d ") + a + "\nconv.d.v\npop.v.v -7 100001\npush.d " + b +
                                     "\nconv.d.v\npop.v.v -7 100002\npushl 100001\npushl 100002\nset.v.v " +
                                     std::to_string(kind) + "\n" + branch +
                                     " other\npushi 1\nconv.i.v\nret.v\nother:\npushi 2\nconv.i.v\nret.v";
          const std::string what = std::string(a) + " " + b + " kind " + std::to_string(kind) + " " + branch;
          // The slots exist from the second run on, and the runs are taken then.
          ExpectSame(source, [](QXObjectBase* l) { SetReal(l, kX, 0); SetReal(l, kY, 0); }, what.c_str());
        }
      }
    }
  }
}

TEST_F(VMRunsTest, ABreakWordWrittenIntoARunIsWhatRuns) {
  // Instructions of the loop's runs in turn become a break word once the unit is
  // prepared and has run (the comparison, mul, add, sub, a conversion, the closing
  // b): the unit then does what one assembled with it does. A break word that no
  // breakpoint put there stands for nothing, operand included.
  CCode* probe = Unit(kLoop);
  ASSERT_TRUE(probe->m_pVM->Prepare());
  std::vector<int> starts;
  for (int32_t pos = 0; pos < probe->m_pVM->m_size;) {
    starts.push_back(pos / 4);
    uint32_t word;
    std::memcpy(&word, probe->m_pVM->m_pBuffer + pos, 4);
    pos += VM_InstructionLength(word);
  }
  auto init = [](QXObjectBase* l) { SetReal(l, kX, 1); SetReal(l, kY, 0); };
  for (int instruction : {6, 12, 13, 16, 22, 25}) {
    const int word = starts[(size_t)instruction];
    CCode* unit = Unit(kLoop);
    Outcome before = Run(unit, false, init);
    EXPECT_EQ(before.raised, "");
    std::memcpy(unit->m_pVM->m_pBuffer + 4 * word, &VM_BREAK_WORD, 4);
    CCode* assembled = Unit(kLoop);
    std::memcpy(assembled->m_pVM->m_pBuffer + 4 * word, &VM_BREAK_WORD, 4);
    Outcome patched = Run(unit, false, init);
    Outcome expected = Run(assembled, true, init);
    EXPECT_EQ(patched.raised, expected.raised) << "word " << word;
    EXPECT_EQ(Describe(patched.result), Describe(expected.result)) << "word " << word;
    EXPECT_EQ(Describe(patched.locals[0]), Describe(expected.locals[0])) << "word " << word;
    // Put back, the unit runs as before.
    std::memcpy(unit->m_pVM->m_pBuffer + 4 * word, kwtest::Assemble(kLoop).data() + 4 * word, 4);
    Outcome after = Run(unit, false, init);
    EXPECT_EQ(Describe(after.result), Describe(before.result)) << "word " << word;
  }
}

TEST_F(VMRunsTest, AComparisonExitThatLandsWhereTheRunEnds) {
  // bf jumps to the instruction right after the closing b: the loop must end there.
  RValue v;
  RValue_InitUndefined(&v);
  CCode* unit = Unit(R"(
    pushi 0
    conv.i.v
    pop.v.v -7 100003
  loop:
    pushl 100003
    push.i 5000
    conv.i.v
    set.v.v 1
    bf done
    pushl 100003
    pushi 1
    conv.i.v
    add.v.v
    pop.v.v -7 100003
    b loop
  done:
    pushl 100003
    ret.v
  )");
  Outcome out = Run(unit, false, nullptr);
  EXPECT_EQ(out.raised, "");
  EXPECT_EQ(RValue_Kind(&out.result), (uint32_t)VALUE_REAL);
  EXPECT_EQ(out.result.val, 5000.0);  // past the message pump's 4096 branches
}
