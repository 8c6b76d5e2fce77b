// The breakpoint table.
#include "Files/Debug/Breakpoints.h"

#include <cstdlib>
#include <cstring>

#include "Files/Code/VM.h"

bool g_BreakpointsRestartInProgress = false;

namespace {
BreakpointEntry s_table[BREAKPOINT_COUNT];

uint32_t ReadWord(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
void WriteWord(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }
}  // namespace

const BreakpointEntry* Breakpoints_Find(const uint8_t* location) {
  if (!location) return nullptr;
  for (const BreakpointEntry& b : s_table)
    if (b.location == location) return &b;
  return nullptr;
}

BreakpointEntry* Breakpoints_Set(uint8_t* location, uint32_t conditionLength, const uint8_t* condition) {
  if (!location) return nullptr;
  BreakpointEntry* slot = nullptr;
  for (BreakpointEntry& b : s_table) {
    if (b.location == location) return &b;
    if (!slot && !b.location) slot = &b;
  }
  if (!slot) return nullptr;
  slot->location = location;
  slot->savedWord = ReadWord(location);
  slot->conditionLength = condition ? conditionLength : 0;
  slot->condition = nullptr;
  if (condition && conditionLength) {
    slot->condition = (uint8_t*)std::malloc(conditionLength);
    std::memcpy(slot->condition, condition, conditionLength);
  }
  return slot;
}

void Breakpoints_Remove(const uint8_t* location) {
  for (BreakpointEntry& b : s_table) {
    if (b.location != location || !location) continue;
    std::free(b.condition);
    b = BreakpointEntry{};
  }
}

void Breakpoints_Reset() {
  Breakpoints_RestoreAll();
  for (BreakpointEntry& b : s_table) {
    std::free(b.condition);
    b = BreakpointEntry{};
  }
  g_BreakpointsRestartInProgress = false;
}

void Breakpoints_RestoreAll() {
  for (int i = BREAKPOINT_COUNT - 1; i >= 0; --i)
    if (s_table[i].location) WriteWord(s_table[i].location, s_table[i].savedWord);
}

void Breakpoints_InstallAll() {
  if (g_BreakpointsRestartInProgress) return;
  for (BreakpointEntry& b : s_table)
    if (b.location) WriteWord(b.location, VM_BREAK_WORD);
}

int Breakpoints_Count() {
  int n = 0;
  for (const BreakpointEntry& b : s_table) n += b.location != nullptr;
  return n;
}
