// Values of game code: the parts of Value, In and Args that are not inline.
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/RefString.h"
#include "game/kts/kts.h"

namespace kts {

QXObjectBase* g_pCurrentOther = nullptr;

Value::Value(const char* text) { RValue_InitString(&v, text ? text : ""); }

bool Value::Truth() const { return RValue_ToBool(&v); }

int32_t Value::AsInt() const { return RValue_ToInt32(&v); }

int64_t Value::AsInt64() const { return RValue_ToInt64(&v); }

const char* Value::Text() const { return Kind() == VALUE_STRING ? RefString_Text(v.pRefString) : nullptr; }

Value Value::operator[](int index) const {
  // The runtime's element read raises its own errors for a value that is not an array
  // and for an index outside it.
  const RValue* e = RValue_ArrayElementRead(const_cast<RValue*>(&v), index);
  if (!e || e == &v) return Value();
  Value r{Raw{}};
  RValue_CopyInit(&r.v, e);
  return r;
}

Value Value::operator[](const Value& index) const { return (*this)[Index_Of(index)]; }

void Value::Apply(Op op, const Value& r) {
  switch (op) {
    case Op::Add:
      RValue_AddAssign(&v, &r.v);
      break;
    case Op::Sub:
      RValue_SubAssign(&v, &r.v);
      break;
    case Op::Mul:
      RValue_MulAssign(&v, &r.v);
      break;
    case Op::Div:
      RValue_DivAssign(&v, &r.v);
      break;
    case Op::Mod:
      RValue_ModAssign(&v, &r.v);
      break;
    case Op::Or:
      RValue_OrAssign(&v, &r.v);
      break;
    case Op::And:
      RValue_AndAssign(&v, &r.v);
      break;
  }
}

Value operator-(const Value& a) {
  if (a.Kind() == VALUE_REAL) return Value(-a.v.val);
  Value r{Value::Raw{}};
  RValue_IntSub(&r.v, 0, &a.v);
  return r;
}

int32_t Index_Of(const Value& index) {
  if (index.Kind() == VALUE_REAL) return Real_TruncInt32(index.v.val);
  return RValue_ToInt32(&index.v);
}

SelfTag::operator Value() const {
  Value r;
  if (g_Call.self) RValue_SetObject(&r.v, g_Call.self);
  return r;
}

OtherTag::operator Value() const {
  Value r;
  if (g_pCurrentOther) RValue_SetObject(&r.v, g_pCurrentOther);
  return r;
}

// --- Args -------------------------------------------------------------------------------------------

Value Args::operator[](int i) const {
  if (i < 0 || i >= n_) return Value();
  if (direct_) return direct_[i];
  Value r{Value::Raw{}};
  RValue_CopyInit(&r.v, packed_[i]);
  return r;
}

}  // namespace kts
