// The built-in variable table's filling and the conversions its setters share.
#include "Files/Variable/BuiltinVariables.h"

#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Variable.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/InstanceVariables.h"

PublishedValues g_Published;

void Variable_InitBuiltIns() {
  // Clears every entry and the name map, so a restart in place builds the table anew
  // with the same ids.
  Variable_FreeBuiltIns();
  Variable_RegisterInstanceBuiltIns();
  Variable_BeginGlobalBuiltIns();
  Variable_RegisterGlobalBuiltIns();
  OS_RegisterVariables();
  Rollback_RegisterVariables();
  Wallpaper_RegisterVariables();
}

// --- conversions ---------------------------------------------------------------------------------

int32_t Real_RoundNearestInt32(double d) {
  if (!(d > -2147483648.5 && d < 2147483647.5)) return INT32_MIN;
  double r = std::floor(d);
  const double diff = d - r;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return (int32_t)r;
}

double BuiltinValue_Real(const RValue* v) {
  return (v->kind & KIND_MASK) == VALUE_REAL ? v->val : RValue_ToReal(v);
}

float BuiltinValue_Float(const RValue* v) { return (float)BuiltinValue_Real(v); }

int32_t BuiltinValue_IntNearest(const RValue* v) { return Real_RoundNearestInt32(BuiltinValue_Real(v)); }

int32_t BuiltinValue_IntTowardZero(const RValue* v) { return Real_TruncInt32(BuiltinValue_Real(v)); }

bool BuiltinValue_FlagRounded(const RValue* v) { return BuiltinValue_IntNearest(v) > 0.5; }

bool BuiltinValue_FlagFloatNonzero(const RValue* v) {
  return Real_RoundNearestInt32((double)BuiltinValue_Float(v)) != 0;
}

bool BuiltinValue_FlagHalf(const RValue* v) { return BuiltinValue_Real(v) > 0.5; }

bool BuiltinValue_BoolArg(const RValue* v) { return QXGetArgBool(v, 0); }

int32_t BuiltinValue_Int32Arg(const RValue* v) { return QXGetArgInt32(v, 0); }

uint32_t BuiltinValue_UInt32Arg(const RValue* v) { return QXGetArgUInt32(v, 0); }

int32_t BuiltinValue_Int32(const RValue* v) { return RValue_ToInt32(v); }

double BuiltinValue_RawReal(const RValue* v) { return v->val; }
