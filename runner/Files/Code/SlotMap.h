#pragma once
// Slot storage of objects: variable id -> 16-byte value slot from the slot pool.
#include "Files/Code/RValue.h"
#include "Platform/HashMap.h"

class CSlotMap : public CHashMap<int32_t, RValue*, HashMap_HashInt> {
 public:
  explicit CSlotMap(int capacity = 8) : CHashMap(capacity) {}
};
