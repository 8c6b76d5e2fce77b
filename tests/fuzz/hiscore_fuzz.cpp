// Feeds arbitrary bytes to the "hiscore.dat" reader; every place it fills must hold a
// name of at most 256 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Code/Console.h"
#include "Files/Run/Run_Score.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Console_SetStandardOutput(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  HighScore_Clear();
  HighScore_LoadFromBytes(data, size);
  for (int i = 1; i <= HIGHSCORE_PLACES; ++i) {
    const char* name = HighScore_Name(i);
    if (name && std::strlen(name) > HIGHSCORE_MAX_NAME) __builtin_trap();
  }
  HighScore_Reset();
  return 0;
}
