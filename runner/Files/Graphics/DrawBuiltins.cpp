// The drawing built-ins: draw state and colours, display settings, shapes, user
// primitives, paths, sprite and surface drawing; and the graphics group's
// registration in its fixed order.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Compare.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Graphics/Draw.h"
#include "Files/Font/Font.h"
#include "Files/Graphics/GraphicsInfoBuiltins.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Object/Instance.h"
#include "Files/Path/Path.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Graphics/Texture.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SkeletonRuntime.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/Timing.h"
#include "Window.h"

namespace {
typedef void (*Builtin)(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*);
#define BUILTIN(name) void name(RValue& result, QXObjectBase* self, QXObjectBase*, int argc, RValue* args)

constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr const char* kNoSprite = "Trying to draw non-existing sprite.";
constexpr const char* kNoSurface = "Trying to use non-existing surface.";

int I(RValue* a, int i) { return QXGetArgInt32(a, i); }
uint32_t C(RValue* a, int i) { return uint32_t(QXGetArgInt32(a, i)); }
float F(RValue* a, int i) { return QXGetArgFloat(a, i); }
bool B(RValue* a, int i) { return QXGetArgBool(a, i); }
bool Positive(RValue* a, int i) { return QXGetArgFloat(a, i) > 0; }

CInstance* AsInstance(QXObjectBase* o) {
  return o && o->m_kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(o) : nullptr;
}

// --- fonts and text ------------------------------------------------------------------------

BUILTIN(F_DrawGetFont) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, Draw_GetFont());
}
BUILTIN(F_DrawSetFont) {
  (void)result, (void)self, (void)argc;
  Font_SetCurrent(I(args, 0));
}
BUILTIN(F_DrawGetHAlign) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, Text_GetHAlign());
}
BUILTIN(F_DrawSetHAlign) {
  (void)result, (void)self, (void)argc;
  Text_SetHAlign(I(args, 0));
}
BUILTIN(F_DrawGetVAlign) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, Text_GetVAlign());
}
BUILTIN(F_DrawSetVAlign) {
  (void)result, (void)self, (void)argc;
  Text_SetVAlign(I(args, 0));
}
// Separation and wrap width: reals clamped to 32 bits, rounded half away from zero.
int RoundedArg(RValue* a, int i) {
  const double d = QXGetArgReal(a, i);
  if (std::isnan(d)) return 0;
  return int(std::round(std::clamp(d, -2147483648.0, 2147483647.0)));
}
BUILTIN(F_StringWidth) {
  (void)self, (void)argc;
  RValue_SetReal(&result, Text_Width(QXGetArgString(args, 0), -1));
}
BUILTIN(F_StringHeight) {
  (void)self, (void)argc;
  RValue_SetReal(&result, Text_Height(QXGetArgString(args, 0), -1, -1));
}
// The separation does not change the widest line.
BUILTIN(F_StringWidthExt) {
  (void)self, (void)argc;
  RValue_SetReal(&result, Text_Width(QXGetArgString(args, 0), RoundedArg(args, 2)));
}
BUILTIN(F_StringHeightExt) {
  (void)self, (void)argc;
  RValue_SetReal(&result, Text_Height(QXGetArgString(args, 0), RoundedArg(args, 1), RoundedArg(args, 2)));
}
BUILTIN(F_DrawText) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Text(F(args, 0), F(args, 1), QXGetArgString(args, 2), -1, -1);
}
BUILTIN(F_DrawTextExt) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Text(F(args, 0), F(args, 1), QXGetArgString(args, 2), I(args, 3), I(args, 4));
}

// --- draw state and colours ---------------------------------------------------------------

BUILTIN(F_DrawSetColour) {
  (void)result, (void)self, (void)argc;
  Draw_SetColour(C(args, 0));
}
BUILTIN(F_DrawGetColour) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, Draw_GetColour());
}
BUILTIN(F_DrawSetAlpha) {
  (void)result, (void)self, (void)argc;
  Draw_SetAlpha(F(args, 0));
}
BUILTIN(F_DrawGetAlpha) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, Draw_GetAlpha());
}
BUILTIN(F_DrawSetCirclePrecision) {
  (void)result, (void)self, (void)argc;
  Draw_SetCirclePrecision(I(args, 0));
}
BUILTIN(F_DrawGetCirclePrecision) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, Draw_GetCirclePrecision());
}
BUILTIN(F_MakeColourRGB) {
  (void)self, (void)argc;
  RValue_SetReal(&result, double(I(args, 0)) + double(I(args, 1)) * 256.0 + double(I(args, 2)) * 65536.0);
}
BUILTIN(F_MakeColourHSV) {
  (void)self, (void)argc;
  RValue_SetReal(&result, ColourHSV_ToRGB(ColourHSV_Set(F(args, 0), F(args, 1), F(args, 2))));
}
template <int Shift>
BUILTIN(F_ColourGetByte) {
  (void)self, (void)argc;
  RValue_SetReal(&result, (C(args, 0) >> Shift) & 0xFF);
}
template <int Which>
BUILTIN(F_ColourGetHSV) {
  (void)self, (void)argc;
  const ColourHSV hsv = Colour_ToHSV(C(args, 0));
  RValue_SetReal(&result, Which == 0 ? hsv.hue : Which == 1 ? hsv.saturation : hsv.value);
}
BUILTIN(F_MergeColour) {
  (void)self, (void)argc;
  RValue_SetReal(&result, Colour_Merge(C(args, 0), C(args, 1), F(args, 2)));
}
BUILTIN(F_DrawEnableDrawEvent) {
  (void)result, (void)self, (void)argc;
  g_FrameLoop.drawEventsEnabled = B(args, 0);
}
BUILTIN(F_ShaderEnableCornerId) {
  (void)result, (void)self, (void)argc;
  GR_SetCornerIds(B(args, 0));
}

struct Switches {
  bool swfAA = false;
  float swfAALevel = 1;  // the soft edge at its full width until a script changes it
  bool skeletonBlend = false;
};
Switches s_switches;

}  // namespace
bool Draw_GetSwfAA() { return s_switches.swfAA; }
float Draw_GetSwfAALevel() { return s_switches.swfAALevel; }
namespace {
BUILTIN(F_DrawEnableSwfAA) {
  (void)result, (void)self, (void)argc;
  s_switches.swfAA = B(args, 0);
}
BUILTIN(F_DrawSetSwfAALevel) {
  (void)result, (void)self, (void)argc;
  const float l = F(args, 0);
  s_switches.swfAALevel = !(l > 0) ? 0 : (l > 1 ? 1 : l);
}
BUILTIN(F_DrawGetSwfAALevel) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, s_switches.swfAALevel);
}
BUILTIN(F_DrawEnableSkeletonBlendmodes) {
  (void)self, (void)argc;
  s_switches.skeletonBlend = B(args, 0);
  RValue_SetReal(&result, -1);
}
BUILTIN(F_DrawGetEnableSkeletonBlendmodes) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, s_switches.skeletonBlend ? 1 : 0);
}

// --- display --------------------------------------------------------------------------------

BUILTIN(F_DisplayGetWidth) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, Display_GetWidth());
}
BUILTIN(F_DisplayGetHeight) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, Display_GetHeight());
}
BUILTIN(F_DisplayGetFrequency) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, Display_GetFrequency());
}
BUILTIN(F_DisplayGetOrientation) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, 0);
}
BUILTIN(F_DisplayMouseGetX) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, Display_GetMouseX());
}
BUILTIN(F_DisplayMouseGetY) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, Display_GetMouseY());
}
BUILTIN(F_DisplayMouseSet) {
  (void)result, (void)self, (void)argc;
  Display_SetMousePos(I(args, 0), I(args, 1));
}
BUILTIN(F_DisplayReset) {
  (void)result, (void)self;
  Display_SetAntialias(uint8_t(I(args, 0) & 0xFF));
  if (argc > 1) Display_SetVsync(B(args, 1));
  g_Window.displayResetCountdown = 1;
}
BUILTIN(F_DisplaySetSleepMargin) {
  (void)result, (void)self, (void)argc;
  Timing_SetSleepMargin(I(args, 0));
}
BUILTIN(F_DisplayGetSleepMargin) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, Timing_GetSleepMargin());
}
BUILTIN(F_DisplaySetTimingMethod) {
  (void)result, (void)self, (void)argc;
  Display_SetTimingMethod(I(args, 0));
}
BUILTIN(F_DisplayGetTimingMethod) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, g_Display.timingMethodSleep ? 0 : 1);
}
BUILTIN(F_WindowGetVisibleRects) {
  (void)self, (void)argc;
  MonitorRecord records[MONITOR_RECORD_MAX];
  const int n = Window_GetVisibleRects(QXGetArgReal(args, 0), QXGetArgReal(args, 1), QXGetArgReal(args, 2),
                                       QXGetArgReal(args, 3), records, MONITOR_RECORD_MAX);
  double values[8 * MONITOR_RECORD_MAX];
  for (int i = 0; i < n; ++i) {
    const MonitorRecord& r = records[i];
    const double v[8] = {r.visibleLeft, r.visibleTop, r.visibleRight, r.visibleBottom, r.left, r.top, r.right, r.bottom};
    for (int k = 0; k < 8; ++k) values[8 * i + k] = v[k];
  }
  Array_CreateReals(&result, 8 * n, values);
}
BUILTIN(F_ReturnZero) {
  (void)self, (void)argc, (void)args;
  RValue_SetReal(&result, 0);
}

// --- shapes ---------------------------------------------------------------------------------

BUILTIN(F_DrawPoint) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Point(F(args, 0), F(args, 1));
}
BUILTIN(F_DrawPointColour) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Point_Colour(F(args, 0), F(args, 1), C(args, 2));
}
BUILTIN(F_DrawLine) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Line(F(args, 0), F(args, 1), F(args, 2), F(args, 3));
}
BUILTIN(F_DrawLineColour) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Line_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5));
}
BUILTIN(F_DrawLineWidth) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Line_Width(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
BUILTIN(F_DrawLineWidthColour) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Line_Width_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5), C(args, 6));
}
BUILTIN(F_DrawRectangle) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Rectangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4));
}
BUILTIN(F_DrawRectangleColour) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Rectangle_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5), C(args, 6),
                           C(args, 7), B(args, 8));
}
BUILTIN(F_DrawRoundRect) {
  (void)result, (void)self, (void)argc;
  GR_Draw_RoundRect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), 10, 10, B(args, 4));
}
BUILTIN(F_DrawRoundRectExt) {
  (void)result, (void)self, (void)argc;
  GR_Draw_RoundRect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), Positive(args, 6));
}
BUILTIN(F_DrawRoundRectColour) {
  (void)result, (void)self, (void)argc;
  GR_Draw_RoundRect_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), 10, 10, C(args, 4), C(args, 5),
                           B(args, 6));
}
BUILTIN(F_DrawRoundRectColourExt) {
  (void)result, (void)self, (void)argc;
  GR_Draw_RoundRect_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), C(args, 6),
                           C(args, 7), B(args, 8));
}
BUILTIN(F_DrawTriangle) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Triangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), Positive(args, 6));
}
BUILTIN(F_DrawTriangleColour) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Triangle_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), C(args, 6),
                          C(args, 7), C(args, 8), B(args, 9));
}
BUILTIN(F_DrawCircle) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Circle(F(args, 0), F(args, 1), F(args, 2), B(args, 3));
}
BUILTIN(F_DrawCircleColour) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Circle_Colour(F(args, 0), F(args, 1), F(args, 2), C(args, 3), C(args, 4), B(args, 5));
}
BUILTIN(F_DrawEllipse) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Ellipse(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4));
}
BUILTIN(F_DrawEllipseColour) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Ellipse_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5), B(args, 6));
}
BUILTIN(F_DrawArrow) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Arrow(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
BUILTIN(F_DrawButton) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Button(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4));
}
BUILTIN(F_DrawHealthbar) {
  (void)result, (void)self, (void)argc;
  const uint32_t minColour = C(args, 6), maxColour = C(args, 7);
  GR_Draw_Healthbar(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5), minColour,
                    Colour_Merge(minColour, maxColour, 0.5f), maxColour, I(args, 8), B(args, 9), B(args, 10));
}
BUILTIN(F_DrawClear) {
  (void)result, (void)self, (void)argc;
  Draw_Clear(C(args, 0) | 0xFF000000u);
}
BUILTIN(F_DrawClearAlpha) {
  (void)result, (void)self, (void)argc;
  Draw_ClearAlpha(C(args, 0), F(args, 1));
}
BUILTIN(F_DrawPath) {
  (void)result, (void)self, (void)argc;
  CPath* path = Path_Data(I(args, 0));
  if (!path) {
    ReportRuntimeError("Trying to drawn non-existing path.");
    return;
  }
  if (B(args, 3)) {
    path->Draw(0, 0, true);
  } else {
    path->Draw(F(args, 1), F(args, 2), false);
  }
}

// --- user primitives ------------------------------------------------------------------------

BUILTIN(F_DrawPrimitiveBegin) {
  (void)result, (void)self, (void)argc;
  GR_Primitive_Begin(I(args, 0), -1);
}
BUILTIN(F_DrawPrimitiveBeginTexture) {
  (void)result, (void)self, (void)argc;
  GR_Primitive_Begin(I(args, 0), QXGetArgNumberOrPointer(args, 1));
}
BUILTIN(F_DrawVertex) {
  (void)result, (void)self, (void)argc;
  GR_Primitive_Vertex(F(args, 0), F(args, 1));
}
BUILTIN(F_DrawVertexColour) {
  (void)result, (void)self, (void)argc;
  GR_Primitive_Vertex_Colour(F(args, 0), F(args, 1), C(args, 2), F(args, 3));
}
BUILTIN(F_DrawVertexTexture) {
  (void)result, (void)self, (void)argc;
  GR_Primitive_Vertex_Texture(F(args, 0), F(args, 1), F(args, 2), F(args, 3));
}
BUILTIN(F_DrawVertexTextureColour) {
  (void)result, (void)self, (void)argc;
  GR_Primitive_Vertex_Texture_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), F(args, 5));
}
BUILTIN(F_DrawPrimitiveEnd) {
  (void)result, (void)self, (void)argc, (void)args;
  GR_Primitive_End();
}

// --- sprites --------------------------------------------------------------------------------

// Rule F: a subimage within the epsilon of -1 takes the caller's image index.
float SubimageFloat(RValue* args, QXObjectBase* self) {
  const float sub = F(args, 1);
  if (std::fabs(double(sub) + 1.0) < g_fCompareEpsilon) return CInstance::GetImageIndex(self);
  return sub;
}
// Rule I: exactly -1 takes the floor of the caller's image index.
int SubimageInt(RValue* args, QXObjectBase* self) {
  const int sub = I(args, 1);
  if (sub == -1) return int(std::floor(CInstance::GetImageIndex(self)));
  return sub;
}

// The sprite of the first argument; null after the error.
CSprite* SpriteArg(RValue* args, bool renderCheck) {
  const int id = I(args, 0);
  if (!Sprite_Exists(id)) {
    ReportRuntimeError("%s", kNoSprite);
    return nullptr;
  }
  CSprite* s = Sprite_Get(id);
  if (!s && renderCheck) ReportRuntimeError("Unable to render sprite %d\n", id);
  return s;
}

// Refuses vector and skeleton sprites for the part and general drawers.
bool Refused(const CSprite* s, const char* name) {
  if (s->m_spriteType == SPRITE_KIND_VECTOR) {
    ReportRuntimeError("%s: not supported for vector sprites", name);
    return true;
  }
  if (s->m_spriteType == SPRITE_KIND_SKELETON) {
    ReportRuntimeError("%s: not supported for skeleton based sprites", name);
    return true;
  }
  return false;
}
// Reports skeleton sprites for the stretched and tiled drawers; drawing goes on when
// errors are muted.
void ReportSkeleton(const CSprite* s, const char* name) {
  if (s->m_spriteType == SPRITE_KIND_SKELETON) ReportRuntimeError("%s: not supported for skeleton based sprites", name);
}

BUILTIN(F_DrawSprite) {
  (void)result, (void)argc;
  const float sub = SubimageFloat(args, self);
  CSprite* s = SpriteArg(args, true);
  if (!s) return;
  s->DrawSimple(sub, F(args, 2), F(args, 3));
}
BUILTIN(F_DrawSpriteExt) {
  (void)result, (void)argc;
  const float sub = SubimageFloat(args, self);
  CSprite* s = SpriteArg(args, true);
  if (!s) return;
  CInstance* inst = AsInstance(self);
  CInstance* saved = Sprite_GetDrawingInstance();
  Sprite_SetDrawingInstance(inst && inst->sprite_index == s->m_index ? inst : nullptr);
  s->Draw(sub, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), C(args, 7), F(args, 8));
  Sprite_SetDrawingInstance(saved);
}
BUILTIN(F_DrawSpritePart) {
  (void)result, (void)argc;
  const int sub = SubimageInt(args, self);
  CSprite* s = SpriteArg(args, false);
  if (!s || Refused(s, "draw_sprite_part")) return;
  s->DrawPart(sub, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), 1, 1, kWhite,
              Draw_GetAlpha());
}
BUILTIN(F_DrawSpritePartExt) {
  (void)result, (void)argc;
  const int sub = SubimageInt(args, self);
  CSprite* s = SpriteArg(args, false);
  if (!s || Refused(s, "draw_sprite_part_ext")) return;
  s->DrawPart(sub, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8), F(args, 9),
              C(args, 10), F(args, 11));
}
BUILTIN(F_DrawSpriteGeneral) {
  (void)result, (void)argc;
  const int sub = SubimageInt(args, self);
  CSprite* s = SpriteArg(args, false);
  if (!s || Refused(s, "draw_sprite_general")) return;
  s->DrawGeneral(sub, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8), F(args, 9),
                 F(args, 10), C(args, 11), C(args, 12), C(args, 13), C(args, 14), F(args, 15));
}
BUILTIN(F_DrawSpriteStretched) {
  (void)result, (void)argc;
  const int sub = SubimageInt(args, self);
  CSprite* s = SpriteArg(args, true);
  if (!s) return;
  ReportSkeleton(s, "draw_sprite_stretched");
  s->DrawStretched(sub, F(args, 2), F(args, 3), F(args, 4), F(args, 5), kWhite, Draw_GetAlpha());
}
BUILTIN(F_DrawSpriteStretchedExt) {
  (void)result, (void)argc;
  const int sub = SubimageInt(args, self);
  CSprite* s = SpriteArg(args, true);
  if (!s) return;
  ReportSkeleton(s, "draw_sprite_stretched_ext");
  s->DrawStretched(sub, F(args, 2), F(args, 3), F(args, 4), F(args, 5), C(args, 6), F(args, 7));
}
BUILTIN(F_DrawSpriteTiled) {
  (void)result, (void)argc;
  CRoom* room = g_Room.current;
  if (!room) return;
  const int sub = SubimageInt(args, self);
  CSprite* s = SpriteArg(args, true);
  if (!s) return;
  ReportSkeleton(s, "draw_sprite_tiled");
  s->DrawTiled(sub, F(args, 2), F(args, 3), 1, 1, true, true, 0, 0, room->m_width, room->m_height, kWhite,
               Draw_GetAlpha());
}
BUILTIN(F_DrawSpriteTiledExt) {
  (void)result, (void)argc;
  CRoom* room = g_Room.current;
  if (!room) return;
  const int sub = SubimageInt(args, self);
  CSprite* s = SpriteArg(args, true);
  if (!s) return;
  ReportSkeleton(s, "draw_sprite_tiled_ext");
  s->DrawTiled(sub, F(args, 2), F(args, 3), F(args, 4), F(args, 5), true, true, 0, 0, room->m_width, room->m_height,
               C(args, 6), F(args, 7));
}
BUILTIN(F_DrawSpritePos) {
  (void)result, (void)argc, (void)self;
  const int sub = I(args, 1);
  CSprite* s = Sprite_Get(I(args, 0));
  if (!s) {
    ReportRuntimeError("%s", kNoSprite);
    return;
  }
  if (Refused(s, "draw_sprite_pos")) return;
  s->DrawPos(sub, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8), F(args, 9),
             kWhite, F(args, 10));
}
BUILTIN(F_DrawSelf) {
  (void)result, (void)argc, (void)args;
  CInstance* inst = AsInstance(self);
  CSprite* s = inst ? Sprite_Get(inst->sprite_index) : nullptr;
  if (!s) {
    ReportRuntimeError("%s", kNoSprite);
    return;
  }
  Sprite_SetDrawingInstance(inst);
  s->Draw(CInstance::GetImageIndex(inst), inst->x, inst->y, inst->image_xscale, inst->image_yscale,
          inst->image_angle, inst->image_blend, inst->image_alpha);
  Sprite_SetDrawingInstance(nullptr);
}

// --- surfaces -------------------------------------------------------------------------------

bool SurfaceArg(RValue* args, int* id) {
  *id = I(args, 0);
  if (GR_Surface_Exists(*id)) return true;
  ReportRuntimeError("%s", kNoSurface);
  return false;
}
BUILTIN(F_DrawSurface) {
  (void)result, (void)self, (void)argc;
  int id;
  if (SurfaceArg(args, &id)) GR_Surface_Draw(id, F(args, 1), F(args, 2));
}
BUILTIN(F_DrawSurfaceExt) {
  (void)result, (void)self, (void)argc;
  int id;
  if (SurfaceArg(args, &id)) {
    GR_Surface_Draw_Ext(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), C(args, 6), F(args, 7));
  }
}
BUILTIN(F_DrawSurfaceStretched) {
  (void)result, (void)self, (void)argc;
  int id;
  if (SurfaceArg(args, &id)) {
    GR_Surface_Draw_Stretched(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), kWhite, Draw_GetAlpha());
  }
}
BUILTIN(F_DrawSurfaceStretchedExt) {
  (void)result, (void)self, (void)argc;
  int id;
  if (SurfaceArg(args, &id)) {
    GR_Surface_Draw_Stretched(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5), F(args, 6));
  }
}
BUILTIN(F_DrawSurfacePart) {
  (void)result, (void)self, (void)argc;
  if (!GR_Surface_Draw_Part(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), 1, 1,
                            kWhite, Draw_GetAlpha())) {
    ReportRuntimeError("%s", kNoSurface);
  }
}
BUILTIN(F_DrawSurfacePartExt) {
  (void)result, (void)self, (void)argc;
  if (!GR_Surface_Draw_Part(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6),
                            F(args, 7), F(args, 8), C(args, 9), F(args, 10))) {
    ReportRuntimeError("%s", kNoSurface);
  }
}
BUILTIN(F_DrawSurfaceGeneral) {
  (void)result, (void)self, (void)argc;
  int id;
  if (SurfaceArg(args, &id)) {
    GR_Surface_Draw_General(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                            F(args, 8), F(args, 9), C(args, 10), C(args, 11), C(args, 12), C(args, 13), F(args, 14));
  }
}
BUILTIN(F_DrawSurfaceTiled) {
  (void)result, (void)self, (void)argc;
  CRoom* room = g_Room.current;
  if (!room) return;
  int id;
  if (SurfaceArg(args, &id)) {
    GR_Surface_Draw_Tiled(id, F(args, 1), F(args, 2), 1, 1, true, true, 0, 0, room->m_width, room->m_height, kWhite,
                          Draw_GetAlpha());
  }
}
BUILTIN(F_DrawSurfaceTiledExt) {
  (void)result, (void)self, (void)argc;
  CRoom* room = g_Room.current;
  if (!room) return;
  int id;
  if (SurfaceArg(args, &id)) {
    GR_Surface_Draw_Tiled(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), true, true, 0, 0, room->m_width,
                          room->m_height, C(args, 5), F(args, 6));
  }
}

struct Entry {
  const char* name;
  Builtin fn;  // null: another module's entry of that name, registered here in order
  int argc;
};

// The graphics group in its fixed order; the skeleton built-ins are the skeleton
// module's.
const Entry kGraphics[] = {
    {"display_get_width", F_DisplayGetWidth, 0},
    {"display_get_height", F_DisplayGetHeight, 0},
    {"display_get_frequency", F_DisplayGetFrequency, 0},
    {"display_get_orientation", F_DisplayGetOrientation, 0},
    {"display_reset", F_DisplayReset, 1},
    {"display_mouse_get_x", F_DisplayMouseGetX, 0},
    {"display_mouse_get_y", F_DisplayMouseGetY, 0},
    {"display_mouse_set", F_DisplayMouseSet, 2},
    {"draw_enable_drawevent", F_DrawEnableDrawEvent, 1},
    {"display_set_windows_alternate_sync", F_ReturnZero, 1},
    {"display_set_ui_visibility", F_ReturnZero, 1},
    {"display_set_timing_method", F_DisplaySetTimingMethod, 1},
    {"display_get_timing_method", F_DisplayGetTimingMethod, 0},
    {"display_set_sleep_margin", F_DisplaySetSleepMargin, 1},
    {"display_get_sleep_margin", F_DisplayGetSleepMargin, 0},
    {"window_set_visible", nullptr, 1},
    {"window_get_visible", nullptr, 0},
    {"window_set_fullscreen", nullptr, 1},
    {"window_get_fullscreen", nullptr, 0},
    {"window_set_showicons", nullptr, 1},
    {"window_get_showicons", nullptr, 0},
    {"window_set_stayontop", nullptr, 1},
    {"window_get_stayontop", nullptr, 0},
    {"window_set_sizeable", nullptr, 1},
    {"window_get_sizeable", nullptr, 0},
    {"window_set_showborder", nullptr, 1},
    {"window_get_showborder", nullptr, 0},
    {"window_set_caption", nullptr, 1},
    {"window_get_caption", nullptr, 0},
    {"window_set_cursor", nullptr, 1},
    {"window_get_cursor", nullptr, 0},
    {"window_set_color", nullptr, 1},
    {"window_set_colour", nullptr, 1},
    {"window_get_color", nullptr, 0},
    {"window_get_colour", nullptr, 0},
    {"window_set_min_width", nullptr, 1},
    {"window_set_max_width", nullptr, 1},
    {"window_set_min_height", nullptr, 1},
    {"window_set_max_height", nullptr, 1},
    {"window_set_position", nullptr, 2},
    {"window_set_size", nullptr, 2},
    {"window_set_rectangle", nullptr, 4},
    {"window_center", nullptr, 0},
    {"window_default", nullptr, 0},
    {"window_get_x", nullptr, 0},
    {"window_get_y", nullptr, 0},
    {"window_get_width", nullptr, 0},
    {"window_get_height", nullptr, 0},
    {"window_get_visible_rects", F_WindowGetVisibleRects, 4},
    {"window_mouse_get_x", nullptr, 0},
    {"window_mouse_get_y", nullptr, 0},
    {"window_mouse_set", nullptr, 2},
    {"window_view_mouse_get_x", nullptr, 1},
    {"window_view_mouse_get_y", nullptr, 1},
    {"window_view_mouse_set", nullptr, 3},
    {"window_views_mouse_get_x", nullptr, 0},
    {"window_views_mouse_get_y", nullptr, 0},
    {"window_views_mouse_set", nullptr, 2},
    {"screen_save", nullptr, 1},
    {"screen_save_part", nullptr, 5},
    {"draw_getpixel", nullptr, 2},
    {"draw_getpixel_ext", nullptr, 2},
    {"draw_set_color", F_DrawSetColour, 1},
    {"draw_set_colour", F_DrawSetColour, 1},
    {"draw_set_alpha", F_DrawSetAlpha, 1},
    {"draw_get_color", F_DrawGetColour, 0},
    {"draw_get_colour", F_DrawGetColour, 0},
    {"draw_get_alpha", F_DrawGetAlpha, 0},
    {"make_color_rgb", F_MakeColourRGB, 3},
    {"make_colour_rgb", F_MakeColourRGB, 3},
    {"make_color_hsv", F_MakeColourHSV, 3},
    {"make_colour_hsv", F_MakeColourHSV, 3},
    {"color_get_red", F_ColourGetByte<0>, 1},
    {"colour_get_red", F_ColourGetByte<0>, 1},
    {"color_get_green", F_ColourGetByte<8>, 1},
    {"colour_get_green", F_ColourGetByte<8>, 1},
    {"color_get_blue", F_ColourGetByte<16>, 1},
    {"colour_get_blue", F_ColourGetByte<16>, 1},
    {"color_get_hue", F_ColourGetHSV<0>, 1},
    {"colour_get_hue", F_ColourGetHSV<0>, 1},
    {"color_get_saturation", F_ColourGetHSV<1>, 1},
    {"colour_get_saturation", F_ColourGetHSV<1>, 1},
    {"color_get_value", F_ColourGetHSV<2>, 1},
    {"colour_get_value", F_ColourGetHSV<2>, 1},
    {"merge_color", F_MergeColour, 3},
    {"merge_colour", F_MergeColour, 3},
    {"draw_clear", F_DrawClear, 1},
    {"draw_clear_alpha", F_DrawClearAlpha, 2},
    {"draw_point", F_DrawPoint, 2},
    {"draw_line", F_DrawLine, 4},
    {"draw_line_width", F_DrawLineWidth, 5},
    {"draw_rectangle", F_DrawRectangle, 5},
    {"draw_roundrect", F_DrawRoundRect, 5},
    {"draw_roundrect_ext", F_DrawRoundRectExt, 5},
    {"draw_triangle", F_DrawTriangle, 7},
    {"draw_circle", F_DrawCircle, 4},
    {"draw_ellipse", F_DrawEllipse, 5},
    {"draw_arrow", F_DrawArrow, 5},
    {"draw_button", F_DrawButton, 5},
    {"draw_healthbar", F_DrawHealthbar, 11},
    {"draw_path", F_DrawPath, 4},
    {"draw_point_color", F_DrawPointColour, 3},
    {"draw_point_colour", F_DrawPointColour, 3},
    {"draw_line_color", F_DrawLineColour, 6},
    {"draw_line_colour", F_DrawLineColour, 6},
    {"draw_line_width_color", F_DrawLineWidthColour, 7},
    {"draw_line_width_colour", F_DrawLineWidthColour, 7},
    {"draw_rectangle_color", F_DrawRectangleColour, 9},
    {"draw_rectangle_colour", F_DrawRectangleColour, 9},
    {"draw_roundrect_color", F_DrawRoundRectColour, 7},
    {"draw_roundrect_colour", F_DrawRoundRectColour, 7},
    {"draw_roundrect_color_ext", F_DrawRoundRectColourExt, 7},
    {"draw_roundrect_colour_ext", F_DrawRoundRectColourExt, 7},
    {"draw_triangle_color", F_DrawTriangleColour, 10},
    {"draw_triangle_colour", F_DrawTriangleColour, 10},
    {"draw_circle_color", F_DrawCircleColour, 6},
    {"draw_circle_colour", F_DrawCircleColour, 6},
    {"draw_ellipse_color", F_DrawEllipseColour, 7},
    {"draw_ellipse_colour", F_DrawEllipseColour, 7},
    {"draw_get_circle_precision", F_DrawGetCirclePrecision, 0},
    {"draw_set_circle_precision", F_DrawSetCirclePrecision, 1},
    {"draw_primitive_begin", F_DrawPrimitiveBegin, 1},
    {"draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2},
    {"draw_primitive_end", F_DrawPrimitiveEnd, 0},
    {"draw_vertex", F_DrawVertex, 2},
    {"draw_vertex_color", F_DrawVertexColour, 4},
    {"draw_vertex_colour", F_DrawVertexColour, 4},
    {"draw_vertex_texture", F_DrawVertexTexture, 4},
    {"draw_vertex_texture_color", F_DrawVertexTextureColour, 6},
    {"draw_vertex_texture_colour", F_DrawVertexTextureColour, 6},
    {"sprite_get_uvs", nullptr, 2},
    {"font_get_uvs", nullptr, 2},
    {"font_get_info", nullptr, 1},
    {"font_cache_glyph", nullptr, 2},
    {"sprite_get_texture", nullptr, 2},
    {"sprite_get_info", nullptr, 1},
    {"font_get_texture", nullptr, 1},
    {"font_enable_sdf", nullptr, 2},
    {"font_get_sdf_enabled", nullptr, 1},
    {"font_sdf_spread", nullptr, 2},
    {"font_get_sdf_spread", nullptr, 1},
    {"texture_get_width", nullptr, 1},
    {"texture_get_height", nullptr, 1},
    {"texture_preload", nullptr, 1},
    {"texture_set_priority", nullptr, 2},
    {"texture_global_scale", nullptr, 1},
    {"texture_get_uvs", nullptr, 1},
    {"draw_get_font", F_DrawGetFont, 0},
    {"draw_set_font", F_DrawSetFont, 1},
    {"draw_get_halign", F_DrawGetHAlign, 0},
    {"draw_set_halign", F_DrawSetHAlign, 1},
    {"draw_get_valign", F_DrawGetVAlign, 0},
    {"draw_set_valign", F_DrawSetVAlign, 1},
    {"string_width", F_StringWidth, 1},
    {"string_height", F_StringHeight, 1},
    {"string_width_ext", F_StringWidthExt, 3},
    {"string_height_ext", F_StringHeightExt, 3},
    {"draw_text", F_DrawText, 3},
    {"draw_text_ext", F_DrawTextExt, 5},
    {"draw_text_transformed", nullptr, 6},
    {"draw_text_ext_transformed", nullptr, 8},
    {"draw_text_color", nullptr, 8},
    {"draw_text_colour", nullptr, 8},
    {"draw_text_transformed_color", nullptr, 11},
    {"draw_text_transformed_colour", nullptr, 11},
    {"draw_text_ext_color", nullptr, 10},
    {"draw_text_ext_colour", nullptr, 10},
    {"draw_text_ext_transformed_color", nullptr, 13},
    {"draw_text_ext_transformed_colour", nullptr, 13},
    {"draw_self", F_DrawSelf, 0},
    {"draw_sprite", F_DrawSprite, 4},
    {"draw_sprite_ext", F_DrawSpriteExt, 9},
    {"draw_sprite_pos", F_DrawSpritePos, 11},
    {"draw_sprite_stretched", F_DrawSpriteStretched, 6},
    {"draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8},
    {"draw_sprite_part", F_DrawSpritePart, 8},
    {"draw_sprite_part_ext", F_DrawSpritePartExt, 12},
    {"draw_sprite_general", F_DrawSpriteGeneral, 16},
    {"draw_sprite_tiled", F_DrawSpriteTiled, 4},
    {"draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8},
    {"shader_enable_corner_id", F_ShaderEnableCornerId, 1},
    {"surface_create", nullptr, -1},
    {"surface_create_ext", nullptr, 3},
    {"surface_format_is_supported", nullptr, 1},
    {"surface_get_format", nullptr, 1},
    {"surface_resize", nullptr, 3},
    {"surface_free", nullptr, 1},
    {"surface_exists", nullptr, 1},
    {"surface_get_width", nullptr, 1},
    {"surface_get_height", nullptr, 1},
    {"surface_get_texture", nullptr, 1},
    {"surface_get_target", nullptr, 0},
    {"surface_set_target", nullptr, 1},
    {"surface_get_target_ext", nullptr, 1},
    {"surface_set_target_ext", nullptr, 2},
    {"surface_reset_target", nullptr, 0},
    {"surface_depth_disable", nullptr, 1},
    {"surface_get_depth_disable", nullptr, 0},
    {"draw_surface", F_DrawSurface, 3},
    {"draw_surface_ext", F_DrawSurfaceExt, 8},
    {"draw_surface_stretched", F_DrawSurfaceStretched, 5},
    {"draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7},
    {"draw_surface_part", F_DrawSurfacePart, 7},
    {"draw_surface_part_ext", F_DrawSurfacePartExt, 11},
    {"draw_surface_general", F_DrawSurfaceGeneral, 15},
    {"draw_surface_tiled", F_DrawSurfaceTiled, 3},
    {"draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7},
    {"surface_save", nullptr, 2},
    {"surface_save_part", nullptr, 6},
    {"surface_getpixel", nullptr, 3},
    {"surface_getpixel_ext", nullptr, 3},
    {"surface_copy", nullptr, 4},
    {"surface_copy_part", nullptr, 8},
    {"skeleton_animation_set", nullptr, 1},
    {"skeleton_animation_get", nullptr, 0},
    {"skeleton_animation_mix", nullptr, 3},
    {"skeleton_animation_set_ext", nullptr, 2},
    {"skeleton_animation_get_ext", nullptr, 1},
    {"skeleton_animation_get_duration", nullptr, 1},
    {"skeleton_animation_get_frames", nullptr, 1},
    {"skeleton_animation_clear", nullptr, 1},
    {"skeleton_skin_set", nullptr, 2},
    {"skeleton_skin_get", nullptr, 2},
    {"skeleton_skin_create", nullptr, 2},
    {"skeleton_attachment_set", nullptr, 2},
    {"skeleton_attachment_get", nullptr, 2},
    {"skeleton_attachment_create", nullptr, 8},
    {"skeleton_attachment_create_colour", nullptr, 10},
    {"skeleton_attachment_create_color", nullptr, 10},
    {"skeleton_attachment_replace", nullptr, 8},
    {"skeleton_attachment_replace_colour", nullptr, 10},
    {"skeleton_attachment_replace_color", nullptr, 10},
    {"skeleton_attachment_destroy", nullptr, 1},
    {"skeleton_attachment_exists", nullptr, 1},
    {"skeleton_collision_draw_set", nullptr, 1},
    {"skeleton_bone_data_get", nullptr, 2},
    {"skeleton_bone_data_set", nullptr, 2},
    {"skeleton_bone_state_get", nullptr, 2},
    {"skeleton_bone_state_set", nullptr, 2},
    {"draw_skeleton", nullptr, 11},
    {"draw_skeleton_time", nullptr, 11},
    {"draw_skeleton_instance", nullptr, 4},
    {"draw_skeleton_collision", nullptr, 9},
    {"draw_enable_skeleton_blendmodes", F_DrawEnableSkeletonBlendmodes, 1},
    {"draw_get_enable_skeleton_blendmodes", F_DrawGetEnableSkeletonBlendmodes, 0},
    {"skeleton_animation_list", nullptr, 2},
    {"skeleton_skin_list", nullptr, 2},
    {"skeleton_bone_list", nullptr, 2},
    {"skeleton_slot_list", nullptr, 2},
    {"skeleton_slot_data", nullptr, 2},
    {"skeleton_slot_data_instance", nullptr, 1},
    {"skeleton_slot_colour_set", nullptr, 3},
    {"skeleton_slot_color_set", nullptr, 3},
    {"skeleton_slot_colour_get", nullptr, 1},
    {"skeleton_slot_color_get", nullptr, 1},
    {"skeleton_slot_alpha_get", nullptr, 1},
    {"skeleton_animation_get_frame", nullptr, 1},
    {"skeleton_animation_set_frame", nullptr, 2},
    {"skeleton_animation_is_looping", nullptr, 1},
    {"skeleton_animation_is_finished", nullptr, 1},
    {"skeleton_animation_get_position", nullptr, 1},
    {"skeleton_animation_set_position", nullptr, 2},
    {"skeleton_animation_get_event_frames", nullptr, 2},
    {"skeleton_get_minmax", nullptr, 0},
    {"skeleton_get_num_bounds", nullptr, 0},
    {"skeleton_get_bounds", nullptr, 1},
    {"skeleton_find_slot", nullptr, 3},
    {"draw_enable_swf_aa", F_DrawEnableSwfAA, 1},
    {"draw_set_swf_aa_level", F_DrawSetSwfAALevel, 1},
    {"draw_get_swf_aa_level", F_DrawGetSwfAALevel, 0},
};
}  // namespace

void Graphics_RegisterFunctions() {
  for (const Entry& e : kGraphics) {
    Builtin fn = e.fn ? e.fn : Surface_FindBuiltin(e.name);
    if (!fn) fn = Window_FindBuiltin(e.name);
    if (!fn) fn = GraphicsInfo_FindBuiltin(e.name);
    if (!fn) fn = Font_FindBuiltin(e.name);
    if (!fn) fn = Skeleton_FindBuiltin(e.name);
    if (fn) Function_Register(e.name, fn, e.argc, true);
  }
  // The tileset texture built-ins ride with the surface and texture group.
  Surface_RegisterTilesetFunctions();
}

void DrawBuiltins_ResetState() { s_switches = Switches{}; }
bool DrawBuiltins_StateIsFresh() {
  return !s_switches.swfAA && s_switches.swfAALevel == 1 && !s_switches.skeletonBlend;
}
