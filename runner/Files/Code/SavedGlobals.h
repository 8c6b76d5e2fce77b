#pragma once
// The globals block of a saved game read in two steps, so that a whole save can be
// parsed before anything of the running game is replaced. Game thread only.
#include <cstdint>
#include <vector>

#include "Files/Code/RValue.h"

class IBuffer;

// The two halves of SaveState_ReadGlobals: parsing keeps what was read (the values are
// let go with the struct) and changes nothing; applying stores it.
struct SavedGlobals {
  std::vector<RValue> values;
  std::vector<uint8_t> marks;
  SavedGlobals() = default;
  SavedGlobals(const SavedGlobals&) = delete;
  SavedGlobals& operator=(const SavedGlobals&) = delete;
  ~SavedGlobals();
};
bool SaveState_ParseGlobals(IBuffer* buffer, SavedGlobals* out);
void SaveState_ApplyGlobals(const SavedGlobals& saved);
