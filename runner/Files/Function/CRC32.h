#pragma once
// CRC-32 register over text, with the reflected polynomial table.
#include <cstdint>

// Starts at 0xFFFFFFFF and is returned without the final inversion, so it is the
// bitwise complement of the usual CRC-32; a null text gives 0xFFFFFFFF.
uint32_t CalcCRC32String(const char* text);
