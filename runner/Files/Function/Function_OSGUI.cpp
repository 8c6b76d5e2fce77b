// The GUI-size built-ins, device positions in GUI coordinates and the application
// surface switches: settings the room drawer builds the GUI pass and the frame from.
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Function.h"
#include "Files/Function/Function_OS.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/IO/IO.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomDrawState.h"

namespace {

void Recompute() {
  if (g_RoomDraw.drawingGUI) UpdateGUIRect();
}

int GuiSize(bool width) {
  const RoomDrawState& s = g_RoomDraw;
  const int set = width ? s.guiWidth : s.guiHeight;
  float base = float(set);
  if (set < 0) {
    int sw = 0, sh = 0;
    if (s.guiMaximise || GR_AppSurface_GetId() == APP_SURFACE_NONE || !GR_AppSurface_GetSize(&sw, &sh)) {
      base = float(width ? g_Display.backBufferWidth : g_Display.backBufferHeight);
    } else {
      base = float(width ? sw : sh);
    }
  }
  float scale = width ? s.guiScaleX : s.guiScaleY;
  if (scale == 0) scale = 1;
  return int(base / scale);
}

void F_SetGuiSize(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  RoomDrawState& s = g_RoomDraw;
  s.guiWidth = QXGetArgInt32(a, 0);
  s.guiHeight = QXGetArgInt32(a, 1);
  s.guiMaximise = false;
  s.guiOffsetX = s.guiOffsetY = GUI_OFFSET_UNSET;
  s.guiScaleX = s.guiScaleY = 1;
  Recompute();
  RValue_SetReal(&r, 0);
}

void F_GuiWidth(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetReal(&r, GuiSize(true)); }
void F_GuiHeight(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetReal(&r, GuiSize(false)); }

void F_SetGuiMaximise(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* a) {
  RoomDrawState& s = g_RoomDraw;
  s.guiMaximise = true;
  s.guiOffsetX = s.guiOffsetY = GUI_OFFSET_UNSET;
  s.guiScaleX = s.guiScaleY = 1;
  s.guiWidth = s.guiHeight = -1;
  const bool onlyRecompute = argc == 2 && QXGetArgReal(a, 0) == -1 && QXGetArgReal(a, 1) == -1;
  if (!onlyRecompute) {
    if (argc >= 1) s.guiScaleX = QXGetArgFloat(a, 0);
    if (argc >= 2) s.guiScaleY = QXGetArgFloat(a, 1);
    if (argc >= 3) s.guiOffsetX = QXGetArgFloat(a, 2);
    if (argc >= 4) s.guiOffsetY = QXGetArgFloat(a, 3);
  }
  Recompute();
}

void ToGui(RValue& r, RValue* a, bool wantX) {
  const int device = QXGetArgInt32(a, 0);
  if (device < 0 || device >= IO_DEVICE_COUNT) return RValue_SetUndefined(&r);
  float gx = 0, gy = 0;
  IO_WindowToGUI(float(IO_Mouse_GetRawX(device)), float(IO_Mouse_GetRawY(device)), &gx, &gy);
  RValue_SetReal(&r, std::floor(wantX ? gx : gy));
}
void F_MouseXToGui(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) { ToGui(r, a, true); }
void F_MouseYToGui(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) { ToGui(r, a, false); }

void F_SurfaceDrawEnable(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  GR_AppSurface_SetDrawEnabled(QXGetArgReal(a, 0) > 0.5);
}
void F_SurfaceEnable(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  GR_AppSurface_SetEnabled(QXGetArgReal(a, 0) > 0.5);
}
void F_GetPosition(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  int left = 0, top = 0, right = 0, bottom = 0;
  GR_Get_App_Surface_Rect(&left, &top, &right, &bottom);
  const double values[4] = {double(left), double(top), double(right), double(bottom)};
  Array_CreateReals(&r, 4, values);
}
void F_SurfaceIsEnabled(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&r, GR_AppSurface_InUse() ? 1 : 0);
}

}  // namespace

void IO_WindowToGUI(float x, float y, float* gx, float* gy) {
  float view[16], inverse[16], sx = 1, sy = 1, ox = 0, oy = 0;
  BuildGUIMatrix(view, inverse, &sx, &sy, &ox, &oy);
  *gx = x * inverse[0] + y * inverse[4] + inverse[12];
  *gy = x * inverse[1] + y * inverse[5] + inverse[13];
}

void OS_RegisterGUIFunctions() {
  Function_Register("display_set_gui_size", F_SetGuiSize, 2, true);
  Function_Register("display_get_gui_width", F_GuiWidth, 0, true);
  Function_Register("display_get_gui_height", F_GuiHeight, 0, true);
  Function_Register("display_set_gui_maximise", F_SetGuiMaximise, 2, true);
  Function_Register("display_set_gui_maximize", F_SetGuiMaximise, 2, true);
}

void OS_RegisterGUIMouseFunctions() {
  Function_Register("device_mouse_x_to_gui", F_MouseXToGui, 1, true);
  Function_Register("device_mouse_y_to_gui", F_MouseYToGui, 1, true);
}

void OS_RegisterSurfaceFunctions() {
  Function_Register("application_surface_draw_enable", F_SurfaceDrawEnable, 1, true);
  Function_Register("application_surface_enable", F_SurfaceEnable, 1, true);
  Function_Register("application_get_position", F_GetPosition, 0, true);
  Function_Register("application_surface_is_enabled", F_SurfaceIsEnabled, 0, true);
}
