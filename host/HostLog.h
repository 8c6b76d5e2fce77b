#pragma once
// The host's own log lines (a video driver that will not start, a window without GL).
// The runner points them at its debug console; until it does they go to the standard
// error stream.

// Receives each line, its line end included; null restores the standard error stream.
typedef void (*HostLogSink)(const char* line);
void Host_SetLogSink(HostLogSink sink);

[[gnu::format(printf, 1, 2)]] void Host_Log(const char* format, ...);
