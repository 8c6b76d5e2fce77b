#pragma once
// Small helpers shared by the value-operation suites: values described by a row of a
// table, the message of a raised runtime error and a readable form of a result.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/Error.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"

namespace opstest {

// A value as a table row gives it; strings are copied into a fresh record.
struct Operand {
  uint32_t kind;
  double d = 0;
  int64_t i = 0;
  const char* s = nullptr;
  void* p = nullptr;
};
inline Operand R(double d) { return {VALUE_REAL, d}; }
inline Operand B(double d) { return {VALUE_BOOL, d}; }
inline Operand I32(int32_t i) { return {VALUE_INT32, 0, i}; }
inline Operand I64(int64_t i) { return {VALUE_INT64, 0, i}; }
inline Operand Ref(int32_t i) { return {VALUE_REF, 0, i}; }
inline Operand S(const char* s) { return {VALUE_STRING, 0, 0, s}; }
inline Operand U() { return {VALUE_UNDEFINED}; }
inline Operand Unset() { return {VALUE_UNSET}; }
inline Operand P(void* p) { return {VALUE_PTR, 0, 0, nullptr, p}; }
inline Operand Obj(QXObjectBase* o) { return {VALUE_OBJECT, 0, 0, nullptr, o}; }
inline Operand Arr(RefDynamicArrayOfRValue* a) { return {VALUE_ARRAY, 0, 0, nullptr, a}; }
inline Operand Kind(uint32_t k) { return {k}; }

// Raw storage in, value out. Arrays are shared, not copied: the test owns them.
inline void Build(const Operand& s, RValue* out) {
  switch (s.kind) {
    case VALUE_REAL:
      RValue_InitReal(out, s.d);
      break;
    case VALUE_BOOL:
      // Table rows may give a bool any number, not just 0 or 1.
      RValue_InitWords(out, VALUE_BOOL, 0);
      out->val = s.d;
      break;
    case VALUE_INT32:
      RValue_InitInt32(out, (int32_t)s.i);
      break;
    case VALUE_REF:
      RValue_InitInstanceRef(out, (int32_t)s.i);
      break;
    case VALUE_INT64:
      RValue_InitInt64(out, s.i);
      break;
    case VALUE_STRING:
      RValue_InitString(out, s.s);
      break;
    case VALUE_ARRAY: {
      auto* a = (RefDynamicArrayOfRValue*)s.p;
      if (a) RefArray_IncRef(a);
      RValue_InitWords(out, VALUE_ARRAY, 0);
      out->pArray = a;
      break;
    }
    case VALUE_OBJECT:
      RValue_InitObject(out, (QXObjectBase*)s.p);
      break;
    default:
      RValue_InitWords(out, s.kind, 0);
      out->ptr = s.p;
      break;
  }
}

// A value that releases itself.
struct Held {
  RValue v;
  explicit Held(const Operand& s) { Build(s, &v); }
  Held() { RValue_InitUndefined(&v); }
  ~Held() { RValue_Clear(&v); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
};

// The message of the runtime error f raises, or "" when it raises none.
inline std::string Raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const QXKTSException& e) {
    return std::string("ERR ") + e.Message();
  }
  return "";
}

// "kind payload": the kind's number name and its payload, for comparing results.
inline std::string Describe(const RValue& v) {
  char text[96];
  switch (v.kind & KIND_MASK) {
    case VALUE_REAL:
      std::snprintf(text, sizeof(text), "real %.17g", v.val);
      return text;
    case VALUE_BOOL:
      std::snprintf(text, sizeof(text), "bool %.17g", v.val);
      return text;
    case VALUE_INT32:
      std::snprintf(text, sizeof(text), "int32 %d", v.v32);
      return text;
    case VALUE_INT64:
      std::snprintf(text, sizeof(text), "int64 %" PRId64, v.v64);
      return text;
    case VALUE_STRING:
      return std::string("string ") + RefString_Text(v.pRefString);
    default:
      std::snprintf(text, sizeof(text), "kind %u", v.kind & KIND_MASK);
      return text;
  }
}

// Restores the error-suppression flags a test changes.
struct SuppressErrors {
  SuppressErrors() {
    g_Error.suppressErrors = true;
    g_Error.errorSuppressed = false;
  }
  ~SuppressErrors() {
    g_Error.suppressErrors = false;
    g_Error.errorSuppressed = false;
  }
};

// Every array reachable from a value, children after their parents.
inline void CollectArrays(const RValue* v, std::vector<RefDynamicArrayOfRValue*>* out) {
  if ((v->kind & KIND_MASK) != VALUE_ARRAY || !v->pArray) return;
  for (auto* a : *out)
    if (a == v->pArray) return;
  out->push_back(v->pArray);
  for (int i = 0; i < v->pArray->m_length; ++i) CollectArrays(&v->pArray->m_pElements[i], out);
}

// Arrays belong to the collector, which these suites do not run: release the value
// and delete every array it reached.
inline void ReleaseWithArrays(RValue* v) {
  std::vector<RefDynamicArrayOfRValue*> arrays;
  CollectArrays(v, &arrays);
  RValue_Clear(v);
  for (auto* a : arrays) delete a;
}

}  // namespace opstest
