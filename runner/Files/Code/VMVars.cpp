// The interpreter's variable pushes and pops, popz and the array subcodes of break.
#include <cstdio>
#include <string>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/LanguageValue.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/VMInternal.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"

namespace vm {
namespace {

constexpr uint32_t REF_PREPARE = 1u << 28;
constexpr uint32_t REF_IMMEDIATE = 1u << 29;
constexpr uint32_t REF_INSTANCE = 1u << 30;
constexpr uint32_t REF_NO_INDEX = 1u << 31;

const char* NameOf(int id) {
  const char* n = Variable_GetName(nullptr, id);
  return n ? n : "<unknown>";
}

int ArgumentRelativeId() {
  int i = Variable_FindBuiltInIndex("argument_relative");
  return i < 0 ? 0x3FFFFFFF : i;
}

struct Operands {
  int id = -1;
  bool prepare = false;
  bool grow = false;
  int index = ARRAY_INDEX_NO_INDEX;
  int target = 0;
  RValue targetValue;  // -9: the object; -10: the container
  RValue keyValue;     // -10: the key
  bool hasTargetValue = false;
  bool hasKey = false;
};

// Takes the index, the target and the target values off the stack.
uint8_t* TakeOperands(VMExec* e, uint8_t* sp, uint32_t word, const uint8_t* operand, Operands* o) {
  uint32_t ref = 0;
  const bool hasOperand = (word & 0x40000000u) != 0;
  if (hasOperand) {
    ref = (uint32_t)LoadI32(operand);
    o->id = (int)(ref & 0x7FFFFFF);
    o->prepare = (ref & REF_PREPARE) != 0;
    o->grow = (ref & REF_NO_INDEX) && (ref & REF_PREPARE);
    if (!(ref & REF_NO_INDEX) || o->grow) {
      Need(e, sp, 4);
      o->index = LoadI32(sp);
      sp += 4;
    }
    if (ref & REF_IMMEDIATE) {
      o->target = Imm16(word);
    } else {
      Need(e, sp, 4);
      o->target = LoadI32(sp);
      sp += 4;
    }
    if (ref & REF_INSTANCE) o->target += 100000;
  } else {
    o->target = Imm16(word);
  }
  if (o->target == -9 || o->target == -10) {
    Need(e, sp, 16);
    TakeValue(e, sp, &o->targetValue);
    o->hasTargetValue = true;
    sp += 16;
  }
  if (o->target == -10) {
    Need(e, sp, 16);
    TakeValue(e, sp, &o->keyValue);
    o->hasKey = true;
    sp += 16;
  }
  return sp;
}

struct OperandsScope {
  Operands* o;
  ~OperandsScope() {
    if (o->hasTargetValue) RValue_FreeIfCounted(&o->targetValue);
    if (o->hasKey) RValue_FreeIfCounted(&o->keyValue);
  }
};

bool IsNumberLike(uint32_t k) {
  return k == VALUE_REAL || k == VALUE_STRING || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL ||
         k == VALUE_REF;
}

RValue* ArgumentSlot(VMExec* e, int n) {
  if (n < 0 || n >= g_Call.argumentCount || !g_Call.arguments) return nullptr;
  (void)e;
  return &g_Call.arguments[n];
}

// The object a value target names for a read or write; null when none (after the
// error, unless bad references are ignored).
QXObjectBase* ObjectOfValue(VMExec* e, const RValue* v, const Operands& o, bool write) {
  uint32_t k = RValue_Kind(v);
  if (k == VALUE_OBJECT || k == VALUE_PTR) {
    if (k == VALUE_PTR) {
      // Only objects this runtime stored may be followed: a pointer value is taken
      // as an object only when it is a slot reference to an object value.
      RValue* slot = RValue_SlotReferenced(v);
      if (slot && RValue_Kind(slot) == VALUE_OBJECT) return slot->pObj;
      return nullptr;
    }
    return v->pObj;
  }
  if (IsNumberLike(k)) {
    int32_t t = RValue_ToInt32(v);
    QXObjectBase* found = Instance_FirstForTarget(e->self, e->other, t);
    if (!found && !write) Runtime("Unable to find instance for object index %d", t);
    return found;
  }
  if (g_VMSwitches.badRefsIgnored) return nullptr;
  if (k == VALUE_UNSET) {
    char text[512];
    std::snprintf(text, sizeof(text), "Variable %s.%s(%d, %d) cannot be resolved.", "<unknown_object>", NameOf(o.id), o.id, o.index);
    ReferenceError(text);
  }
  Runtime("Variable %s.%s(%d, %d) cannot be resolved.", "<unknown_object>", NameOf(o.id), o.id, o.index);
}

bool ReadLocal(VMExec* e, const Operands& o, RValue* out, bool prepare) {
  QXObjectBase* locals = e->locals;
  if (!locals) return false;
  RValue* slot = locals->GetOrCreateSlot(o.id);
  if (!slot) return false;
  if (prepare && RValue_Kind(slot) != VALUE_ARRAY) {
    RValue_SetArray(slot, RefArray_New());
    if (slot->pArray) GC_WriteBarrier(locals, slot->pArray);
  }
  QXObjectBase* savedOwner = g_VariableAccess.owner;
  g_VariableAccess.owner = locals;
  bool ok = RValue_GetProperty(out, slot, locals, o.index, prepare, o.grow);
  g_VariableAccess.owner = savedOwner;
  return ok;
}
}  // namespace

uint8_t* Push(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e) {
  const uint32_t t = Type1(word);
  if (t != VMT_VAR) {
    // A constant's bytes follow the word only when the word says so; without them the
    // "operand" is the next instruction, or lies past the end of the unit.
    const bool readsOperand = t == VMT_DOUBLE || t == VMT_LONG || t == VMT_FLOAT || t == VMT_INT ||
                              t == VMT_BOOL || t == VMT_STRING;
    if (readsOperand && !(word & 0x40000000u)) {
      Fail("Push :: Execution Error - no operand for type %d", (int)t);
    }
    switch (t) {
      case VMT_DOUBLE: case VMT_LONG: return PushData(e, sp, operand, 8);
      case VMT_FLOAT: case VMT_INT: case VMT_BOOL: return PushData(e, sp, operand, 4);
      case VMT_STRING: {
        const char* text = StringConstant(LoadI32(operand));
        return PushString(e, sp, text ? NewString(text, (int)std::strlen(text)) : nullptr);
      }
      case VMT_DSTRING: return PushString(e, sp, nullptr);
      case VMT_IMM: return PushI32(e, sp, Imm16(word));
      default: Fail("Push :: Execution Error - unknown type %d", (int)t);
    }
  }
  GCRoots_Push(nullptr);
  struct PopRoot {
    ~PopRoot() { GCRoots_Pop(1); }
  } popRoot;
  Operands o;
  OperandsScope scope{&o};
  sp = TakeOperands(e, sp, word, operand, &o);
  RValue result;
  RValue_InitUnset(&result);
  g_VariableAccess.noInstance = false;
  g_Arrays.outOfRange.set = false;
  bool ok = false;
  const int target = o.target;
  switch (target) {
    case -1: case -2:
      ok = Variable_GetOnInstance(target == -1 ? e->self : e->other, o.id, o.index, &result, o.prepare, o.grow);
      break;
    case -5: ok = Variable_GetGlobal(o.id, o.index, &result, o.prepare, o.grow); break;
    case -6:
      if (Variable_IsGlobalMarked(o.id)) {
        ok = Variable_GetGlobal(o.id, o.index, &result, o.prepare, o.grow);
      } else if (o.id >= 10000 || o.id < ArgumentRelativeId()) {
        ok = Variable_GetOnInstance(e->self, o.id, o.index, &result, o.prepare, o.grow);
      } else {
        ok = Variable_GetBuiltInByIndex(e->self, o.id, o.index, &result);
      }
      break;
    case -7: ok = ReadLocal(e, o, &result, o.prepare); break;
    case -8:
      if (o.id >= 100000 && e->locals) {
        RValue* slot = e->locals->FindSlot(o.id);
        if (slot && RValue_Kind(slot) != VALUE_UNSET) ok = ReadLocal(e, o, &result, false);
      }
      if (!ok || RValue_Kind(&result) == VALUE_UNSET) {
        RValue_FreeIfCounted(&result);
        RValue_InitUnset(&result);
        ok = Variable_GetOnInstance(e->self, o.id, o.index, &result, o.prepare, o.grow);
      }
      break;
    case -4: g_VariableAccess.noInstance = true; break;
    case -9: {
      QXObjectBase* obj = ObjectOfValue(e, &o.targetValue, o, false);
      if (!obj) {
        RValue_InitUndefined(&result);
        ok = true;
        break;
      }
      ok = Variable_GetOnInstance(obj, o.id, o.index, &result, o.prepare, o.grow);
      break;
    }
    case -10: {
      RValue* c = &o.targetValue;
      uint32_t k = RValue_Kind(c);
      if (k == VALUE_ARRAY) {
        ok = RValue_GetProperty(&result, c, nullptr, RValue_ToInt32(&o.keyValue), false, false);
      } else if (k == VALUE_OBJECT && c->pObj) {
        if (c->pObj->m_pClassName && std::strcmp(c->pObj->m_pClassName, "Array") == 0) {
          ok = Object_GetMemberOrElement(c, &o.keyValue, &result);
        } else {
          RValueHolder name;
          if (F_JS_ToString(name.get(), &o.keyValue) != JS_OK) {
            ThrowIfPending();
            Runtime("could not convert array-style access key to a string");
          }
          Object_GetThroughPrototypes(c->pObj, &result, RefString_Text(name->pRefString));
          if (RValue_Kind(&result) == VALUE_UNSET) RValue_InitUndefined(&result);
          ok = true;
        }
      } else if (k == VALUE_UNDEFINED || k == VALUE_UNSET) {
        if (g_VMSwitches.badRefsIgnored) {
          RValue_InitUndefined(&result);
          ok = true;
          break;
        }
        char text[512];
        std::snprintf(text, sizeof(text), "Variable %s.%s(%d, %d) cannot be resolved.", "<unknown_object>", NameOf(o.id), o.id, o.index);
        if (k == VALUE_UNSET) ReferenceError(text);
        Runtime("%s", text);
      } else {
        QXObjectBase* obj = ObjectOfValue(e, c, o, false);
        if (obj) ok = Variable_GetOnInstance(obj, o.id, o.index, &result, false, false);
      }
      break;
    }
    case -13: {
      RValue* slot = ArgumentSlot(e, o.id & 0xFF);
      if (((o.id >> 8) & 0xFF) == 0 && slot) {
        RValue_CopyInit(&result, slot);
        ok = true;
      }
      break;
    }
    case -14: ok = true; break;
    case -15: {
      const int rel = ArgumentRelativeId();
      int n = -1, index = o.index;
      if (o.id == rel + 1) {
        n = o.index;
        index = ARRAY_INDEX_NO_INDEX;
      } else if (o.id >= rel + 2) {
        n = o.id - rel - 2;
      } else {
        break;
      }
      RValue* slot = ArgumentSlot(e, n);
      if (!slot) {
        RValue_InitUndefined(&result);
        ok = true;
      } else {
        ok = RValue_GetProperty(&result, slot, nullptr, index, o.prepare, o.grow);
      }
      break;
    }
    case -16: {
      QXObjectBase* st = e->code ? e->code->GetStaticStruct() : nullptr;
      if (st) ok = Variable_GetOnInstance(st, o.id, o.index, &result, o.prepare, o.grow);
      break;
    }
    default:
      ok = Variable_GetOnTargetId(target, o.id, o.index, &result, o.prepare, o.grow);
      if (!ok && g_VariableAccess.noInstance && !g_Arrays.outOfRange.set) {
        const char* objName = g_ErrorContextLookups.objectName ? g_ErrorContextLookups.objectName(target) : "<undefined>";
        Fail("Unable to find any instance for object index '%d' name '%s'", target, objName);
      }
      break;
  }
  if (ok && RValue_Kind(&result) == VALUE_UNSET) {
    Fail("Variable %s.%s(%d, %d) not set before reading it.", Instance_DescribeTarget(e->self, e->other, target, o.id),
         NameOf(o.id), o.id, o.index);
  }
  if (!ok) {
    RValue_FreeIfCounted(&result);
    if (g_Arrays.outOfRange.set) {
      Fail("Push :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)", g_Arrays.outOfRange.index,
           g_Arrays.outOfRange.length, target, NameOf(o.id), o.id, o.index);
    }
    if (g_VariableAccess.noInstance) {
      const char* objName = g_ErrorContextLookups.objectName ? g_ErrorContextLookups.objectName(target) : "<undefined>";
      Fail("Unable to find any instance for object index '%d' name '%s'", target, objName);
    }
    if (target == -7 || target == -13 || target == -15) {
      Fail("Variable %s.%s(%d, %d) not set before reading it.", Instance_DescribeTarget(e->self, e->other, target, o.id),
           NameOf(o.id), o.id, o.index);
    }
    Fail("Push :: Execution Error - Variable Get %d.%s(%d, %d)", target == -1 ? Instance_IdOf(e->self) : target,
         NameOf(o.id), o.id, o.index);
  }
  return PushValue(e, sp, &result);
}

uint8_t* PushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e) {
  if (!(word & 0x40000000u)) Fail("push.l :: Execution Error - no variable");
  const int id = LoadI32(operand) & 0x7FFFFFF;
  RValue* slot = LocalSlot(e, operand, id, false);
  if (!slot || RValue_Kind(slot) == VALUE_UNSET) Fail("local variable %s(%d) not set before reading it.", NameOf(id), id);
  if (!RValue_IsCounted(*slot)) return PushValue(e, sp, slot);
  RValue copy;
  RValue_CopyInit(&copy, slot);
  return PushValue(e, sp, &copy);
}

uint8_t* PushGlobal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e) {
  if (!(word & 0x40000000u)) Fail("push.g :: Execution Error - no variable");
  const int id = LoadI32(operand) & 0x7FFFFFF;
  QXObjectBase* global = g_Globals.global;
  RValue* slot = global ? global->FindSlot(id) : nullptr;
  if (!slot || RValue_Kind(slot) == VALUE_UNSET) {
    Fail("global variable name '%s' index (%d) not set before reading it.", NameOf(id), id);
  }
  RValue copy;
  RValue_CopyInit(&copy, slot);
  return PushValue(e, sp, &copy);
}

uint8_t* DoPushBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e) {
  if (!(word & 0x40000000u)) Fail("DoPushBuiltin :: no variable");
  const int index = LoadI32(operand) & 0x7FFFFFF;
  if (index >= g_Variables.builtinCount) {
    Fail("DoPushBuiltin :: variable index is out of range %d max is %d", index, g_Variables.builtinCount);
  }
  RValue v;
  RValue_InitReal(&v, 0.0);
  Variable_GetBuiltInByIndex(nullptr, index, ARRAY_INDEX_NO_INDEX, &v);
  return PushValue(e, sp, &v);
}

uint8_t* PushImmediate(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e) { return PushI32(e, sp, Imm16(word)); }

namespace {
// The move form of pop: moves the top slot of type 2 down the stack.
uint8_t* PopMove(uint32_t word, uint8_t* sp, VMExec* e) {
  const int w = SlotWidth(Type2(word));
  const int n = (int8_t)(word & 0xFF) * 4;
  const int drop = (int8_t)((word >> 8) & 0xFF) * 4;
  if (n < 0 || drop < 0) Fail("Pop :: Execution Error - Instruction malformed");
  Need(e, sp, (n + n > n + w ? n + n : n + w));
  uint8_t saved[16], savedTags[4];
  std::memcpy(saved, sp, (size_t)w);
  std::memcpy(savedTags, e->tags + Cell(e, sp), (size_t)w / 4);
  if (n >= w) {
    std::memmove(sp + n - w, sp + n, (size_t)n);
    std::memmove(e->tags + Cell(e, sp + n - w), e->tags + Cell(e, sp + n), (size_t)n / 4);
  }
  std::memcpy(sp + n, saved, (size_t)w);
  std::memcpy(e->tags + Cell(e, sp + n), savedTags, (size_t)w / 4);
  Need(e, sp, drop);
  for (int i = 0; i < drop; i += 16) {
    if (drop - i >= 16 && IsTagged(e, sp + i, 16, CELL_VALUE)) {
      RValue v;
      TakeValue(e, sp + i, &v);
      RValue_FreeIfCounted(&v);
    }
  }
  Tag(e, sp, drop, CELL_DATA);
  return sp + drop;
}

bool WriteTarget(VMExec* e, Operands& o, RValue* value, bool isDelete, uint8_t** sp) {
  const int target = o.target;
  if (target >= 0) return Variable_SetOnInstances(target, o.id, o.index, value);
  switch (target) {
    case -1: case -2: {
      QXObjectBase* obj = target == -1 ? e->self : e->other;
      return obj && obj->SetVariable(o.id, o.index, value);
    }
    case -5: return Variable_SetGlobalByIndex(o.id, o.index, value);
    case -6:
      if (Variable_IsGlobalMarked(o.id)) return Variable_SetGlobalByIndex(o.id, o.index, value);
      if (o.id >= 10000 || o.id < ArgumentRelativeId()) return e->self && e->self->SetVariable(o.id, o.index, value);
      if (o.id < 0 || o.id >= g_Variables.builtinCount) return false;
      if (!g_Variables.builtins[o.id].setter) Runtime("unable to set built in variable %s\n", Variable_GetBuiltInName(o.id));
      return Variable_SetBuiltInByIndex(e->self, o.id, o.index, value);
    case -7: {
      QXObjectBase* locals = e->locals;
      if (!locals) {
        if (isDelete) {
          RValue f;
          RValue_InitBool(&f, false);
          *sp = PushValue(e, *sp, &f);
        }
        return true;
      }
      RValue* slot = locals->GetOrCreateSlot(o.id);
      if (isDelete) {
        RValue b;
        RValue_InitBool(&b, slot && RValue_Kind(slot) == VALUE_UNDEFINED);
        *sp = PushValue(e, *sp, &b);
        return true;
      }
      GCRootScope root(locals);
      RefArray_SetElement(slot, value, locals, o.index);
      return true;
    }
    case -8:
      if (Variable_IsGlobalMarked(o.id)) return Variable_SetGlobalByIndex(o.id, o.index, value);
      return e->self && e->self->SetVariable(o.id, o.index, value);
    case -9: {
      uint32_t k = RValue_Kind(&o.targetValue);
      if (k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL || k == VALUE_REF) {
        return Variable_SetOnInstances(RValue_ToInt32(&o.targetValue), o.id, o.index, value);
      }
      if (k == VALUE_OBJECT && o.targetValue.pObj) return o.targetValue.pObj->SetVariable(o.id, o.index, value);
      if (g_VMSwitches.badRefsIgnored) return true;
      Runtime("Variable %s.%s(%d, %d) cannot be resolved.", "<unknown_object>", NameOf(o.id), o.id, o.index);
    }
    case -10: {
      RValue* c = &o.targetValue;
      uint32_t k = RValue_Kind(c);
      if (k == VALUE_ARRAY) {
        RefArray_SetElement(c, value, nullptr, RValue_ToInt32(&o.keyValue));
        return true;
      }
      if (k == VALUE_OBJECT && c->pObj) {
        RValueHolder name;
        if (F_JS_ToString(name.get(), &o.keyValue) != JS_OK) {
          ThrowIfPending();
          Runtime("could not convert array-style access key to a string");
        }
        const char* text = RefString_Text(name->pRefString);
        if (isDelete) {
          RValue out;
          RValue_InitBool(&out, false);
          if (c->pObj->m_deleteHook) c->pObj->m_deleteHook(c->pObj, &out, text, false);
          *sp = PushValue(e, *sp, &out);
          return true;
        }
        Object_Put(c->pObj, value, text, false);
        return true;
      }
      if (k == VALUE_UNSET && isDelete) ReferenceError("Cannot find variable to delete");
      if (g_VMSwitches.badRefsIgnored) return true;
      Runtime("Variable %s[%s](%d, %d) cannot be resolved.", "<unknown_object>", NameOf(o.id), o.id, o.index);
    }
    case -13: {
      if (isDelete) {
        RValue f;
        RValue_InitBool(&f, false);
        *sp = PushValue(e, *sp, &f);
        return true;
      }
      RValue* slot = ArgumentSlot(e, o.id & 0xFF);
      if (!slot || ((o.id >> 8) & 0xFF) != 0) return false;
      RValue_Assign(slot, value);
      return true;
    }
    case -15: {
      const int rel = ArgumentRelativeId();
      int n = -1, index = o.index;
      if (o.id == rel + 1) {
        n = o.index;
        index = ARRAY_INDEX_NO_INDEX;
      } else if (o.id >= rel + 2) {
        n = o.id - rel - 2;
      }
      RValue* slot = ArgumentSlot(e, n);
      if (!slot) return false;
      RefArray_SetElement(slot, value, nullptr, index);
      return true;
    }
    case -16: {
      QXObjectBase* st = e->code ? e->code->GetStaticStruct() : nullptr;
      if (!st) return false;
      GCRootScope root(st);
      RValue* slot = st->GetOrCreateSlot(o.id);
      if (slot) {
        RefArray_SetElement(slot, value, st, o.index);
        return true;
      }
      return st->SetVariable(o.id, o.index, value);
    }
    default:
      Fail("Pop :: Execution Error - Variable references invalid object (%d).%s", target, NameOf(o.id));
  }
}
}  // namespace

uint8_t* Pop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e) {
  g_Arrays.outOfRange.set = false;
  const uint32_t layout = Type1(word), vt = Type2(word);
  if (layout == VMT_IMM) return PopMove(word, sp, e);
  if (layout != VMT_INT && layout != VMT_VAR) Fail("Pop :: Execution Error - Instruction malformed");
  RValueHolder value;
  Operands o;
  OperandsScope scope{&o};
  bool isDelete = false;
  auto takeValue = [&]() {
    switch (vt) {
      case VMT_DOUBLE: case VMT_INT: case VMT_BOOL: case VMT_STRING: case VMT_VAR:
        sp = PopAsValue(e, sp, vt, value.get());
        if (vt == VMT_INT) RValue_InitReal(value.get(), (double)value->v32);
        break;
      case VMT_LONG:
        sp = PopAsValue(e, sp, vt, value.get());
        if (layout == VMT_INT) RValue_InitReal(value.get(), (double)value->v64);
        break;
      case VMT_DELETE:
        if (layout != VMT_VAR) Fail("Pop :: Execution Engine");
        isDelete = true;
        break;
      case VMT_UNSET:
        if (layout != VMT_VAR) Fail("Pop :: Execution Engine");
        RValue_InitUnset(value.get());
        break;
      default: Fail("Pop :: Execution Engine");
    }
  };
  if (layout == VMT_INT) {
    takeValue();
    sp = TakeOperands(e, sp, word, operand, &o);
  } else {
    sp = TakeOperands(e, sp, word, operand, &o);
    takeValue();
  }
  if ((word & 0x40000000u) && (LoadI32(operand) & (1 << 28))) value->flags &= ~2u;
  bool ok = WriteTarget(e, o, value.get(), isDelete, &sp);
  if (!ok || g_Arrays.outOfRange.set) {
    if (g_Arrays.outOfRange.set) {
      Fail("Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)", g_Arrays.outOfRange.index,
           g_Arrays.outOfRange.length, o.target, NameOf(o.id), o.id, o.index);
    }
    if (g_VariableAccess.rollbackLock.lockCount < 1) {
      Fail("Pop :: Execution Error - Variable set failed %s - read only variable?", NameOf(o.id));
    }
    Fail("Pop :: Execution Error - Variable set failed %s. %s", NameOf(o.id), g_VariableAccess.rollbackLock.reason);
  }
  return sp;
}

uint8_t* PopLocalDirect(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* e) {
  const uint32_t ref = (uint32_t)LoadI32(operand);
  int index = ARRAY_INDEX_NO_INDEX;
  if (!(ref & REF_NO_INDEX)) {
    Need(e, sp, 4);
    index = LoadI32(sp);
    sp += 4;
  }
  if (!(ref & REF_IMMEDIATE)) {
    Need(e, sp, 4);
    sp += 4;
  }
  Need(e, sp, 16);
  RValue v;
  TakeValue(e, sp, &v);
  sp += 16;
  QXObjectBase* locals = e->locals;
  if (locals) {
    RValue* slot = LocalSlot(e, operand, (int)(ref & 0x7FFFFFF), true);
    if (index == ARRAY_INDEX_NO_INDEX && !RValue_IsCounted(v) && !RValue_IsCounted(*slot) &&
        RValue_Kind(slot) != VALUE_OBJECT) {
      *slot = v;  // plain numbers: nothing to count, no barrier
      return sp;
    }
    GCRootScope root(locals);
    RefArray_SetElement(slot, &v, locals, index);
  }
  (void)word;
  RValue_FreeIfCounted(&v);
  return sp;
}

uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e) {
  const uint32_t t = Type1(word);
  const int w = SlotWidth(t);
  Need(e, sp, w);
  if (t == VMT_VAR) {
    RValue v;
    TakeValue(e, sp, &v);
    if (RValue_Kind(&v) == VALUE_UNSET) ReferenceError("DoPopNull : Could not find variable");
    RValue_FreeIfCounted(&v);
  } else if (t == VMT_STRING) {
    RefString* s = TakeString(e, sp);
    if (s) s->DecRef();
  } else {
    Tag(e, sp, w, CELL_DATA);
  }
  return sp + w;
}

// --- nested array access ------------------------------------------------------------------------

namespace {
// The array a value slot on the stack stands for: the value itself, or the slot a
// slot reference refers to.
RValue* ArrayHolder(RValue* v) {
  if (RValue_Kind(v) == VALUE_ARRAY) return v;
  if (RValue* slot = RValue_SlotReferenced(v)) return slot;
  return nullptr;
}
}  // namespace

uint8_t* BreakArray(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* e) {
  switch (Imm16(word)) {
    case -1: {
      Need(e, sp, 4);
      int32_t i = LoadI32(sp);
      if (i < 0) Fail("Array index must be positive");
      if (i >= 32000) Fail("Array index must be < %d", 32000);
      return sp;
    }
    case -2: {
      Need(e, sp, 20);
      int32_t i = LoadI32(sp);
      sp += 4;
      RValue v;
      TakeValue(e, sp, &v);
      RValue* holder = ArrayHolder(&v);
      RValue out;
      RValue_InitUndefined(&out);
      g_Arrays.outOfRange.set = false;
      bool ok = holder && RValue_GetProperty(&out, holder, nullptr, i, false, false);
      RValue_FreeIfCounted(&v);
      if (!ok && g_Arrays.outOfRange.set) {
        RValue_FreeIfCounted(&out);
        Runtime("Variable Index [%d] out of range [%d]", g_Arrays.outOfRange.index, g_Arrays.outOfRange.length);
      }
      PutValue(e, sp, &out);
      return sp;
    }
    case -4: {
      Need(e, sp, 20);
      int32_t i = LoadI32(sp);
      sp += 4;
      RValue v;
      PeekValue(e, sp, &v);
      RValue* holder = ArrayHolder(&v);
      if (!holder || RValue_Kind(holder) != VALUE_ARRAY || !holder->pArray) Runtime("variable is not an array");
      RefDynamicArrayOfRValue* a = holder->pArray;
      if (i < 0) Runtime("Variable Index [%d] out of range [%d]", i, RefArray_Length(a));
      if (!a->m_pOwner) a->m_pOwner = g_Call.self;
      if (i >= RefArray_Length(a)) RefArray_Resize(a, i + 1);
      RValue* el = RefArray_Element(a, i);
      if (RValue_Kind(el) != VALUE_ARRAY) {
        RValue_SetArray(el, RefArray_New());
        if (el->pArray) GC_WriteBarrier(a, el->pArray);
      }
      TakeValue(e, sp, &v);
      RValue ref;
      RValue_InitUndefined(&ref);
      RValue_SetSlotReference(&ref, el);
      RValue_FreeIfCounted(&v);
      PutValue(e, sp, &ref);
      g_arefOwner = a;
      return sp;
    }
    case -3: {
      Need(e, sp, 36);
      int32_t i = LoadI32(sp);
      sp += 4;
      RValue ref, value;
      TakeValue(e, sp, &ref);
      sp += 16;
      TakeValue(e, sp, &value);
      sp += 16;
      RValue* slot = RValue_SlotReferenced(&ref);
      if (RValue_Kind(&ref) != VALUE_PTR || !slot) {
        RValue_FreeIfCounted(&ref);
        RValue_FreeIfCounted(&value);
        Fail("Array setup incorrect");
      }
      g_Arrays.outOfRange.set = false;
      GCRoots_Push(g_arefOwner);
      RefArray_SetElement(slot, &value, nullptr, i);
      GCRoots_Pop(1);
      g_arefOwner = nullptr;
      RValue_FreeIfCounted(&value);
      if (g_Arrays.outOfRange.set) {
        Runtime("Variable Index [%d] out of range [%d]", g_Arrays.outOfRange.index, g_Arrays.outOfRange.length);
      }
      return sp;
    }
    case -5: {
      // The number would stand where the runtime keeps an object (array owners and
      // property setters read the current self): the owner token stays the self.
      Need(e, sp, 4);
      return sp + 4;
    }
    case -8: g_arefSaved = g_arefOwner; return sp;
    case -9:
      g_arefOwner = g_arefSaved;
      g_arefSaved = nullptr;
      return sp;
    default: Fail("Unhandled break instruction %08x", word);
  }
}

}  // namespace vm
