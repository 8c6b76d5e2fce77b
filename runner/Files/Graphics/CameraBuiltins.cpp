// The camera and view built-ins.
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/Variable.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics/MatrixBuiltins.h"

namespace {
inline uint32_t KindOf(const RValue* v) { return v->kind & KIND_MASK; }

// The camera named by argument 0; null when none has that id (which is no error).
CCamera* CameraArg(const RValue* args) { return CameraManager().GetCamera(QXGetArgInt32(args, 0)); }

// Result -1, then the exact count, else the built-in's message.
bool Begin(RValue& result, int argc, int needed, const char* name) {
  RValue_SetReal(&result, -1);
  if (argc == needed) return true;
  ReportRuntimeError("%s() - wrong number of arguments", name);
  return false;
}

// --- creating, destroying, applying ------------------------------------------------------------------

void F_CameraCreate(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue*) {
  RValue_SetReal(&result, -1);
  if (argc != 0) {
    ReportRuntimeError("camera_create() - doesn't take any arguments");
    return;
  }
  RValue_SetReal(&result, CameraManager().CreateCamera()->GetID());
}

void F_CameraCreateView(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (argc < 4) {
    ReportRuntimeError("camera_create_view() - must have at least 4 arguments");
    return;
  }
  // The arguments are read first: one of the wrong kind leaves no camera behind.
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  const float w = QXGetArgFloat(args, 2), h = QXGetArgFloat(args, 3);
  const float angle = argc > 4 ? QXGetArgFloat(args, 4) : 0.0f;
  const int32_t target = argc > 5 ? QXGetArgInt32(args, 5) : -1;
  const float speedX = argc > 6 ? QXGetArgFloat(args, 6) : -1.0f;
  const float speedY = argc > 7 ? QXGetArgFloat(args, 7) : -1.0f;
  const float borderX = argc > 8 ? QXGetArgFloat(args, 8) : 0.0f;
  const float borderY = argc > 9 ? QXGetArgFloat(args, 9) : 0.0f;
  CCamera* c = CameraManager().CreateCamera();
  RValue_SetReal(&result, c->GetID());
  c->m_viewX = x;
  c->m_viewY = y;
  c->m_viewWidth = w;
  c->m_viewHeight = h;
  c->m_target = target;
  c->m_viewAngle = angle;
  c->m_speedX = speedX;
  c->m_speedY = speedY;
  c->m_borderX = borderX;
  c->m_borderY = borderY;
  c->Rebuild();
}

void F_CameraDestroy(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!Begin(result, argc, 1, "camera_destroy")) return;
  CCamera* c = CameraArg(args);
  if (!c) return;
  CCameraManager& m = CameraManager();
  if (c == m.GetActiveCamera()) m.SetActiveCamera(-1);
  m.DestroyCamera(c->GetID());
}

void F_CameraApply(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!Begin(result, argc, 1, "camera_apply")) return;
  if (CCamera* c = CameraArg(args)) c->Apply();
}

void F_CameraCopyTransforms(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!Begin(result, argc, 2, "camera_copy_transforms")) return;
  CCamera* dest = CameraArg(args);
  if (!dest) {
    ReportRuntimeError("camera_copy_transforms() - camera to copy to doesn't exist");
    return;
  }
  CCamera* source = CameraManager().GetCamera(QXGetArgInt32(args, 1));
  if (!source) {
    ReportRuntimeError("camera_copy_transforms() - camera to copy from doesn't exist");
    return;
  }
  if (source == dest) {
    ReportRuntimeError("camera_copy_transforms() - source and destination cameras are the same");
    return;
  }
  dest->m_viewX = source->m_viewX;
  dest->m_viewY = source->m_viewY;
  dest->m_viewWidth = source->m_viewWidth;
  dest->m_viewHeight = source->m_viewHeight;
  dest->m_speedX = source->m_speedX;
  dest->m_speedY = source->m_speedY;
  dest->m_borderX = source->m_borderX;
  dest->m_borderY = source->m_borderY;
  dest->m_viewAngle = source->m_viewAngle;
  dest->SetViewMatrix(source->m_view);
  dest->SetProjectionMatrix(source->m_projection);
}

// --- active and default camera -------------------------------------------------------------------

void F_CameraGetActive(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  const CCamera* c = CameraManager().GetActiveCamera();
  RValue_SetReal(&result, c ? c->GetID() : -1);
}

void F_CameraGetDefault(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  const CCamera* c = CameraManager().GetCamera(g_Camera.defaultCameraId);
  RValue_SetReal(&result, c ? c->GetID() : -1);
}

void F_CameraSetDefault(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!Builtin_NeedArgs(argc, 1)) return;
  if (const CCamera* c = CameraArg(args)) g_Camera.defaultCameraId = c->GetID();
}

// --- matrices -------------------------------------------------------------------------------------------

// The matrix argument of the two setters; false after raising the built-in's error.
bool MatrixArg(const RValue* value, float out[16], const char* name) {
  if (KindOf(value) != VALUE_ARRAY || !value->pArray) {
    ReportRuntimeError("%s() - array invalid (has it been created properly?)", name);
    return false;
  }
  if (!Matrix_FromValue(value, out)) {
    ReportRuntimeError("%s() - must be 16 entries in array", name);
    return false;
  }
  return true;
}

void F_CameraSetViewMat(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!Begin(result, argc, 2, "camera_set_view_mat")) return;
  CCamera* c = CameraArg(args);
  float m[16];
  if (!c || !MatrixArg(&args[1], m, "camera_set_view_mat")) return;
  // Rebuilt first, so that a rectangle changed in the same step does not overwrite it.
  if (c->IsDirty()) c->Rebuild();
  c->SetViewMatrix(m);
}

void F_CameraSetProjMat(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!Begin(result, argc, 2, "camera_set_proj_mat")) return;
  CCamera* c = CameraArg(args);
  float m[16];
  if (!c || !MatrixArg(&args[1], m, "camera_set_proj_mat")) return;
  if (c->IsDirty()) c->Rebuild();
  c->SetProjectionMatrix(m);
}

void F_CameraGetViewMat(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!Begin(result, argc, 1, "camera_get_view_mat")) return;
  CCamera* c = CameraArg(args);
  if (!c) return;
  if (c->IsDirty()) c->Rebuild();
  Matrix_ToValue(&result, c->m_view);
}

void F_CameraGetProjMat(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!Begin(result, argc, 1, "camera_get_proj_mat")) return;
  CCamera* c = CameraArg(args);
  if (!c) return;
  if (c->IsDirty()) c->Rebuild();
  // As the device receives it.
  float m[16];
  Matrix_FlipY(m, c->m_projection);
  Matrix_ToValue(&result, m);
}

// --- scripts ------------------------------------------------------------------------------------------------

template <void (CCamera::*Set)(const RValue*)>
void SetScript(RValue& result, int argc, RValue* args, const char* name) {
  if (!Begin(result, argc, 2, name)) return;
  if (CCamera* c = CameraArg(args)) (c->*Set)(&args[1]);
}
void F_CameraSetUpdateScript(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  SetScript<&CCamera::SetUpdateScript>(result, argc, args, "camera_set_update_script");
}
void F_CameraSetBeginScript(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  SetScript<&CCamera::SetBeginScript>(result, argc, args, "camera_set_begin_script");
}
void F_CameraSetEndScript(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  SetScript<&CCamera::SetEndScript>(result, argc, args, "camera_set_end_script");
}

template <RValue CCamera::*Script>
void GetScript(RValue& result, int argc, RValue* args, const char* name) {
  if (!Begin(result, argc, 1, name)) return;
  if (const CCamera* c = CameraArg(args)) RValue_Assign(&result, &(c->*Script));
}
void F_CameraGetUpdateScript(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  GetScript<&CCamera::m_updateScript>(result, argc, args, "camera_get_update_script");
}
void F_CameraGetBeginScript(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  GetScript<&CCamera::m_beginScript>(result, argc, args, "camera_get_begin_script");
}
void F_CameraGetEndScript(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  GetScript<&CCamera::m_endScript>(result, argc, args, "camera_get_end_script");
}

// --- rectangle, speed, border, angle and target -----------------------------------------------------

template <float CCamera::*A, float CCamera::*B, bool Dirty>
void SetPair(RValue& result, int argc, RValue* args, const char* name) {
  if (!Begin(result, argc, 3, name)) return;
  CCamera* c = CameraArg(args);
  if (!c) return;
  const float a = QXGetArgFloat(args, 1), b = QXGetArgFloat(args, 2);
  c->*A = a;
  c->*B = b;
  if (Dirty) c->m_dirty = true;
}
void F_CameraSetViewPos(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  SetPair<&CCamera::m_viewX, &CCamera::m_viewY, true>(result, argc, args, "camera_set_view_pos");
}
void F_CameraSetViewSize(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  SetPair<&CCamera::m_viewWidth, &CCamera::m_viewHeight, true>(result, argc, args, "camera_set_view_size");
}
void F_CameraSetViewSpeed(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  SetPair<&CCamera::m_speedX, &CCamera::m_speedY, false>(result, argc, args, "camera_set_view_speed");
}
void F_CameraSetViewBorder(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  SetPair<&CCamera::m_borderX, &CCamera::m_borderY, false>(result, argc, args, "camera_set_view_border");
}

void F_CameraSetViewAngle(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!Begin(result, argc, 2, "camera_set_view_angle")) return;
  CCamera* c = CameraArg(args);
  if (!c) return;
  c->m_viewAngle = QXGetArgFloat(args, 1);
  c->m_dirty = true;
}

void F_CameraSetViewTarget(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!Begin(result, argc, 2, "camera_set_view_target")) return;
  if (CCamera* c = CameraArg(args)) c->m_target = QXGetArgInt32(args, 1);
}

// The getters read the stored fields without rebuilding.
template <float CCamera::*F>
void GetField(RValue& result, int argc, RValue* args, const char* name) {
  if (!Begin(result, argc, 1, name)) return;
  if (const CCamera* c = CameraArg(args)) RValue_SetReal(&result, c->*F);
}
#define KW_CAMERA_GETTER(fn, field, name)                                            \
  void fn(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) { \
    GetField<&CCamera::field>(result, argc, args, name);                           \
  }
KW_CAMERA_GETTER(F_CameraGetViewX, m_viewX, "camera_get_view_x")
KW_CAMERA_GETTER(F_CameraGetViewY, m_viewY, "camera_get_view_y")
KW_CAMERA_GETTER(F_CameraGetViewWidth, m_viewWidth, "camera_get_view_width")
KW_CAMERA_GETTER(F_CameraGetViewHeight, m_viewHeight, "camera_get_view_height")
KW_CAMERA_GETTER(F_CameraGetViewSpeedX, m_speedX, "camera_get_view_speed_x")
KW_CAMERA_GETTER(F_CameraGetViewSpeedY, m_speedY, "camera_get_view_speed_y")
KW_CAMERA_GETTER(F_CameraGetViewBorderX, m_borderX, "camera_get_view_border_x")
KW_CAMERA_GETTER(F_CameraGetViewBorderY, m_borderY, "camera_get_view_border_y")
KW_CAMERA_GETTER(F_CameraGetViewAngle, m_viewAngle, "camera_get_view_angle")
#undef KW_CAMERA_GETTER

void F_CameraGetViewTarget(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!Begin(result, argc, 1, "camera_get_view_target")) return;
  const CCamera* c = CameraArg(args);
  if (!c || c->m_target < 0) return;
  // The runner's instance reference, also when the target is an object index.
  RValue_InitReference(&result, (int64_t)c->m_target | (int64_t)0x7FF8000000000000);
}

// --- views: the built-in array variables of the same names ------------------------------------------

// view_get_<field> (view) reads view_<field>[view]; view_set_<field> (view, value) writes it.
void ViewVariable(RValue& result, int argc, RValue* args, const char* variable, bool set) {
  if (!Builtin_NeedArgs(argc, set ? 2 : 1)) return;
  const int index = Variable_FindBuiltInIndex(variable);
  if (index < 0) return;
  const int view = QXGetArgInt32(args, 0);
  const BuiltinVariableEntry& e = g_Variables.builtins[index];
  if (set) {
    if (e.setter) e.setter(nullptr, view, &args[1]);
  } else if (e.getter) {
    e.getter(nullptr, view, &result);
  }
}
#define KW_VIEW_BUILTINS(field)                                                             \
  void F_ViewGet_##field(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) { \
    ViewVariable(result, argc, args, "view_" #field, false);                                \
  }                                                                                         \
  void F_ViewSet_##field(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) { \
    ViewVariable(result, argc, args, "view_" #field, true);                                 \
  }
KW_VIEW_BUILTINS(camera)
KW_VIEW_BUILTINS(visible)
KW_VIEW_BUILTINS(xport)
KW_VIEW_BUILTINS(yport)
KW_VIEW_BUILTINS(wport)
KW_VIEW_BUILTINS(hport)
KW_VIEW_BUILTINS(surface_id)
#undef KW_VIEW_BUILTINS

struct Entry {
  const char* name;
  TRoutine fn;
  int argc;
};

const Entry kEntries[] = {
    {"camera_create", F_CameraCreate, 0},
    {"camera_create_view", F_CameraCreateView, 4},
    {"camera_destroy", F_CameraDestroy, 1},
    {"camera_apply", F_CameraApply, 1},
    {"camera_copy_transforms", F_CameraCopyTransforms, 2},
    {"camera_get_active", F_CameraGetActive, 0},
    {"camera_get_default", F_CameraGetDefault, 0},
    {"camera_set_default", F_CameraSetDefault, 1},
    {"camera_set_view_mat", F_CameraSetViewMat, 2},
    {"camera_set_proj_mat", F_CameraSetProjMat, 2},
    {"camera_set_update_script", F_CameraSetUpdateScript, 2},
    {"camera_set_begin_script", F_CameraSetBeginScript, 2},
    {"camera_set_end_script", F_CameraSetEndScript, 2},
    {"camera_set_view_pos", F_CameraSetViewPos, 3},
    {"camera_set_view_size", F_CameraSetViewSize, 3},
    {"camera_set_view_speed", F_CameraSetViewSpeed, 3},
    {"camera_set_view_border", F_CameraSetViewBorder, 3},
    {"camera_set_view_angle", F_CameraSetViewAngle, 2},
    {"camera_set_view_target", F_CameraSetViewTarget, 2},
    {"camera_get_view_mat", F_CameraGetViewMat, 1},
    {"camera_get_proj_mat", F_CameraGetProjMat, 1},
    {"camera_get_update_script", F_CameraGetUpdateScript, 1},
    {"camera_get_begin_script", F_CameraGetBeginScript, 1},
    {"camera_get_end_script", F_CameraGetEndScript, 1},
    {"camera_get_view_x", F_CameraGetViewX, 1},
    {"camera_get_view_y", F_CameraGetViewY, 1},
    {"camera_get_view_width", F_CameraGetViewWidth, 1},
    {"camera_get_view_height", F_CameraGetViewHeight, 1},
    {"camera_get_view_speed_x", F_CameraGetViewSpeedX, 1},
    {"camera_get_view_speed_y", F_CameraGetViewSpeedY, 1},
    {"camera_get_view_border_x", F_CameraGetViewBorderX, 1},
    {"camera_get_view_border_y", F_CameraGetViewBorderY, 1},
    {"camera_get_view_angle", F_CameraGetViewAngle, 1},
    {"camera_get_view_target", F_CameraGetViewTarget, 1},
    {"view_get_camera", F_ViewGet_camera, 1},
    {"view_get_visible", F_ViewGet_visible, 1},
    {"view_get_xport", F_ViewGet_xport, 1},
    {"view_get_yport", F_ViewGet_yport, 1},
    {"view_get_wport", F_ViewGet_wport, 1},
    {"view_get_hport", F_ViewGet_hport, 1},
    {"view_get_surface_id", F_ViewGet_surface_id, 1},
    {"view_set_camera", F_ViewSet_camera, 2},
    {"view_set_visible", F_ViewSet_visible, 2},
    {"view_set_xport", F_ViewSet_xport, 2},
    {"view_set_yport", F_ViewSet_yport, 2},
    {"view_set_wport", F_ViewSet_wport, 2},
    {"view_set_hport", F_ViewSet_hport, 2},
    {"view_set_surface_id", F_ViewSet_surface_id, 2},
};
}  // namespace

void Camera_RegisterFunctions() {
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
}
