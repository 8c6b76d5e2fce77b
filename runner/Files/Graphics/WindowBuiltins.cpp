// The window built-ins: thin script entries over the window layer.
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Files/IO/IO.h"
#include "Files/IO/WindowToRoom.h"
#include "Window.h"

namespace {

#define BUILTIN(name) void name(RValue& result, QXObjectBase* self, QXObjectBase*, int argc, RValue* args)
#define UNUSED (void)result, (void)self, (void)argc, (void)args

int I(RValue* a, int i) { return QXGetArgInt32(a, i); }

BUILTIN(F_Nothing) { UNUSED; }
BUILTIN(F_Zero) {
  UNUSED;
  RValue_SetReal(&result, 0);
}
// The window is always shown: window_set_visible does nothing.
BUILTIN(F_WindowGetVisible) {
  UNUSED;
  RValue_SetReal(&result, 1);
}
BUILTIN(F_WindowSetFullscreen) {
  UNUSED;
  const bool on = QXGetArgBool(args, 0);
  if (on != Window_GetFullscreen()) Window_RequestFullscreen(on);
}
BUILTIN(F_WindowGetFullscreen) {
  UNUSED;
  RValue_SetReal(&result, Window_GetFullscreen() ? 1 : 0);
}
BUILTIN(F_WindowSetShowBorder) {
  UNUSED;
  Window_SetShowBorder(QXGetArgBool(args, 0));
}
BUILTIN(F_WindowGetShowBorder) {
  UNUSED;
  RValue_SetReal(&result, Window_GetShowBorder() ? 1 : 0);
}
BUILTIN(F_WindowSetCaption) {
  UNUSED;
  const char* text = argc > 0 ? QXGetArgString(args, 0) : nullptr;
  Window_SetCaptionText(text ? text : "", false);
}
BUILTIN(F_WindowGetCaption) {
  UNUSED;
  RValue_SetStringCopy(&result, Window_GetCaption());
}
BUILTIN(F_WindowSetCursor) {
  UNUSED;
  Window_SetCursor(I(args, 0));
}
BUILTIN(F_WindowGetCursor) {
  UNUSED;
  RValue_SetReal(&result, Window_GetCursor());
}
BUILTIN(F_WindowSetColour) {
  UNUSED;
  Window_SetColour(uint32_t(I(args, 0)) | 0xFF000000u);
}
BUILTIN(F_WindowGetColour) {
  UNUSED;
  RValue_SetReal(&result, Window_GetColour() & 0xFFFFFFu);
}
BUILTIN(F_WindowSetMinWidth) {
  UNUSED;
  Window_SetMinWidth(I(args, 0));
}
BUILTIN(F_WindowSetMaxWidth) {
  UNUSED;
  Window_SetMaxWidth(I(args, 0));
}
BUILTIN(F_WindowSetMinHeight) {
  UNUSED;
  Window_SetMinHeight(I(args, 0));
}
BUILTIN(F_WindowSetMaxHeight) {
  UNUSED;
  Window_SetMaxHeight(I(args, 0));
}
BUILTIN(F_WindowSetPosition) {
  UNUSED;
  Window_SetPosition(I(args, 0), I(args, 1));
}
BUILTIN(F_WindowSetSize) {
  UNUSED;
  Window_SetClientSize(I(args, 0), I(args, 1));
}
BUILTIN(F_WindowSetRectangle) {
  UNUSED;
  Window_SetRectangle(I(args, 0), I(args, 1), I(args, 2), I(args, 3));
}
BUILTIN(F_WindowCenter) {
  UNUSED;
  Window_Center();
}
BUILTIN(F_WindowGetX) {
  UNUSED;
  RValue_SetReal(&result, Window_GetX());
}
BUILTIN(F_WindowGetY) {
  UNUSED;
  RValue_SetReal(&result, Window_GetY());
}
BUILTIN(F_WindowGetWidth) {
  UNUSED;
  RValue_SetReal(&result, Window_GetClientWidth());
}
BUILTIN(F_WindowGetHeight) {
  UNUSED;
  RValue_SetReal(&result, Window_GetClientHeight());
}
BUILTIN(F_WindowMouseGetX) {
  UNUSED;
  RValue_SetReal(&result, Window_GetMouseX());
}
BUILTIN(F_WindowMouseGetY) {
  UNUSED;
  RValue_SetReal(&result, Window_GetMouseY());
}
BUILTIN(F_WindowMouseSet) {
  UNUSED;
  Window_SetMousePos(I(args, 0), I(args, 1));
}
BUILTIN(F_WindowViewsMouseGetX) {
  UNUSED;
  RValue_SetReal(&result, IO_Mouse_X(0));
}
BUILTIN(F_WindowViewsMouseGetY) {
  UNUSED;
  RValue_SetReal(&result, IO_Mouse_Y(0));
}

// The mouse seen through one view; the window position for a view that cannot take it.
BUILTIN(F_WindowViewMouseGetX) {
  (void)self, (void)argc;
  RValue_SetReal(&result, GR_View_Mouse_X(QXGetArgInt32(args, 0)));
}
BUILTIN(F_WindowViewMouseGetY) {
  (void)self, (void)argc;
  RValue_SetReal(&result, GR_View_Mouse_Y(QXGetArgInt32(args, 0)));
}

struct Named {
  const char* name;
  WindowBuiltin fn;
};
const Named kWindow[] = {
    {"window_set_visible", F_Nothing},
    {"window_get_visible", F_WindowGetVisible},
    {"window_set_fullscreen", F_WindowSetFullscreen},
    {"window_get_fullscreen", F_WindowGetFullscreen},
    {"window_set_showicons", F_Nothing},
    {"window_get_showicons", F_Zero},
    {"window_set_stayontop", F_Nothing},
    {"window_get_stayontop", F_Zero},
    {"window_set_sizeable", F_Nothing},
    {"window_get_sizeable", F_Zero},
    {"window_set_showborder", F_WindowSetShowBorder},
    {"window_get_showborder", F_WindowGetShowBorder},
    {"window_set_caption", F_WindowSetCaption},
    {"window_get_caption", F_WindowGetCaption},
    {"window_set_cursor", F_WindowSetCursor},
    {"window_get_cursor", F_WindowGetCursor},
    {"window_set_color", F_WindowSetColour},
    {"window_set_colour", F_WindowSetColour},
    {"window_get_color", F_WindowGetColour},
    {"window_get_colour", F_WindowGetColour},
    {"window_set_min_width", F_WindowSetMinWidth},
    {"window_set_max_width", F_WindowSetMaxWidth},
    {"window_set_min_height", F_WindowSetMinHeight},
    {"window_set_max_height", F_WindowSetMaxHeight},
    {"window_set_position", F_WindowSetPosition},
    {"window_set_size", F_WindowSetSize},
    {"window_set_rectangle", F_WindowSetRectangle},
    {"window_center", F_WindowCenter},
    {"window_default", F_Nothing},
    {"window_get_x", F_WindowGetX},
    {"window_get_y", F_WindowGetY},
    {"window_get_width", F_WindowGetWidth},
    {"window_get_height", F_WindowGetHeight},
    {"window_mouse_get_x", F_WindowMouseGetX},
    {"window_mouse_get_y", F_WindowMouseGetY},
    {"window_mouse_set", F_WindowMouseSet},
    {"window_view_mouse_get_x", F_WindowViewMouseGetX},
    {"window_view_mouse_get_y", F_WindowViewMouseGetY},
    {"window_view_mouse_set", F_Nothing},
    {"window_views_mouse_get_x", F_WindowViewsMouseGetX},
    {"window_views_mouse_get_y", F_WindowViewsMouseGetY},
    {"window_views_mouse_set", F_Nothing},
};

}  // namespace

WindowBuiltin Window_FindBuiltin(const char* name) {
  for (const Named& n : kWindow) {
    if (std::strcmp(n.name, name) == 0) return n.fn;
  }
  return nullptr;
}
