#pragma once
// The maths group of built-in functions: scalar maths, conversions and random numbers
// (Function_Maths.cpp), array access and modification (Function_Array.cpp), array
// search, higher-order, set and sort built-ins (Function_ArrayExt.cpp), methods, kind
// tests and weak references (Function_Method.cpp) and strings (Function_String.cpp).
// InitMathFunctions registers the whole group in its fixed order.
#include <cstdint>

#include "Files/Code/RValue.h"

// Registers the 177 built-ins of the group.
void InitMathFunctions();

// Set by the rollback layer while a rollback game owns the seed: random_set_seed and
// randomize then refuse.
extern bool g_fRandomSeedReadOnly;

// --- typed entry points of compiled code ---------------------------------------------------
// Each computes exactly what its built-in computes, with the same precision and the
// same random draws.
double KTS_abs(double x);
double KTS_cos(double x);
double KTS_degtorad(double x);
// 1 above zero, -1 below, 0 for zero; NaN gives -1.
double Math_Sign(double x);
float KTS_lengthdir_x(float length, float direction);
float KTS_lengthdir_y(float length, float direction);
float KTS_point_direction(float x1, float y1, float x2, float y2);
// max and min over argument pointers; result receives a copy of the winning argument.
RValue* KTS_max(RValue* result, int argc, RValue** args);
RValue* KTS_min(RValue* result, int argc, RValue** args);
double KTS_random(double x);
double KTS_random_range(double a, double b);
double KTS_irandom(int64_t n);
double KTS_irandom_range(int64_t a, int64_t b);
