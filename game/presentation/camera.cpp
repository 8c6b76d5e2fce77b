// The battle-field camera: the field's zoom eases towards its target on game time, the
// engine's view 1 takes its size from the drawing space and the zoom, and its centre
// follows the camera point on clock time with the shake offset added. Then the shake
// itself, and the free camera, which follows one instance instead.
#include "game/presentation/presentation.h"

namespace kts {

// --- zoom, view size and position -------------------------------------------------------

// The view's position is left to the caller, which places it right after.
Value scr_viewcontroller_init_viewsizes() {
  KTS_FRAME(scr_viewcontroller_init_viewsizes);
  compat_view_set(13, 1, global::resolutionX);
  compat_view_set(14, 1, global::resolutionY);
  compat_view_set(2, 1, global::viewWidth);
  compat_view_set(3, 1, global::viewHeight);
  compat_view_set(11, 1, 0);
  compat_view_set(12, 1, 0);
  compat_view_set(10, 0, false);
  compat_view_set(10, 1, true);
  surface_resize(application_surface, compat_view_get(13, 1), compat_view_get(14, 1));
  window_set_size(compat_view_get(13, 1), compat_view_get(14, 1));
  return undefined;
}
KTS_SCRIPT(scr_viewcontroller_init_viewsizes);

// The speed stays until the next call: a call without one goes back to 30.
Value scr_view_change_zoom(Value zoom, Value speed) {
  KTS_FRAME(scr_view_change_zoom);
  if (speed == undefined) speed = 30;
  global::bfZoomTarget = zoom;
  global::bfZoomLerpSpeed = speed;
  return undefined;
}
KTS_SCRIPT(scr_view_change_zoom);

// The zoom runs on game time: it stands still in a pause and hurries with game speed.
Value scr_viewcontroller_update_bf() {
  KTS_FRAME(scr_viewcontroller_update_bf);
  global::bfZoom = math_lerp_smooth_gt(global::bfZoom, global::bfZoomTarget, global::bfZoomLerpSpeed, 0.0001);
  global::bfWidth = global::bfWidthDef / global::bfZoom;
  global::bfHeight = global::bfHeightDef / global::bfZoom;
  global::bfDiagonal = sqrt(global::bfWidth * global::bfWidth + global::bfHeight * global::bfHeight) + 10;
  global::bfMinX = global::bfCenterX - global::bfWidth / 2;
  global::bfMinY = global::bfCenterY - global::bfHeight / 2;
  global::bfMaxX = global::bfCenterX + global::bfWidth / 2;
  global::bfMaxY = global::bfCenterY + global::bfHeight / 2;
  global::targBfWidth = global::bfWidthDef / global::bfZoomTarget;
  global::targBfHeight = global::bfHeightDef / global::bfZoomTarget;
  global::targBfMinX = global::bfCenterX - global::targBfWidth / 2;
  global::targBfMinY = global::bfCenterY - global::targBfHeight / 2;
  global::targBfMaxX = global::bfCenterX + global::targBfWidth / 2;
  global::targBfMaxY = global::bfCenterY + global::targBfHeight / 2;
  return undefined;
}
KTS_SCRIPT(scr_viewcontroller_update_bf);

Value scr_view_set_zoom() {
  KTS_FRAME(scr_view_set_zoom);
  global::viewWidthDef = global::gameResX;
  global::viewHeightDef = global::gameResY;
  global::viewWidth = global::viewWidthDef / global::viewZoom;
  global::viewHeight = global::viewHeightDef / global::viewZoom;
  compat_view_set(2, 1, global::viewWidth);
  compat_view_set(3, 1, global::viewHeight);
  compat_view_set(10, 0, false);
  return undefined;
}
KTS_SCRIPT(scr_view_set_zoom);

// The stored bounds leave the shake out; only the engine's view carries it.
Value scr_view_position() {
  KTS_FRAME(scr_view_position);
  global::viewMinX = global::viewX - global::viewWidth / 2;
  global::viewMinY = global::viewY - global::viewHeight / 2;
  global::viewMaxX = global::viewX + global::viewWidth / 2;
  global::viewMaxY = global::viewY + global::viewHeight / 2;
  compat_view_set(0, 1, global::viewMinX + global::cameraShakeX);
  compat_view_set(1, 1, global::viewMinY + global::cameraShakeY);
  return undefined;
}
KTS_SCRIPT(scr_view_position);

// Runs on the view controller. The centre follows on clock time, so it keeps moving in
// a pause; a factor of 1 or more snaps.
Value scr_view_update_position(const Value& factor) {
  KTS_FRAME(scr_view_update_position);
  global::viewZoom = global::bfZoom;
  scr_view_set_zoom();
  cameraX = global::bfCenterX;
  cameraY = global::bfCenterY;
  Value step = global::percentStepCt;
  if (factor >= 1) {
    global::viewX = cameraX;
    global::viewY = cameraY;
  } else {
    global::viewX = global::viewX + (cameraX - global::viewX) * factor * step;
    global::viewY = global::viewY + (cameraY - global::viewY) * factor * step;
  }
  scr_view_position();
  return undefined;
}
KTS_SCRIPT(scr_view_update_position);

// The rectangle has the unzoomed size of the drawing space, from view 1's corner as the
// engine has it (shake included).
Value scr_view_check_onscreen(const Value& x, const Value& y) {
  KTS_FRAME(scr_view_check_onscreen);
  Value vx = compat_view_get(0, 1);
  Value vy = compat_view_get(1, 1);
  if (vx <= x && x < vx + global::gameResX) {
    return vy <= y && y < vy + global::gameResY;
  }
  return false;
}
KTS_SCRIPT(scr_view_check_onscreen);

Value scr_view_port_reset_battle() {
  KTS_FRAME(scr_view_port_reset_battle);
  return undefined;
}
KTS_SCRIPT(scr_view_port_reset_battle);

// --- camera shake -----------------------------------------------------------------------

// Scaled by the player's screen-shake option: off, reduced (weaker and shorter) or full.
Value scr_view_camera_shake(Value intensity, Value duration) {
  KTS_FRAME(scr_view_camera_shake);
  Value multiplier;
  if (global::config[12] == 0) return undefined;
  if (global::config[12] == 1) multiplier = 0.6;
  if (global::config[12] == 2) multiplier = 1;
  // Any other value (a damaged configuration file) shakes as little as off does.
  if (multiplier == undefined) return undefined;
  intensity = intensity * multiplier;
  duration = duration * multiplier;
  global::cameraShakeIntensity = intensity / 2;
  global::cameraShakeTotalTime = duration;
  global::cameraShakeStart = current_time;
  global::cameraShakePause = 20;
  global::cameraShakeX = 0;
  global::cameraShakeY = 0;
  return undefined;
}
KTS_SCRIPT(scr_view_camera_shake);

Value scr_view_camera_shake2(const Value& intensity, const Value& duration, const Value& pause) {
  KTS_FRAME(scr_view_camera_shake2);
  global::cameraShakeIntensity = intensity / 2;
  global::cameraShakeTotalTime = duration;
  global::cameraShakeStart = current_time;
  global::cameraShakePause = pause;
  global::cameraShakeX = 0;
  global::cameraShakeY = 0;
  return undefined;
}
KTS_SCRIPT(scr_view_camera_shake2);

// A new offset each step, on clock time: a shake runs on through a pause or hit-stop.
// The generator is reseeded from the clock, so a seeded sequence must be seeded again
// after the view controller's step.
Value scr_view_set_camera_shake_amount() {
  KTS_FRAME(scr_view_set_camera_shake_amount);
  if (global::cameraShakeStart + global::cameraShakeTotalTime < current_time) {
    global::cameraShakeX = 0;
    global::cameraShakeY = 0;
  } else if (current_time - global::cameraShakeStart < global::cameraShakePause) {
    global::cameraShakeX = 0;
    global::cameraShakeY = 0;
  } else {
    randomize();
    global::cameraShakeX = random_range(-global::cameraShakeIntensity, global::cameraShakeIntensity);
    global::cameraShakeY = random_range(-global::cameraShakeIntensity, global::cameraShakeIntensity);
  }
  return 0;
}
KTS_SCRIPT(scr_view_set_camera_shake_amount);

// --- free camera ----------------------------------------------------------------------------

Value scr_view_toggle_type(const Value& state) {
  KTS_FRAME(scr_view_toggle_type);
  with(obj_viewController, [&] {
    currentCameraState = state;
    freeCameraOffsetX = 0;
    freeCameraOffsetY = 0;
    cutsceneCameraX = global::bfCenterX;
    cutsceneCameraY = global::bfCenterY;
  });
  return undefined;
}
KTS_SCRIPT(scr_view_toggle_type);

// The state is not read: view 1 ends up visible either way.
Value scr_view_update_visibility(const Value& state) {
  KTS_FRAME(scr_view_update_visibility);
  compat_view_set(10, 1, false);
  compat_view_set(10, 1, true);
  return undefined;
}
KTS_SCRIPT(scr_view_update_visibility);

// Follows self's p1 by a tenth of the way per sixtieth of a second of game time, and
// centres view 1 on the point at the view size self holds.
Value scr_view_update_position_freecamera() {
  KTS_FRAME(scr_view_update_position_freecamera);
  Value dt = (currentTime - previousTime) / (1000 / 60.0);
  Value fraction = 0.1 * dt;
  Value followed = p1;
  Value targetX = x.of(followed) + freeCameraOffsetX;
  Value targetY = y.of(followed) + freeCameraOffsetY;
  p1viewX = p1viewX + (targetX - p1viewX) * fraction;
  p1viewY = p1viewY + (targetY - p1viewY) * fraction;
  scr_view_update_visibility();
  compat_view_set(0, 1, p1viewX - viewWidth / 2);
  compat_view_set(1, 1, p1viewY - viewHeight / 2);
  return undefined;
}
KTS_SCRIPT(scr_view_update_position_freecamera);

}  // namespace kts
