// Feeds arbitrary bytes as the byte code of a code-chunk unit: the preparation's
// checks (instruction walk, jump targets) and the listing of whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/VM.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Console_SetStandardOutput(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  // An exact-size copy, so that any read past the end shows.
  std::vector<uint8_t> code(data, data + size);
  VMBuffer buffer;
  buffer.m_pBuffer = code.empty() ? nullptr : code.data();
  buffer.m_size = (int32_t)size;
  if (buffer.Prepare()) {
    char line[512];
    for (int32_t pos = 0; pos < buffer.m_size;) pos += VM_ListInstruction(line, sizeof(line), code.data(), pos, buffer.m_size);
  }
  buffer.FreePrepared();
  return 0;
}
