// Feeds arbitrary text to the JSON readers: json_decode's map conversion, json_parse's
// value conversion and the machine-bound map files (the input after the machine key,
// so that the Base64 and JSON layers behind the key are reached). Every map made is
// written back as JSON and destroyed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Code/Console.h"
#include "Files/Code/RValue.h"
#include "Files/Function/Function_DataStructures.h"
#include "Files/Function/Function_Json.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Console_SetStandardOutput(false);
  return 0;
}

namespace {
void WriteAndDrop(int map) {
  if (map < 0) return;
  char* text = nullptr;
  Json_EncodeMap(map, &text);
  MemFree(text);
  DsMap_Destroy(map);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16384) return 0;
  const std::string text((const char*)data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      WriteAndDrop(Json_DecodeToMap(text.c_str(), -1));
      break;
    case 1: {
      RValue v;
      RValue_InitUndefined(&v);
      if (Json_ParseToValue(&v, text.c_str())) {
        char* out = Json_Stringify(&v, data[0] & 8);
        MemFree(out);
      }
      RValue_Clear(&v);
      break;
    }
    default: {
      char* key = DsMap_SecureKey();
      const std::string stored = std::string(key) + text;
      MemFree(key);
      WriteAndDrop(DsMap_SecureRestore(stored.data(), stored.size()));
      break;
    }
  }
  return 0;
}
