// Variables of game code: reads and writes of self's variables, of other targets', of
// the global struct's and of the runner's built-in variables, through the runner's
// variable access, so that built-in variables reach their getters and setters and
// element writes follow its growth and copy-on-write rules.
#include "Files/Code/Array.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "game/kts/Internal.h"

namespace kts {

VarHandle::VarHandle(const char* n, Kind k) : name(n), kind(k), next(internal::HandleList()) {
  internal::HandleList() = this;
}

namespace {
constexpr int NO_INDEX = ARRAY_INDEX_NO_INDEX;

inline bool Op_Apply(Op op, RValue* cur, const RValue* x) {
  switch (op) {
    case Op::Add:
      RValue_AddAssign(cur, x);
      return true;
    case Op::Sub:
      RValue_SubAssign(cur, x);
      return true;
    case Op::Mul:
      RValue_MulAssign(cur, x);
      return true;
    case Op::Div:
      RValue_DivAssign(cur, x);
      return true;
    case Op::Mod:
      RValue_ModAssign(cur, x);
      return true;
    case Op::Or:
      RValue_OrAssign(cur, x);
      return true;
    case Op::And:
      RValue_AndAssign(cur, x);
      return true;
  }
  return false;
}

// A handle the load has not linked has no id to reach a slot with.
bool Linked(const VarHandle* var) {
  if (var->id >= 0) return true;
  ReportRuntimeError("Variable %s is used before the game is linked", var->name);
  return false;
}

// What an error names as the owner of a variable.
const char* Describe(QXObjectBase* obj, const VarHandle* var) {
  if (!obj) return "<unknown_object>";
  if (obj == g_Globals.global) return "global";
  return Instance_DescribeTarget(obj, g_pCurrentOther, TARGET_SELF, var->id);
}

// An unset value never travels on: the read that meets it raises, and when errors are
// muted it reads as undefined.
void NotSet(const char* where, const VarHandle* var, RValue* out) {
  ReportRuntimeError("Variable %s.%s not set before reading it.", where, var->name);
  RValue_SetUndefined(out);
}

void OutOfRange(const char* where, const VarHandle* var, int index) {
  ReportRuntimeError("Variable Index [%d] out of range [%d] - %s.%s(%d,%d)", g_Arrays.outOfRange.index,
                     g_Arrays.outOfRange.length, where, var->name, var->id, index);
}

inline bool IsNumber(const RValue* v) {
  const uint32_t k = RValue_Kind(v);
  return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL;
}

// A number member updated by a number where it lies, when the runner says its slot
// has nothing to resolve on the read nor to run on the write: what the general read,
// operation and write would do, without their layers. False leaves it to them.
bool UpdateInPlace(QXObjectBase* obj, int id, Op op, const RValue* rhs) {
  if (!IsNumber(rhs)) return false;
  RValue* slot = Variable_NumberSlotForUpdate(obj, id);
  if (!slot) return false;
  RValue cur;
  RValue_CopyInit(&cur, slot);
  Op_Apply(op, &cur, rhs);
  if (!IsNumber(&cur)) {
    RValue_FreeIfCounted(&cur);
    return false;
  }
  RValue_Assign(slot, &cur);
  return true;
}

// Reads a variable (or its element) of one struct or instance.
void ReadOn(QXObjectBase* obj, const VarHandle* var, int index, RValue* out) {
  g_Arrays.outOfRange.set = false;
  if (Variable_GetOnInstance(obj, var->id, index, out, false, false) && RValue_Kind(out) != VALUE_UNSET) return;
  if (g_Arrays.outOfRange.set) {
    OutOfRange(Describe(obj, var), var, index);
    RValue_SetUndefined(out);
  } else {
    NotSet(Describe(obj, var), var, out);
  }
}

void ReadGlobal(const VarHandle* var, int index, RValue* out) {
  g_Arrays.outOfRange.set = false;
  if (Variable_GetGlobal(var->id, index, out, false, false) && RValue_Kind(out) != VALUE_UNSET) return;
  if (g_Arrays.outOfRange.set) {
    OutOfRange("global", var, index);
    RValue_SetUndefined(out);
  } else {
    NotSet("global", var, out);
  }
}

bool BuiltinLinked(const VarHandle* var) {
  if (var->id >= 0 && var->id < g_Variables.builtinCount) return true;
  ReportRuntimeError("Built-in variable %s is not available in this runner", var->name);
  return false;
}

void ReadBuiltin(const VarHandle* var, int index, RValue* out) {
  if (!BuiltinLinked(var)) return;
  RValue_FreeIfCounted(out);
  if (!Variable_GetBuiltInByIndex(g_Call.self, var->id, index, out) || RValue_Kind(out) == VALUE_UNSET) {
    NotSet("builtin", var, out);
  }
}

void WriteBuiltin(const VarHandle* var, int index, const RValue* value) {
  if (!BuiltinLinked(var)) return;
  if (!g_Variables.builtins[var->id].setter) {
    ReportRuntimeError("unable to set built in variable %s\n", var->name);
    return;
  }
  Variable_SetBuiltInByIndex(g_Call.self, var->id, index, const_cast<RValue*>(value));
}

QXObjectBase* Self(const VarHandle* var) {
  if (g_Call.self) return g_Call.self;
  ReportRuntimeError("Variable %s is used with no self", var->name);
  return nullptr;
}

// The one object a target names for a read, or null: then *number holds the target
// number for the runner's own read (which answers no one, objects without instances
// and bad targets by its rules).
QXObjectBase* ReadTarget(const RValue* target, bool* numbered, int* number) {
  *numbered = false;
  if (RValue_Kind(target) == VALUE_OBJECT) return target->pObj;
  const int n = RValue_ToInt32(target);
  if (n == TARGET_SELF) return g_Call.self;
  if (n == TARGET_OTHER) return g_pCurrentOther;
  *numbered = true;
  *number = n;
  return Variable_FindReadTarget(n);
}

// The one object a nested element write goes into: self, other, a struct or instance
// value, or the instance an object index or id addresses (an error when none).
QXObjectBase* WriteTarget(const RValue* target) {
  if (!target) return g_Call.self;
  if (RValue_Kind(target) == VALUE_OBJECT) return target->pObj;
  const int n = RValue_ToInt32(target);
  if (n == TARGET_SELF) return g_Call.self;
  if (n == TARGET_OTHER) return g_pCurrentOther;
  return Instance_FindByObjectOrId(n);
}

// The first index of a place, or none.
inline int FirstIndex(const Place& p) { return p.n > 0 ? p.index[0] : NO_INDEX; }

void ReadFirstLevel(const Place& p, RValue* out) {
  const VarHandle* var = p.var;
  const int index = FirstIndex(p);
  switch (var->kind) {
    case VarHandle::INSTANCE: {
      if (!p.target) {
        if (QXObjectBase* self = Self(var)) ReadOn(self, var, index, out);
        return;
      }
      bool numbered;
      int number = 0;
      QXObjectBase* obj = ReadTarget(p.target, &numbered, &number);
      if (obj) {
        ReadOn(obj, var, index, out);
      } else if (numbered) {
        Variable_GetOnInstanceId(number, var->id, index, out, false, false);
        if (RValue_Kind(out) == VALUE_UNSET) RValue_SetUndefined(out);
      }
      return;
    }
    case VarHandle::GLOBAL:
      ReadGlobal(var, index, out);
      return;
    case VarHandle::BUILTIN:
      ReadBuiltin(var, index, out);
      return;
  }
}

void WriteFirstLevel(const Place& p, const RValue* value) {
  const VarHandle* var = p.var;
  const int index = FirstIndex(p);
  RValue* v = const_cast<RValue*>(value);
  switch (var->kind) {
    case VarHandle::INSTANCE: {
      if (!p.target) {
        if (QXObjectBase* self = Self(var)) self->SetVariable(var->id, index, v);
        return;
      }
      if (RValue_Kind(p.target) != VALUE_OBJECT) {
        const int n = RValue_ToInt32(p.target);
        if (n == TARGET_SELF || n == TARGET_OTHER) {
          QXObjectBase* obj = n == TARGET_SELF ? g_Call.self : g_pCurrentOther;
          if (obj) obj->SetVariable(var->id, index, v);
          return;
        }
      }
      Variable_SetOnTargetChecked(p.target, var->id, index, v);
      return;
    }
    case VarHandle::GLOBAL:
      Variable_SetGlobalByIndex(var->id, index, v);
      return;
    case VarHandle::BUILTIN:
      WriteBuiltin(var, index, value);
      return;
  }
}

// a[i][j]...[k] = value: the first level through the runner's prepared read (growing
// and cloning for the writer), the middle levels element by element, the last by the
// element write; every level that holds no array gets one.
void WriteNested(const Place& p, const RValue* value) {
  const VarHandle* var = p.var;
  RValueHolder ref;
  g_Arrays.outOfRange.set = false;
  bool ok = false;
  const char* where = "global";
  if (var->kind == VarHandle::INSTANCE) {
    QXObjectBase* obj = WriteTarget(p.target);
    if (!obj) return;
    if (obj->m_kind == OBJECT_KIND_INSTANCE && var->id < g_Variables.instanceBuiltinCount) {
      ReportRuntimeError("trying to index a variable which is not an array");
      return;
    }
    where = Describe(obj, var);
    ok = Variable_GetOnInstance(obj, var->id, p.index[0], ref.get(), true, true);
  } else if (var->kind == VarHandle::GLOBAL) {
    ok = Variable_GetGlobal(var->id, p.index[0], ref.get(), true, true);
  } else {
    ReportRuntimeError("trying to index a variable which is not an array");
    return;
  }
  if (!ok || RValue_Kind(ref.get()) != VALUE_PTR) {
    if (g_Arrays.outOfRange.set) OutOfRange(where, var, p.index[0]);
    return;
  }
  RValue* cur = static_cast<RValue*>(ref->ptr);
  RValue_InitUndefined(ref.get());  // a reference, not a count
  for (int k = 1; k < p.n - 1; ++k) {
    cur = RefArray_ElementForWrite(cur, p.index[k]);
    if (!cur) {
      ReportRuntimeError("Variable Index [%d] out of range - %s.%s", p.index[k], where, var->name);
      return;
    }
  }
  RefArray_SetElement(cur, value, g_Call.self, p.index[p.n - 1]);
  if (g_Arrays.outOfRange.set) OutOfRange(where, var, p.index[p.n - 1]);
}
}  // namespace

// --- places -------------------------------------------------------------------------------------

Value Place_Read(const Place& p) {
  Value out;
  if (!Linked(p.var)) return out;
  ReadFirstLevel(p, &out.v);
  for (int k = 1; k < p.n; ++k) out = static_cast<const Value&>(out)[p.index[k]];
  return out;
}

void Place_WriteSelfElement(const VarHandle* var, int32_t index, const RValue* value) {
  QXObjectBase* self = g_Call.self;
  if (var->kind == VarHandle::INSTANCE && var->id >= 0 && self) {
    self->SetVariable(var->id, index, const_cast<RValue*>(value));
    return;
  }
  Place_Write(Place{var, nullptr, 1, {index, 0, 0, 0}}, value);
}

void Place_Write(const Place& p, const RValue* value) {
  if (!Linked(p.var)) return;
  if (p.n <= 1) {
    WriteFirstLevel(p, value);
  } else {
    WriteNested(p, value);
  }
}

void Place_Apply(const Place& p, Op op, const RValue* rhs) {
  if (p.n == 0 && p.var->kind == VarHandle::INSTANCE && p.var->id >= 0 && p.target &&
      RValue_Kind(p.target) == VALUE_OBJECT && UpdateInPlace(p.target->pObj, p.var->id, op, rhs)) {
    return;
  }
  Value cur = Place_Read(p);
  Op_Apply(op, &cur.v, rhs);
  Place_Write(p, &cur.v);
}

Value Place_Call(const Place& p, int argc, const RValue* const* args) {
  Value callee = Place_Read(p);
  return internal::CallFunctionValue(&callee.v, argc, args);
}

int32_t Index_Of(const VarHandle& index) {
  const Place p{&index, nullptr, 0, {0, 0, 0, 0}};
  return Index_Of(Place_Read(p));
}

Elem::Elem(const Place& parent, int32_t index) : p_(parent) {
  if (p_.n >= Place::kMaxIndices) {
    ReportRuntimeError("Variable %s: arrays of game code nest at most %d levels", p_.var->name, Place::kMaxIndices);
    return;
  }
  p_.index[p_.n++] = index;
}

// --- handles: the plain variable, no index --------------------------------------------------------
// The common case of each is one call into the runner and a kind test; whatever goes
// wrong takes the cold path, which raises the error that names the variable.

namespace {
[[gnu::noinline, gnu::cold]] void SelfReadFailed(const VarHandle* var, RValue* out) {
  if (!Linked(var)) return;
  QXObjectBase* obj = Self(var);
  NotSet(obj ? Describe(obj, var) : "<unknown_object>", var, out);
}

}  // namespace

namespace {
// Self's variable: an instance's built-in straight to its getter, anything else through
// the runner's read (slots, prototypes, properties).
inline bool ReadSelf(QXObjectBase* self, int id, RValue* out) {
  if (self->m_kind == OBJECT_KIND_INSTANCE) {
    if (id < g_Variables.instanceBuiltinCount) {
      TGetVarRoutine getter = g_Variables.builtins[id].getter;
      return getter && getter(self, NO_INDEX, out);
    }
    // A number in a slot the instance read lately: nothing to resolve (no prototype,
    // property or array), the runner's read would copy it as it is.
    if (const RValue* slot = static_cast<CInstance*>(self)->m_slotCache.Find(id)) {
      const uint32_t k = RValue_Kind(slot);
      if (k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL) {
        RValue_Assign(out, slot);
        return true;
      }
    }
  }
  return Variable_GetOnInstance(self, id, NO_INDEX, out, false, false);
}
}  // namespace

Value InstVar::Get() const {
  Value out;
  QXObjectBase* self = g_Call.self;
  if (id < 0 || !self || !ReadSelf(self, id, &out.v) || RValue_Kind(&out.v) == VALUE_UNSET) {
    SelfReadFailed(this, &out.v);
  }
  return out;
}

void InstVar::Set(const Value& x) const {
  QXObjectBase* self = g_Call.self;
  if (id >= 0 && self) {
    self->SetVariable(id, NO_INDEX, const_cast<RValue*>(&x.v));
  } else if (Linked(this)) {
    Self(this);
  }
}

const InstVar& InstVar::Apply(Op op, const Value& x) const {
  QXObjectBase* self = g_Call.self;
  if (id >= 0 && self && UpdateInPlace(self, id, op, &x.v)) return *this;
  Value cur;
  if (id < 0 || !self || !ReadSelf(self, id, &cur.v) || RValue_Kind(&cur.v) == VALUE_UNSET) {
    SelfReadFailed(this, &cur.v);
    return *this;
  }
  Op_Apply(op, &cur.v, &x.v);
  self->SetVariable(id, NO_INDEX, &cur.v);
  return *this;
}

Value GlobalVar::Get() const {
  Value out;
  if (Linked(this)) ReadGlobal(this, NO_INDEX, &out.v);
  return out;
}

void GlobalVar::Set(const Value& x) const {
  if (Linked(this)) Variable_SetGlobalByIndex(id, NO_INDEX, const_cast<RValue*>(&x.v));
}

const GlobalVar& GlobalVar::Apply(Op op, const Value& x) const {
  Value cur = Get();
  Op_Apply(op, &cur.v, &x.v);
  Set(cur);
  return *this;
}

bool BuiltinVar_Read(int32_t id, RValue* out) {
  if ((uint32_t)id >= (uint32_t)g_Variables.builtinCount) return false;
  TGetVarRoutine getter = g_Variables.builtins[id].getter;
  return getter && getter(g_Call.self, NO_INDEX, out);
}

void BuiltinVar_ReadFailed(const VarHandle* var, RValue* out) {
  if (BuiltinLinked(var)) NotSet("builtin", var, out);
}

void BuiltinVar::Set(const Value& x) const { WriteBuiltin(this, NO_INDEX, &x.v); }

const BuiltinVar& BuiltinVar::Apply(Op op, const Value& x) const {
  Value cur = Get();
  Op_Apply(op, &cur.v, &x.v);
  Set(cur);
  return *this;
}

// --- elements of local values ----------------------------------------------------------------------

ValueElem::ValueElem(const ValueElem& parent, int32_t index) : holder_(parent.holder_), n_(parent.n_) {
  for (int k = 0; k < n_; ++k) index_[k] = parent.index_[k];
  if (n_ >= Place::kMaxIndices) {
    ReportRuntimeError("arrays of game code nest at most %d levels", Place::kMaxIndices);
    return;
  }
  index_[n_++] = index;
}

ValueElem::operator Value() const {
  Value out = (*static_cast<const Value*>(holder_))[index_[0]];
  for (int k = 1; k < n_; ++k) out = static_cast<const Value&>(out)[index_[k]];
  return out;
}

const ValueElem& ValueElem::operator=(const Value& x) const {
  RValue* cur = &holder_->v;
  for (int k = 0; k < n_ - 1; ++k) {
    cur = RefArray_ElementForWrite(cur, index_[k]);
    if (!cur) {
      ReportRuntimeError("index out of bounds request %d", index_[k]);
      return *this;
    }
  }
  g_Arrays.outOfRange.set = false;
  RefArray_SetElement(cur, &x.v, g_Call.self, index_[n_ - 1]);
  if (g_Arrays.outOfRange.set) {
    ReportRuntimeError("index out of bounds request %d maximum size is %d", g_Arrays.outOfRange.index,
                       g_Arrays.outOfRange.length);
  }
  return *this;
}

const ValueElem& ValueElem::Apply(Op op, const Value& x) const {
  Value cur(*this);
  cur.Apply(op, x);
  return *this = cur;
}

}  // namespace kts
