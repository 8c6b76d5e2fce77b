#pragma once
// Monotonic clock of the host, in microseconds since an arbitrary start.
#include <cstdint>

int64_t Host_MonotonicMicroseconds();
