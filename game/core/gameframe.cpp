// The window-frame package. The game's window keeps the system's own frame here, so
// the package draws nothing: it keeps the flags the game reads and writes, follows the
// window when the system frame switches full screen by itself, and applies the game's
// wish that the frame not resize the window.
#include "game/core/core.h"

namespace kts {

Value gameframe_init() {
  KTS_FRAME(gameframe_init);
  global::gameframe_caption_text = "";
  global::gameframe_can_resize = true;
  global::gameframe_can_input = true;
  global::gameframe_alpha = 1;
  global::gameframe_window_fullscreen = window_get_fullscreen();
  global::gameframe_isFullscreen_hx = global::gameframe_window_fullscreen;
  global::gameframe_isMaximized_hx = global::gameframe_window_fullscreen;
  // Not applied to the window yet: the first update does.
  global::gameframe_window_sizeable = undefined;
  global::gameframe_gui_width = 0;
  global::gameframe_gui_height = 0;
  return undefined;
}
KTS_SCRIPT(gameframe_init);

// Only a change the window made since the last look is taken over: a full-screen
// request the game made and the window has not carried out yet is left alone.
Value gameframe_update() {
  KTS_FRAME(gameframe_update);
  Value fullscreen = window_get_fullscreen();
  if (fullscreen != global::gameframe_window_fullscreen) {
    global::gameframe_window_fullscreen = fullscreen;
    global::gameframe_isFullscreen_hx = fullscreen;
    global::gameframe_isMaximized_hx = fullscreen;
  }
  if (global::gameframe_can_resize != global::gameframe_window_sizeable) {
    global::gameframe_window_sizeable = global::gameframe_can_resize;
    window_set_sizeable(global::gameframe_can_resize);
  }
  return undefined;
}
KTS_SCRIPT(gameframe_update);

// The system draws the frame.
Value gameframe_draw() {
  KTS_FRAME(gameframe_draw);
  return undefined;
}
KTS_SCRIPT(gameframe_draw);

// The package keeps the interface size it was given, for its own drawing.
Value __display_set_gui_size_hook(const Value& width, const Value& height) {
  KTS_FRAME(__display_set_gui_size_hook);
  global::gameframe_gui_width = width;
  global::gameframe_gui_height = height;
  display_set_gui_size(width, height);
  return undefined;
}
KTS_SCRIPT(__display_set_gui_size_hook);

}  // namespace kts
