// The view controller: once a step it advances the shake, the field's zoom and the
// view's position, in that order. While a room loads and for five seconds after, the
// view snaps to the camera point instead of gliding.
#include "game/presentation/presentation.h"

namespace kts {

KTS_EVENT(obj_viewController, Create, 0) {
  global::cameraShakeIntensity = 0;
  global::cameraShakeTotalTime = 1;
  global::cameraShakeStart = current_time - 1000;
  global::cameraShakePause = 0;
  global::cameraShakeX = 0;
  global::cameraShakeY = 0;
  cameraX = global::bfCenterX;
  cameraY = global::bfCenterY;
  loadingEnded = current_time;
  // A controller made after its room started steps before any Room Start restarts
  // this timer.
  scr_timect_reset();
}

KTS_EVENT(obj_viewController, Step, 0) {
  scr_timect_update();
  scr_view_set_camera_shake_amount();
  scr_viewcontroller_update_bf();
  if (global::isLoading) loadingEnded = current_time;
  Value follow = 0.3;
  if (current_time - loadingEnded < 5000) follow = 1;
  scr_view_update_position(follow);
}

// Every room begins with the view on the camera point.
KTS_EVENT(obj_viewController, Other, 4) {
  scr_viewcontroller_init_viewsizes();
  scr_view_update_position(1);
  scr_timect_reset();
}

}  // namespace kts
