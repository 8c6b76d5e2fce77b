#pragma once
// The debug overlay drawn over each frame (a menu bar and the timing, log and audio
// windows of the GUI library), the frame's profiler markers, fps_real, and the small
// debug drawing (text in the debug font, filled rectangles) other debug displays use.
// The overlay shows only while the runner debug flags word asks for it; markers and
// fps_real are kept whether it shows or not. Game thread only, except
// DebugOverlay_AppendLog, which any thread may call.
#include <cstddef>
#include <cstdint>

constexpr int PROFILER_MARKER_MAX = 1024;
constexpr uint32_t PROFILER_TOTAL_COLOUR = 0xFF000080u;

// One named, coloured time span of the frame (microseconds of Timing_Time).
struct ProfilerMarker {
  int64_t start;
  int64_t end;
  uint32_t colour;   // 0xAARRGGBB
  const char* name;  // not owned
};

// Makes the GUI context (first call only), the windows and the font texture.
void DebugOverlay_Init();
// Starts the frame's markers (marker 0 "Total") and, when the GUI is live, a GUI frame.
void DebugOverlay_NewFrame();
// Closes the frame's markers, sets fps_real, draws the overlay and the debug displays.
void DebugOverlay_Render();

// Simple 2D drawing in window pixels between the two.
void DebugOverlay_BeginDraw();
void DebugOverlay_EndDraw();

// Text in the debug font at (x, y), at most `most` characters (-1 all); the distance
// moved in pixels.
int Debug_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text, int most);
// Formatted text with a one-pixel outline; its width plus 2.
[[gnu::format(printf, 5, 6)]] int Debug_DrawOutlinedText(float x, float y, uint32_t outline, uint32_t colour,
                                                         const char* format, ...);
void Debug_AddFilledRect(float x, float y, float width, float height, uint32_t colour);
int Debug_TextWidth(const char* text, int most);

// A typed character for the GUI.
void DebugOverlay_AddInputChar(uint32_t character);
// A console line for the log window; safe from any thread. The log keeps the newest
// DEBUG_LOG_LIMIT bytes, dropping whole lines from the front.
constexpr size_t DEBUG_LOG_LIMIT = 256 * 1024;
void DebugOverlay_AppendLog(const char* text);
// The log text as it stands (copied into out, 0-terminated); its full length.
size_t DebugOverlay_CopyLog(char* out, size_t capacity);
// The GUI key slot of a virtual-key code; -1 for keys the GUI has no use for.
int DebugOverlay_MapKey(int virtualKey);

// What Profiler_BeginMarker and Profiler_EndMarker do: at most PROFILER_MARKER_MAX a
// frame, the rest dropped with their closes.
void DebugOverlay_BeginMarker(uint32_t colour, const char* name);
void DebugOverlay_EndMarker();
// The markers of the frame so far.
int DebugOverlay_MarkerCount();
const ProfilerMarker* DebugOverlay_Markers();
// Whether the GUI context exists and took its font texture.
bool DebugOverlay_IsLive();
// Index 0 "FPS", 1 "Log", 2 "Audio": whether the window is open (after the last frame).
bool DebugOverlay_WindowOpen(int window);
void DebugOverlay_SetWindowOpen(int window, bool open);
// Frames the timing window has drawn its graphs in.
int DebugOverlay_TimingFramesDrawn();

// Back to the start (the GUI context lives on; the windows start anew).
void DebugOverlay_ResetState();
bool DebugOverlay_StateIsFresh();
