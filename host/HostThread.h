#pragma once
// Thread services of the host: names, plain sleeps and the processor count.
#include <cstdint>

// Names the calling thread for debuggers and process listings. The kernel keeps at
// most 15 characters; longer names are cut.
void Host_SetCurrentThreadName(const char* name);
// Sleeps at least the given number of microseconds (nothing for 0 or less).
void Host_SleepMicroseconds(int64_t micros);
// Processors available to the process, at least 1.
int Host_ProcessorCount();
