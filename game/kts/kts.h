#pragma once
// The game-code layer: what the game's compiled scripts are written in. A script is a
// plain C++ function over dynamic values; variables of self, of other targets and of
// the global struct are handles whose ids the load fills in; built-ins are functions
// of the same names; units (packed scripts, global-script binders, events, room
// creation codes) register themselves and are linked in sorted name order.
//
// Game code includes this header (through its folder's header) and nothing of the
// runner: it reaches the runner only through values, variables, built-ins and scripts.
// Everything here is light on purpose: real-real arithmetic and the kind tests are
// inline, the rest is out of line, so that a game function costs little to compile.
#include <cstdint>
#include <initializer_list>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Compare.h"
#include "Files/Code/Operators.h"
#include "Files/Code/RValue.h"

struct CodeLinkRef;

namespace kts {

class Value;
class InstVar;
class GlobalVar;
class BuiltinVar;
class Elem;
class TargetRef;
class ValueElem;
struct SelfTag;
struct OtherTag;

// The other of the running code: the instance of a collision or the self of the code
// around a with block. The runner's current self is g_Call.self.
extern QXObjectBase* g_pCurrentOther;

// --- values ------------------------------------------------------------------------------

struct Undefined {};
inline constexpr Undefined undefined{};

enum class Op : uint8_t { Add, Sub, Mul, Div, Mod, Or, And };

// Argument lists of calls: n values, by reference (a number or a text given makes a
// temporary value for the call).
#define KTS_P0
#define KTS_P1 const Value& a0
#define KTS_P2 KTS_P1, const Value& a1
#define KTS_P3 KTS_P2, const Value& a2
#define KTS_P4 KTS_P3, const Value& a3
#define KTS_P5 KTS_P4, const Value& a4
#define KTS_P6 KTS_P5, const Value& a5
#define KTS_P7 KTS_P6, const Value& a6
#define KTS_P8 KTS_P7, const Value& a7
#define KTS_P9 KTS_P8, const Value& a8
#define KTS_P10 KTS_P9, const Value& a9
#define KTS_P11 KTS_P10, const Value& a10
#define KTS_P12 KTS_P11, const Value& a11
#define KTS_P13 KTS_P12, const Value& a12
#define KTS_P14 KTS_P13, const Value& a13
#define KTS_P15 KTS_P14, const Value& a14
#define KTS_P16 KTS_P15, const Value& a15
#define KTS_CAT_(a, b) a##b
#define KTS_CAT(a, b) KTS_CAT_(a, b)
#define KTS_INC_0 1
#define KTS_INC_1 2
#define KTS_INC_2 3
#define KTS_INC_3 4
#define KTS_INC_4 5
#define KTS_INC_5 6
#define KTS_INC_6 7
#define KTS_INC_7 8
#define KTS_INC_8 9
#define KTS_INC_9 10
#define KTS_INC_10 11
#define KTS_INC_11 12
#define KTS_INC_12 13
#define KTS_INC_13 14
#define KTS_INC_14 15
#define KTS_INC_15 16
#define KTS_INC(n) KTS_CAT(KTS_INC_, n)
// The call operators of a callable value: up to 12 arguments.
#define KTS_CALL_OPS_ \
  Value operator()(KTS_P0) const; \
  Value operator()(KTS_P1) const; \
  Value operator()(KTS_P2) const; \
  Value operator()(KTS_P3) const; \
  Value operator()(KTS_P4) const; \
  Value operator()(KTS_P5) const; \
  Value operator()(KTS_P6) const; \
  Value operator()(KTS_P7) const; \
  Value operator()(KTS_P8) const; \
  Value operator()(KTS_P9) const; \
  Value operator()(KTS_P10) const; \
  Value operator()(KTS_P11) const; \
  Value operator()(KTS_P12) const;

// A dynamic value that releases what it holds: counted copies, release on destruction.
// Truth is a real above 0.5 (and the runtime's rules for the other kinds).
class Value {
 public:
  RValue v;

  Value() { RValue_InitUndefined(&v); }
  Value(Undefined) { RValue_InitUndefined(&v); }
  Value(double d) { RValue_InitReal(&v, d); }
  Value(int i) { RValue_InitReal(&v, (double)i); }
  Value(long i) { RValue_InitReal(&v, (double)i); }
  Value(unsigned i) { RValue_InitReal(&v, (double)i); }
  Value(unsigned long i) { RValue_InitReal(&v, (double)i); }
  Value(bool b) { RValue_InitBool(&v, b); }
  Value(const char* text);
  // A pointer would otherwise become a bool.
  Value(const void*) = delete;
  Value(const Value& o) { RValue_CopyInit(&v, &o.v); }
  Value(Value&& o) noexcept : v(o.v) { RValue_InitUndefined(&o.v); }
  ~Value() { RValue_FreeIfCounted(&v); }

  Value& operator=(const Value& o) {
    RValue_Assign(&v, &o.v);
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      RValue taken = o.v;
      RValue_InitUndefined(&o.v);
      RValue_FreeIfCounted(&v);
      v = taken;
    }
    return *this;
  }

  // Storage that an operator fills before anything can see it.
  struct Raw {};
  explicit Value(Raw) {}

  explicit operator bool() const {
    if ((v.kind & KIND_MASK) == VALUE_REAL) return v.val > 0.5;
    return Truth();
  }
  bool Truth() const;
  uint32_t Kind() const { return v.kind & KIND_MASK; }
  bool IsUndefined() const { return Kind() == VALUE_UNDEFINED; }
  // The runtime's conversions (they raise its errors for kinds without a number).
  double AsReal() const { return RValue_AsReal(&v); }
  int32_t AsInt() const;
  // The runtime's 64-bit conversion (bit masks of players).
  int64_t AsInt64() const;
  // The text of a string value; null for any other kind.
  const char* Text() const;

  // Elements: reading a copy, or writing through the runtime's copy-on-write with the
  // current self as owner (an array is made where there is none).
  ValueElem operator[](const Value& index);
  ValueElem operator[](int index);
  Value operator[](const Value& index) const;
  Value operator[](int index) const;

  // Calls a function value (a method, or a built-in or script number).
  KTS_CALL_OPS_

  Value& operator+=(const Value& r) {
    RValue_AddAssign(&v, &r.v);
    return *this;
  }
  Value& operator-=(const Value& r) {
    RValue_SubAssign(&v, &r.v);
    return *this;
  }
  Value& operator*=(const Value& r) {
    RValue_MulAssign(&v, &r.v);
    return *this;
  }
  Value& operator/=(const Value& r) {
    RValue_DivAssign(&v, &r.v);
    return *this;
  }
  Value& operator%=(const Value& r) {
    RValue_ModAssign(&v, &r.v);
    return *this;
  }
  Value& operator|=(const Value& r) {
    RValue_OrAssign(&v, &r.v);
    return *this;
  }
  Value& operator&=(const Value& r) {
    RValue_AndAssign(&v, &r.v);
    return *this;
  }
  Value& operator++() {
    RValue_Increment(&v);
    return *this;
  }
  Value& operator--() {
    RValue_Decrement(&v);
    return *this;
  }
  Value operator++(int) {
    Value old(*this);
    RValue_Increment(&v);
    return old;
  }
  Value operator--(int) {
    Value old(*this);
    RValue_Decrement(&v);
    return old;
  }
  void Apply(Op op, const Value& r);
};

// A 64-bit integer value (the game's enumeration members).
inline Value i64(int64_t n) {
  Value r{Value::Raw{}};
  RValue_InitInt64(&r.v, n);
  return r;
}

// --- operators: two reals inline, every other pair of kinds through the runtime ------------

inline Value operator+(const Value& a, const Value& b) {
  Value r{Value::Raw{}};
  RValue_Add(&r.v, &a.v, &b.v);
  return r;
}
inline Value operator-(const Value& a, const Value& b) {
  Value r{Value::Raw{}};
  RValue_Sub(&r.v, &a.v, &b.v);
  return r;
}
inline Value operator*(const Value& a, const Value& b) {
  Value r{Value::Raw{}};
  RValue_Mul(&r.v, &a.v, &b.v);
  return r;
}
inline Value operator/(const Value& a, const Value& b) {
  Value r{Value::Raw{}};
  RValue_Div(&r.v, &a.v, &b.v);
  return r;
}
inline Value operator%(const Value& a, const Value& b) {
  Value r{Value::Raw{}};
  RValue_Mod(&r.v, &a.v, &b.v);
  return r;
}
inline Value operator|(const Value& a, const Value& b) {
  Value r(a);
  r |= b;
  return r;
}
inline Value operator&(const Value& a, const Value& b) {
  Value r(a);
  r &= b;
  return r;
}
// A number on one side: the real path stays inline.
inline Value operator+(const Value& a, double x) {
  RValue b;
  RValue_InitReal(&b, x);
  Value r{Value::Raw{}};
  RValue_Add(&r.v, &a.v, &b);
  return r;
}
inline Value operator-(const Value& a, double x) {
  RValue b;
  RValue_InitReal(&b, x);
  Value r{Value::Raw{}};
  RValue_Sub(&r.v, &a.v, &b);
  return r;
}
inline Value operator*(const Value& a, double x) {
  RValue b;
  RValue_InitReal(&b, x);
  Value r{Value::Raw{}};
  RValue_Mul(&r.v, &a.v, &b);
  return r;
}
inline Value operator/(const Value& a, double x) {
  RValue b;
  RValue_InitReal(&b, x);
  Value r{Value::Raw{}};
  RValue_Div(&r.v, &a.v, &b);
  return r;
}
inline Value operator+(double x, const Value& b) { return Value(x) + b; }
inline Value operator-(double x, const Value& b) { return Value(x) - b; }
inline Value operator*(double x, const Value& b) { return Value(x) * b; }
inline Value operator/(double x, const Value& b) { return Value(x) / b; }
inline Value operator%(const Value& a, double x) { return a % Value(x); }
inline Value operator|(const Value& a, double x) { return a | Value(x); }
inline Value operator&(const Value& a, double x) { return a & Value(x); }
Value operator-(const Value& a);

// Comparisons within the runtime's epsilon.
inline bool operator==(const Value& a, const Value& b) { return RValue_Equal(&a.v, &b.v); }
inline bool operator!=(const Value& a, const Value& b) { return !RValue_Equal(&a.v, &b.v); }
inline bool operator<(const Value& a, const Value& b) { return RValue_Less(&a.v, &b.v); }
inline bool operator>(const Value& a, const Value& b) { return RValue_Greater(&a.v, &b.v); }
inline bool operator<=(const Value& a, const Value& b) { return RValue_LessEqual(&a.v, &b.v); }
inline bool operator>=(const Value& a, const Value& b) { return RValue_GreaterEqual(&a.v, &b.v); }
inline bool operator==(const Value& a, double x) { return a == Value(x); }
inline bool operator!=(const Value& a, double x) { return a != Value(x); }
inline bool operator<(const Value& a, double x) { return a < Value(x); }
inline bool operator>(const Value& a, double x) { return a > Value(x); }
inline bool operator<=(const Value& a, double x) { return a <= Value(x); }
inline bool operator>=(const Value& a, double x) { return a >= Value(x); }
inline bool operator==(double x, const Value& b) { return Value(x) == b; }
inline bool operator!=(double x, const Value& b) { return Value(x) != b; }
inline bool operator<(double x, const Value& b) { return Value(x) < b; }
inline bool operator>(double x, const Value& b) { return Value(x) > b; }
inline bool operator<=(double x, const Value& b) { return Value(x) <= b; }
inline bool operator>=(double x, const Value& b) { return Value(x) >= b; }

// --- self, other and the instance targets ------------------------------------------------------

// `self` and `other` as values (the object itself), and as targets of `.of(...)`.
struct SelfTag {
  operator Value() const;
};
struct OtherTag {
  operator Value() const;
};
inline constexpr SelfTag self{};
inline constexpr OtherTag other{};
inline constexpr int noone = -4;
inline constexpr int all = -3;

// The arguments of a variadic script: a call through the unit, or a direct call with
// a braced list. Past the end reads undefined.
class Args {
 public:
  Args(int argc, RValue** argv) : n_(argc), packed_(argv), direct_(nullptr) {}
  // A braced list lives as long as the call it is written in, and Args no longer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
  Args(std::initializer_list<Value> list) : n_((int)list.size()), packed_(nullptr), direct_(list.begin()) {}
#pragma GCC diagnostic pop
  int count() const { return n_; }
  Value operator[](int i) const;
  Value operator[](const Value& i) const { return (*this)[i.AsInt()]; }

 private:
  int n_;
  RValue** packed_;
  const Value* direct_;
};

// --- variables ----------------------------------------------------------------------------------

// A variable named by the game. Its id is not known before the load: the load's link
// step fills it (see Link.h); -1 until then.
class VarHandle {
 public:
  enum Kind : uint8_t { INSTANCE, GLOBAL, BUILTIN };
  VarHandle(const char* name, Kind kind);
  VarHandle(const VarHandle&) = delete;

  const char* name;
  int32_t id = -1;
  int32_t link = -1;  // position in the link record's variable list
  Kind kind;
  VarHandle* next;
};

// A place a value is read from or written to: a variable of self, of a target or of
// the global struct, with up to four element indices.
struct Place {
  static constexpr int kMaxIndices = 4;
  const VarHandle* var;
  const RValue* target;  // instance variables: null for self, else the target value
  int32_t n;
  int32_t index[kMaxIndices];
};
Value Place_Read(const Place& p);
void Place_Write(const Place& p, const RValue* value);
// The common element write, a[i] = v of self's variable (any other place is passed on).
void Place_WriteSelfElement(const VarHandle* var, int32_t index, const RValue* value);
void Place_Apply(const Place& p, Op op, const RValue* rhs);
Value Place_Call(const Place& p, int argc, const RValue* const* args);
int32_t Index_Of(const Value& index);
// An index read from a variable, with no value made at the call.
int32_t Index_Of(const VarHandle& index);

// An element of a variable, nested up to four levels; `a[i][j] = v` makes the arrays
// level by level. For immediate use inside one expression.
class Elem {
 public:
  Elem(const VarHandle* var, const RValue* target, int32_t index) : p_{var, target, 1, {index, 0, 0, 0}} {}
  Elem(const Place& parent, int32_t index);

  operator Value() const { return Place_Read(p_); }
  explicit operator bool() const { return static_cast<bool>(Place_Read(p_)); }
  Elem operator[](int i) const { return Elem(p_, i); }
  Elem operator[](const Value& i) const { return Elem(p_, Index_Of(i)); }
  Elem operator[](const VarHandle& i) const { return Elem(p_, Index_Of(i)); }

  const Elem& operator=(const Value& x) const {
    if (p_.n == 1 && !p_.target) {
      Place_WriteSelfElement(p_.var, p_.index[0], &x.v);
    } else {
      Place_Write(p_, &x.v);
    }
    return *this;
  }
  const Elem& operator=(const Elem& o) const { return *this = Value(o); }
  const Elem& operator+=(const Value& x) const { return Apply(Op::Add, x); }
  const Elem& operator-=(const Value& x) const { return Apply(Op::Sub, x); }
  const Elem& operator*=(const Value& x) const { return Apply(Op::Mul, x); }
  const Elem& operator/=(const Value& x) const { return Apply(Op::Div, x); }
  const Elem& operator%=(const Value& x) const { return Apply(Op::Mod, x); }
  const Elem& operator|=(const Value& x) const { return Apply(Op::Or, x); }
  const Elem& operator&=(const Value& x) const { return Apply(Op::And, x); }
  const Elem& operator++() const { return Apply(Op::Add, Value(1)); }
  const Elem& operator--() const { return Apply(Op::Sub, Value(1)); }
  KTS_CALL_OPS_

  const Place& GetPlace() const { return p_; }

 private:
  const Elem& Apply(Op op, const Value& x) const {
    Place_Apply(p_, op, &x.v);
    return *this;
  }
  Place p_;
};

// A variable of another target: an instance id or reference, an object index (its
// first instance; writes reach all of them), a struct, `other` or `self`.
class TargetRef {
 public:
  // The target lives at least as long as the expression this reference is made in.
  TargetRef(const VarHandle* var, const Value& target) : var_(var), target_(&target.v) {}

  operator Value() const { return Place_Read(GetPlace()); }
  explicit operator bool() const { return static_cast<bool>(Place_Read(GetPlace())); }
  Elem operator[](int i) const { return Elem(var_, target_, i); }
  Elem operator[](const Value& i) const { return Elem(var_, target_, Index_Of(i)); }

  const TargetRef& operator=(const Value& x) const {
    Place_Write(GetPlace(), &x.v);
    return *this;
  }
  const TargetRef& operator=(const TargetRef& o) const { return *this = Value(o); }
  const TargetRef& operator+=(const Value& x) const { return Apply(Op::Add, x); }
  const TargetRef& operator-=(const Value& x) const { return Apply(Op::Sub, x); }
  const TargetRef& operator*=(const Value& x) const { return Apply(Op::Mul, x); }
  const TargetRef& operator/=(const Value& x) const { return Apply(Op::Div, x); }
  const TargetRef& operator++() const { return Apply(Op::Add, Value(1)); }
  const TargetRef& operator--() const { return Apply(Op::Sub, Value(1)); }

  Place GetPlace() const { return Place{var_, target_, 0, {0, 0, 0, 0}}; }

 private:
  const TargetRef& Apply(Op op, const Value& x) const {
    Place_Apply(GetPlace(), op, &x.v);
    return *this;
  }
  const VarHandle* var_;
  const RValue* target_;
};

// Operations every variable handle shares, on the variable of self (instance), of the
// global struct (global) or of the runner (built-in).
#define KTS_HANDLE_OPS_(Self)                                                                         \
  operator Value() const { return Get(); }                                                            \
  explicit operator bool() const { return static_cast<bool>(Get()); }                                 \
  Elem operator[](int i) const { return Elem(this, nullptr, i); }                                     \
  Elem operator[](const Value& i) const { return Elem(this, nullptr, Index_Of(i)); }                  \
  Elem operator[](const VarHandle& i) const { return Elem(this, nullptr, Index_Of(i)); }              \
  const Self& operator=(const Value& x) const {                                                       \
    Set(x);                                                                                           \
    return *this;                                                                                     \
  }                                                                                                   \
  const Self& operator=(const Self& o) const { return *this = o.Get(); }                              \
  const Self& operator+=(const Value& x) const { return Apply(Op::Add, x); }                          \
  const Self& operator-=(const Value& x) const { return Apply(Op::Sub, x); }                          \
  const Self& operator*=(const Value& x) const { return Apply(Op::Mul, x); }                          \
  const Self& operator/=(const Value& x) const { return Apply(Op::Div, x); }                          \
  const Self& operator%=(const Value& x) const { return Apply(Op::Mod, x); }                          \
  const Self& operator|=(const Value& x) const { return Apply(Op::Or, x); }                           \
  const Self& operator&=(const Value& x) const { return Apply(Op::And, x); }                          \
  const Self& operator++() const { return Apply(Op::Add, Value(1)); }                                 \
  const Self& operator--() const { return Apply(Op::Sub, Value(1)); }                                 \
  Value operator++(int) const {                                                                       \
    Value old = Get();                                                                                \
    Apply(Op::Add, Value(1));                                                                         \
    return old;                                                                                       \
  }                                                                                                   \
  Value operator--(int) const {                                                                       \
    Value old = Get();                                                                                \
    Apply(Op::Sub, Value(1));                                                                         \
    return old;                                                                                       \
  }                                                                                                   \
  KTS_CALL_OPS_                                                                                       \
  Value Get() const;                                                                                  \
  void Set(const Value& x) const;                                                                     \
  const Self& Apply(Op op, const Value& x) const;

// A variable of self (built-in instance variables such as x, depth and alarm reach their
// getters and setters), and through .of() of another target.
class InstVar : public VarHandle {
 public:
  explicit InstVar(const char* name) : VarHandle(name, INSTANCE) {}
  KTS_HANDLE_OPS_(InstVar)
  TargetRef of(const Value& target) const { return TargetRef(this, target); }
};

// A variable of the global struct; globals have their own namespace, kts::global.
class GlobalVar : public VarHandle {
 public:
  explicit GlobalVar(const char* name) : VarHandle(name, GLOBAL) {}
  KTS_HANDLE_OPS_(GlobalVar)
};

// A built-in variable of the whole runner (current_time, room, async_load).
class BuiltinVar : public VarHandle {
 public:
  explicit BuiltinVar(const char* name) : VarHandle(name, BUILTIN) {}
  KTS_HANDLE_OPS_(BuiltinVar)
};
#undef KTS_HANDLE_OPS_

// The runner's built-in variables are read the most of all (current_time): the getter
// is called straight from the table, and only a failure takes the checked path.
bool BuiltinVar_Read(int32_t id, RValue* out);
void BuiltinVar_ReadFailed(const VarHandle* var, RValue* out);
inline Value BuiltinVar::Get() const {
  Value out;
  if (!BuiltinVar_Read(id, &out.v)) BuiltinVar_ReadFailed(this, &out.v);
  return out;
}

// Local arrays: an element of a value held in a local.
class ValueElem {
 public:
  ValueElem(Value* holder, int32_t index) : holder_(holder), n_(1), index_{index, 0, 0, 0} {}
  ValueElem(const ValueElem& parent, int32_t index);

  operator Value() const;
  explicit operator bool() const { return static_cast<bool>(Value(*this)); }
  ValueElem operator[](int i) const { return ValueElem(*this, i); }
  ValueElem operator[](const Value& i) const { return ValueElem(*this, Index_Of(i)); }
  const ValueElem& operator=(const Value& x) const;
  const ValueElem& operator=(const ValueElem& o) const { return *this = Value(o); }
  const ValueElem& operator+=(const Value& x) const { return Apply(Op::Add, x); }
  const ValueElem& operator-=(const Value& x) const { return Apply(Op::Sub, x); }
  const ValueElem& operator*=(const Value& x) const { return Apply(Op::Mul, x); }
  const ValueElem& operator/=(const Value& x) const { return Apply(Op::Div, x); }
  const ValueElem& operator++() const { return Apply(Op::Add, Value(1)); }
  const ValueElem& operator--() const { return Apply(Op::Sub, Value(1)); }
  KTS_CALL_OPS_

 private:
  const ValueElem& Apply(Op op, const Value& x) const;
  Value* holder_;
  int32_t n_;
  int32_t index_[Place::kMaxIndices];
};

inline ValueElem Value::operator[](const Value& index) { return ValueElem(this, Index_Of(index)); }
inline ValueElem Value::operator[](int index) { return ValueElem(this, index); }

// --- frames -------------------------------------------------------------------------------------

// The frame every script opens: its call-stack record, popped on every exit, unwinding
// included. A script called directly runs with its caller's self and other.
class Frame {
 public:
  Frame(const char* name, int line) { StackTrace_Push(&entry_, name, line); }
  ~Frame() { StackTrace_Pop(&entry_); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

 private:
  StackTraceEntry entry_;
};

// The frame of a unit the runner enters (an event, a room creation code): the record,
// and self and other set for it and put back on every exit, unwinding included.
class UnitFrame {
 public:
  UnitFrame(const char* name, int line, QXObjectBase* self, QXObjectBase* other)
      : self_(g_Call.self), other_(g_pCurrentOther) {
    StackTrace_Push(&entry_, name, line);
    g_Call.self = self;
    g_pCurrentOther = other;
  }
  ~UnitFrame() {
    StackTrace_Pop(&entry_);
    g_Call.self = self_;
    g_pCurrentOther = other_;
  }
  UnitFrame(const UnitFrame&) = delete;
  UnitFrame& operator=(const UnitFrame&) = delete;

 private:
  StackTraceEntry entry_;
  QXObjectBase* self_;
  QXObjectBase* other_;
};

// --- units -----------------------------------------------------------------------------------------

// A unit of the compiled code as the runner sees it, collected before main and linked
// in sorted name order (Link.h).
class UnitDef {
 public:
  UnitDef(const char* name, PFUNC_KTS script);
  UnitDef(const char* name, PFUNC_KTS_EVENT event);
  UnitDef(const UnitDef&) = delete;

  const char* name;
  PFUNC_KTS script = nullptr;
  PFUNC_KTS_EVENT event = nullptr;
  CodeLinkRef* link = nullptr;  // the unit's function id, filled by the load
  UnitDef* next;
};

// A script: its packed unit, its global-script binder (which binds the script as a
// method value under its own name) and the typed function game code calls directly.
class ScriptDef {
 public:
  ScriptDef(const char* name, PFUNC_KTS packed, PFUNC_KTS binder, const void* typed);
  ScriptDef(const ScriptDef&) = delete;

  UnitDef packed;
  UnitDef binder;
  GlobalVar var;
  const void* typed;
  ScriptDef* next;
};
RValue* BindScript(const ScriptDef& def, QXObjectBase* self, RValue* result);

// The packed call of a typed script: arguments past those given read undefined, those
// past its parameters are dropped. One overload per shape: parameters all
// `const Value&` (the usual form) or all `Value` (a script that assigns to them).
#define KTS_PACKED_DECL_(...)                                                                               \
  RValue* RunPacked(Value (*fn)(__VA_ARGS__), QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, \
                    RValue** args);                                                                          \
  RValue* RunPacked(void (*fn)(__VA_ARGS__), QXObjectBase* self, QXObjectBase* other, RValue* result, int argc,  \
                    RValue** args);
#define KTS_R_ const Value&
KTS_PACKED_DECL_()
KTS_PACKED_DECL_(Value)
KTS_PACKED_DECL_(Value, Value)
KTS_PACKED_DECL_(Value, Value, Value)
KTS_PACKED_DECL_(Value, Value, Value, Value)
KTS_PACKED_DECL_(Value, Value, Value, Value, Value)
KTS_PACKED_DECL_(Value, Value, Value, Value, Value, Value)
KTS_PACKED_DECL_(Value, Value, Value, Value, Value, Value, Value)
KTS_PACKED_DECL_(Value, Value, Value, Value, Value, Value, Value, Value)
KTS_PACKED_DECL_(Value, Value, Value, Value, Value, Value, Value, Value, Value)
KTS_PACKED_DECL_(Value, Value, Value, Value, Value, Value, Value, Value, Value, Value)
KTS_PACKED_DECL_(Value, Value, Value, Value, Value, Value, Value, Value, Value, Value, Value)
KTS_PACKED_DECL_(Value, Value, Value, Value, Value, Value, Value, Value, Value, Value, Value, Value)
KTS_PACKED_DECL_(const Args&)
KTS_PACKED_DECL_(KTS_R_)
KTS_PACKED_DECL_(KTS_R_, KTS_R_)
KTS_PACKED_DECL_(KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DECL_(KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DECL_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DECL_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DECL_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DECL_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DECL_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DECL_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DECL_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DECL_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
// The projection of the older 3D interface takes 13.
KTS_PACKED_DECL_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
#undef KTS_PACKED_DECL_
#undef KTS_R_

// The function id of a script (100000 + its index), known once the game is loaded.
Value ScriptRefOf(const void* typed);
template <class F>
inline Value ref(F* fn) {
  return ScriptRefOf(reinterpret_cast<const void*>(fn));
}
// A method value of a script bound to the current self.
Value MethodOf(const void* typed);
template <class F>
inline Value method(F* fn) {
  return MethodOf(reinterpret_cast<const void*>(fn));
}
// A method value of a function value (number or method) bound to the current self.
Value method(const Value& fn);

// --- with ------------------------------------------------------------------------------------------

// Runs the body once for every instance the target names (or the one struct), with self
// set to it and other to the self around; both come back on every way out. A body that
// returns false stops the loop (break).
struct WithBody {
  void* body;
  bool (*run)(void* body);
};
void RunWith(const Value& target, WithBody body);
namespace detail {
template <class T>
struct NoRef {
  using type = T;
};
template <class T>
struct NoRef<T&> {
  using type = T;
};
template <class R>
struct BodyRuns {
  template <class F>
  static bool Run(void* f) {
    return static_cast<bool>((*static_cast<F*>(f))());
  }
};
template <>
struct BodyRuns<void> {
  template <class F>
  static bool Run(void* f) {
    (*static_cast<F*>(f))();
    return true;
  }
};
}  // namespace detail
template <class F>
inline void with(const Value& target, F&& body) {
  using Body = typename detail::NoRef<F>::type;
  RunWith(target, WithBody{&body, &detail::BodyRuns<decltype(body())>::template Run<Body>});
}

// --- stubs of scripts whose subsystem has not landed yet ---------------------------------------

// A named stub: undefined, unless a test gave the name a stand-in (Link.h).
Value CallStub(const char* name, const Args& args);

// --- built-ins ---------------------------------------------------------------------------------------

// One overload per number of arguments, from the required to all of them.
#define KTS_OVL_0(cname, n) Value cname(KTS_CAT(KTS_P, n));
#define KTS_OVL_1(cname, n) KTS_OVL_0(cname, n) KTS_OVL_0(cname, KTS_INC(n))
#define KTS_OVL_2(cname, n) KTS_OVL_0(cname, n) KTS_OVL_1(cname, KTS_INC(n))
#define KTS_OVL_3(cname, n) KTS_OVL_0(cname, n) KTS_OVL_2(cname, KTS_INC(n))
#define KTS_OVL_4(cname, n) KTS_OVL_0(cname, n) KTS_OVL_3(cname, KTS_INC(n))
#define KTS_OVL_5(cname, n) KTS_OVL_0(cname, n) KTS_OVL_4(cname, KTS_INC(n))
#define KTS_OVL_6(cname, n) KTS_OVL_0(cname, n) KTS_OVL_5(cname, KTS_INC(n))
#define KTS_OVL_7(cname, n) KTS_OVL_0(cname, n) KTS_OVL_6(cname, KTS_INC(n))
#define KTS_OVL_8(cname, n) KTS_OVL_0(cname, n) KTS_OVL_7(cname, KTS_INC(n))
#define KTS_OVL_9(cname, n) KTS_OVL_0(cname, n) KTS_OVL_8(cname, KTS_INC(n))
#define KTS_OVL_10(cname, n) KTS_OVL_0(cname, n) KTS_OVL_9(cname, KTS_INC(n))
#define KTS_OVL_11(cname, n) KTS_OVL_0(cname, n) KTS_OVL_10(cname, KTS_INC(n))
#define KTS_OVL_12(cname, n) KTS_OVL_0(cname, n) KTS_OVL_11(cname, KTS_INC(n))
#define KTS_OVL_13(cname, n) KTS_OVL_0(cname, n) KTS_OVL_12(cname, KTS_INC(n))
#define KTS_OVL_14(cname, n) KTS_OVL_0(cname, n) KTS_OVL_13(cname, KTS_INC(n))
#define KTS_OVL_15(cname, n) KTS_OVL_0(cname, n) KTS_OVL_14(cname, KTS_INC(n))
#define KTS_OVL_16(cname, n) KTS_OVL_0(cname, n) KTS_OVL_15(cname, KTS_INC(n))

// Every built-in the game calls, by the name it has in the runner: required, then
// optional arguments (16 at most in all).
#define KTS_BUILTIN_NAMED(cname, text, req, opt) KTS_OVL_##opt(cname, req)
#define KTS_BUILTIN(name, req, opt) KTS_BUILTIN_NAMED(name, #name, req, opt)
#define KTS_BUILTIN_FAST(name, req, opt) KTS_BUILTIN_NAMED(name, #name, req, opt)
#define KTS_BUILTIN_VAR_NAMED(cname, text) extern BuiltinVar cname;
#define KTS_BUILTIN_VAR(name) KTS_BUILTIN_VAR_NAMED(name, #name)
#include "game/kts/builtins.def"
#undef KTS_BUILTIN
#undef KTS_BUILTIN_FAST
#undef KTS_BUILTIN_NAMED
#undef KTS_BUILTIN_VAR
#undef KTS_BUILTIN_VAR_NAMED

}  // namespace kts

// --- unit macros ---------------------------------------------------------------------------------------

// Opens a script's frame; the first statement of its body.
#define KTS_FRAME(name) ::kts::Frame kts_frame_("kts_Script_" #name, __LINE__)

// After a script's function: its packed unit, its global-script binder and its link.
#define KTS_SCRIPT(name)                                                                                  \
  RValue* kts_Script_##name(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, RValue** args) { \
    return ::kts::RunPacked(&name, self, other, result, argc, args);                                      \
  }                                                                                                       \
  extern ::kts::ScriptDef kts_script_def_##name;                                                          \
  RValue* kts_GlobalScript_##name(QXObjectBase* self, QXObjectBase*, RValue* result, int, RValue**) {     \
    return ::kts::BindScript(kts_script_def_##name, self, result);                                        \
  }                                                                                                       \
  ::kts::ScriptDef kts_script_def_##name(#name, kts_Script_##name, kts_GlobalScript_##name,               \
                                         reinterpret_cast<const void*>(&name))
// A variadic script, `Value name(const Args& args)`.
#define KTS_SCRIPT_ARGS(name) KTS_SCRIPT(name)

// A script whose name C++ reserves (the compatibility layer's "__" names): the C++
// function is cname, the units carry the game's name as text.
#define KTS_FRAME_NAMED(text) ::kts::Frame kts_frame_("kts_Script_" text, __LINE__)
#define KTS_SCRIPT_NAMED(cname, text)                                                                      \
  RValue* kts_Script_##cname(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, RValue** args) { \
    return ::kts::RunPacked(&cname, self, other, result, argc, args);                                      \
  }                                                                                                        \
  extern ::kts::ScriptDef kts_script_def_##cname;                                                          \
  RValue* kts_GlobalScript_##cname(QXObjectBase* self, QXObjectBase*, RValue* result, int, RValue**) {     \
    return ::kts::BindScript(kts_script_def_##cname, self, result);                                        \
  }                                                                                                        \
  ::kts::ScriptDef kts_script_def_##cname(text, kts_Script_##cname, kts_GlobalScript_##cname,              \
                                          reinterpret_cast<const void*>(&cname))

// Top-level code of a script asset that does more than bind its script: a unit of the
// global-initialisation list, run once while the scripts are prepared, with the global
// struct as self and other. KTS_GLOBAL_CODE(cname, "asset") { ... }
#define KTS_GLOBAL_CODE(cname, text) KTS_UNIT_SCRIPT_(kts_GlobalScript_##cname, "kts_GlobalScript_" text)

#define KTS_UNIT_(fn, text)                                                            \
  static void fn##_body();                                                             \
  void fn(QXObjectBase* self, QXObjectBase* other) {                                   \
    ::kts::UnitFrame kts_frame_(text, __LINE__, self, other);                          \
    fn##_body();                                                                       \
  }                                                                                    \
  static const ::kts::UnitDef fn##_def(text, fn);                                      \
  static void fn##_body()

#define KTS_UNIT_SCRIPT_(fn, text)                                                                  \
  static void fn##_body();                                                                          \
  RValue* fn(QXObjectBase* self, QXObjectBase* other, RValue* result, int, RValue**) {              \
    ::kts::UnitFrame kts_frame_(text, __LINE__, self, other);                                       \
    fn##_body();                                                                                    \
    return result;                                                                                  \
  }                                                                                                 \
  static const ::kts::UnitDef fn##_def(text, fn);                                                   \
  static void fn##_body()

// An object's event handler: KTS_EVENT(obj_pressStart, Step, 0) { ... }. Event names:
// Create, Destroy, Alarm, Step, Collision, Keyboard, Mouse, Other, Draw, KeyPress,
// KeyRelease, CleanUp, Gesture, PreCreate.
#define KTS_EVENT(object, event, sub) \
  KTS_UNIT_(kts_Object_##object##_##event##_##sub, "kts_Object_" #object "_" #event "_" #sub)
// A room's creation code n: KTS_ROOM_CC(AdventureRoom, 3) { ... }.
#define KTS_ROOM_CC(room, n) KTS_UNIT_(kts_RoomCC_##room##_##n##_Create, "kts_RoomCC_" #room "_" #n "_Create")

// The body of a script of a later subsystem until its own issue replaces it:
// `Value scr_x(Value a) { return KTS_STUB(scr_x, a); }` returns undefined.
#define KTS_STUB(name, ...) ::kts::CallStub(#name, ::kts::Args{__VA_ARGS__})
