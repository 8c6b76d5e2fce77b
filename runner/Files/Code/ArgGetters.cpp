// Built-in argument getters.
#include "Files/Code/ArgGetters.h"

#include "Files/Script/Script.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/LanguageValue.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Platform/MemoryManager.h"

namespace {
const char* BuiltinName() {
  return (g_Call.builtin && g_Call.builtin->name) ? g_Call.builtin->name : "";
}

void WrongType(int i, const RValue* v, const char* expecting) {
  ReportRuntimeError("%s argument %d incorrect type (%s) expecting a %s", BuiltinName(), i + 1, RValue_KindName(v),
                     expecting);
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Resolves number text and objects into a number value in tmp. Returns the value the
// getter reads: the argument itself, tmp, or null when the argument has no number.
const RValue* Resolve(const RValue* arg, RValue* tmp, bool wantInt64, bool minusText) {
  switch (RValue_Kind(arg)) {
    case VALUE_STRING: {
      const char* text = RefString_Text(arg->pRefString);
      bool numeric = IsDigit(text[0]) || (minusText && text[0] == '-' && IsDigit(text[1]));
      if (!numeric) return nullptr;
      // The script language's own number conversion, so that text reads the same
      // here as everywhere else (its white space, its hexadecimal form).
      F_JS_ToNumber(tmp, arg, wantInt64);
      return tmp;
    }
    case VALUE_OBJECT:
      // Only number kinds come back, so tmp holds nothing to release.
      return RValue_ObjectToNumber(arg, tmp, wantInt64) ? tmp : nullptr;
    default:
      return arg;
  }
}

inline uint32_t Low32(int64_t v) { return (uint32_t)(uint64_t)v; }
}  // namespace

bool QXGetArgBool(const RValue* args, int i) {
  const RValue* v = &args[i];
  switch (RValue_Kind(v)) {
    case VALUE_REAL:
      return v->val > 0.5;
    case VALUE_BOOL:
      return v->val != 0.0;
    case VALUE_PTR:
    case VALUE_OBJECT:
      return v->ptr != nullptr;
    case VALUE_INT32:
    case VALUE_REF:
      return v->v32 > 0;
    case VALUE_INT64:
      return v->v64 > 0;
    case VALUE_UNDEFINED:
      return false;
    default:
      WrongType(i, v, "Boolean (QXGB)");
      return false;
  }
}

double QXGetArgReal(const RValue* args, int i) {
  RValue tmp;
  const RValue* v = Resolve(&args[i], &tmp, false, false);
  switch (v ? RValue_Kind(v) : VALUE_UNSET) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return v->val;
    case VALUE_INT32:
    case VALUE_REF:
      return (double)v->v32;
    case VALUE_INT64:
      return (double)v->v64;
    default:
      WrongType(i, &args[i], "Number (QXGR)");
      return 0.0;
  }
}

float QXGetArgFloat(const RValue* args, int i) {
  RValue tmp;
  const RValue* v = Resolve(&args[i], &tmp, false, true);
  switch (v ? RValue_Kind(v) : VALUE_UNSET) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return (float)v->val;
    case VALUE_INT32:
    case VALUE_REF:
      return (float)v->v32;
    case VALUE_INT64:
      return (float)v->v64;
    default:
      WrongType(i, &args[i], "Number (QXGF)");
      return 0.0f;
  }
}

int32_t QXGetArgInt32(const RValue* args, int i) {
  if (RValue_Kind(&args[i]) == VALUE_REAL) return (int32_t)Low32(Real_TruncInt64(args[i].val));
  RValue tmp;
  const RValue* v = Resolve(&args[i], &tmp, false, false);
  switch (v ? RValue_Kind(v) : VALUE_UNSET) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return (int32_t)Low32(Real_TruncInt64(v->val));
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
      return v->v32;
    default:
      WrongType(i, &args[i], "Number (QXGI32)");
      return 0;
  }
}

uint32_t QXGetArgUInt32(const RValue* args, int i) {
  RValue tmp;
  const RValue* v = Resolve(&args[i], &tmp, false, false);
  switch (v ? RValue_Kind(v) : VALUE_UNSET) {
    case VALUE_REAL:
    case VALUE_BOOL:
      if (v->val < 0) return (uint32_t)Real_TruncInt32(v->val);
      return Low32(Real_TruncInt64(v->val));
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
      return (uint32_t)v->v32;
    default:
      WrongType(i, &args[i], "Number (QXGU32)");
      return 0;
  }
}

int64_t QXGetArgInt64(const RValue* args, int i) {
  RValue tmp;
  const RValue* v = Resolve(&args[i], &tmp, true, false);
  switch (v ? RValue_Kind(v) : VALUE_UNSET) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return Real_TruncInt64(v->val);
    case VALUE_INT32:
    case VALUE_REF:
      return (int64_t)v->v32;
    case VALUE_INT64:
      return v->v64;
    default:
      WrongType(i, &args[i], "Number");
      return 0;
  }
}

int64_t QXGetArgNumberOrPointer(const RValue* args, int i) {
  const RValue* v = &args[i];
  switch (RValue_Kind(v)) {
    case VALUE_REAL:
      return Real_TruncInt64(v->val);
    case VALUE_PTR:
    case VALUE_INT64:
      return v->v64;
    case VALUE_INT32:
    case VALUE_REF:
      return (int64_t)v->v32;
    default:
      WrongType(i, v, "Number or Pointer");
      return -1;
  }
}

void* QXGetArgPointer(const RValue* args, int i) {
  const RValue* v = &args[i];
  if (RValue_Kind(v) == VALUE_PTR) return v->ptr;
  WrongType(i, v, "Pointer");
  return nullptr;
}

const char* QXGetArgString(const RValue* args, int i) {
  const RValue* v = &args[i];
  switch (RValue_Kind(v)) {
    case VALUE_STRING:
      return RefString_Text(v->pRefString);
    case VALUE_REAL:
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
      struct Text {
        char* start = nullptr;
        ~Text() { MemFree(start); }
      } text;
      int capacity = 16;
      text.start = (char*)MemAlloc_CodeMain((size_t)capacity);
      text.start[0] = 0;
      char* pos = text.start;
      RValue_AppendText(&pos, &text.start, &capacity, v);
      char* scratch = (char*)StringPool_Reserve(capacity);
      std::memcpy(scratch, text.start, (size_t)(pos - text.start) + 1);
      return scratch;
    }
    default:
      WrongType(i, v, "String (QXGS)");
      return EmptyString;
  }
}

QXObjectBase* QXGetArgStruct(const RValue* args, int i) {
  const RValue* v = &args[i];
  if (RValue_Kind(v) == VALUE_OBJECT && v->pObj && v->pObj->m_kind != OBJECT_KIND_INSTANCE) return v->pObj;
  ReportRuntimeError("%s argument %d incorrect type (%s) needs to be a struct", BuiltinName(), i + 1,
                     RValue_KindName(v));
  return nullptr;
}

RefDynamicArrayOfRValue* QXGetArgArray(const RValue* args, int i, bool refuseImmutable) {
  const RValue* v = &args[i];
  if (RValue_Kind(v) != VALUE_ARRAY) {
    ReportRuntimeError("%s :: argument %d is not an array", BuiltinName(), i);
    return nullptr;
  }
  if (refuseImmutable && v->pArray && (v->pArray->m_arrayFlags & ARRAY_FLAG_IMMUTABLE)) {
    ReportRuntimeError("%s :: argument %d cannot be an immutable array", BuiltinName(), i);
    return nullptr;
  }
  return v->pArray;
}

bool RValue_IsFunction(const RValue* v) {
  switch (RValue_Kind(v)) {
    case VALUE_OBJECT:
      return v->pObj && v->pObj->m_kind == OBJECT_KIND_SCRIPTREF;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
      int32_t n = RValue_ToInt32(v);
      if (n >= 0 && n < g_Functions.count) return true;
      return n >= FUNCTION_INDEX_SCRIPT_BASE && Script_Exists(n);
    }
    default:
      return false;
  }
}

RValue* QXGetArgFunction(RValue* args, int i, QXObjectBase* self, QXObjectBase* other) {
  RValue* v = &args[i];
  if (!RValue_IsFunction(v)) {
    ReportRuntimeError("%s :: argument %d is neither a method or a function", BuiltinName(), i);
    return nullptr;
  }
  if (RValue_Kind(v) == VALUE_OBJECT) return v;
  RValue* method = (RValue*)StringPool_Reserve((int)sizeof(RValue));
  RValue_InitUndefined(method);
  Method_ForNumber(method, RValue_ToInt32(v), self, other);
  return method;
}
