#pragma once
// Base64 (standard alphabet, '=' fill) on caller-provided buffers.
#include <cstdint>

// Writes the encoding and a terminating zero. A destination smaller than
// 4 * ceil(count / 3) + 1 raises a runtime error and nothing is written past it.
void base64_encode(const void* bytes, int count, char* dest, int destSize);
// The number of bytes text decodes to.
int Base64_DecodedLength(const char* text);
// Decodes up to the first '=' or character outside the alphabet; writes at most
// destSize bytes (one of them kept for a terminating zero when terminate is set).
// Returns the number of data bytes written.
int base64_decode(const char* text, int destSize, void* dest, bool terminate);
