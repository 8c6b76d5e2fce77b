#pragma once
// The matrix built-ins ("3D.." group): building, reading and setting the world, view
// and projection matrices, products and vertex transforms, the scripts' matrix stack,
// and the eight lights with their ambient colour. Game thread only.
#include <cstdint>

struct RValue;

// The scripts' matrix stack: entry 0 is the base, the top index runs 0 (only the base)
// to MATRIX_STACK_TOP_MAX. It is pure data: the device matrices never follow it.
constexpr int MATRIX_STACK_TOP_MAX = 50;
struct MatrixStack {
  float entries[MATRIX_STACK_TOP_MAX + 1][16];
  int32_t top;
  bool operator==(const MatrixStack&) const = default;
};

// The lights as the built-ins keep them (draw_light_get reads them back; a bound user
// shader takes them as its kw_Lights_* uniforms). The device's own copy, which the
// built-in lit shaders read, is DeviceLightTable (StateManagerM.h).
struct ScriptLightTable {
  float enabled[8];      // 0 or 1
  int32_t kind[8];       // 0 directional, 1 point
  float direction[8][4];  // a directional light's normalised direction negated, w = 1
  float posRange[8][4];   // a point light's x, y, z and range
  float colour[8][4];     // red, green, blue, alpha, each byte / 255
  uint32_t ambient;       // as draw_light_define_ambient was given it
  uint8_t lightingOn;
  bool operator==(const ScriptLightTable&) const = default;
};

struct MatrixBuiltinState {
  MatrixStack stack;
  ScriptLightTable lights;
  // Everything zero but the stack's base, the identity.
  MatrixBuiltinState();
  bool operator==(const MatrixBuiltinState&) const = default;
};
extern MatrixBuiltinState g_MatrixBuiltins;

// Registers the group in its fixed order; afterwards the stack's base is the identity.
void Matrix_RegisterFunctions();
// Back to the state of a process start: the stack empty with an identity base, every
// light off and directional, no ambient colour, lighting off.
void MatrixBuiltins_ResetState();

// --- shared by the matrix and camera built-ins ---
// The 16 elements of an array value as floats (each through the real conversion);
// false, out untouched, for anything but an array of exactly 16 elements.
bool Matrix_FromValue(const RValue* value, float out[16]);
// A new array of the 16 elements as reals, stored in result.
void Matrix_ToValue(RValue* result, const float m[16]);
// False, after raising "<built-in>() - wrong number of arguments", when a built-in got
// fewer arguments than it reads.
bool Builtin_NeedArgs(int argc, int needed);
