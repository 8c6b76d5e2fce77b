#pragma once
// Filling the built-in variable table, the value conversions of its setters and the
// state behind the instance-list entries that hold values of the whole runner.
#include <cstdint>

#include "Files/Code/RValue.h"

// Fills the table at process start: the instance list in its fixed order (their ids
// 0 .. N-1), the instance mark, then the global list and the read-only variables of
// the operating system, the rollback layer and the wallpaper link.
void Variable_InitBuiltIns();
// The number of entries of the instance list.
constexpr int VARIABLE_INSTANCE_BUILTIN_COUNT = 90;
// Game preparation: the start values of lives, score, transition_kind, cursor_sprite
// and the frame number.
void Variable_ResetGameGlobals();

// --- setter conversions ------------------------------------------------------------------------
// real: the value itself when it is a real number, else the engine's real conversion.
double BuiltinValue_Real(const RValue* v);
// float: real narrowed to 32 bits.
float BuiltinValue_Float(const RValue* v);
// int (nearest): real rounded to the nearest 32-bit integer, halves to even.
int32_t BuiltinValue_IntNearest(const RValue* v);
// int (toward zero): real truncated.
int32_t BuiltinValue_IntTowardZero(const RValue* v);
// flag (rounded): int (nearest) of the real is 1 or more.
bool BuiltinValue_FlagRounded(const RValue* v);
// flag (float, nonzero): the real narrowed to float, rounded as int (nearest), is not 0.
bool BuiltinValue_FlagFloatNonzero(const RValue* v);
// flag (half): the real is above 0.5.
bool BuiltinValue_FlagHalf(const RValue* v);
// The argument conversions of built-in functions (boolean, int32, uint32).
bool BuiltinValue_BoolArg(const RValue* v);
int32_t BuiltinValue_Int32Arg(const RValue* v);
uint32_t BuiltinValue_UInt32Arg(const RValue* v);
// int32 value: the engine's int32 conversion.
int32_t BuiltinValue_Int32(const RValue* v);
// raw real: the payload read as a real, no conversion.
double BuiltinValue_RawReal(const RValue* v);

// Rounds to the nearest 32-bit integer, halves to even; NaN and values out of range
// give the most negative integer.
int32_t Real_RoundNearestInt32(double d);

// --- runner values reached through the instance list ----------------------------------------
// Published by their owners: the map of the asynchronous event being performed (-1
// outside one), the map of the sequence message or sprite event being performed, the
// display's anti-aliasing levels (bits 2, 4, 8, 16); async_load's map and delta_time's
// microseconds are published by the async queue (Files/Run/Async.h) and the step
// (Files/Run/Step.h).
struct PublishedValues {
  int32_t eventDataMap = -1;
  int32_t displayAAFlags = 0;
  bool operator==(const PublishedValues&) const = default;
};
extern PublishedValues g_Published;
inline void PublishedValues_Reset() { g_Published = PublishedValues{}; }
