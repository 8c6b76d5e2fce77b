#pragma once
// The time-source group of built-in functions ("Time.."): the time-source built-ins,
// the beat conversions, call_later and call_cancel over the time sources of
// Files/Run/TimeSource.h.

// Registers the group's 21 entries in their fixed order (20 routines: the two beat
// conversions share one).
void InitTimeSourceFunctions();
constexpr int TIMESOURCE_BUILTIN_COUNT = 21;
