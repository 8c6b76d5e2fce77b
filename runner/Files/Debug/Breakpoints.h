#pragma once
// The breakpoint table: up to 256 places in byte code where the interpreter stops.
// Arming writes the break word over each place; disarming puts the saved words back.
// Game thread only.
#include <cstdint>

constexpr int BREAKPOINT_COUNT = 256;

struct BreakpointEntry {
  uint32_t savedWord;
  uint8_t* location;  // null when the entry is free
  uint32_t conditionLength;
  uint8_t* condition;  // a compiled expression (owned), null when unconditional
};

// The entry for a place, null when none.
const BreakpointEntry* Breakpoints_Find(const uint8_t* location);
// The entry for the place, or the first free one, which takes the place and the
// condition (copied) and saves the word found there; null when the table is full.
BreakpointEntry* Breakpoints_Set(uint8_t* location, uint32_t conditionLength, const uint8_t* condition);
void Breakpoints_Remove(const uint8_t* location);
void Breakpoints_Reset();
void Breakpoints_RestoreAll();
// Does nothing while a restart the debugger asked for is in progress.
void Breakpoints_InstallAll();
int Breakpoints_Count();
extern bool g_BreakpointsRestartInProgress;
