#pragma once
// The shader records of the game (the SHDR chunk) and the shader selection: the fields
// the device layer reads and writes. Game thread only.
#include <cstdint>

struct Shader {
  const char* name = nullptr;
  int type = 1;  // 1 for every loaded shader
  // The device programs' blobs (GLSL source and reflection tables); either may be
  // absent, and a lone one holds the compiler's error text.
  const uint8_t* vertexBlob = nullptr;
  int vertexBlobSize = 0;
  const uint8_t* pixelBlob = nullptr;
  int pixelBlobSize = 0;
  // Written by the device layer.
  char* errorText = nullptr;  // memory manager block, or none
  int errorStage = 0;         // 0 vertex, 1 pixel
  int deviceIndex = -1;
  int baseTextureSlot = -1;
  int uMatrices = -1, uLightsDirection = -1, uLightsPosRange = -1, uLightsColour = -1, uAmbientColour = -1,
      uLightingEnabled = -1;
};

// The user shader drawing now; none: the built-in shaders.
Shader* Shader_GetCurrent();
void Shader_SetCurrent(Shader* shader);
// Back to the built-in shaders.
void Shader_ResetState();
// The loaded shader of that exact name, or none.
Shader* Shader_FindByName(const char* name);
