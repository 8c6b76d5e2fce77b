// The call stack texts and source lines.
#include "Files/Code/CallStack.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Code.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Platform/HashMap.h"
#include "Platform/MemoryManager.h"

// --- debug_get_callstack ---------------------------------------------------------------

void F_DebugGetCallstack(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  int maximum = argc > 0 ? RValue_ToInt32(&args[0]) : 100;
  if (maximum < 0) maximum = 0;
  int count = 0;
  for (StackTraceEntry* e = g_Call.stackTrace; e; e = e->next) ++count;
  const int n = count < maximum ? count : maximum;

  RefDynamicArrayOfRValue* array = RefArray_New();
  array->m_pOwner = g_Call.self;
  RefArray_Resize(array, n + 1);  // every element starts as the real 0
  StackTraceEntry* e = g_Call.stackTrace;
  for (int i = 0; i < n; ++i, e = e->next) {
    const char* name = e->name ? e->name : "";
    RValue* slot = RefArray_Element(array, i);
    if (e->line < 0) {
      RValue_InitString(slot, name);
    } else {
      char text[512];
      std::snprintf(text, sizeof(text), "%s:%d", name, e->line + 1);
      RValue_InitString(slot, text);
    }
  }
  RValue_SetArray(&result, array);
}

void CallStack_Register() { Function_Register("debug_get_callstack", F_DebugGetCallstack, 0, true); }

// --- line tables ------------------------------------------------------------------------

bool VM_FindLineInfo(const VMBuffer* table, int32_t codeOffset, VMLineInfo* out) {
  if (!table || !table->m_pBuffer || table->m_size < 8) return false;
  const int count = table->m_size / 8;
  bool found = false;
  for (int i = 0; i < count; ++i) {
    VMLineInfo entry;
    std::memcpy(&entry, table->m_pBuffer + 8 * (size_t)i, sizeof(entry));
    if (entry.codeOffset > codeOffset) break;
    *out = entry;
    found = true;
  }
  return found;
}

// --- line maps of source texts ---------------------------------------------------------------

namespace {
struct LineRecord {
  int32_t start;  // character index of the newline that ends the previous line; 0 first
  int32_t line;
  const char* name;  // owned by the map; null without a "#line" directive
};

struct LineMap {
  int32_t lines;
  int32_t length;  // bytes
  LineRecord* records;  // lines + 1 (the closing record)
  int32_t recordCount;
};

uint32_t HashSource(const char* text) {
  uint32_t h = (uint32_t)(((uintptr_t)text >> 8) + 1) & 0x7FFFFFFFu;
  return h ? h : 1;  // 0 marks an empty entry of the map
}
using LineMapCache = CHashMap<const char*, LineMap*, HashSource>;
LineMapCache* s_lineMaps = nullptr;

// Length in bytes of the UTF-8 character starting with this byte (1 for a stray
// continuation or invalid byte, so every byte is walked once).
int CharLength(const char* p) {
  const unsigned char c = (unsigned char)*p;
  int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  for (int i = 1; i < n; ++i) {
    if (((unsigned char)p[i] & 0xC0) != 0x80) return i;  // cut short by the end or bad data
  }
  return n;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Reads "#line <name> <number>" at p (the text after "#line "): the name copied.
void ReadDirective(const char* p, char** name, int* number) {
  const char* start = p;
  while (*p && !IsSpace(*p) && *p != '\n' && *p != '\r') ++p;
  size_t n = (size_t)(p - start);
  *name = (char*)MemAlloc_CodeMain(n + 1);
  std::memcpy(*name, start, n);
  (*name)[n] = 0;
  while (IsSpace(*p)) ++p;
  int value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value < 100000000) value = value * 10 + (*p - '0');
    ++p;
  }
  *number = value;
}

LineMap* BuildLineMap(const char* text) {
  int newlines = 0;
  for (const char* p = text; *p; p += CharLength(p)) newlines += *p == '\n';
  LineMap* map = new LineMap();
  map->lines = newlines + 1;
  map->length = (int32_t)std::strlen(text);
  map->records = (LineRecord*)MemAlloc_CodeMain(sizeof(LineRecord) * (size_t)(map->lines + 1));
  int r = 0;
  map->records[r++] = {0, 1, nullptr};
  int currentLine = 1;
  const char* currentName = nullptr;
  int32_t k = 0;
  for (const char* p = text; *p; p += CharLength(p), ++k) {
    if (*p != '\n') continue;
    // A directive stands after the first character of the next line.
    const char* second = p + 1;
    if (*second) second += CharLength(second);
    if (p[1] && std::strncmp(second, "#line ", 6) == 0) {
      char* name = nullptr;
      int number = 0;
      ReadDirective(second + 6, &name, &number);
      currentName = name;
      currentLine = number - 1;
    }
    map->records[r++] = {k, currentLine + 1, currentName};
    ++currentLine;
  }
  map->records[r++] = {k, currentLine, nullptr};
  map->recordCount = r;
  return map;
}

void FreeLineMap(LineMap* map) {
  // Names are shared by the records after their directive: free each once.
  const char* last = nullptr;
  for (int i = 0; i < map->recordCount; ++i) {
    const char* name = map->records[i].name;
    if (name && name != last) MemFree((void*)name);
    if (name) last = name;
  }
  MemFree(map->records);
  delete map;
}

LineMap* LineMapFor(const char* source) {
  if (!s_lineMaps) s_lineMaps = new LineMapCache(128);
  if (LineMap** found = s_lineMaps->Find(source)) return *found;
  LineMap* map = BuildLineMap(source);
  s_lineMaps->Insert(source, map);
  return map;
}

// The record whose line holds the position, or null.
const LineRecord* FindRecord(const LineMap* map, int32_t position) {
  int lo = 0, hi = map->recordCount - 2;  // the closing record starts no line
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    const LineRecord& r = map->records[mid];
    if (position < r.start) {
      hi = mid - 1;
    } else if (position >= map->records[mid + 1].start) {
      lo = mid + 1;
    } else {
      return &r;
    }
  }
  return nullptr;
}

char s_lineText[256];
}  // namespace

int VM_GetSourceLine(const VMLineInfo* entry, const char* source, char** sourceName) {
  if (!entry || !source) return -1;
  const LineMap* map = LineMapFor(source);
  const LineRecord* r = FindRecord(map, entry->sourcePosition);
  if (!r) return -1;
  if (sourceName && r->name) *sourceName = QXStrDup(r->name);
  return r->line;
}

const char* VM_GetSourceLineText(const VMLineInfo* entry, const char* source) {
  static const char kUnknown[] = "<unknown source line>";
  if (!entry || !source) return kUnknown;
  const LineMap* map = LineMapFor(source);
  const LineRecord* r = FindRecord(map, entry->sourcePosition);
  if (!r) return kUnknown;
  // Every line but the first starts after the newline at r->start.
  const char* p = source;
  if (r != map->records) {
    for (int32_t k = 0; *p && k < r->start; ++k) p += CharLength(p);
    if (*p == '\n') ++p;
  }
  size_t n = 0;
  while (p[n] && p[n] != '\n') {
    int len = CharLength(p + n);
    if (n + (size_t)len > sizeof(s_lineText) - 1) break;
    n += (size_t)len;
  }
  if (n > 0 && p[n - 1] == '\r' && (p[n] == '\n' || !p[n])) --n;
  std::memcpy(s_lineText, p, n);
  s_lineText[n] = 0;
  return s_lineText;
}

void VM_FreeLineMaps() {
  if (!s_lineMaps) return;
  s_lineMaps->ForEach([](const char*, LineMap* map) { FreeLineMap(map); });
  delete s_lineMaps;
  s_lineMaps = nullptr;
}
