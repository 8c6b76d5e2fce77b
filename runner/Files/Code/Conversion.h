#pragma once
// Conversions of values to machine types, kind names and value text.
#include <cstdint>

#include "Files/Code/RValue.h"

double RValue_ToReal(const RValue* v);
int32_t RValue_ToInt32(const RValue* v);
int64_t RValue_ToInt64(const RValue* v);
bool RValue_ToBool(const RValue* v);
const char* RValue_KindName(const RValue* v);
