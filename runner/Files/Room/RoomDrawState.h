#pragma once
// The room drawer's own state: the GUI coordinate system, the view being drawn and the
// application surface's place in the window (the view-port scale factors are the
// window-to-room table's). Game thread only.
#include <cstdint>

// The GUI offsets while display_set_gui_maximise has set none.
constexpr float GUI_OFFSET_UNSET = 2147483648.0f;

struct RoomDrawState {
  int32_t guiWidth = -1, guiHeight = -1;  // -1: follow the application surface
  bool guiMaximise = false;
  float guiOffsetX = GUI_OFFSET_UNSET, guiOffsetY = GUI_OFFSET_UNSET;
  float guiScaleX = 1, guiScaleY = 1;
  int32_t currentView = 0;
  // Where the application surface was last put in the window, as the mouse mapping
  // reads it (left, top, right, bottom).
  struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
  } appRect;
  bool drawingGUI = false;
  bool operator==(const RoomDrawState&) const = default;
};
extern RoomDrawState g_RoomDraw;

void RoomDraw_ResetState();
// Builds the GUI transform, makes it the view matrix and sets the culling rectangle
// to the GUI area.
void UpdateGUIRect();

// Where a surface of sw x sh lands in a w x h target: the whole target, or with keep
// aspect the centred rectangle of the surface's aspect (left, top, right, bottom).
struct AppSurfacePlacement {
  float left, top, right, bottom;
};
AppSurfacePlacement AppSurface_Placement(int sw, int sh, int w, int h, bool keepAspect);
