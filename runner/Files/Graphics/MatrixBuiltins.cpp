// The matrix, matrix-stack and light built-ins.
#include "Files/Graphics/MatrixBuiltins.h"

#include <cmath>
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Graphics/GpuStateBuiltins.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/IO/WindowToRoom.h"

MatrixBuiltinState::MatrixBuiltinState() : stack{}, lights{} { Matrix_Identity(stack.entries[0]); }

MatrixBuiltinState g_MatrixBuiltins;

// --- shared with the camera built-ins ------------------------------------------------------------

bool Matrix_FromValue(const RValue* value, float out[16]) {
  if ((value->kind & KIND_MASK) != VALUE_ARRAY || !value->pArray || value->pArray->m_length != 16) return false;
  const RValue* e = value->pArray->m_pElements;
  for (int i = 0; i < 16; ++i) out[i] = (float)RValue_AsReal(&e[i]);
  return true;
}

void Matrix_ToValue(RValue* result, const float m[16]) {
  double values[16];
  for (int i = 0; i < 16; ++i) values[i] = m[i];
  Array_CreateReals(result, 16, values);
}

bool Builtin_NeedArgs(int argc, int needed) {
  if (argc >= needed) return true;
  ReportRuntimeError("%s() - wrong number of arguments", g_Call.builtin ? g_Call.builtin->name : "");
  return false;
}

namespace {
inline bool IsArray(const RValue& v) { return (v.kind & KIND_MASK) == VALUE_ARRAY; }

// --- building, reading and setting ---------------------------------------------------------------

void F_MatrixGet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!Builtin_NeedArgs(argc, 1)) return;
  const int type = QXGetArgInt32(args, 0);
  if (unsigned(type) > 2u) {
    ReportRuntimeError("Illegal matrix type");
    return;
  }
  float m[16];
  GR_Matrix_Get(type, m);
  Matrix_ToValue(&result, m);
}

void F_MatrixSet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!Builtin_NeedArgs(argc, 2)) return;
  const int type = QXGetArgInt32(args, 0);
  if (unsigned(type) > 2u) {
    ReportRuntimeError("Illegal matrix type");
    return;
  }
  // Checked whatever the count: an unchecked array would be read past its end.
  if (!IsArray(args[1])) {
    ReportRuntimeError("Illegal argument type, expecting matrix");
    return;
  }
  float m[16];
  if (!Matrix_FromValue(&args[1], m)) {
    ReportRuntimeError("Illegal matrix");
    return;
  }
  if (type == MATRIX_WORLD) {
    Views_MarkChanged();
    GR_Matrix_Set(MATRIX_WORLD, m);
  } else if (type == MATRIX_PROJECTION) {
    float view[16];
    GR_Matrix_Get(MATRIX_VIEW, view);
    GR_Matrix_Set(MATRIX_PROJECTION, m);
    Graphics_ApplyCamera(view, m, nullptr, nullptr);
  } else {
    // The device projection carries the cameras' y flip: the view area is found
    // without it.
    float projection[16], unflipped[16];
    GR_Matrix_Get(MATRIX_PROJECTION, projection);
    Matrix_FlipY(unflipped, projection);
    GR_Matrix_Set(MATRIX_VIEW, m);
    Graphics_ApplyCamera(m, unflipped, nullptr, nullptr);
  }
}

void F_MatrixBuildIdentity(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  float m[16];
  Matrix_Identity(m);
  Matrix_ToValue(&result, m);
}

// Rotation about x, y and z by radians, in the row-vector convention.
void RotationX(float out[16], float a) {
  const float c = std::cos(a), s = std::sin(a);
  Matrix_Identity(out);
  out[5] = c;
  out[6] = -s;
  out[9] = s;
  out[10] = c;
}
void RotationY(float out[16], float a) {
  const float c = std::cos(a), s = std::sin(a);
  Matrix_Identity(out);
  out[0] = c;
  out[2] = s;
  out[8] = -s;
  out[10] = c;
}

void F_MatrixBuild(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (argc != 9) {
    ReportRuntimeError("Illegal argument count or type");
    return;
  }
  float a[9];
  for (int i = 0; i < 9; ++i) a[i] = QXGetArgFloat(args, i);
  // Rotated about y, then x, then z; scaled along the room axes; then moved.
  float m[16], r[16];
  RotationY(m, a[4] * MATRIX_DEG_TO_RAD);
  RotationX(r, a[3] * MATRIX_DEG_TO_RAD);
  Matrix_Multiply(m, m, r);
  Matrix_Build_RotationZ(r, a[5]);
  Matrix_Multiply(m, m, r);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m[4 * row + col] *= a[6 + col];
  m[12] = a[0];
  m[13] = a[1];
  m[14] = a[2];
  Matrix_ToValue(&result, m);
}

void F_MatrixBuildLookAt(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!Builtin_NeedArgs(argc, 9)) return;
  float v[9];
  for (int i = 0; i < 9; ++i) v[i] = QXGetArgFloat(args, i);
  float m[16];
  Matrix_Build_LookAt(m, v, v + 3, v + 6);
  Matrix_ToValue(&result, m);
}

void F_MatrixBuildProjectionOrtho(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!Builtin_NeedArgs(argc, 4)) return;
  float m[16];
  Matrix_Build_Ortho(m, QXGetArgFloat(args, 0), QXGetArgFloat(args, 1), QXGetArgFloat(args, 2),
                     QXGetArgFloat(args, 3));
  Matrix_ToValue(&result, m);
}

void F_MatrixBuildProjectionPerspective(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!Builtin_NeedArgs(argc, 4)) return;
  const float w = QXGetArgFloat(args, 0), h = QXGetArgFloat(args, 1);
  if (w == 0.0f || h == 0.0f) {
    ReportRuntimeError("matrix_build_projection_perspective() - can't have width or height of zero");
    return;
  }
  float m[16];
  Matrix_Build_Perspective(m, w, h, QXGetArgFloat(args, 2), QXGetArgFloat(args, 3));
  Matrix_ToValue(&result, m);
}

void F_MatrixBuildProjectionPerspectiveFov(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!Builtin_NeedArgs(argc, 4)) return;
  const float fov = QXGetArgFloat(args, 0), aspect = QXGetArgFloat(args, 1);
  if (fov == 0.0f || aspect == 0.0f) {
    ReportRuntimeError("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
    return;
  }
  float m[16];
  Matrix_Build_PerspectiveFov(m, fov * MATRIX_DEG_TO_RAD, aspect, QXGetArgFloat(args, 2), QXGetArgFloat(args, 3));
  Matrix_ToValue(&result, m);
}

void F_MatrixMultiply(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (argc != 2) {
    ReportRuntimeError("Illegal argument count expected 2 got %d", argc);
    return;
  }
  if (!IsArray(args[0]) || !IsArray(args[1])) {
    ReportRuntimeError("Illegal argument type expected array");
    return;
  }
  float a[16], b[16];
  if (!Matrix_FromValue(&args[0], a) || !Matrix_FromValue(&args[1], b)) {
    ReportRuntimeError("Illegal matrix expected array with 16 elements");
    return;
  }
  Matrix_Multiply(a, a, b);
  Matrix_ToValue(&result, a);
}

void F_MatrixTransformVertex(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!Builtin_NeedArgs(argc, 4)) return;
  if (!IsArray(args[0])) {
    ReportRuntimeError("Illegal argument type");
    return;
  }
  float m[16];
  if (!Matrix_FromValue(&args[0], m)) {
    ReportRuntimeError("Illegal matrix");
    return;
  }
  const float x = QXGetArgFloat(args, 1), y = QXGetArgFloat(args, 2), z = QXGetArgFloat(args, 3);
  const float w = argc == 4 ? 1.0f : QXGetArgFloat(args, 4);
  // No division by w: the caller gets the homogeneous point.
  double out[4];
  out[0] = m[0] * x + m[4] * y + m[8] * z + m[12] * w;
  out[1] = m[1] * x + m[5] * y + m[9] * z + m[13] * w;
  out[2] = m[2] * x + m[6] * y + m[10] * z + m[14] * w;
  out[3] = m[3] * x + m[7] * y + m[11] * z + m[15] * w;
  Array_CreateReals(&result, argc == 4 ? 3 : 4, out);
}

// --- the matrix stack -------------------------------------------------------------------------------

void F_MatrixStackPush(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  MatrixStack& s = g_MatrixBuiltins.stack;
  if (s.top >= MATRIX_STACK_TOP_MAX) {
    ReportRuntimeError("matrix_stack_push() - stack is full");
    return;
  }
  // The argument is checked before the stack grows, so a rejected call leaves it as it was.
  float m[16];
  if (argc >= 1) {
    if (!IsArray(args[0])) {
      ReportRuntimeError("matrix_stack_push() - argument must be matrix");
      return;
    }
    if (!Matrix_FromValue(&args[0], m)) {
      ReportRuntimeError("matrix_stack_push() - matrix not valid");
      return;
    }
  }
  ++s.top;
  if (argc >= 1) {
    Matrix_Multiply(s.entries[s.top], m, s.entries[s.top - 1]);
  } else {
    std::memcpy(s.entries[s.top], s.entries[s.top - 1], sizeof s.entries[0]);
  }
}

void F_MatrixStackPop(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, -1);
  MatrixStack& s = g_MatrixBuiltins.stack;
  if (--s.top < 0) {
    s.top = 0;
    Matrix_Identity(s.entries[0]);
  }
}

void F_MatrixStackSet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (argc != 1 || !IsArray(args[0])) {
    ReportRuntimeError("matrix_stack_set() - expects matrix");
    return;
  }
  MatrixStack& s = g_MatrixBuiltins.stack;
  if (!Matrix_FromValue(&args[0], s.entries[s.top])) ReportRuntimeError("matrix_stack_set() - Illegal matrix");
}

void F_MatrixStackClear(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, -1);
  MatrixStack& s = g_MatrixBuiltins.stack;
  s.top = 0;
  Matrix_Identity(s.entries[0]);
}

void F_MatrixStackTop(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  const MatrixStack& s = g_MatrixBuiltins.stack;
  Matrix_ToValue(&result, s.entries[s.top]);
}

void F_MatrixStackIsEmpty(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, g_MatrixBuiltins.stack.top == 0 ? 1 : 0);
}

// --- lights -------------------------------------------------------------------------------------------

bool LightIndex(const RValue* args, int* light) {
  *light = QXGetArgInt32(args, 0);
  if (unsigned(*light) <= 7u) return true;
  ReportRuntimeError("Light index out of range - must be between 0 and 7 (inclusive)");
  return false;
}

void SetColour(float out[4], uint32_t c) {
  out[0] = float(c & 0xFF) * 0.003921569f;
  out[1] = float((c >> 8) & 0xFF) * 0.003921569f;
  out[2] = float((c >> 16) & 0xFF) * 0.003921569f;
  out[3] = float((c >> 24) & 0xFF) * 0.003921569f;
}

void F_DrawLightDefineAmbient(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!Builtin_NeedArgs(argc, 1)) return;
  const uint32_t colour = (uint32_t)QXGetArgInt32(args, 0);
  g_MatrixBuiltins.lights.ambient = colour;
  Light_SetAmbient(colour);
}

void F_DrawLightDefineDirection(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!Builtin_NeedArgs(argc, 5)) return;
  int i = 0;
  if (!LightIndex(args, &i)) return;
  float dx = QXGetArgFloat(args, 1), dy = QXGetArgFloat(args, 2), dz = QXGetArgFloat(args, 3);
  const float k = 1.0f / std::sqrt(dx * dx + dy * dy + dz * dz);
  dx *= k;
  dy *= k;
  dz *= k;
  const uint32_t c = (uint32_t)QXGetArgInt32(args, 4) | 0xFF000000u;
  ScriptLightTable& L = g_MatrixBuiltins.lights;
  L.direction[i][0] = -dx;
  L.direction[i][1] = -dy;
  L.direction[i][2] = -dz;
  L.direction[i][3] = 1.0f;
  for (float& f : L.posRange[i]) f = 0.0f;
  L.kind[i] = 0;
  SetColour(L.colour[i], c);
  Light_DefineDirection(i, dx, dy, dz, c);
}

void F_DrawLightDefinePoint(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!Builtin_NeedArgs(argc, 6)) return;
  int i = 0;
  if (!LightIndex(args, &i)) return;
  const float x = QXGetArgFloat(args, 1), y = QXGetArgFloat(args, 2), z = QXGetArgFloat(args, 3);
  const float range = QXGetArgFloat(args, 4);
  const uint32_t c = (uint32_t)QXGetArgInt32(args, 5) | 0xFF000000u;
  ScriptLightTable& L = g_MatrixBuiltins.lights;
  L.kind[i] = 1;
  for (float& f : L.direction[i]) f = 0.0f;
  L.posRange[i][0] = x;
  L.posRange[i][1] = y;
  L.posRange[i][2] = z;
  L.posRange[i][3] = range;
  SetColour(L.colour[i], c);
  Light_DefinePoint(i, x, y, z, range, c);
}

void F_DrawLightEnable(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!Builtin_NeedArgs(argc, 2)) return;
  int i = 0;
  if (!LightIndex(args, &i)) return;
  const bool enable = QXGetArgBool(args, 1);
  g_MatrixBuiltins.lights.enabled[i] = enable ? 1.0f : 0.0f;
  Light_Enable(i, enable);
}

void F_DrawSetLighting(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!Builtin_NeedArgs(argc, 1)) return;
  const bool enable = QXGetArgBool(args, 0);
  g_MatrixBuiltins.lights.lightingOn = enable ? 1 : 0;
  g_RenderStateManager.SetRenderState(RS_LIGHTING, enable ? 1 : 0);
}

void F_DrawLightGetAmbient(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, g_MatrixBuiltins.lights.ambient);
}

void F_DrawLightGet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (argc != 1) {
    ReportRuntimeError("draw_light_get() - wrong number of arguments - should take light index");
    return;
  }
  const int i = QXGetArgInt32(args, 0);
  if (unsigned(i) > 7u) {
    ReportRuntimeError("draw_light_get() - light index out of range");
    return;
  }
  const ScriptLightTable& L = g_MatrixBuiltins.lights;
  const float* v = L.kind[i] == 1 ? L.posRange[i] : L.direction[i];
  double colour = 0;
  for (int c = 0; c < 4; ++c) {
    int byte = (int)(L.colour[i][c] * 255.0f);
    colour += (double)byte * (double)(1u << (8 * c));
  }
  const double values[7] = {L.enabled[i], (double)L.kind[i], v[0], v[1], v[2], v[3], colour};
  Array_CreateReals(&result, 7, values);
}

void F_DrawGetLighting(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, g_MatrixBuiltins.lights.lightingOn ? 1 : 0);
}

struct Entry {
  const char* name;
  TRoutine fn;
  int argc;
};

// The group's order fixes the table positions compiled code was resolved against.
// The draw flushes and the gpu_* state built-ins (their own file) sit between these runs.
const Entry kMatrices[] = {
    {"matrix_get", F_MatrixGet, 1},
    {"matrix_set", F_MatrixSet, 2},
    {"matrix_build_identity", F_MatrixBuildIdentity, 0},
    {"matrix_build", F_MatrixBuild, 9},
    {"matrix_build_lookat", F_MatrixBuildLookAt, 9},
    {"matrix_build_projection_ortho", F_MatrixBuildProjectionOrtho, 4},
    {"matrix_build_projection_perspective", F_MatrixBuildProjectionPerspective, 4},
    {"matrix_build_projection_perspective_fov", F_MatrixBuildProjectionPerspectiveFov, 4},
    {"matrix_multiply", F_MatrixMultiply, 2},
    {"matrix_transform_vertex", F_MatrixTransformVertex, 4},
};
const Entry kStack[] = {
    {"matrix_stack_push", F_MatrixStackPush, 0},   {"matrix_stack_pop", F_MatrixStackPop, 0},
    {"matrix_stack_set", F_MatrixStackSet, 1},     {"matrix_stack_clear", F_MatrixStackClear, 0},
    {"matrix_stack_top", F_MatrixStackTop, 0},     {"matrix_stack_is_empty", F_MatrixStackIsEmpty, 0},
};
const Entry kLights[] = {
    {"draw_light_define_ambient", F_DrawLightDefineAmbient, 1},
    {"draw_light_define_direction", F_DrawLightDefineDirection, 5},
    {"draw_light_define_point", F_DrawLightDefinePoint, 6},
    {"draw_light_enable", F_DrawLightEnable, 2},
    {"draw_set_lighting", F_DrawSetLighting, 1},
    {"draw_light_get_ambient", F_DrawLightGetAmbient, 0},
    {"draw_light_get", F_DrawLightGet, 1},
    {"draw_get_lighting", F_DrawGetLighting, 0},
};

template <size_t N>
void Register(const Entry (&entries)[N]) {
  for (const Entry& e : entries) Function_Register(e.name, e.fn, e.argc, true);
}
}  // namespace

void Matrix_RegisterFunctions() {
  Register(kMatrices);
  GpuState_RegisterFlushes();
  Register(kStack);
  GpuState_RegisterFunctions();
  Register(kLights);
  MatrixStack& s = g_MatrixBuiltins.stack;
  Matrix_Identity(s.entries[0]);
}

void MatrixBuiltins_ResetState() { g_MatrixBuiltins = MatrixBuiltinState(); }
