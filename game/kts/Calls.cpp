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
#include "game/kts/Internal.h"

namespace kts {
namespace internal {

namespace {
constexpr int kMaxArgs = 32;

// The arguments given, as the pointer list the runner's calls take.
int Gather(const In* const* args, RValue** out) {
  int n = 0;
  for (; n < kMaxArgs && args[n] && args[n]->Get(); ++n) out[n] = const_cast<RValue*>(args[n]->Get());
  return n;
}
}  // namespace

Value CallBuiltin(int slot, const In* const* args) {
  RValue* argv[kMaxArgs];
  const int n = Gather(args, argv);
  const BuiltinSlot& s = g_Builtins[slot];
  QXObjectBase* self = g_pCurrentSelf;
  QXObjectBase* other = g_pCurrentOther;
  Value result;
  if (s.index >= 0 && s.index < g_BuiltinFunctionCount) {
    Builtin_CallByIndex(self, other, &result.v, n, s.index, argv);
  } else if (s.standIn) {
    // Stand-ins borrow their arguments like built-ins do: byte copies, no counts.
    RValue copies[kMaxArgs];
    for (int i = 0; i < n; ++i) std::memcpy(&copies[i], argv[i], sizeof(RValue));
    s.standIn(result.v, self, other, n, copies);
  } else if (s.index >= FUNCTION_INDEX_EXTENSION_BASE) {
    Extension_CallByIndex(self, other, &result.v, n, s.index, argv);
  } else if (s.index >= FUNCTION_INDEX_SCRIPT_BASE) {
    // A script of the data file named like the built-in takes its place.
    Value number((double)s.index);
    Method_Call(self, other, &result.v, n, &number.v, argv);
  } else {
    ReportRuntimeError("Built-in function %s is not available in this runner", s.name);
  }
  return result;
}

Value CallFunctionValue(const RValue* callee, const In* const* args) {
  RValue* argv[kMaxArgs];
  const int n = Gather(args, argv);
  Value result;
  Method_Call(g_pCurrentSelf, g_pCurrentOther, &result.v, n, callee, argv);
  return result;
}

}  // namespace internal

// --- built-ins --------------------------------------------------------------------------------------

#define KTS_PARAMS_OPT_0
#define KTS_PARAMS_OPT_1 KTS_PARAMS_OPT_0 In b0,
#define KTS_PARAMS_OPT_2 KTS_PARAMS_OPT_1 In b1,
#define KTS_PARAMS_OPT_3 KTS_PARAMS_OPT_2 In b2,
#define KTS_PARAMS_OPT_4 KTS_PARAMS_OPT_3 In b3,
#define KTS_PARAMS_OPT_5 KTS_PARAMS_OPT_4 In b4,
#define KTS_PARAMS_OPT_6 KTS_PARAMS_OPT_5 In b5,
#define KTS_PARAMS_OPT_7 KTS_PARAMS_OPT_6 In b6,
#define KTS_PARAMS_OPT_8 KTS_PARAMS_OPT_7 In b7,
#define KTS_PARAMS_OPT_9 KTS_PARAMS_OPT_8 In b8,
#define KTS_PARAMS_OPT_10 KTS_PARAMS_OPT_9 In b9,
#define KTS_PARAMS_OPT_11 KTS_PARAMS_OPT_10 In b10,
#define KTS_PARAMS_OPT_12 KTS_PARAMS_OPT_11 In b11,
#define KTS_PARAMS_OPT_13 KTS_PARAMS_OPT_12 In b12,
#define KTS_PARAMS_OPT_14 KTS_PARAMS_OPT_13 In b13,
#define KTS_PARAMS_OPT_15 KTS_PARAMS_OPT_14 In b14,
#define KTS_PARAMS_OPT_16 KTS_PARAMS_OPT_15 In b15,
#define KTS_ARGS_REQ_0
#define KTS_ARGS_REQ_1 &a0,
#define KTS_ARGS_REQ_2 KTS_ARGS_REQ_1 &a1,
#define KTS_ARGS_REQ_3 KTS_ARGS_REQ_2 &a2,
#define KTS_ARGS_REQ_4 KTS_ARGS_REQ_3 &a3,
#define KTS_ARGS_REQ_5 KTS_ARGS_REQ_4 &a4,
#define KTS_ARGS_REQ_6 KTS_ARGS_REQ_5 &a5,
#define KTS_ARGS_REQ_7 KTS_ARGS_REQ_6 &a6,
#define KTS_ARGS_REQ_8 KTS_ARGS_REQ_7 &a7,
#define KTS_ARGS_REQ_9 KTS_ARGS_REQ_8 &a8,
#define KTS_ARGS_REQ_10 KTS_ARGS_REQ_9 &a9,
#define KTS_ARGS_REQ_11 KTS_ARGS_REQ_10 &a10,
#define KTS_ARGS_REQ_12 KTS_ARGS_REQ_11 &a11,
#define KTS_ARGS_OPT_0
#define KTS_ARGS_OPT_1 &b0,
#define KTS_ARGS_OPT_2 KTS_ARGS_OPT_1 &b1,
#define KTS_ARGS_OPT_3 KTS_ARGS_OPT_2 &b2,
#define KTS_ARGS_OPT_4 KTS_ARGS_OPT_3 &b3,
#define KTS_ARGS_OPT_5 KTS_ARGS_OPT_4 &b4,
#define KTS_ARGS_OPT_6 KTS_ARGS_OPT_5 &b5,
#define KTS_ARGS_OPT_7 KTS_ARGS_OPT_6 &b6,
#define KTS_ARGS_OPT_8 KTS_ARGS_OPT_7 &b7,
#define KTS_ARGS_OPT_9 KTS_ARGS_OPT_8 &b8,
#define KTS_ARGS_OPT_10 KTS_ARGS_OPT_9 &b9,
#define KTS_ARGS_OPT_11 KTS_ARGS_OPT_10 &b10,
#define KTS_ARGS_OPT_12 KTS_ARGS_OPT_11 &b11,
#define KTS_ARGS_OPT_13 KTS_ARGS_OPT_12 &b12,
#define KTS_ARGS_OPT_14 KTS_ARGS_OPT_13 &b13,
#define KTS_ARGS_OPT_15 KTS_ARGS_OPT_14 &b14,
#define KTS_ARGS_OPT_16 KTS_ARGS_OPT_15 &b15,

#define KTS_BUILTIN_NAMED(cname, text, req, opt)                                     \
  Value cname(KTS_REQ_##req KTS_PARAMS_OPT_##opt End) {                              \
    const In* args[] = {KTS_ARGS_REQ_##req KTS_ARGS_OPT_##opt nullptr};              \
    return internal::CallBuiltin(internal::BI_##cname, args);                        \
  }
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

#define KTS_CALL_ARGS_ &a0, &a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9, &a10, &a11, &a12, &a13, &a14, &a15, nullptr
#define KTS_CALL_PARAMS_                                                                                      \
  In a0, In a1, In a2, In a3, In a4, In a5, In a6, In a7, In a8, In a9, In a10, In a11, In a12, In a13, In a14, \
      In a15, End

Value Value::operator()(KTS_CALL_PARAMS_) const {
  const In* args[] = {KTS_CALL_ARGS_};
  return internal::CallFunctionValue(&v, args);
}
Value Elem::operator()(KTS_CALL_PARAMS_) const {
  const In* args[] = {KTS_CALL_ARGS_};
  return Place_Call(p_, args);
}
Value ValueElem::operator()(KTS_CALL_PARAMS_) const {
  const In* args[] = {KTS_CALL_ARGS_};
  Value callee(*this);
  return internal::CallFunctionValue(&callee.v, args);
}
Value InstVar::operator()(KTS_CALL_PARAMS_) const {
  const In* args[] = {KTS_CALL_ARGS_};
  Value callee = Get();
  return internal::CallFunctionValue(&callee.v, args);
}
Value GlobalVar::operator()(KTS_CALL_PARAMS_) const {
  const In* args[] = {KTS_CALL_ARGS_};
  Value callee = Get();
  return internal::CallFunctionValue(&callee.v, args);
}
Value BuiltinVar::operator()(KTS_CALL_PARAMS_) const {
  const In* args[] = {KTS_CALL_ARGS_};
  Value callee = Get();
  return internal::CallFunctionValue(&callee.v, args);
}

// --- scripts through their packed units ----------------------------------------------------------

namespace {
// The self and other the runner entered the unit with, for the typed call; put back on
// every way out.
struct UnitScope {
  QXObjectBase* self;
  QXObjectBase* other;
  UnitScope(QXObjectBase* s, QXObjectBase* o) : self(g_pCurrentSelf), other(g_pCurrentOther) {
    g_pCurrentSelf = s;
    g_pCurrentOther = o;
  }
  ~UnitScope() {
    g_pCurrentSelf = self;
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
#undef KTS_PACKED_DEF_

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
    QXObjectBase* self = g_pCurrentSelf;
    QXObjectBase* other = g_pCurrentOther;
    bool ended = false;
    ~Restore() {
      if (!ended) WithIterator_Destroy(&it);
      g_pCurrentSelf = self;
      g_pCurrentOther = other;
    }
  } r;
  QXObjectBase* s = r.self;
  QXObjectBase* o = r.other;
  if (WithIterator_Begin(&r.it, &s, &o, &target.v) > 0) {
    do {
      g_pCurrentSelf = s;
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
      if (!Method_FromNumber(&out.v, g_pCurrentSelf, fn.AsInt())) {
        ReportRuntimeError("attempting to call invalid function with script index %d", fn.AsInt());
      }
      return out;
    case VALUE_OBJECT:
      if (fn.v.pObj && fn.v.pObj->m_kind == OBJECT_KIND_SCRIPTREF) {
        CScriptRef* m = static_cast<CScriptRef*>(fn.v.pObj);
        if (m->m_pCompiledFunction) {
          Method_Create(&out.v, m->m_pCompiledFunction, g_pCurrentSelf);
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
