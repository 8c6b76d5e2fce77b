// Calls of game code: built-ins by the index the load resolved, function values,
// scripts through their packed units, the global-script binders, script references,
// method values and with blocks.
#include <cstring>
#include <utility>

#include "Files/Code/Array.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/With.h"
#include "Files/Extension/Extension.h"
#include "Files/Function/Function_Maths.h"
#include "game/kts/Internal.h"

namespace kts {
namespace internal {

Value CallBuiltin(int slot, int argc, const RValue* const* args) {
  RValue** argv = const_cast<RValue**>(args);  // built-ins borrow: nothing writes through them
  const BuiltinSlot& s = g_Builtins[slot];
  QXObjectBase* self = g_Call.self;
  QXObjectBase* other = g_pCurrentOther;
  Value result;
  if (s.index >= 0 && s.index < g_Functions.count) {
    Builtin_CallByIndex(self, other, &result.v, argc, s.index, argv);
  } else if (s.standIn) {
    // Stand-ins borrow their arguments like built-ins do: byte copies, no counts.
    RValue copies[16];
    for (int i = 0; i < argc; ++i) std::memcpy(&copies[i], args[i], sizeof(RValue));
    s.standIn(result.v, self, other, argc, copies);
  } else if (s.index >= FUNCTION_INDEX_EXTENSION_BASE) {
    Extension_CallByIndex(self, other, &result.v, argc, s.index, argv);
  } else if (s.index >= FUNCTION_INDEX_SCRIPT_BASE) {
    // A script of the data file named like the built-in takes its place.
    Value number((double)s.index);
    Method_Call(self, other, &result.v, argc, &number.v, argv);
  } else {
    ReportRuntimeError("Built-in function %s is not available in this runner", s.name);
  }
  return result;
}

Value CallFunctionValue(const RValue* callee, int argc, const RValue* const* args) {
  Value result;
  Method_Call(g_Call.self, g_pCurrentOther, &result.v, argc, callee, const_cast<RValue**>(args));
  return result;
}

}  // namespace internal

// --- built-ins --------------------------------------------------------------------------------------

#define KTS_A0
#define KTS_A1 &a0.v
#define KTS_A2 KTS_A1, &a1.v
#define KTS_A3 KTS_A2, &a2.v
#define KTS_A4 KTS_A3, &a3.v
#define KTS_A5 KTS_A4, &a4.v
#define KTS_A6 KTS_A5, &a5.v
#define KTS_A7 KTS_A6, &a6.v
#define KTS_A8 KTS_A7, &a7.v
#define KTS_A9 KTS_A8, &a8.v
#define KTS_A10 KTS_A9, &a9.v
#define KTS_A11 KTS_A10, &a10.v
#define KTS_A12 KTS_A11, &a11.v
#define KTS_A13 KTS_A12, &a12.v
#define KTS_A14 KTS_A13, &a13.v
#define KTS_A15 KTS_A14, &a14.v
#define KTS_A16 KTS_A15, &a15.v
// The arguments of an n-argument call as the list the runner's calls take.
#define KTS_ARGV(n) const RValue* const args[] = {KTS_CAT(KTS_A, n) KTS_COMMA_IF(n) nullptr}
#define KTS_COMMA_IF(n) KTS_CAT(KTS_COMMA_IF_, n)
#define KTS_COMMA_IF_0
#define KTS_COMMA_IF_1 ,
#define KTS_COMMA_IF_2 ,
#define KTS_COMMA_IF_3 ,
#define KTS_COMMA_IF_4 ,
#define KTS_COMMA_IF_5 ,
#define KTS_COMMA_IF_6 ,
#define KTS_COMMA_IF_7 ,
#define KTS_COMMA_IF_8 ,
#define KTS_COMMA_IF_9 ,
#define KTS_COMMA_IF_10 ,
#define KTS_COMMA_IF_11 ,
#define KTS_COMMA_IF_12 ,
#define KTS_COMMA_IF_13 ,
#define KTS_COMMA_IF_14 ,
#define KTS_COMMA_IF_15 ,
#define KTS_COMMA_IF_16 ,

// Built-ins with a typed form the layer calls itself when every argument is a real
// and the load bound the runner's own built-in (not a script of the same name): the
// form the built-in computes with, without the table's argument copies. Anything else
// goes through the table.
namespace internal {
namespace {
template <int Id>
constexpr bool kHasTypedForm = false;
template <>
constexpr bool kHasTypedForm<BI_lengthdir_x> = true;
template <>
constexpr bool kHasTypedForm<BI_lengthdir_y> = true;

inline bool RunnerBound(int slot) { return g_Builtins[slot].index >= 0 && g_Builtins[slot].index < g_Functions.count; }
inline bool Reals(int argc, const RValue* const* args) {
  for (int i = 0; i < argc; ++i) {
    if (RValue_Kind(args[i]) != VALUE_REAL) return false;
  }
  return true;
}

template <int Id>
bool CallTyped(int argc, const RValue* const* args, Value* out) {
  if (argc != 2 || !Reals(argc, args) || !RunnerBound(Id)) return false;
  const float length = (float)args[0]->val, direction = (float)args[1]->val;
  *out = Value((double)(Id == BI_lengthdir_x ? KTS_lengthdir_x(length, direction) : KTS_lengthdir_y(length, direction)));
  return true;
}
}  // namespace
}  // namespace internal

#define KTS_DEF_0(cname, n)                                              \
  Value cname(KTS_CAT(KTS_P, n)) {                                       \
    KTS_ARGV(n);                                                         \
    if constexpr (internal::kHasTypedForm<internal::BI_##cname>) {       \
      Value typed;                                                       \
      if (internal::CallTyped<internal::BI_##cname>(n, args, &typed)) {  \
        return typed;                                                    \
      }                                                                  \
    }                                                                    \
    return internal::CallBuiltin(internal::BI_##cname, n, args);         \
  }
#define KTS_DEF_1(cname, n) KTS_DEF_0(cname, n) KTS_DEF_0(cname, KTS_INC(n))
#define KTS_DEF_2(cname, n) KTS_DEF_0(cname, n) KTS_DEF_1(cname, KTS_INC(n))
#define KTS_DEF_3(cname, n) KTS_DEF_0(cname, n) KTS_DEF_2(cname, KTS_INC(n))
#define KTS_DEF_4(cname, n) KTS_DEF_0(cname, n) KTS_DEF_3(cname, KTS_INC(n))
#define KTS_DEF_5(cname, n) KTS_DEF_0(cname, n) KTS_DEF_4(cname, KTS_INC(n))
#define KTS_DEF_6(cname, n) KTS_DEF_0(cname, n) KTS_DEF_5(cname, KTS_INC(n))
#define KTS_DEF_7(cname, n) KTS_DEF_0(cname, n) KTS_DEF_6(cname, KTS_INC(n))
#define KTS_DEF_8(cname, n) KTS_DEF_0(cname, n) KTS_DEF_7(cname, KTS_INC(n))
#define KTS_DEF_9(cname, n) KTS_DEF_0(cname, n) KTS_DEF_8(cname, KTS_INC(n))
#define KTS_DEF_10(cname, n) KTS_DEF_0(cname, n) KTS_DEF_9(cname, KTS_INC(n))
#define KTS_DEF_11(cname, n) KTS_DEF_0(cname, n) KTS_DEF_10(cname, KTS_INC(n))
#define KTS_DEF_12(cname, n) KTS_DEF_0(cname, n) KTS_DEF_11(cname, KTS_INC(n))
#define KTS_DEF_13(cname, n) KTS_DEF_0(cname, n) KTS_DEF_12(cname, KTS_INC(n))
#define KTS_DEF_14(cname, n) KTS_DEF_0(cname, n) KTS_DEF_13(cname, KTS_INC(n))
#define KTS_DEF_15(cname, n) KTS_DEF_0(cname, n) KTS_DEF_14(cname, KTS_INC(n))
#define KTS_DEF_16(cname, n) KTS_DEF_0(cname, n) KTS_DEF_15(cname, KTS_INC(n))

#define KTS_BUILTIN_NAMED(cname, text, req, opt) KTS_DEF_##opt(cname, req)
#define KTS_BUILTIN(name, req, opt) KTS_BUILTIN_NAMED(name, #name, req, opt)
#define KTS_BUILTIN_FAST(name, req, opt)
#define KTS_BUILTIN_VAR_NAMED(cname, text) BuiltinVar cname(text);
#define KTS_BUILTIN_VAR(name) KTS_BUILTIN_VAR_NAMED(name, #name)
#include "game/kts/builtins.def"
#undef KTS_BUILTIN
#undef KTS_BUILTIN_FAST
#undef KTS_BUILTIN_NAMED
#undef KTS_BUILTIN_VAR
#undef KTS_BUILTIN_VAR_NAMED

// --- function values ------------------------------------------------------------------------------

// Each callable's operators for 0 to 12 arguments.
#define KTS_CALLS_0(Class, n, body)       \
  Value Class::operator()(KTS_CAT(KTS_P, n)) const { \
    KTS_ARGV(n);                          \
    const int argc_ = n;                  \
    body                                  \
  }
#define KTS_CALLS_1(Class, n, body) KTS_CALLS_0(Class, n, body) KTS_CALLS_0(Class, KTS_INC(n), body)
#define KTS_CALLS_2(Class, n, body) KTS_CALLS_0(Class, n, body) KTS_CALLS_1(Class, KTS_INC(n), body)
#define KTS_CALLS_3(Class, n, body) KTS_CALLS_0(Class, n, body) KTS_CALLS_2(Class, KTS_INC(n), body)
#define KTS_CALLS_4(Class, n, body) KTS_CALLS_0(Class, n, body) KTS_CALLS_3(Class, KTS_INC(n), body)
#define KTS_CALLS_5(Class, n, body) KTS_CALLS_0(Class, n, body) KTS_CALLS_4(Class, KTS_INC(n), body)
#define KTS_CALLS_6(Class, n, body) KTS_CALLS_0(Class, n, body) KTS_CALLS_5(Class, KTS_INC(n), body)
#define KTS_CALLS_7(Class, n, body) KTS_CALLS_0(Class, n, body) KTS_CALLS_6(Class, KTS_INC(n), body)
#define KTS_CALLS_8(Class, n, body) KTS_CALLS_0(Class, n, body) KTS_CALLS_7(Class, KTS_INC(n), body)
#define KTS_CALLS_9(Class, n, body) KTS_CALLS_0(Class, n, body) KTS_CALLS_8(Class, KTS_INC(n), body)
#define KTS_CALLS_10(Class, n, body) KTS_CALLS_0(Class, n, body) KTS_CALLS_9(Class, KTS_INC(n), body)
#define KTS_CALLS_11(Class, n, body) KTS_CALLS_0(Class, n, body) KTS_CALLS_10(Class, KTS_INC(n), body)
#define KTS_CALLS_12(Class, n, body) KTS_CALLS_0(Class, n, body) KTS_CALLS_11(Class, KTS_INC(n), body)

KTS_CALLS_12(Value, 0, return internal::CallFunctionValue(&v, argc_, args);)
KTS_CALLS_12(Elem, 0, return Place_Call(p_, argc_, args);)
KTS_CALLS_12(ValueElem, 0, Value callee(*this); return internal::CallFunctionValue(&callee.v, argc_, args);)
KTS_CALLS_12(InstVar, 0, Value callee = Get(); return internal::CallFunctionValue(&callee.v, argc_, args);)
KTS_CALLS_12(GlobalVar, 0, Value callee = Get(); return internal::CallFunctionValue(&callee.v, argc_, args);)
KTS_CALLS_12(BuiltinVar, 0, Value callee = Get(); return internal::CallFunctionValue(&callee.v, argc_, args);)

// --- scripts through their packed units ----------------------------------------------------------

namespace {
// The self and other the runner entered the unit with, for the typed call; put back on
// every way out.
struct UnitScope {
  QXObjectBase* self;
  QXObjectBase* other;
  UnitScope(QXObjectBase* s, QXObjectBase* o) : self(g_Call.self), other(g_pCurrentOther) {
    g_Call.self = s;
    g_pCurrentOther = o;
  }
  ~UnitScope() {
    g_Call.self = self;
    g_pCurrentOther = other;
  }
  UnitScope(const UnitScope&) = delete;
  UnitScope& operator=(const UnitScope&) = delete;
};

Value ArgAt(int argc, RValue** args, int i) {
  Value v;
  if (i < argc && args && args[i]) RValue_CopyInit(&v.v, args[i]);
  return v;
}

RValue* StoreResult(RValue* result, Value&& r) {
  if (!result) return result;
  RValue_FreeIfCounted(result);
  *result = r.v;
  RValue_InitUndefined(&r.v);
  return result;
}

template <class... P, size_t... I>
Value CallWith(Value (*fn)(P...), int argc, RValue** args, std::index_sequence<I...>) {
  (void)argc;
  (void)args;
  return fn(ArgAt(argc, args, (int)I)...);
}
template <class... P, size_t... I>
Value CallWith(void (*fn)(P...), int argc, RValue** args, std::index_sequence<I...>) {
  (void)argc;
  (void)args;
  fn(ArgAt(argc, args, (int)I)...);
  return Value();
}

template <class R, class... P>
RValue* RunTyped(R (*fn)(P...), QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, RValue** args) {
  UnitScope scope(self, other);
  if (result) RValue_SetUndefined(result);
  return StoreResult(result, CallWith(fn, argc, args, std::index_sequence_for<P...>{}));
}
}  // namespace

#define KTS_PACKED_DEF_(...)                                                                                 \
  RValue* RunPacked(Value (*fn)(__VA_ARGS__), QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, \
                    RValue** args) {                                                                         \
    return RunTyped(fn, self, other, result, argc, args);                                                    \
  }                                                                                                          \
  RValue* RunPacked(void (*fn)(__VA_ARGS__), QXObjectBase* self, QXObjectBase* other, RValue* result, int argc,  \
                    RValue** args) {                                                                         \
    return RunTyped(fn, self, other, result, argc, args);                                                    \
  }
#define KTS_R_ const Value&
KTS_PACKED_DEF_()
KTS_PACKED_DEF_(Value)
KTS_PACKED_DEF_(Value, Value)
KTS_PACKED_DEF_(Value, Value, Value)
KTS_PACKED_DEF_(Value, Value, Value, Value)
KTS_PACKED_DEF_(Value, Value, Value, Value, Value)
KTS_PACKED_DEF_(Value, Value, Value, Value, Value, Value)
KTS_PACKED_DEF_(Value, Value, Value, Value, Value, Value, Value)
KTS_PACKED_DEF_(Value, Value, Value, Value, Value, Value, Value, Value)
KTS_PACKED_DEF_(Value, Value, Value, Value, Value, Value, Value, Value, Value)
KTS_PACKED_DEF_(Value, Value, Value, Value, Value, Value, Value, Value, Value, Value)
KTS_PACKED_DEF_(Value, Value, Value, Value, Value, Value, Value, Value, Value, Value, Value)
KTS_PACKED_DEF_(Value, Value, Value, Value, Value, Value, Value, Value, Value, Value, Value, Value)
KTS_PACKED_DEF_(KTS_R_)
KTS_PACKED_DEF_(KTS_R_, KTS_R_)
KTS_PACKED_DEF_(KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DEF_(KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DEF_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DEF_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DEF_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DEF_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DEF_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DEF_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DEF_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DEF_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
KTS_PACKED_DEF_(KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_, KTS_R_)
#undef KTS_PACKED_DEF_
#undef KTS_R_

RValue* RunPacked(Value (*fn)(const Args&), QXObjectBase* self, QXObjectBase* other, RValue* result, int argc,
                  RValue** args) {
  UnitScope scope(self, other);
  if (result) RValue_SetUndefined(result);
  return StoreResult(result, fn(Args(argc, args)));
}

RValue* RunPacked(void (*fn)(const Args&), QXObjectBase* self, QXObjectBase* other, RValue* result, int argc,
                  RValue** args) {
  UnitScope scope(self, other);
  if (result) RValue_SetUndefined(result);
  fn(Args(argc, args));
  return result;
}

// The global-script binder: the script as a method value bound to self, under the
// script's own name.
RValue* BindScript(const ScriptDef& def, QXObjectBase* self, RValue* result) {
  if (result) RValue_SetUndefined(result);
  if (!self || def.var.id < 0) return result;
  RValueHolder method;
  Method_Create(method.get(), def.packed.script, self);
  self->SetVariable(def.var.id, ARRAY_INDEX_NO_INDEX, method.get());
  return result;
}

// --- with -------------------------------------------------------------------------------------------

void RunWith(const Value& target, WithBody body) {
  struct Restore {
    WithIterator it{};
    QXObjectBase* self = g_Call.self;
    QXObjectBase* other = g_pCurrentOther;
    bool ended = false;
    ~Restore() {
      if (!ended) WithIterator_Destroy(&it);
      g_Call.self = self;
      g_pCurrentOther = other;
    }
  } r;
  QXObjectBase* s = r.self;
  QXObjectBase* o = r.other;
  if (WithIterator_Begin(&r.it, &s, &o, &target.v) > 0) {
    do {
      g_Call.self = s;
      g_pCurrentOther = o;
      if (!body.run(body.body)) break;
    } while (WithIterator_Next(&r.it, &s));
  }
  WithIterator_End(&r.it, &s, &o);
  r.ended = true;
}

// --- method values of function values ----------------------------------------------------------------

Value method(const Value& fn) {
  Value out;
  switch (fn.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
      if (!Method_FromNumber(&out.v, g_Call.self, fn.AsInt())) {
        ReportRuntimeError("attempting to call invalid function with script index %d", fn.AsInt());
      }
      return out;
    case VALUE_OBJECT:
      if (fn.v.pObj && fn.v.pObj->m_kind == OBJECT_KIND_SCRIPTREF) {
        CScriptRef* m = static_cast<CScriptRef*>(fn.v.pObj);
        if (m->m_pCompiledFunction) {
          Method_Create(&out.v, m->m_pCompiledFunction, g_Call.self);
          return out;
        }
      }
      break;
    default:
      break;
  }
  ReportRuntimeError("argument is not a method, unable to call");
  return out;
}

}  // namespace kts
