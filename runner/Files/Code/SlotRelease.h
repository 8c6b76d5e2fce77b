#pragma once
// Counts every release of object slots (removal of one, freeing of an object's slots
// or of the object): a cache of slot addresses, like the interpreter's table of local
// slots, is good only while the count is the one it was filled at.
#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> g_SlotReleaseCount;
inline void SlotRelease_Note() { g_SlotReleaseCount.fetch_add(1, std::memory_order_relaxed); }
