// The window, the game's drawing space and the frame rate, from the display options;
// and the resolution controller that keeps the window frame and the full-screen option
// in step and applies the options again when they change.
#include "game/presentation/presentation.h"
#include "game/settings/settings.h"

namespace kts {

// The engine paces to one frame above the option; vertical sync paces by itself. A
// window in the background runs at most at 61.
Value scr_framerate_set() {
  KTS_FRAME(scr_framerate_set);
  Value framerate = global::config[11];
  // A frame rate below 1 (a damaged configuration file) would make the engine refuse
  // the room speed every step: the default stands in for it.
  if (is_nan(framerate) || framerate < 1) framerate = 60;
  if (global::config[10]) {
    room_speed = 9999;
  } else {
    room_speed = framerate + 1;
  }
  if (!window_has_focus()) room_speed = min(framerate + 1, 61);
  return undefined;
}
KTS_SCRIPT(scr_framerate_set);

namespace {
bool WindowSizeUsable(const Value& size) { return !is_nan(size) && !is_infinity(size) && size >= 1; }
}  // namespace

// The drawing space is 1920 x 1080 widened or heightened to the window's shape.
Value scr_resolution_change() {
  KTS_FRAME(scr_resolution_change);
  if (global::multiStart && global::multiStartResize) {
    global::resolutionX = 800;
    global::resolutionY = 450;
  } else {
    global::resolutionX = global::config[8];
    global::resolutionY = global::config[9];
    // A window size that is not a number of pixels (a damaged configuration file) can
    // be neither shown nor divided by: the default size stands in for it.
    if (!WindowSizeUsable(global::resolutionX) || !WindowSizeUsable(global::resolutionY)) {
      global::resolutionX = 1600;
      global::resolutionY = 900;
    }
    if (global::config[7]) {
      global::resolutionX = display_get_width();
      global::resolutionY = display_get_height();
    }
  }
  global::gameframe_isFullscreen_hx = global::config[7];
  global::gameframe_isMaximized_hx = global::config[7];

  Value ratio = (global::resolutionX / global::resolutionY) / 1.7777777777777777;
  if (ratio > 1) {
    global::gameResX = floor(1920 * ratio + 0.5);
    global::gameResY = 1080;
  } else {
    global::gameResX = 1920;
    global::gameResY = floor(1080 / ratio + 0.5);
  }

  window_set_fullscreen(global::config[7]);
  // Centred at the size it had until now: the new size comes after.
  if (!global::config[7]) window_center();
  window_set_size(global::resolutionX, global::resolutionY);
  surface_resize(application_surface, global::resolutionX, global::resolutionY);
  global::guiScale = min(global::resolutionX / global::gameResX, global::resolutionY / global::gameResY);
  __display_set_gui_size_hook(1920 * (global::gameResX / 1920), 1080 * (global::gameResY / 1080));
  scr_framerate_set();
  display_reset(0, global::config[10]);

  with(obj_stage_3d, [&] { needsRefresh = true; });
  with(obj_viewController, [&] {
    scr_viewcontroller_init_viewsizes();
    scr_view_update_position(1);
  });
  return undefined;
}
KTS_SCRIPT(scr_resolution_change);

// Paints the margins left and right of self's centred band in self's colour.
Value scr_black_sidebars_draw() {
  KTS_FRAME(scr_black_sidebars_draw);
  Value left = centerX - width / 2;
  Value right = centerX + width / 2;
  draw_rectangle_color(minX, minY, left, maxY, backCol, backCol, backCol, backCol, false);
  draw_rectangle_color(right, minY, maxX, maxY, backCol, backCol, backCol, backCol, false);
  return undefined;
}
KTS_SCRIPT(scr_black_sidebars_draw);

// --- the resolution controller ------------------------------------------------------------------

KTS_EVENT(obj_resolutionController, Create, 0) {
  alarm[0] = 1;
  depth = -10002;
  gameframe_init();
  global::gameframe_caption_text = "";
  global::gameframe_can_resize = false;
  hasFocus = false;
}

KTS_EVENT(obj_resolutionController, Alarm, 0) { scr_resolution_change(); }

// The frame takes input (and shows) only over the adventure room's own screens in a
// window; the full-screen option and the window focus are watched there alone.
KTS_EVENT(obj_resolutionController, Step, 1) {
  gameframe_update();
  if (room == 2) {
    global::gameframe_can_input = global::uiState == 0 && !global::gameframe_isFullscreen_hx;
  } else {
    global::gameframe_can_input = false;
  }
  if (global::gameframe_can_input) {
    global::gameframe_alpha = 0.9;
  } else {
    global::gameframe_alpha = 0;
  }
  if (room != 2) return;

  // Kept in memory only; the options screen saves it.
  if (global::config[7] != global::gameframe_isFullscreen_hx) {
    global::config[7] = global::gameframe_isFullscreen_hx;
    alarm[0] = 1;
  }
  Value hadFocus = hasFocus;
  hasFocus = window_has_focus();
  // Back in front in full screen: the display may have changed meanwhile.
  if (global::config[7] && hasFocus && hasFocus != hadFocus) alarm[0] = 10;
}

// After every Draw GUI, so the frame lies over the interface.
KTS_EVENT(obj_resolutionController, Draw, 75) { gameframe_draw(); }

}  // namespace kts
