#pragma once
// The game's shaders (the SHDR chunk), the shader selection (the requested shader and
// the applied one whose programs and uniforms are live) and the shader built-ins. Game
// thread only.
#include <cstdint>

struct GameFileChunk;

struct Shader {
  int index = -1;  // position in the shader table
  const char* name = nullptr;
  int type = 1;  // the entry's type word without its top bit
  // Sources for other targets, kept as read (offsets into the game data; none is used).
  const char* otherSources[6] = {};
  // The device programs' blobs (GLSL source and reflection tables); either may be
  // absent, and a lone one holds the reason the shader cannot be used.
  const uint8_t* vertexBlob = nullptr;
  int vertexBlobSize = 0;
  const uint8_t* pixelBlob = nullptr;
  int pixelBlobSize = 0;
  int attributeCount = 0;
  const char** attributeNames = nullptr;
  // Written by the device layer.
  char* errorText = nullptr;  // memory manager block, or none
  int errorStage = 0;         // 0 vertex, 1 pixel
  int deviceIndex = -1;
  int baseTextureSlot = -1;
  int uMatrices = -1, uLightsDirection = -1, uLightsPosRange = -1, uLightsColour = -1, uAmbientColour = -1,
      uLightingEnabled = -1;
};

// Replaces the shader table with the chunk's entries (each compiled at once). False,
// after the damaged-file report, for a chunk or entry that does not fit the file.
bool SHDR_Load(const GameFileChunk& chunk);
// Every record freed, the table empty, the selection back to the built-in shaders.
void Shader_FreeAll();
int Shader_Count();
bool Shader_Exists(int index);
Shader* Shader_Get(int index);
// The index of the first shader of exactly that name, -1 when none.
int Shader_FindIndex(const char* name);
// The loaded shader of that exact name, or none.
Shader* Shader_FindByName(const char* name);
// "<undefined>" for an index with no shader.
const char* Shader_GetName(int index);

// The applied shader (the one drawing now); none: the built-in shaders.
Shader* Shader_GetCurrent();
// The requested shader, applied before the next draw.
Shader* Shader_GetRequested();
// Requests a shader (none: the built-in shaders); nothing is drawn or applied.
void Shader_SetPending(Shader* shader);
bool Shader_ChangePending();
// Flushes the batch and makes the requested shader the applied one; a shader that
// failed to load raises its error text, and its draws show nothing.
void Shader_Apply();
// Requests and, when that changes anything, applies at once (the runner's own drawing).
void Shader_SetCurrent(Shader* shader);
// Refreshes the applied shader's kw_Matrices after a transform changed.
void Shader_RefreshMatrices();

// Compiled-code entries of shader_set and shader_set_uniform_f.
void Shader_Set(int index);
// shader_reset: back to the built-in shaders.
void Shader_Reset();
struct RValue;
void Shader_SetUniformF(int argc, RValue* args);

// The shader built-ins in their fixed order, then the three texture-stage built-ins.
void Shader_RegisterFunctions();

// Back to the built-in shaders, the table emptied.
void Shader_ResetState();
bool Shader_StateIsFresh();
