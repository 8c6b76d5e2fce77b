#pragma once
// CRC-32 register with the reflected polynomial table, for map keys, value hashing,
// buffer checksums and reliable packets.
#include <cstdint>

// The table is built by the compiler, so it is ready before any thread can read it;
// start-up still calls this at the point where the table must exist.
void InitCRC32Table();

// Both start at 0xFFFFFFFF and return the register without the final inversion, so
// the result is the bitwise complement of the usual CRC-32. No bytes (a length of 0
// or less, a null or empty text) give 0xFFFFFFFF.
uint32_t CalcCRC32(const void* data, int64_t length);
uint32_t CalcCRC32String(const char* text);
// Runs the register on over more bytes (a checksum taken in pieces).
uint32_t CalcCRC32Continue(uint32_t crc, const void* data, int64_t length);
