#pragma once
// What the buffer modules share inside the folder.
#include <cstdint>

struct RValue;

// The bytes a value becomes as the value type says: fixed-size types into bytes (at
// most 8), the two text types as a pointer to the text in *text. The byte count, or -1
// for an unknown type or a text that cannot be had.
int Buffer_EncodeValue(int type, const RValue* value, uint8_t* bytes, const uint8_t** text);

// The group built-ins' work (Buffer_Async.cpp).
void Buffer_GroupBegin(const char* name);
int Buffer_GroupEnd();
// Stores an option; 1 or 0 as buffer_async_group_option answers.
int Buffer_GroupOption(const char* option, const RValue* value, int32_t (*toInt)(const RValue*),
                       const char* (*toText)(const RValue*));
