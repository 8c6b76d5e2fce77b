// Feeds arbitrary bytes to the ZIP reader as an archive in memory, with a small entry
// limit so that a bomb costs little; every entry name is also put through the check
// that keeps unpacked files inside their destination.
#include <cstddef>
#include <cstdint>

#include "Files/Code/Console.h"
#include "Files/Function/Function_Zip.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Console_SetStandardOutput(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  Zip_ReadArchive(
      data, size, 1 << 20,
      [](const char* name, const uint8_t* bytes, size_t n, bool ok, void*) {
        Zip_IsSafeEntryName(name);
        if (ok && n > 0 && !bytes) __builtin_trap();
        if (ok && n > (1 << 20)) __builtin_trap();
      },
      nullptr);
  return 0;
}
