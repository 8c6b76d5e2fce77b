// The battle field and the view over it: one 1920 by 1080 rectangle of room pixels at
// zoom 1, centred on (960, 540). The camera moves these every step from here on.
#include "game/core/core.h"

namespace kts {

Value scr_init_battle_room() {
  KTS_FRAME(scr_init_battle_room);
  global::bfZoom = 1;
  global::bfZoomTarget = 1;
  global::bfZoomLerpSpeed = 30;
  global::bfWidthDef = 1920;
  global::bfHeightDef = 1080;
  global::bfWidth = global::bfWidthDef;
  global::bfHeight = global::bfHeightDef;
  global::bfDiagonal = sqrt(global::bfWidth * global::bfWidth + global::bfHeight * global::bfHeight) + 10;
  global::bfCenterX = global::bfWidth / 2;
  global::bfCenterY = global::bfHeight / 2;
  global::bfMinX = 0;
  global::bfMinY = 0;
  global::bfMaxX = global::bfWidth;
  global::bfMaxY = global::bfHeight;
  global::bfEdgeBuffer = 30;
  global::bfEdgeExtra = 400;

  global::viewX = 960;
  global::viewY = 540;
  global::viewZoom = 1;
  global::viewMinX = 0;
  global::viewMinY = 0;
  global::viewMaxX = 1920;
  global::viewMaxY = 1080;
  global::viewWidthDef = 1920;
  global::viewHeightDef = 1080;
  global::viewWidth = global::viewWidthDef;
  global::viewHeight = global::viewHeightDef;
  global::viewMaxX = 1920;
  global::viewMaxY = 1080;
  return undefined;
}
KTS_SCRIPT(scr_init_battle_room);

}  // namespace kts
