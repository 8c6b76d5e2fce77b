// Conversions of values to machine types.
#include "Files/Code/Conversion.h"

#include <cmath>

#include "Files/Code/Error.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"

static const char* const s_kindNames[16] = {"number", "string", "array",  "ptr",     "vec3", "undefined",
                                            "struct", "int32",  "vec4",   "vec44",   "int64", "accessor",
                                            "null",   "bool",   "iterator", "ref"};

const char* RValue_KindName(const RValue* v) {
  uint32_t k = v->kind & KIND_MASK;
  if (k == VALUE_OBJECT) return (v->pObj && v->pObj->m_kind == OBJECT_KIND_SCRIPTREF) ? "method" : "struct";
  return k < 16 ? s_kindNames[k] : "unknown";
}

double RValue_ToReal(const RValue* v) {
  switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return v->val;
    case VALUE_STRING: {
      if (!v->pRefString || !v->pRefString->m_pText) return 0.0;
      double d;
      if (RefString::ParseNumber(v->pRefString->m_pText, &d)) return d;
      ReportRuntimeError("unable to convert string \"%s\" to number", v->pRefString->m_pText);
      return 0.0;
    }
    case VALUE_INT32:
    case VALUE_REF:
      return (double)v->v32;
    case VALUE_INT64:
      return (double)v->v64;
    case VALUE_UNSET:
      ReportRuntimeError("REAL argument is unset");
      return 0.0;
    default:
      ReportRuntimeError("REAL argument incorrect type %s", RValue_KindName(v));
      return 0.0;
  }
}

static int32_t RealToInt32(double d) {
  if (std::isnan(d) || d >= 2147483648.0 || d <= -2147483649.0) return INT32_MIN;
  return (int32_t)d;
}

int32_t RValue_ToInt32(const RValue* v) {
  switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return RealToInt32(v->val);
    case VALUE_STRING: {
      if (!v->pRefString || !v->pRefString->m_pText) return 0;
      int32_t i;
      if (String_ParseInt32(v->pRefString->m_pText, &i)) return i;
      ReportRuntimeError("unable to convert string \"%s\" to integer", v->pRefString->m_pText);
      return 0;
    }
    case VALUE_ARRAY:
      ReportRuntimeError("I32 argument is array");
      return 0;
    case VALUE_PTR:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
      return v->v32;
    case VALUE_UNDEFINED:
      ReportRuntimeError("I32 argument is undefined");
      return 0;
    case VALUE_UNSET:
      ReportRuntimeError("I32 argument is unset");
      return 0;
    default:
      ReportRuntimeError("I32 argument incorrect type %d", (int)(v->kind & KIND_MASK));
      return 0;
  }
}

static int64_t RealToInt64(double d) {
  if (std::isnan(d)) return 0;
  if (std::isinf(d)) return d > 0 ? INT64_MAX : INT64_MIN;
  if (d >= 9223372036854775808.0 || d < -9223372036854775808.0) return INT64_MIN;
  return (int64_t)d;
}

int64_t RValue_ToInt64(const RValue* v) {
  switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return RealToInt64(v->val);
    case VALUE_STRING: {
      if (!v->pRefString || !v->pRefString->m_pText) return 0;
      int64_t i;
      if (String_ParseInt64(v->pRefString->m_pText, &i)) return i;
      ReportRuntimeError("unable to convert string \"%s\" to int64", v->pRefString->m_pText);
      return 0;
    }
    case VALUE_ARRAY:
      ReportRuntimeError("INT64 argument is array");
      return 0;
    case VALUE_PTR:
    case VALUE_INT64:
      return v->v64;
    case VALUE_INT32:
    case VALUE_REF:
      return (int64_t)v->v32;
    case VALUE_UNDEFINED:
      ReportRuntimeError("I64 argument is undefined");
      return 0;
    case VALUE_UNSET:
      ReportRuntimeError("I64 argument is unset");
      return 0;
    default:
      ReportRuntimeError("I64 argument incorrect type %d", (int)(v->kind & KIND_MASK));
      return 0;
  }
}

bool RValue_ToBool(const RValue* v) {
  switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return v->val > 0.5;
    case VALUE_STRING: {
      if (!v->pRefString || !v->pRefString->m_pText) return false;
      bool b;
      if (String_ParseBool(v->pRefString->m_pText, &b)) return b;
      ReportRuntimeError("unable to convert string \"%s\" to bool", v->pRefString->m_pText);
      return false;
    }
    case VALUE_UNDEFINED:
      return false;
    case VALUE_ARRAY:
      ReportRuntimeError("bool argument is array");
      return false;
    case VALUE_PTR:
    case VALUE_OBJECT:
      return v->ptr != nullptr;
    case VALUE_INT32:
    case VALUE_REF:
      return v->v32 > 0;
    case VALUE_INT64:
      return v->v64 > 0;
    case VALUE_UNSET:
      ReportRuntimeError("bool argument is unset");
      return false;
    default:
      ReportRuntimeError("bool argument incorrect type %d", (int)(v->kind & KIND_MASK));
      return false;
  }
}

double RValue_AsRealSlow(const RValue* v) { return RValue_ToReal(v); }
int32_t RValue_AsInt32(const RValue* v) { return RValue_ToInt32(v); }
int64_t RValue_AsInt64(const RValue* v) { return RValue_ToInt64(v); }
bool RValue_AsBool(const RValue* v) { return RValue_ToBool(v); }
