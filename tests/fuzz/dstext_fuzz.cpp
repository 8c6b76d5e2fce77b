// Feeds arbitrary bytes to the container text readers. The first byte chooses the form:
// bit 0 clear, the rest is a container's byte stream (given to the readers as its
// hexadecimal text); set, the rest is the text itself (the map's colon text, the CSV
// reader). Bit 1 sets the legacy flag. Every kind reads the text; what was read is
// written again and must read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Code/Console.h"
#include "Files/Code/GC.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

namespace {
std::string HexOf(const uint8_t* data, size_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    s += kDigits[data[i] >> 4];
    s += kDigits[data[i] & 15];
  }
  return s;
}

// Reads the text into a container, writes it again, and reads that into a second one.
template <typename C, typename Read>
void ReadWriteRead(const char* text, Read read) {
  C first;
  read(first, text);
  char* written = first.WriteText();
  C second;
  read(second, written);
  MemoryManager_Free(written);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Unsupported kinds are logged; the log of a run is not what the fuzzer looks at.
  Console_SetStandardOutput(false);
  g_GCFlags.enabled = true;
  GC_CreateGlobals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  const bool raw = (data[0] & 1) != 0;
  const bool legacy = (data[0] & 2) != 0;
  const std::string text = raw ? std::string((const char*)data + 1, size - 1).c_str() : HexOf(data + 1, size - 1);
  const char* t = text.c_str();
  ReadWriteRead<CDS_List>(t, [&](CDS_List& c, const char* s) { c.ReadText(s, legacy); });
  ReadWriteRead<CDS_Stack>(t, [&](CDS_Stack& c, const char* s) { c.ReadText(s, legacy); });
  ReadWriteRead<CDS_Queue>(t, [&](CDS_Queue& c, const char* s) { c.ReadText(s, legacy); });
  ReadWriteRead<CDS_Priority>(t, [&](CDS_Priority& c, const char* s) { c.ReadText(s, legacy); });
  ReadWriteRead<CDS_Grid>(t, [&](CDS_Grid& c, const char* s) { c.ReadText(s, legacy); });
  ReadWriteRead<CDS_Map>(t, [&](CDS_Map& c, const char* s) { c.ReadText(s); });
  if (raw) DsGrid_Destroy(LoadCSV_FromText((const char*)data + 1, (int64_t)size - 1));
  // Arrays read from texts are the collector's; give them back now and then.
  static int runs = 0;
  if (++runs % 256 == 0) GC_CollectAll();
  return 0;
}
