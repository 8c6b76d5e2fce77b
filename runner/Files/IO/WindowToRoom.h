#pragma once
// Window to room coordinates. Mouse and touch positions arrive in window client pixels;
// scripts and the mouse events want room positions. The frame's drawing registers the
// ports of the visible views here each frame (views 0-7 of 32 records); positions are
// then taken through one given view, through the topmost view under the position, or,
// when the room draws no views, by scaling the whole window onto the room. Under the
// current runtime a view is read through its camera, under the older one through its
// rectangle and angle. Game thread only.
#include <cstdint>

constexpr int VIEW_ENTRY_COUNT = 32;

struct ViewEntry {
  uint8_t visible;  // registered for the current frame
  float viewX, viewY, viewWidth, viewHeight;  // room rectangle
  float portX, portY, portWidth, portHeight;  // port pixels
  float angle;                                // degrees
  int32_t surfaceId;                          // -1: drawn to the screen
  int32_t cameraId;
  bool operator==(const ViewEntry&) const = default;
};

struct ViewTableState {
  ViewEntry views[VIEW_ENTRY_COUNT] = {};
  // The factors that map the ports onto the application surface; the frame's drawing
  // sets them each frame.
  float portScaleX = 1.0f, portScaleY = 1.0f;
  // Raised when view or port settings changed (the port built-ins, matrix changes).
  bool viewsChanged = false;
  bool operator==(const ViewTableState&) const = default;
};
extern ViewTableState g_ViewTable;

// Registration by the frame's drawing; views above 31 are ignored.
void View_SetPort(int view, float portX, float portY, float portWidth, float portHeight, float viewX, float viewY,
                  float viewWidth, float viewHeight, float angle, int surfaceId, int cameraId);
void View_Disable(int view);
// Every record unregistered (start-up and the reset of all views).
void Views_HideAll();
void Views_MarkChanged();

// The room position of a window position seen through one view; false, the outputs
// unwritten, for a view above 31, one not registered, or one with an empty port.
bool GR_Window_To_View(int view, int windowX, int windowY, int* outX, int* outY);
// The room position of a window position: through the highest-numbered view under it,
// or the lowest-numbered usable view when none is; the whole window scaled onto the
// room when no view is usable (or there is no room).
void GR_Window_To_Room(int windowX, int windowY, int* outX, int* outY);
// The view under a window position, -1 for none.
int GR_View_At_Window_Pos(int windowX, int windowY);
// The mouse (device 0) seen through one view; a view that cannot take it answers the
// window position itself.
int GR_View_Mouse_X(int view);
int GR_View_Mouse_Y(int view);
// Port pixels of a room position (pixel reads of the view being drawn); the rounded
// room position for a view that cannot take it.
void GR_Room_To_Port(int view, float roomX, float roomY, int* outX, int* outY);

// Back to the state of a process start.
void ViewTable_ResetState();
