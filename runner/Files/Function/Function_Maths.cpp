// The maths group's registration and its scalar built-ins: rounding, powers and
// logarithms, trigonometry in radians and degrees, plane geometry, the variadic
// statistics, conversions, numeric tests, character codes, the comparison epsilon and
// random numbers.
#include "Files/Function/Function_Maths.h"

#include <cmath>
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Compare.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Function_MathsTable.h"
#include "Files/Function/Function_String.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Platform/Timing.h"

bool g_fRandomSeedReadOnly = false;

// --- registration -----------------------------------------------------------------------------

void InitMathFunctions() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int argc;
  };
#define KW_MATHS_BUILTIN_ENTRY(name, fn, argc) {name, fn, argc},
  static const Entry kEntries[] = {KW_MATHS_BUILTINS(KW_MATHS_BUILTIN_ENTRY)};
#undef KW_MATHS_BUILTIN_ENTRY
  static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == MATHS_BUILTIN_COUNT, "the maths group has 177 built-ins");
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
}

namespace {
constexpr double kPi = 3.141592653589793;
constexpr float kPiF = 3.1415927f;

inline void Real(RValue& result, double d) { RValue_SetReal(&result, d); }
inline double Arg(RValue* args, int i) { return QXGetArgReal(args, i); }
inline float ArgF(RValue* args, int i) { return QXGetArgFloat(args, i); }

// Reads an argument with runtime errors held back; the error flags are as before.
double ReadRealQuietly(RValue* args, int i) {
  bool savedSuppress = g_Error.suppressErrors, savedSuppressed = g_Error.errorSuppressed;
  g_Error.suppressErrors = true;
  double d = QXGetArgReal(args, i);
  g_Error.suppressErrors = savedSuppress;
  g_Error.errorSuppressed = savedSuppressed;
  return d;
}

// The domain of arcsin and arccos: within the comparison epsilon of [-1, 1].
bool InUnitDomain(double x, const char* name) {
  if (x < -1.0 - g_fCompareEpsilon || x > 1.0 + g_fCompareEpsilon) {
    ReportRuntimeError("Error in function %s().", name);
    return false;
  }
  return true;
}
inline double ClampUnit(double x) { return x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x); }

// The snap of lengthdir: a product within 0.0001 of its integer part is that part.
inline float SnapToInteger(float r) {
  float whole = std::trunc(r);
  if (std::fabs(r - whole) < 0.0001f) return whole + 0.0f;  // + 0 turns -0 into 0
  return r;
}
}  // namespace

// --- typed entry points -----------------------------------------------------------------------

double KTS_abs(double x) { return std::fabs(x); }
double KTS_cos(double x) { return std::cos(x); }
double KTS_degtorad(double x) { return x * kPi / 180.0; }

double Math_Sign(double x) {
  if (x > 0) return 1.0;
  if (x == 0) return 0.0;
  return -1.0;  // below zero, and NaN
}

float KTS_lengthdir_x(float length, float direction) {
  return SnapToInteger(length * std::cos(direction * kPiF / 180.0f));
}

float KTS_lengthdir_y(float length, float direction) {
  return SnapToInteger(-(length * std::sin(direction * kPiF / 180.0f)));
}

float KTS_point_direction(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1, dy = y2 - y1;
  if (dx == 0.0f) {
    if (dy > 0.0f) return 270.0f;
    if (dy < 0.0f) return 90.0f;
    return 0.0f;
  }
  float a = std::atan2(dy, dx) * 180.0f / kPiF;
  return a <= 0.0f ? -a : 360.0f - a;
}

namespace {
// max and min: the winner is the argument itself, so its kind survives. `at` gives
// argument i; each is read as a real by the argument reader.
template <typename At, typename Read>
void PickExtreme(RValue* result, int argc, At at, Read read, bool greatest) {
  if (argc <= 0) {
    RValue_SetReal(result, 0.0);
    return;
  }
  int best = 0;
  double bestValue = read(0);
  for (int i = 1; i < argc; ++i) {
    double v = read(i);
    if (greatest ? v > bestValue : v < bestValue) {
      best = i;
      bestValue = v;
    }
  }
  RValue_Assign(result, at(best));
}

void PickExtremeBuiltin(RValue& result, int argc, RValue* args, bool greatest) {
  PickExtreme(
      &result, argc, [args](int i) { return &args[i]; }, [args](int i) { return QXGetArgReal(args, i); }, greatest);
}
}  // namespace

RValue* KTS_max(RValue* result, int argc, RValue** args) {
  PickExtreme(
      result, argc, [args](int i) { return args[i]; }, [args](int i) { return QXGetArgReal(args[i], 0); }, true);
  return result;
}
RValue* KTS_min(RValue* result, int argc, RValue** args) {
  PickExtreme(
      result, argc, [args](int i) { return args[i]; }, [args](int i) { return QXGetArgReal(args[i], 0); }, false);
  return result;
}

// --- random numbers ---------------------------------------------------------------------------

namespace {
// Two draws make a 63-bit value, taken modulo the magnitude (never 0 here) with the sign.
int64_t IntegerDraw(uint64_t magnitude, bool negative) {
  uint64_t low = Random_Next32();
  uint64_t high = Random_Next32();
  uint64_t v = ((high << 32) | low) & 0x7FFFFFFFFFFFFFFFull;
  uint64_t r = magnitude ? v % magnitude : v;
  return negative ? -(int64_t)r : (int64_t)r;
}

bool SeedWritable() {
  if (!g_fRandomSeedReadOnly) return true;
  ReportRuntimeError("The random number seed is set to be read-only");
  return false;
}
}  // namespace

double KTS_random(double x) { return x * Random_Real(1.0); }

double KTS_random_range(double a, double b) {
  double u = Random_Real(1.0);
  if (b > a) return a + u * (b - a);
  return b + u * (a - b);
}

double KTS_irandom(int64_t n) {
  // m = n + 1, or n - 1 below zero: its magnitude is |n| + 1 either way.
  if (n >= 0) return (double)IntegerDraw((uint64_t)n + 1, false);
  return (double)IntegerDraw((0 - (uint64_t)n) + 1, true);
}

double KTS_irandom_range(int64_t a, int64_t b) {
  int64_t low = a < b ? a : b;
  uint64_t span = a < b ? (uint64_t)b - (uint64_t)a : (uint64_t)a - (uint64_t)b;
  // The whole 64-bit span has no magnitude that fits: the draw is then taken as it is.
  int64_t draw = IntegerDraw(span + 1, false);
  return (double)(int64_t)((uint64_t)draw + (uint64_t)low);
}

void F_Random(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Real(result, KTS_random(Arg(args, 0))); }
void F_RandomRange(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Real(result, KTS_random_range(Arg(args, 0), Arg(args, 1)));
}
void F_Irandom(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Real(result, KTS_irandom(QXGetArgInt64(args, 0)));
}
void F_IrandomRange(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  int64_t a = QXGetArgInt64(args, 0);
  int64_t b = QXGetArgInt64(args, 1);
  Real(result, KTS_irandom_range(a, b));
}

void F_Choose(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc <= 0) {
    Real(result, 0.0);
    return;
  }
  RValue_Assign(&result, &args[Random_IntBelow(argc)]);
}

void F_RandomSetSeed(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  if (!SeedWritable()) return;
  Random_SetSeed(QXGetArgUInt32(args, 0));
  Real(result, 0.0);
}

void F_RandomGetSeed(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Real(result, (double)Random_GetSeed());
}

void F_Randomize(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  if (!SeedWritable()) return;
  uint64_t t = (uint64_t)Timing_Time() + (uint64_t)Timing_StartCount();
  uint32_t seed = (uint32_t)(((t >> 32) + t) ^ ((t >> 16) & 0xFFFF) ^ (t << 16));
  Random_SetSeed(seed);
  Real(result, (double)seed);
}

// --- one-argument maths -------------------------------------------------------------------------

void F_Abs(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Real(result, std::fabs(Arg(args, 0))); }
void F_Floor(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Real(result, std::floor(Arg(args, 0))); }
void F_Ceil(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Real(result, std::ceil(Arg(args, 0))); }

void F_Round(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double x = Arg(args, 0);
  if (std::isinf(x) || std::isnan(x)) {
    Real(result, x);
    return;
  }
  // The processor's rounding mode (ties to even), through a 64-bit integer: a value
  // outside its range gives 0.
  double r = std::nearbyint(x);
  if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) {
    Real(result, 0.0);
    return;
  }
  Real(result, (double)(int64_t)r);
}

void F_Frac(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double x = Arg(args, 0);
  Real(result, x - std::trunc(x));
}
void F_Sign(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Real(result, Math_Sign(Arg(args, 0))); }
void F_Sqr(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double x = Arg(args, 0);
  Real(result, x * x);
}

void F_Sqrt(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double x = Arg(args, 0);
  if (x < 0) {
    ReportRuntimeError("Cannot apply sqrt to negative number.");
    return;
  }
  if (std::isnan(x)) {
    ReportRuntimeError("Cannot apply sqrt to NaN");
    return;
  }
  Real(result, std::sqrt(x));
}

void F_Exp(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Real(result, std::exp(Arg(args, 0))); }
void F_Ln(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Real(result, std::log(Arg(args, 0))); }
void F_Log10(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Real(result, std::log10(Arg(args, 0))); }
void F_Log2(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Real(result, std::log(Arg(args, 0)) / std::log(2.0));
}
void F_Sin(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Real(result, std::sin(Arg(args, 0))); }
void F_Cos(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Real(result, std::cos(Arg(args, 0))); }
void F_Tan(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Real(result, std::tan(Arg(args, 0))); }
void F_Arctan(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Real(result, std::atan(Arg(args, 0))); }

void F_Arcsin(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double x = (double)ArgF(args, 0);
  if (InUnitDomain(x, "arcsin")) Real(result, std::asin(ClampUnit(x)));
}
void F_Arccos(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double x = Arg(args, 0);
  if (InUnitDomain(x, "arccos")) Real(result, std::acos(ClampUnit(x)));
}
void F_Darcsin(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double x = Arg(args, 0);
  if (InUnitDomain(x, "arcsin")) Real(result, std::asin(ClampUnit(x)) * 180.0 / kPi);
}
void F_Darccos(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double x = Arg(args, 0);
  if (InUnitDomain(x, "arccos")) Real(result, std::acos(ClampUnit(x)) * 180.0 / kPi);
}

void F_Dsin(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Real(result, std::sin(Arg(args, 0) * kPi / 180.0));
}
void F_Dcos(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Real(result, std::cos(Arg(args, 0) * kPi / 180.0));
}
void F_Dtan(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Real(result, std::tan(Arg(args, 0) * kPi / 180.0));
}
void F_Darctan(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Real(result, std::atan(Arg(args, 0)) * 180.0 / kPi);
}
void F_Degtorad(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Real(result, KTS_degtorad(Arg(args, 0))); }
void F_Radtodeg(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Real(result, Arg(args, 0) * 180.0 / kPi); }

// --- several arguments -------------------------------------------------------------------------

void F_Arctan2(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double y = Arg(args, 0);
  Real(result, std::atan2(y, Arg(args, 1)));
}
void F_Darctan2(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double y = Arg(args, 0);
  Real(result, std::atan2(y, Arg(args, 1)) * 180.0 / kPi);
}
void F_Power(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double x = Arg(args, 0);
  Real(result, std::pow(x, Arg(args, 1)));
}
void F_Logn(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double n = Arg(args, 0);
  Real(result, std::log(Arg(args, 1)) / std::log(n));
}

void F_Clamp(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double v = Arg(args, 0), low = Arg(args, 1), high = Arg(args, 2);
  double t = v < low ? low : v;
  Real(result, t > high ? high : t);
}

void F_Lerp(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double a = Arg(args, 0), b = Arg(args, 1), t = Arg(args, 2);
  Real(result, t * (b - a) + a);
}

void F_PointDistance(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  float x1 = ArgF(args, 0), y1 = ArgF(args, 1), x2 = ArgF(args, 2), y2 = ArgF(args, 3);
  float dx = x2 - x1, dy = y2 - y1;
  Real(result, (double)std::sqrt(dx * dx + dy * dy));
}

void F_PointDistance3d(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  float x1 = ArgF(args, 0), y1 = ArgF(args, 1), z1 = ArgF(args, 2);
  float x2 = ArgF(args, 3), y2 = ArgF(args, 4), z2 = ArgF(args, 5);
  float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
  Real(result, (double)std::sqrt(dx * dx + dy * dy + dz * dz));
}

void F_PointDirection(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  float x1 = ArgF(args, 0), y1 = ArgF(args, 1), x2 = ArgF(args, 2), y2 = ArgF(args, 3);
  Real(result, (double)KTS_point_direction(x1, y1, x2, y2));
}

void F_LengthdirX(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  float length = ArgF(args, 0);
  Real(result, (double)KTS_lengthdir_x(length, ArgF(args, 1)));
}
void F_LengthdirY(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  float length = ArgF(args, 0);
  Real(result, (double)KTS_lengthdir_y(length, ArgF(args, 1)));
}

void F_AngleDifference(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  float a = ArgF(args, 0), b = ArgF(args, 1);
  float d = std::fmod(a - b, 360.0f);
  d = std::fmod(d + 540.0f, 360.0f);
  Real(result, (double)(d - 180.0f));
}

void F_DotProduct(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double x1 = Arg(args, 0), y1 = Arg(args, 1), x2 = Arg(args, 2), y2 = Arg(args, 3);
  Real(result, x1 * x2 + y1 * y2);
}
void F_DotProduct3d(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double x1 = Arg(args, 0), y1 = Arg(args, 1), z1 = Arg(args, 2);
  double x2 = Arg(args, 3), y2 = Arg(args, 4), z2 = Arg(args, 5);
  Real(result, (x1 * x2 + y1 * y2) + z1 * z2);
}
void F_DotProductNormalised(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  float x1 = ArgF(args, 0), y1 = ArgF(args, 1), x2 = ArgF(args, 2), y2 = ArgF(args, 3);
  float dot = x1 * x2 + y1 * y2;
  Real(result, (double)(dot / (std::sqrt(x1 * x1 + y1 * y1) * std::sqrt(x2 * x2 + y2 * y2))));
}
void F_DotProduct3dNormalised(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  float x1 = ArgF(args, 0), y1 = ArgF(args, 1), z1 = ArgF(args, 2);
  float x2 = ArgF(args, 3), y2 = ArgF(args, 4), z2 = ArgF(args, 5);
  float dot = (x1 * x2 + y1 * y2) + z1 * z2;
  float l1 = std::sqrt(x1 * x1 + y1 * y1 + z1 * z1), l2 = std::sqrt(x2 * x2 + y2 * y2 + z2 * z2);
  Real(result, (double)(dot / (l1 * l2)));
}

// --- variadic statistics ---------------------------------------------------------------------

void F_Max(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  PickExtremeBuiltin(result, argc, args, true);
}
void F_Min(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  PickExtremeBuiltin(result, argc, args, false);
}

void F_Mean(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc <= 0) {
    Real(result, 0.0);
    return;
  }
  double sum = 0;
  for (int i = 0; i < argc; ++i) sum += Arg(args, i);
  Real(result, sum / argc);
}

void F_Median(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc <= 0) {
    Real(result, 0.0);
    return;
  }
  constexpr int kInline = 64;
  double inlineValues[kInline];
  double* values = inlineValues;
  if (argc > kInline) values = (double*)MemAlloc_CodeMain(sizeof(double) * (size_t)argc);
  struct Free {
    double* p;
    double* inl;
    ~Free() {
      if (p != inl) MemFree(p);
    }
  } release{values, inlineValues};
  for (int i = 0; i < argc; ++i) values[i] = Arg(args, i);
  // Insertion by the sign of the difference; NaN (an unordered difference) counts as
  // greater, so NaNs gather at the end and the order stays a consistent one.
  auto before = [](double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); };
  for (int i = 1; i < argc; ++i) {
    double v = values[i];
    int j = i;
    for (; j > 0 && before(v, values[j - 1]); --j) values[j] = values[j - 1];
    values[j] = v;
  }
  Real(result, values[argc / 2]);
}

// --- conversions and tests -----------------------------------------------------------------------

void F_Real(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  if ((args[0].kind & KIND_MASK) == VALUE_REAL) {
    Real(result, args[0].val);
    return;
  }
  Real(result, RValue_ToReal(&args[0]));
}
void F_Bool(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { RValue_SetBool(&result, RValue_ToBool(&args[0])); }
void F_Int64(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetInt64(&result, RValue_ToInt64(&args[0]));
}
void F_Ptr(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetPointer(&result, (void*)RValue_ToPointer(&args[0]));
}

void F_IsNumeric(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  uint32_t k = args[0].kind & KIND_MASK;
  RValue_SetBool(&result, k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL || k == VALUE_REF);
}

void F_IsNan(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const RValue* v = &args[0];
  bool nan;
  switch (v->kind & KIND_MASK) {
    case VALUE_STRING: {
      const char* text = RefString_Text(v->pRefString);
      double parsed;
      nan = !*text || !RefString::ParseNumber(text, &parsed);
      break;
    }
    case VALUE_ARRAY:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
      nan = true;
      break;
    default:
      nan = std::isnan(ReadRealQuietly(args, 0));
      break;
  }
  RValue_SetBool(&result, nan);
}

void F_IsInfinity(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetBool(&result, std::isinf(ReadRealQuietly(args, 0)));
}

// --- character codes ------------------------------------------------------------------------------

void F_Chr(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  // Taken as unsigned: a negative code is a four-byte sequence, and nothing checks
  // for surrogates or codes above 0x10FFFF.
  uint32_t code = (uint32_t)QXGetArgInt32(args, 0);
  char text[8];
  char* end = text;
  if (code != 0) UTF8_PutChar(&end, code);
  *end = 0;
  RValue_SetStringCopy(&result, text);
}

void F_AnsiChar(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  char text[2] = {(char)(QXGetArgInt32(args, 0) & 0xFF), 0};
  RValue_SetStringCopy(&result, text);
}

void F_Ord(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = QXGetArgString(args, 0);
  Real(result, (double)UTF8_PeekChar(text));
}

// --- the comparison epsilon ----------------------------------------------------------------------

void F_MathGetEpsilon(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(result, math_get_epsilon()); }

void F_MathSetEpsilon(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double e = Arg(args, 0);
  if (!(e >= 0.0 && e < 1.0)) return;  // negative, 1 or more, NaN: ignored
  math_set_epsilon(e == 0.0 ? 0.00000000001 : e);
}
