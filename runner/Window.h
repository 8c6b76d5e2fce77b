#pragma once
// The game window: creation with its size fitting, the message pump over the host's
// events, the window procedure as handlers the pump calls (key, character, mouse,
// wheel, touch, focus, size, close, device change), and the window bookkeeping that
// drives the display reset. Game thread only.
#include <cstdint>

struct HostEvent;

// Bits of the game header's info flags that shape the window.
constexpr uint32_t WINDOW_INFO_FULLSCREEN = 0x1;
constexpr uint32_t WINDOW_INFO_KEEP_ASPECT = 0x10;
constexpr uint32_t WINDOW_INFO_SHOW_CURSOR = 0x20;
constexpr uint32_t WINDOW_INFO_RESIZABLE = 0x40;
constexpr uint32_t WINDOW_INFO_BORDERLESS = 0x4000;

// What window creation reads from the game header and the game options; the game
// loader fills it before `Window_Create`.
struct WindowSettings {
  uint32_t infoFlags = 0;
  const char* caption = nullptr;  // the header's display name; null keeps the default
  bool showCursorOption = true;
};
extern WindowSettings g_WindowSettings;

// The caption a game without a display name gets.
extern const char* const WINDOW_DEFAULT_CAPTION;

// Frames between a recorded new size and the display reset that applies it.
constexpr int WINDOW_DISPLAY_RESET_FRAMES = 10;

struct GameWindow {
  bool exists = false;
  int requestedWidth = 0, requestedHeight = 0;
  int width = 0, height = 0;  // after fitting to the screen
  int windowedWidth = 0, windowedHeight = 0;  // kept for leaving full screen
  int x = 0, y = 0;
  bool fullscreen = false;
  bool borderless = false;
  bool resizable = false;
  bool hasFocus = false;
  bool sizing = false;          // an interactive resize is in progress
  bool ignoreNextSize = false;  // set by the window functions to skip one size report
  bool userResized = false;
  int newClientWidth = -1, newClientHeight = -1;  // -1 when unknown
  int displayResetCountdown = 0;  // counted down by the frame loop; the reset runs at 0
  int mouseCaptureCount = 0;
  int cursorKind = 0;  // 0 the arrow, -1 none
  bool pauseRequested = false;
  uint8_t keyState[256] = {};  // keys held as of the key messages handled so far
};
extern GameWindow g_Window;

// Pointer (touch) table. Slots 0-9 also feed the input layer's devices 0-9; the
// mouse's left button uses slot 0.
struct TouchPointer {
  int32_t state;  // 0 free; TOUCH_POINTER_DOWN or TOUCH_POINTER_MOVED while in use
  int32_t x, y;
  int32_t unused;
  int32_t id;
};
constexpr int TOUCH_POINTER_COUNT = 128;
constexpr int32_t TOUCH_POINTER_DOWN = int32_t(0x80000003u);
constexpr int32_t TOUCH_POINTER_MOVED = int32_t(0x80000002u);
extern TouchPointer g_TouchPointers[TOUCH_POINTER_COUNT];
// The table as it was when the current frame began (the entry saves it before each
// frame), for telling new contacts from held ones.
extern TouchPointer g_TouchPointersPrevious[TOUCH_POINTER_COUNT];
void Window_SaveTouchPointers();

// Window size fitted to the screen: shrinks a window wider than the screen, then
// one taller than the screen less the frame; keepAspect scales the other side.
struct WindowSize {
  int width, height;
};
WindowSize Window_FitToScreen(int width, int height, int screenWidth, int screenHeight, int frameHeight,
                              bool keepAspect);
// Client-area position that centres the window, its frame included, on the screen.
void Window_CentrePosition(int width, int height, int screenWidth, int screenHeight, int frameHeight, int* x,
                           int* y);

// Creates the game window for the requested client size (the header's), hidden
// until shown. False, with "Failed to create mainwindow\n" logged, when no window
// could be made.
bool Window_Create(int width, int height);
void Window_Destroy();
void Window_Show();
// Shows the window and gives it the keyboard focus (the game starts).
void Window_Focus();
// Shows the window and brings it in front without leaving it top-most.
void Window_BringToFront();
void Window_SetCaptionText(const char* text, bool force);
// Refresh rate of the current display mode, 0 when unknown.
int Display_GetFrequency();
// The caption set last ("" when none).
const char* Window_GetCaption();
// True when "splash.png" lies in the program folder.
bool Splash_ShouldShow();
// Draws the splash image fitted to the window for a start-up frame (0 and up; from the
// second frame on after a wait of half a second); -1 frees the image. A missing or
// undecodable image shows nothing.
void Splash_Draw(int frame);
// The 2D camera of a view rectangle turned by an angle in degrees: view and projection.
void GR_SetViewForRect(float x, float y, float width, float height, float angle);

float ClampCoord16000(float value);
// Current drawing depth, clamped to [-16000, 16000].
void GR_SetDepth(float depth);
float GR_GetDepth();

// True (once) when the window lost the focus to another program since the last
// call: the next frame registers a pause event.
bool Window_TakePauseRequest();
// System key state: held as of the key messages handled so far; 160-165 tell the
// left and right Shift, Ctrl and Alt apart.
bool Window_IsKeyHeld(int key);

// ---- The message pump ----
// Handles every waiting host event; true when the quit message was among them.
bool Window_ProcessEvents();
// Hands one event to its handler below. A key-down left to the default handling
// that is F4 closes the window (Alt+F4).
void Window_HandleEvent(const HostEvent& event);

// ---- Window procedure: called by the message pump on the game thread. ----
// modifiers: bit 0 Shift, 1 Alt, 2 Ctrl.

// Close request (close button, Alt+F4): logs the game end and posts quit.
void Window_OnClose();
// The window is gone: posts quit.
void Window_OnDestroyed();
enum WindowSizeKind { WINDOW_SIZE_RESTORED = 0, WINDOW_SIZE_MINIMIZED = 1, WINDOW_SIZE_MAXIMIZED = 2 };
void Window_OnSize(WindowSizeKind kind, int clientWidth, int clientHeight);
void Window_OnSizing();
void Window_OnExitSizeMove(int clientWidth, int clientHeight);
// Activation of this window; otherWindowOfOurs is false when focus went to (or
// came from) another program.
void Window_OnActivate(bool active, bool otherWindowOfOurs);
void Window_OnActivateApp(bool active);
void Window_OnFocus(bool gained);
// extended: the key's extended bit; also set for the right Shift. sys: a system
// key message (Alt held, or F10). Returns false when the key was left to the
// default handling (Alt+F4, which closes the window).
bool Window_OnKeyDown(int key, int modifiers, bool repeat, bool extended, bool sys);
void Window_OnKeyUp(int key, int modifiers, bool extended);
void Window_OnChar(uint32_t unit);
void Window_OnMouseMove(int x, int y);
void Window_OnMouseDown(int button, int x, int y);
void Window_OnMouseUp(int button, int x, int y);
// delta: positive up, negative down (120 a notch). Returns 0 when the input
// layer took the wheel, 1 otherwise (also for delta 0, which reports nothing).
int Window_OnMouseWheel(int delta, int modifiers);
// A game controller came or went: the gamepads rescan.
void Window_OnDeviceChange();
void Window_OnPointerDown(int id, int x, int y);
void Window_OnPointerUpdate(int id, int x, int y);
void Window_OnPointerUp(int id, int x, int y);
