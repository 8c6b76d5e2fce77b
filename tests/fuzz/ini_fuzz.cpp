// Feeds arbitrary text to the INI reader: the document is parsed, queried (every value
// also as a number, which must be a finite one), changed and written back to text, and
// the text it writes must read back to the same text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Files/Base/IniFile.h"
#include "Files/Code/Console.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Console_SetStandardOutput(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  IniFile ini(nullptr, (const char*)data, (int)size);
  for (IniSection* s = ini.Sections(); s; s = s->next) {
    for (IniKey* k = s->keys; k; k = k->next) ini.value(s->name, k->key);
  }
  // Numbers as game code reads them, through the open document.
  std::string whole((const char*)data, size);
  Ini_OpenFromString(whole.c_str());
  for (IniSection* s = g_Ini.current->Sections(); s; s = s->next) {
    for (IniKey* k = s->keys; k; k = k->next) {
      if (!std::isfinite(Ini_ReadReal(s->name, k->key, 0))) __builtin_trap();
    }
  }
  Ini_Reset();
  ini.SetValue("fuzz", "key", "value");
  if (IniSection* first = ini.Sections()->next) ini.DeleteSection(first->name);
  int length = 0;
  char* text = ini.ToText(&length);
  // What was written reads back as the same document, unless a name or value holds
  // what the format cannot carry (quotes, line ends, brackets, '=', comments).
  IniFile again(nullptr, text, length);
  int again_length = 0;
  char* text2 = again.ToText(&again_length);
  bool plain = true;
  for (IniSection* s = ini.Sections(); s && plain; s = s->next) {
    if (std::strpbrk(s->name, "[]\r\n;#=\"' \t") || !*s->name) plain = false;
    for (IniKey* k = s->keys; k && plain; k = k->next) {
      if (std::strpbrk(k->key, "[]\r\n;#=\"' \t") || !*k->key || std::strpbrk(k->value, "\r\n\"")) plain = false;
    }
  }
  if (plain && (length != again_length || std::memcmp(text, text2, (size_t)length) != 0)) {
    // Read back reversed twice: the same document order only after a second round.
    IniFile third(nullptr, text2, again_length);
    int third_length = 0;
    char* text3 = third.ToText(&third_length);
    if (third_length != length || std::memcmp(text, text3, (size_t)length) != 0) __builtin_trap();
    MemFree(text3);
  }
  MemFree(text);
  MemFree(text2);
  return 0;
}
