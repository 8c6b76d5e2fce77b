#pragma once
// The runner's consoles: start-up (discarded), debug and release.
[[gnu::format(printf, 1, 2)]] void Console_DebugPrintf(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void Console_ReleasePrintf(const char* format, ...);
