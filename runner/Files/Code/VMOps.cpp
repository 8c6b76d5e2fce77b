// The interpreter's arithmetic, bitwise, conversion, comparison and dup instructions.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Files/Code/Compare.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/LanguageValue.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/VMInternal.h"

namespace vm {
namespace {

enum Op { ADD, SUB, MUL, DIV, REM, MOD, AND, OR, XOR, SHL, SHR };
const char* const kNames[] = {"DoAdd", "DoSub", "DoMul", "DoDiv", "DoRem", "DoMod",
                              "DoAnd", "DoOr",  "DoXor", "DoShl", "DoShr"};

// A refined operand: its number or string and the value it came from.
enum RKind { R_DOUBLE = 0, R_INT = 2, R_LONG = 3, R_BOOL = 4, R_STRING = 6 };
struct Num {
  int nk;  // RKind
  double d = 0;
  int64_t l = 0;  // int32 and int64 and bool
  RefString* s = nullptr;
};

// Parses like the C library's 64-bit strtoll, base 2 after "0b".
bool ParseInteger(const char* text, int64_t* out) {
  const char* p = text;
  int base = 10;
  if (p[0] == '0' && p[1] == 'b') {
    p += 2;
    base = 2;
  }
  char* end = nullptr;
  long long v = std::strtoll(p, &end, base);
  if (end == p) return false;
  *out = v;
  return true;
}

int64_t StringToInteger(const char* text) {
  int64_t v;
  if (!ParseInteger(text, &v)) Runtime("unable to convert string \"%s\" to int64", text);
  return v;
}

void RefineFail(Op op, int side, const char* what) {
  const char* name = kNames[op];
  if (op == MUL) {
    Fail("%s", std::strcmp(what, "Malformed variable") == 0 ? "Variable is malformed" : what);
  }
  if (op == SHL && side == 1) Fail("DoShl :: %s", what);
  Fail("%s :%d: %s", name, side, what);
}

void StringFail(Op op, const char* text, int side) {
  ReportRuntimeError("unable to convert string \"%s\" to float", text);
  if ((op == DIV || op == REM) && side == 1) Fail("%s :1: Execution Engine - Cannot operate on string type", kNames[op]);
  Fail("%s :: Execution Engine - Cannot operate on string type", kNames[op]);
}

// Turns a string operand into a double for the instructions that compute on numbers.
void StringToNumber(Op op, Num* n, int side) {
  double d;
  const char* text = RefString_Text(n->s);
  bool ok = RefString::ParseNumber(text, &d);
  if (!ok) {
    std::string copy = text;
    if (n->s) n->s->DecRef();
    n->s = nullptr;
    StringFail(op, copy.c_str(), side);
  }
  if (n->s) n->s->DecRef();
  n->s = nullptr;
  n->nk = R_DOUBLE;
  n->d = d;
}

// Pops an operand of declared type t and refines it.
uint8_t* PopOperand(VMExec* e, uint8_t* sp, uint32_t t, Op op, int side, Num* n) {
  int w = SlotWidth(t);
  if (w == 0 || t == VMT_FLOAT) Fail("%s :: Execution Error", kNames[op]);
  Need(e, sp, w);
  switch (t) {
    case VMT_DOUBLE: n->nk = R_DOUBLE; n->d = LoadF64(sp); break;
    case VMT_INT: n->nk = R_INT; n->l = LoadI32(sp); break;
    case VMT_LONG: n->nk = R_LONG; n->l = LoadI64(sp); break;
    case VMT_BOOL: n->nk = R_BOOL; n->l = LoadI32(sp) != 0; break;
    case VMT_STRING: n->nk = R_STRING; n->s = TakeString(e, sp); break;
    case VMT_VAR: {
      RValue v;
      TakeValue(e, sp, &v);
      switch (RValue_Kind(&v)) {
        case VALUE_REAL: case VALUE_BOOL: n->nk = R_DOUBLE; n->d = v.val; break;
        case VALUE_STRING: n->nk = R_STRING; n->s = v.pRefString; break;
        case VALUE_INT32: n->nk = R_INT; n->l = v.v32; break;
        case VALUE_INT64: n->nk = R_LONG; n->l = v.v64; break;
        case VALUE_ARRAY: RValue_FreeIfCounted(&v); RefineFail(op, side, "illegal array use"); break;
        case VALUE_PTR: RefineFail(op, side, "illegal pointer use"); break;
        case VALUE_UNDEFINED: RefineFail(op, side, "undefined value"); break;
        default: RValue_FreeIfCounted(&v); RefineFail(op, side, "Malformed variable"); break;
      }
      break;
    }
  }
  if (n->nk == R_STRING && op != ADD && op != MUL) StringToNumber(op, n, side);
  return sp + w;
}

void ReleaseNum(Num* n) {
  if (n->nk == R_STRING && n->s) n->s->DecRef();
  n->s = nullptr;
}

bool IsDoublePair(int l, int r) {
  return (l == R_DOUBLE && (r == R_DOUBLE || r == R_INT || r == R_LONG)) || (r == R_DOUBLE && (l == R_INT || l == R_LONG));
}
bool IsIntPair(int l, int r) { return l == R_INT && r == R_INT; }
bool IsLongPair(int l, int r) {
  return (l == R_INT || l == R_LONG) && (r == R_INT || r == R_LONG) && (l == R_LONG || r == R_LONG);
}
double AsDouble(const Num& n) { return n.nk == R_DOUBLE ? n.d : (double)n.l; }

// Result slot width by the declared pair.
int ResultWidth(Op op, uint32_t lt, uint32_t rt) {
  const uint32_t pair = lt * 16 + rt;
  if (lt == VMT_VAR || rt == VMT_VAR) {
    bool withString = lt == VMT_STRING || rt == VMT_STRING;
    bool withBool = lt == VMT_BOOL || rt == VMT_BOOL;
    if (withString && (op != ADD && op != SUB && op != MUL)) return 0;
    if (withBool && op != AND && op != OR) return 0;
    if ((op == SHL || op == SHR) && (lt == VMT_LONG || rt == VMT_LONG)) return 0;
    return 16;
  }
  if (pair == 0x22) return 4;
  if (pair == 0x26 && op == ADD) return 4;
  if (pair == 0x44 && (op == AND || op == OR || op == XOR || op == SHL || op == SHR)) return 4;
  if ((pair == 0x06 || pair == 0x36 || pair == 0x66) && op == ADD) return 8;
  bool numbers = (lt == 0 || lt == 2 || lt == 3) && (rt == 0 || rt == 2 || rt == 3);
  return numbers ? 8 : 0;
}

// Integer division helpers that never trap.
int64_t SafeDiv64(int64_t a, int64_t b) { return (b == -1) ? (int64_t)(0 - (uint64_t)a) : a / b; }
int64_t SafeRem64(int64_t a, int64_t b) { return (b == -1) ? 0 : a % b; }
int32_t SafeDiv32(int32_t a, int32_t b) { return (b == -1) ? (int32_t)(0u - (uint32_t)a) : a / b; }
int32_t SafeRem32(int32_t a, int32_t b) { return (b == -1) ? 0 : a % b; }

int64_t TruncToLong(double d) {
  if (!(d == d)) return 0;
  if (d >= 9.2233720368547758e18) return INT64_MAX;
  if (d <= -9.2233720368547758e18) return INT64_MIN;
  return (int64_t)d;
}
int32_t TruncToInt(double d) { return (int32_t)(uint32_t)(uint64_t)TruncToLong(d); }

Num Compute(Op op, uint32_t word, Num& l, Num& r) {
  Num out;
  out.nk = -1;
  const int lk = l.nk, rk = r.nk;
  auto error = [&]() {
    ReleaseNum(&l);
    ReleaseNum(&r);
    if (op == SUB) Fail("DoSub:: Execution Error");
    Fail("%s :: Execution Error", kNames[op]);
  };
  if (op == ADD) {
    if (lk == R_STRING && rk == R_STRING) {
      const char* a = RefString_Text(l.s);
      const char* b = RefString_Text(r.s);
      int la = l.s ? l.s->Length() : 0, lb = r.s ? r.s->Length() : 0;
      std::string joined(a, (size_t)la);
      joined.append(b, (size_t)lb);
      ReleaseNum(&l);
      ReleaseNum(&r);
      out.nk = R_STRING;
      out.s = NewString(joined.data(), (int)joined.size());
      return out;
    }
    if (rk == R_STRING && (lk == R_DOUBLE || lk == R_INT || lk == R_LONG)) {
      std::string text = RefString_Text(r.s);
      ReleaseNum(&r);
      if (lk == R_DOUBLE) {
        double d;
        if (!RefString::ParseNumber(text.c_str(), &d)) StringFail(op, text.c_str(), 1);
        out.nk = R_DOUBLE;
        out.d = l.d + (double)TruncToInt(d);
      } else {
        int64_t v = StringToInteger(text.c_str());
        out.nk = lk;
        out.l = lk == R_INT ? (int64_t)(int32_t)((uint32_t)l.l + (uint32_t)v) : (int64_t)((uint64_t)l.l + (uint64_t)v);
      }
      return out;
    }
  }
  if (op == MUL && rk == R_STRING && (lk == R_DOUBLE || lk == R_INT)) {
    int64_t n = lk == R_DOUBLE ? TruncToInt(l.d) : l.l;
    std::string text(RefString_Text(r.s), r.s ? (size_t)r.s->Length() : 0);
    ReleaseNum(&r);
    std::string rep;
    if (n > 0 && (uint64_t)n * text.size() < (1u << 30)) {
      for (int64_t i = 0; i < n; ++i) rep += text;
    }
    out.nk = R_STRING;
    out.s = NewString(rep.data(), (int)rep.size());
    return out;
  }
  if (lk == R_STRING || rk == R_STRING) error();
  const bool bits = op == AND || op == OR || op == XOR;
  if (lk == R_BOOL || rk == R_BOOL) {
    if (bits && lk == R_BOOL && rk == R_BOOL) {
      bool a = l.l != 0, b = r.l != 0;
      out.nk = R_BOOL;
      out.l = op == AND ? (a && b) : op == OR ? (a || b) : (a != b);
      return out;
    }
    if ((op == AND || op == OR) && ((lk == R_BOOL && rk == R_DOUBLE) || (lk == R_DOUBLE && rk == R_BOOL))) {
      int64_t a = lk == R_BOOL ? l.l : TruncToLong(l.d);
      int64_t b = rk == R_BOOL ? r.l : TruncToLong(r.d);
      out.nk = R_DOUBLE;
      out.d = (double)(op == AND ? (a & b) : (a | b));
      return out;
    }
    error();
  }
  const bool dbl = IsDoublePair(lk, rk), i32 = IsIntPair(lk, rk), i64 = IsLongPair(lk, rk);
  if (!dbl && !i32 && !i64) error();
  const bool clearSign = (word & 0x8000) != 0;
  if (dbl) {
    double a = AsDouble(l), b = AsDouble(r);
    out.nk = R_DOUBLE;
    switch (op) {
      case ADD: out.d = a + b; break;
      case SUB: out.d = a - b; break;
      case MUL: out.d = a * b; break;
      case DIV: out.d = a / b; break;
      case REM: {
        int64_t x = TruncToLong(a), y = TruncToLong(b);
        if (y == 0) Fail("DoRem :: Divide by zero");
        if (lk == R_DOUBLE && rk == R_LONG) {
          out.nk = R_LONG;
          out.l = SafeDiv64(x, y);
        } else {
          out.d = (double)SafeDiv64(x, y);
        }
        break;
      }
      case MOD:
        if (std::fabs(b) < 1e-10) Fail("DoMod :: Divide by zero");
        out.d = std::fmod(a, b);
        break;
      case AND: out.d = (double)(TruncToLong(a) & TruncToLong(b)); break;
      case OR: out.d = (double)(TruncToLong(a) | TruncToLong(b)); break;
      case XOR: out.d = (double)(TruncToLong(a) ^ TruncToLong(b)); break;
      case SHL:
        if (lk == R_INT && rk == R_DOUBLE) {
          out.d = (double)(int32_t)((uint32_t)l.l << (TruncToLong(b) & 31));
        } else {
          out.d = (double)(int64_t)((uint64_t)TruncToLong(a) << (TruncToLong(b) & 63));
        }
        break;
      case SHR:
        if (lk == R_INT && rk == R_DOUBLE) {
          uint32_t v = (uint32_t)((int32_t)l.l >> (TruncToLong(b) & 31));
          if (clearSign) v &= 0x7FFFFFFFu;
          out.d = (double)v;
        } else {
          uint64_t v = (uint64_t)(TruncToLong(a) >> (TruncToLong(b) & 63));
          if (clearSign) v &= 0x7FFFFFFFFFFFFFFFull;
          out.d = (double)v;
        }
        break;
    }
    return out;
  }
  if (i32) {
    int32_t a = (int32_t)l.l, b = (int32_t)r.l;
    out.nk = R_INT;
    switch (op) {
      case ADD: out.l = (int32_t)((uint32_t)a + (uint32_t)b); break;
      case SUB: out.l = (int32_t)((uint32_t)a - (uint32_t)b); break;
      case MUL: out.l = (int32_t)((uint32_t)a * (uint32_t)b); break;
      case DIV: if (!b) Fail("DoDiv :: Divide by zero"); out.l = SafeDiv32(a, b); break;
      case REM: if (!b) Fail("DoRem :: Divide by zero"); out.l = SafeDiv32(a, b); break;
      case MOD: if (!b) Fail("DoMod :: Divide by zero"); out.l = SafeRem32(a, b); break;
      case AND: out.l = a & b; break;
      case OR: out.l = a | b; break;
      case XOR: out.l = a ^ b; break;
      case SHL: out.l = (int32_t)((uint32_t)a << (b & 31)); break;
      case SHR: {
        int32_t v = a >> (b & 31);
        if (clearSign) v &= 0x7FFFFFFF;
        out.l = v;
        break;
      }
    }
    return out;
  }
  int64_t a = l.l, b = r.l;
  out.nk = R_LONG;
  switch (op) {
    case ADD: out.l = (int64_t)((uint64_t)a + (uint64_t)b); break;
    case SUB: out.l = (int64_t)((uint64_t)a - (uint64_t)b); break;
    case MUL: out.l = (int64_t)((uint64_t)a * (uint64_t)b); break;
    case DIV: if (!b) Fail("DoDiv :: Divide by zero"); out.l = SafeDiv64(a, b); break;
    case REM: if (!b) Fail("DoRem :: Divide by zero"); out.l = SafeDiv64(a, b); break;
    case MOD: if (!b) Fail("DoMod :: Divide by zero"); out.l = SafeRem64(a, b); break;
    case AND: out.l = a & b; break;
    case OR: out.l = a | b; break;
    case XOR: out.l = a ^ b; break;
    case SHL: out.l = (int64_t)((uint64_t)a << ((lk == R_LONG && rk == R_INT ? (b & 0xFF) : b) & 63)); break;
    case SHR: {
      int64_t v = a >> ((lk == R_LONG && rk == R_INT ? (b & 0xFF) : b) & 63);
      if (clearSign) v &= INT64_MAX;
      out.l = v;
      break;
    }
  }
  return out;
}

// Writes a result into a slot of width w at sp (already made room for).
uint8_t* StoreResult(VMExec* e, uint8_t* sp, int w, const Num& n) {
  Room(e, sp, w);
  sp -= w;
  if (w == 16) {
    RValue v;
    switch (n.nk) {
      case R_DOUBLE: RValue_InitReal(&v, n.d); break;
      case R_INT: RValue_InitInt32(&v, (int32_t)n.l); break;
      case R_LONG: RValue_InitInt64(&v, n.l); break;
      case R_BOOL: RValue_InitBool(&v, n.l != 0); break;
      default: RValue_InitStringRecord(&v, n.s); break;
    }
    PutValue(e, sp, &v);
  } else if (w == 8) {
    if (n.nk == R_STRING) {
      sp += 8;
      return PushString(e, sp, n.s);
    }
    if (n.nk == R_DOUBLE) {
      StoreF64(sp, n.d);
    } else {
      StoreI64(sp, n.l);
    }
    Tag(e, sp, 8, CELL_DATA);
  } else {
    StoreI32(sp, n.nk == R_DOUBLE ? TruncToInt(n.d) : (int32_t)n.l);
    Tag(e, sp, 4, CELL_DATA);
  }
  return sp;
}

// --- language modes ---------------------------------------------------------------------------
struct LangText {
  const char* before;
  const char* after;
};
LangText NotFound(Op op, int mode) {
  switch (op) {
    case ADD: return mode == 1 ? LangText{"could not find variable before '+' operator", "could not find variable after '+' operator"}
                               : LangText{"could not find variable before '+'", "could not find variable after '+'"};
    case SUB: return {"could not find variable before '-'", "could not find variable after '-'"};
    case MUL: return {"could not find lhs variable on multiply", "could not find lhs variable on multiply"};
    case DIV: return {"could not find lhs variable on div", "could not find lhs variable on div"};
    case MOD: return {"could not find lhs variable on mod", "could not find lhs variable on mod"};
    case AND: return {"could not find variable before '&'", "could not find variable after '&'"};
    case OR: return {"could not find variable before '|'", "could not find variable after '|'"};
    case XOR: return {"could not find variable before '^'", "could not find variable after '^'"};
    case SHL: return {"could not find variable before '<<'", "could not find variable after '<<'"};
    default: return {"could not find variable before '>>'", "could not find variable after '>>'"};
  }
}

double ToNumberOrFail(const RValue* v, const char* failText) {
  RValueHolder out;
  int rc = F_JS_ToNumber(out.get(), v, false);
  if (rc == JS_OK) return RValue_ToReal(out.get());
  ThrowIfPending();
  Runtime("%s", failText);
}
int32_t ToInt32OrFail(const RValue* v, const char* failText) {
  RValueHolder out;
  int rc = F_JS_ToInt32(out.get(), v);
  if (rc == JS_OK) return RValue_ToInt32(out.get());
  ThrowIfPending();
  Runtime("%s", failText);
}
uint32_t ToUint32OrFail(const RValue* v, const char* failText) {
  RValueHolder out;
  int rc = F_JS_ToUint32(out.get(), v);
  if (rc == JS_OK) return (uint32_t)RValue_ToInt64(out.get());
  ThrowIfPending();
  Runtime("%s", failText);
}

uint8_t* LanguageBinary(Op op, uint32_t word, uint8_t* sp, VMExec* e) {
  const int mode = (word >> 8) & 0xF;
  RValueHolder r, l;
  sp = PopAsValue(e, sp, Type1(word), r.get());
  sp = PopAsValue(e, sp, Type2(word), l.get());
  LangText nf = NotFound(op, mode);
  if (RValue_Kind(l.get()) == VALUE_UNSET) ReferenceError(nf.before);
  if (RValue_Kind(r.get()) == VALUE_UNSET) ReferenceError(nf.after);
  RValue result;
  const char* lhsText = "Could not convert left-hand-side of operator to a number";
  const char* rhsText = "Could not convert right-hand-side of operator to a number";
  switch (op) {
    case ADD: {
      if (mode == 1) {
        RValueHolder lp, rp;
        if (F_JS_ToPrimitive(lp.get(), l.get(), 0) != JS_OK) { ThrowIfPending(); Runtime("Could not convert left-hand-side of add operator to a primitive"); }
        if (F_JS_ToPrimitive(rp.get(), r.get(), 0) != JS_OK) { ThrowIfPending(); Runtime("Could not convert right-hand-side of add operator to a primitive"); }
        if (RValue_Kind(lp.get()) == VALUE_STRING || RValue_Kind(rp.get()) == VALUE_STRING) {
          RValueHolder ls, rs;
          F_JS_ToString(ls.get(), lp.get());
          F_JS_ToString(rs.get(), rp.get());
          std::string joined = RefString_Text(ls->pRefString);
          joined += RefString_Text(rs->pRefString);
          RValue_InitStringRecord(&result, NewString(joined.data(), (int)joined.size()));
          return PushValue(e, sp, &result);
        }
        double a = ToNumberOrFail(lp.get(), "Could not convert left-hand-side of add operator to a number");
        double b = ToNumberOrFail(rp.get(), "Could not convert right-hand-side of add operator to a number");
        RValue_InitReal(&result, a + b);
      } else {
        double a = ToNumberOrFail(l.get(), "Could not convert left-hand-side of add operator to a number # 2");
        double b = ToNumberOrFail(r.get(), "Could not convert right-hand-side of add operator to a number # 2");
        RValue_InitReal(&result, a + b);
      }
      break;
    }
    case SUB: case MUL: case DIV: case MOD: {
      if (op == SUB) {
        lhsText = "Could not convert left-hand-side of subtraction operator to a number";
        rhsText = "Could not convert right-hand-side of subtraction operator to a number";
      } else if (op == MUL) {
        lhsText = "Could not convert left-hand-side of '*' operator to a number";
        rhsText = "Could not convert right-hand-side of '*' operator to a number";
      } else if (op == MOD) {
        lhsText = "Could not convert left-hand-side of '%' operator to a number";
        rhsText = "Could not convert right-hand-side of '%' operator to a number";
      } else {
        lhsText = "Could not convert left-hand-side of '/' operator to a number";
        rhsText = "Could not convert right-hand-side of '/' operator to a number";
      }
      double a = ToNumberOrFail(l.get(), lhsText), b = ToNumberOrFail(r.get(), rhsText);
      double v = op == SUB ? a - b : op == MUL ? a * b : op == DIV ? a / b : std::fmod(a, b);
      RValue_InitReal(&result, v);
      break;
    }
    case AND: case OR: case XOR: case SHL: {
      if (op == OR) {
        lhsText = "DoOr - could not convert lhs expr to a number";
        rhsText = "DoOr - could not convert rhs expr to a number";
      } else if (op == XOR) {
        lhsText = "DoXor - could not convert lhs expr to a number";
        rhsText = "DoXor - could not convert rhs expr to a number";
      }
      int32_t a = ToInt32OrFail(l.get(), lhsText), b = ToInt32OrFail(r.get(), rhsText);
      int32_t v = op == AND ? (a & b) : op == OR ? (a | b) : op == XOR ? (a ^ b) : (int32_t)((uint32_t)a << (b & 31));
      RValue_InitReal(&result, v);
      break;
    }
    case SHR: {
      uint32_t count = ToUint32OrFail(r.get(), rhsText) & 31;
      if (word & 0x8000) {
        RValue_InitReal(&result, (double)(ToUint32OrFail(l.get(), lhsText) >> count));
      } else {
        RValue_InitReal(&result, (double)(ToInt32OrFail(l.get(), lhsText) >> count));
      }
      break;
    }
    default:
      Fail("DoRem :: Execution Error");
  }
  return PushValue(e, sp, &result);
}

// Two real variables on top of the stack, as written there: the common case of script
// arithmetic and comparison, which needs no conversion and moves no count.
inline bool TopRealPair(VMExec* e, const uint8_t* sp, double* left, double* right) {
  if (sp + 32 > Floor(e)) return false;
  uint32_t kindRight, kindLeft;
  std::memcpy(&kindRight, sp + 12, 4);
  std::memcpy(&kindLeft, sp + 28, 4);
  if (kindRight != VALUE_REAL || kindLeft != VALUE_REAL) return false;
  if (!IsTagged(e, sp, 16, CELL_VALUE) || !IsTagged(e, sp + 16, 16, CELL_VALUE)) return false;
  *right = LoadF64(sp);
  *left = LoadF64(sp + 16);
  return true;
}

uint8_t* Binary(Op op, uint32_t word, uint8_t* sp, VMExec* e) {
  if (((word >> 8) & 0xF) != 0 && op != REM) return LanguageBinary(op, word, sp, e);
  double a, b;
  if ((word & 0x00FF0000u) == 0x00550000u && (op == ADD || op == SUB || op == MUL) && TopRealPair(e, sp, &a, &b)) {
    const double d = op == ADD ? a + b : op == SUB ? a - b : a * b;
    // The left slot takes the result in place; the right one is plain data again.
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    StoreValueWords(sp + 16, bits, 0, VALUE_REAL);
    Tag(e, sp, 16, CELL_DATA);
    return sp + 16;
  }
  const uint32_t rt = Type1(word), lt = Type2(word);
  const int w = ResultWidth(op, lt, rt);
  if (w == 0) {
    if (op == SUB) Fail("DoSub:: Execution Error");
    Fail("%s :: Execution Error", kNames[op]);
  }
  Need(e, sp, SlotWidth(rt) + SlotWidth(lt));
  Num r{}, l{};
  r.nk = l.nk = -1;
  sp = PopOperand(e, sp, rt, op, 1, &r);
  struct Guard {
    Num* n;
    ~Guard() { ReleaseNum(n); }
  } guardR{&r};
  sp = PopOperand(e, sp, lt, op, 2, &l);
  struct Guard2 {
    Num* n;
    ~Guard2() { ReleaseNum(n); }
  } guardL{&l};
  Num out = Compute(op, word, l, r);
  if (out.nk == R_STRING && w != 16 && !(w == 8 && op == ADD)) {
    out.s->DecRef();
    Fail("%s :: Execution Error", kNames[op]);
  }
  return StoreResult(e, sp, w, out);
}
}  // namespace

uint8_t* DoAdd(uint32_t w, uint8_t* sp, const uint8_t*, VMExec* e) {
  // The common typed pair without any dispatch.
  if ((w & 0x00FF0F00u) == 0x00220000u) {
    Need(e, sp, 8);
    StoreI32(sp + 4, (int32_t)((uint32_t)LoadI32(sp + 4) + (uint32_t)LoadI32(sp)));
    e->tags[Cell(e, sp + 4)] = CELL_DATA;
    return sp + 4;
  }
  return Binary(ADD, w, sp, e);
}
uint8_t* DoSub(uint32_t w, uint8_t* sp, const uint8_t*, VMExec* e) { return Binary(SUB, w, sp, e); }
uint8_t* DoMul(uint32_t w, uint8_t* sp, const uint8_t*, VMExec* e) { return Binary(MUL, w, sp, e); }
uint8_t* DoDiv(uint32_t w, uint8_t* sp, const uint8_t*, VMExec* e) { return Binary(DIV, w, sp, e); }
uint8_t* DoRem(uint32_t w, uint8_t* sp, const uint8_t*, VMExec* e) { return Binary(REM, w, sp, e); }
uint8_t* DoMod(uint32_t w, uint8_t* sp, const uint8_t*, VMExec* e) { return Binary(MOD, w, sp, e); }
uint8_t* DoAnd(uint32_t w, uint8_t* sp, const uint8_t*, VMExec* e) { return Binary(AND, w, sp, e); }
uint8_t* DoOr(uint32_t w, uint8_t* sp, const uint8_t*, VMExec* e) { return Binary(OR, w, sp, e); }
uint8_t* DoXor(uint32_t w, uint8_t* sp, const uint8_t*, VMExec* e) { return Binary(XOR, w, sp, e); }
uint8_t* DoShl(uint32_t w, uint8_t* sp, const uint8_t*, VMExec* e) { return Binary(SHL, w, sp, e); }
uint8_t* DoShr(uint32_t w, uint8_t* sp, const uint8_t*, VMExec* e) { return Binary(SHR, w, sp, e); }

// --- neg, not ------------------------------------------------------------------------------------

namespace {
double ParseOrFail(const char* text, const char* handler) {
  double d;
  if (RefString::ParseNumber(text, &d)) return d;
  ReportRuntimeError("unable to convert string \"%s\" to float", text);
  Fail("%s :: Execution Engine - Cannot operate on string type", handler);
}

uint8_t* Unary(bool isNeg, uint32_t word, uint8_t* sp, VMExec* e) {
  const char* name = isNeg ? "DoNeg" : "DoNot";
  const int mode = (word >> 8) & 0xF;
  const uint32_t t = Type1(word);
  if (mode) {
    RValueHolder v;
    sp = PopAsValue(e, sp, t, v.get());
    if (RValue_Kind(v.get()) == VALUE_UNSET) {
      if (isNeg) ReferenceError(mode == 1 ? "could not find lhs variable in unary-" : "could not find lhs variable in unary - #2");
      ReferenceError(mode == 1 ? "could not find lhs variable in logical not" : "could not find lhs variable in binary not");
    }
    if (!isNeg && mode == 1) return PushI32(e, sp, JS_ToBoolean(v.get()) ? 0 : 1);
    RValue out;
    if (isNeg) {
      double d = ToNumberOrFail(v.get(), "Unary - could not convert expr to a number");
      RValue_InitReal(&out, mode == 1 ? -d : d);
    } else {
      RValue_InitReal(&out, ~ToInt32OrFail(v.get(), "Unary ~ could not convert expr to a number"));
    }
    return PushValue(e, sp, &out);
  }
  const int w = SlotWidth(t);
  if (w == 0) Fail("%s :: Execution Error", name);
  Need(e, sp, w);
  if (t != VMT_STRING && t != VMT_VAR) Tag(e, sp, w, CELL_DATA);
  switch (t) {
    case VMT_DOUBLE: StoreF64(sp, isNeg ? -LoadF64(sp) : (double)~TruncToLong(LoadF64(sp))); return sp;
    case VMT_FLOAT: StoreF32(sp, isNeg ? -LoadF32(sp) : (float)~TruncToInt(LoadF32(sp))); return sp;
    case VMT_INT: StoreI32(sp, isNeg ? (int32_t)(0u - (uint32_t)LoadI32(sp)) : ~LoadI32(sp)); return sp;
    case VMT_LONG: StoreI64(sp, isNeg ? (int64_t)(0ull - (uint64_t)LoadI64(sp)) : ~LoadI64(sp)); return sp;
    case VMT_BOOL: StoreI32(sp, isNeg ? (int32_t)(0u - (uint32_t)LoadI32(sp)) : (LoadI32(sp) ? 0 : 1)); return sp;
    case VMT_STRING: {
      RefString* s = TakeString(e, sp);
      std::string text = RefString_Text(s);
      if (s) s->DecRef();
      sp += 8;
      double d = ParseOrFail(text.c_str(), name);
      RValue out;
      RValue_InitReal(&out, isNeg ? -d : (double)~TruncToLong(d));
      return PushValue(e, sp, &out);
    }
    default: {
      RValue v;
      TakeValue(e, sp, &v);
      switch (RValue_Kind(&v)) {
        case VALUE_REAL: case VALUE_BOOL: v.val = isNeg ? -v.val : (double)~TruncToLong(v.val); break;
        case VALUE_INT32: v.v32 = isNeg ? (int32_t)(0u - (uint32_t)v.v32) : ~v.v32; break;
        case VALUE_INT64: v.v64 = isNeg ? (int64_t)(0ull - (uint64_t)v.v64) : ~v.v64; break;
        case VALUE_STRING: {
          std::string text = RefString_Text(v.pRefString);
          RValue_FreeIfCounted(&v);
          RValue_InitUndefined(&v);
          double d = ParseOrFail(text.c_str(), name);
          RValue_InitReal(&v, isNeg ? -d : (double)~TruncToLong(d));
          break;
        }
        case VALUE_ARRAY: RValue_FreeIfCounted(&v); Fail(isNeg ? "DoNeg :1: illegal array use" : "DoNot :: illegal array use");
        case VALUE_PTR: if (isNeg) Fail("DoNeg :1: illegal pointer use"); Fail("DoNot :: Malformed variable");
        case VALUE_UNDEFINED: if (isNeg) Fail("DoNeg :1: undefined value"); Fail("DoNot :: Malformed variable");
        default: RValue_FreeIfCounted(&v); Fail(isNeg ? "DoNeg :1: Malformed variable" : "DoNot :: Malformed variable");
      }
      PutValue(e, sp, &v);
      return sp;
    }
  }
}
}  // namespace

uint8_t* DoNeg(uint32_t w, uint8_t* sp, const uint8_t*, VMExec* e) { return Unary(true, w, sp, e); }
uint8_t* DoNot(uint32_t w, uint8_t* sp, const uint8_t*, VMExec* e) { return Unary(false, w, sp, e); }

// --- conv ------------------------------------------------------------------------------------------

uint8_t* DoConvIntToVar(uint32_t, uint8_t* sp, const uint8_t*, VMExec* e) {
  Need(e, sp, 4);
  return PushReal(e, sp + 4, (double)LoadI32(sp));
}

uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e) {
  const uint32_t from = Type1(word), to = Type2(word);
  if (word & 0x300) {
    RValueHolder v;
    sp = PopAsValue(e, sp, from, v.get());
    if (RValue_Kind(v.get()) == VALUE_UNSET) ReferenceError("could not find lhs variable on conv");
    if (word & 0x100) return PushI32(e, sp, JS_ToBoolean(v.get()) ? 1 : 0);
    RValue out;
    RValue_InitReal(&out, ToNumberOrFail(v.get(), "DoConv - could not convert expr to a number"));
    return PushValue(e, sp, &out);
  }
  if (SlotWidth(from) == 0 || (SlotWidth(to) == 0)) Fail("DoConv :: Execution Error");
  // The source as a refined number or string.
  int kind;  // 0 double, 1 float, 2 int32, 3 int64, 4 bool, 6 string
  double d = 0;
  float f = 0;
  int64_t l = 0;
  RefString* s = nullptr;
  bool undefinedToBool = false;
  RValue moved;
  bool movedValue = false;
  Need(e, sp, SlotWidth(from));
  switch (from) {
    case VMT_DOUBLE: kind = 0; d = LoadF64(sp); break;
    case VMT_FLOAT: kind = 1; f = LoadF32(sp); break;
    case VMT_INT: kind = 2; l = LoadI32(sp); break;
    case VMT_LONG: kind = 3; l = LoadI64(sp); break;
    case VMT_BOOL: kind = 4; l = LoadI32(sp) != 0; break;
    case VMT_STRING: kind = 6; s = TakeString(e, sp); break;
    default: {
      RValue v;
      TakeValue(e, sp, &v);
      switch (RValue_Kind(&v)) {
        case VALUE_REAL: case VALUE_BOOL: kind = 0; d = v.val; break;
        case VALUE_STRING: kind = 6; s = v.pRefString; break;
        case VALUE_PTR: case VALUE_OBJECT: kind = 3; l = (int64_t)(intptr_t)v.ptr; RValue_FreeIfCounted(&v); break;
        case VALUE_INT64: kind = 3; l = v.v64; break;
        case VALUE_INT32: kind = 2; l = v.v32; break;
        case VALUE_REF: kind = 2; l = (int32_t)v.v64; break;
        case VALUE_UNDEFINED: case VALUE_NULL:
          if (to != VMT_BOOL) Fail("DoConv :1: illegal undefined/null use");
          kind = 4;
          undefinedToBool = true;
          break;
        case VALUE_ARRAY: RValue_FreeIfCounted(&v); Fail("DoConv :1: illegal array use");
        case VALUE_UNSET: Fail("DoConv :1: Could not find variable");
        default: RValue_FreeIfCounted(&v); Fail("DoConv :1: Malformed variable");
      }
      if (kind == 6 && to == VMT_VAR) {
        moved = v;
        movedValue = true;
      }
      break;
    }
  }
  sp += SlotWidth(from);
  if (undefinedToBool) return PushI32(e, sp, 0);
  if (movedValue) return PushValue(e, sp, &moved);
  char text[64];
  if (kind == 6) {
    std::string str = RefString_Text(s);
    switch (to) {
      case VMT_STRING: return PushString(e, sp, s);
      case VMT_VAR: {
        RValue v;
        RValue_InitStringRecord(&v, s);
        return PushValue(e, sp, &v);
      }
      default: break;
    }
    if (s) s->DecRef();
    switch (to) {
      case VMT_DOUBLE: case VMT_FLOAT: {
        double x;
        if (!RefString::ParseNumber(str.c_str(), &x)) Runtime("unable to convert string \"%s\" to float", str.c_str());
        if (to == VMT_DOUBLE) {
          Room(e, sp, 8);
          sp -= 8;
          StoreF64(sp, x);
          Tag(e, sp, 8, CELL_DATA);
          return sp;
        }
        float fx = (float)x;
        return PushData(e, sp, &fx, 4);
      }
      case VMT_INT: return PushI32(e, sp, (int32_t)StringToInteger(str.c_str()));
      case VMT_LONG: {
        int64_t x = StringToInteger(str.c_str());
        return PushData(e, sp, &x, 8);
      }
      case VMT_BOOL: {
        bool b;
        if (!String_ParseBool(str.c_str(), &b)) Runtime("unable to convert string \"%s\" to bool", str.c_str());
        return PushI32(e, sp, b ? 1 : 0);
      }
      default: Fail("DoConv :: Execution Error");
    }
  }
  double asD = kind == 0 ? d : kind == 1 ? (double)f : (double)l;
  switch (to) {
    case VMT_DOUBLE: return PushData(e, sp, &asD, 8);
    case VMT_FLOAT: {
      float x = kind == 1 ? f : (float)asD;
      return PushData(e, sp, &x, 4);
    }
    case VMT_INT: {
      int32_t x = (kind == 0 || kind == 1) ? TruncToInt(asD) : (int32_t)(uint32_t)(uint64_t)l;
      return PushI32(e, sp, x);
    }
    case VMT_LONG: {
      int64_t x = (kind == 0 || kind == 1) ? TruncToLong(asD) : l;
      return PushData(e, sp, &x, 8);
    }
    case VMT_BOOL: {
      bool b = (kind == 0 || kind == 1) ? asD > 0.5 : l > 0;
      return PushI32(e, sp, b ? 1 : 0);
    }
    case VMT_VAR: {
      RValue v;
      if (kind == 3) RValue_InitInt64(&v, l);
      else if (kind == 4) RValue_InitBool(&v, l != 0);
      else RValue_InitReal(&v, asD);
      return PushValue(e, sp, &v);
    }
    case VMT_STRING: {
      if (kind == 0 || kind == 1) std::snprintf(text, sizeof(text), "%g", asD);
      else if (kind == 2) std::snprintf(text, sizeof(text), "%d", (int32_t)l);
      else if (kind == 3) std::snprintf(text, sizeof(text), "%" PRId64, l);
      else std::snprintf(text, sizeof(text), "%s", l ? "true" : "false");
      return PushString(e, sp, NewString(text, (int)std::strlen(text)));
    }
    default: Fail("DoConv :: Execution Error");
  }
}

// --- set ----------------------------------------------------------------------------------------

namespace {
bool Decide(int k, double d) { return DecideDifference(k, d, g_fCompareEpsilon); }

// Typed comparison of two popped values.
bool CompareTyped(int k, RValue* l, RValue* r) {
  auto refine = [&](RValue* v, int side) -> int {
    switch (RValue_Kind(v)) {
      case VALUE_REAL: case VALUE_BOOL: return 0;
      case VALUE_STRING: return 6;
      case VALUE_INT32: return 2;
      case VALUE_REF: return 2;
      case VALUE_INT64: return 3;
      case VALUE_PTR: case VALUE_OBJECT: return 7;
      case VALUE_UNDEFINED: return 5;
      case VALUE_ARRAY:
        if (k == 3 || k == 4) return 7;
        Fail("illegal array use");
      default: Fail("DoSet :%d: Malformed variable", side);
    }
  };
  const int lk = refine(l, 2), rk = refine(r, 1);
  auto number = [](RValue* v) -> double {
    switch (RValue_Kind(v)) {
      case VALUE_INT32: return v->v32;
      case VALUE_REF: return (int32_t)v->v64;
      case VALUE_INT64: return (double)v->v64;
      default: return v->val;
    }
  };
  auto isNum = [](int x) { return x == 0 || x == 2 || x == 3; };
  if (isNum(lk) && isNum(rk)) {
    double d;
    if (lk != 0 && rk != 0) {
      int64_t a = RValue_Kind(l) == VALUE_INT64 ? l->v64 : (int64_t)number(l);
      int64_t b = RValue_Kind(r) == VALUE_INT64 ? r->v64 : (int64_t)number(r);
      d = (double)(int64_t)((uint64_t)a - (uint64_t)b);
    } else {
      double a = number(l), b = number(r);
      d = a - b;
      if (d != d) {
        if (std::isinf(a) && std::isinf(b)) d = 0;
        else if (a != a && b != b) d = 2 * g_fCompareEpsilon;
        else return false;
      }
    }
    return Decide(k, d);
  }
  if ((isNum(lk) && rk == 6) || (lk == 6 && isNum(rk))) {
    RValue* numV = isNum(lk) ? l : r;
    RValue* strV = isNum(lk) ? r : l;
    const char* text = RefString_Text(strV->pRefString);
    double parsed;
    bool ok;
    if (RValue_Kind(numV) == VALUE_REAL || RValue_Kind(numV) == VALUE_BOOL) {
      ok = RefString::ParseNumber(text, &parsed);
      if (!ok && k != 3 && k != 4) Runtime("unable to convert string \"%s\" to float", text);
    } else {
      int64_t x = 0;
      ok = ParseInteger(text, &x);
      parsed = (double)x;
      if (!ok && k != 3 && k != 4) Runtime("unable to convert string \"%s\" to int64", text);
    }
    if (!ok) return k == 4;
    double a = isNum(lk) ? number(l) : parsed, b = isNum(lk) ? parsed : number(r);
    return Decide(k, a - b);
  }
  if (lk == 6 && rk == 6) {
    const unsigned char* a = (const unsigned char*)RefString_Text(l->pRefString);
    const unsigned char* b = (const unsigned char*)RefString_Text(r->pRefString);
    int c = std::strcmp((const char*)a, (const char*)b);
    return Decide(k, c < 0 ? -1.0 : c > 0 ? 1.0 : 0.0);
  }
  if (lk == 7 && rk == 7) {
    bool same = l->ptr == r->ptr;
    if (k == 3) return same;
    if (k == 4) return !same;
    uintptr_t a = (uintptr_t)l->ptr, b = (uintptr_t)r->ptr;
    return Decide(k, a < b ? -1.0 : a > b ? 1.0 : 0.0);
  }
  if (lk == 5 && rk == 5) return k == 3 || k == 2 || k == 5;
  return k == 4;
}
}  // namespace

uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e) {
  const int k = (word >> 8) & 0xF;
  const uint32_t rt = Type1(word), lt = Type2(word);
  // The common typed int comparison.
  if (rt == VMT_INT && lt == VMT_INT && k >= 1 && k <= 6) {
    Need(e, sp, 8);
    int64_t d = (int64_t)LoadI32(sp + 4) - (int64_t)LoadI32(sp);
    bool b = Decide(k, (double)d);
    StoreI32(sp + 4, b ? 1 : 0);
    e->tags[Cell(e, sp + 4)] = CELL_DATA;
    return sp + 4;
  }
  double a, b;
  if (rt == VMT_VAR && lt == VMT_VAR && k >= 1 && k <= 6 && TopRealPair(e, sp, &a, &b) && !std::isnan(a - b)) {
    Tag(e, sp, 28, CELL_DATA);
    StoreI32(sp + 28, Decide(k, a - b) ? 1 : 0);
    e->tags[Cell(e, sp + 28)] = CELL_DATA;
    return sp + 28;
  }
  RValueHolder r, l;
  sp = PopAsValue(e, sp, rt, r.get());
  sp = PopAsValue(e, sp, lt, l.get());
  bool result = false;
  if (k >= 1 && k <= 6) {
    result = CompareTyped(k, l.get(), r.get());
  } else if (k >= 7 && k <= 10) {
    if (RValue_Kind(l.get()) == VALUE_UNSET) ReferenceError("could not find variable before comparison");
    if (RValue_Kind(r.get()) == VALUE_UNSET) ReferenceError("could not find variable after comparison");
    RValueHolder out;
    int rc = (k == 7 || k == 10) ? JS_LessThan(out.get(), l.get(), r.get(), true) : JS_LessThan(out.get(), r.get(), l.get(), false);
    ThrowIfPending();
    if (rc == JS_OK && RValue_Kind(out.get()) != VALUE_UNDEFINED) {
      bool lt2 = RValue_ToBool(out.get());
      result = (k == 7 || k == 8) ? lt2 : !lt2;
    }
  } else if (k == 11) {
    if (RValue_Kind(l.get()) == VALUE_UNSET) ReferenceError("could not find variable before 'in'");
    if (RValue_Kind(r.get()) == VALUE_UNSET) ReferenceError("could not find variable after 'in'");
    if (RValue_Kind(r.get()) != VALUE_OBJECT || !r->pObj) Runtime("right-hand side of in operator must be an object");
    RValueHolder name;
    if (F_JS_ToString(name.get(), l.get()) != JS_OK) {
      ThrowIfPending();
      Runtime("could not convert left-hand side of in operator to a string");
    }
    RValue member;
    RValue_InitUnset(&member);
    Object_GetThroughPrototypes(r->pObj, &member, RefString_Text(name->pRefString));
    result = RValue_Kind(&member) != VALUE_UNSET;
    RValue_FreeIfCounted(&member);
  } else if (k == 12 || k == 13) {
    if (RValue_Kind(l.get()) == VALUE_UNSET) ReferenceError("could not find variable before comparison");
    if (RValue_Kind(r.get()) == VALUE_UNSET) ReferenceError("could not find variable after comparison");
    RValueHolder out;
    int rc = JS_AbstractEquals(out.get(), l.get(), r.get());
    ThrowIfPending();
    if (rc != JS_OK) return sp;
    result = RValue_ToBool(out.get()) == (k == 12);
  } else if (k == 14 || k == 15) {
    if (RValue_Kind(l.get()) == VALUE_UNSET) ReferenceError("could not find variable before '==='/'!=='");
    if (RValue_Kind(r.get()) == VALUE_UNSET) ReferenceError("could not find variable after '==='/'!=='");
    result = JS_StrictEquals(l.get(), r.get()) == (k == 14);
  } else {
    Fail("DoSet :: Execution Error");
  }
  return PushI32(e, sp, result ? 1 : 0);
}

// --- dup ------------------------------------------------------------------------------------------

uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e) {
  const uint32_t t = (word >> 16) & 0xFF;
  if (t > 6) return sp;
  const uint32_t imm = word & 0xFFFF;
  if (!(imm & 0x8000)) {
    const int k = (int)(imm & 0x7FFF) + 1;
    const int w = SlotWidth(t);
    const int bytes = k * w;
    Need(e, sp, bytes);
    Room(e, sp, bytes);
    uint8_t* dst = sp - bytes;
    if (t == VMT_VAR) {
      for (int i = 0; i < k; ++i) {
        RValue v, copy;
        PeekValue(e, sp + 16 * i, &v);
        RValue_CopyInit(&copy, &v);
        PutValue(e, dst + 16 * i, &copy);
      }
    } else if (t == VMT_STRING) {
      for (int i = 0; i < k; ++i) {
        if (!IsTagged(e, sp + 8 * i, 8, CELL_STRING)) Fail("the stack slot at this point holds no string");
        RefString* s;
        std::memcpy(&s, sp + 8 * i, sizeof(s));
        RefString* copy = NewString(RefString_Text(s), s ? s->Length() : 0);
        std::memcpy(dst + 8 * i, &copy, sizeof(copy));
        Tag(e, dst + 8 * i, 8, CELL_STRING);
      }
    } else {
      std::memcpy(dst, sp, (size_t)bytes);
      Tag(e, dst, bytes, CELL_DATA);
    }
    return dst;
  }
  int unit;
  if (t == VMT_INT) unit = 4;
  else if (t == VMT_VAR) unit = 16;
  else Runtime("Argument type %d currently unhandled by DoDup swap mode", (int)t);
  const int a = (int)(imm & 0x7FF) * unit, b = (int)((imm >> 11) & 0xF) * unit;
  Need(e, sp, a + b);
  uint8_t tmp[2048 * 16 / 8];
  uint8_t tmpTags[sizeof(tmp) / 4];
  if (a > (int)sizeof(tmp)) Fail("DoDup :: swap too large");
  std::memcpy(tmp, sp, (size_t)a);
  std::memcpy(tmpTags, e->tags + Cell(e, sp), (size_t)a / 4);
  std::memmove(sp, sp + a, (size_t)b);
  std::memmove(e->tags + Cell(e, sp), e->tags + Cell(e, sp + a), (size_t)b / 4);
  std::memcpy(sp + b, tmp, (size_t)a);
  std::memcpy(e->tags + Cell(e, sp + b), tmpTags, (size_t)a / 4);
  return sp;
}

}  // namespace vm
