#pragma once
// The map from code addresses (64-bit keys) to prepared byte-code buffers: the
// runtime's hash map with the hash (key + 1) & 0x7FFFFFFF. Inserting a key that is
// already there replaces its value (the deletion callback sees the old entry) and
// leaves the count unchanged; passing 60% of the capacity doubles it first.
#include <cstdint>

#include "Platform/HashMap.h"

inline uint32_t CodeAddress_Hash(uint64_t key) { return (uint32_t)(key + 1); }

typedef CHashMap<uint64_t, void*, CodeAddress_Hash> CCodeAddressMap;
