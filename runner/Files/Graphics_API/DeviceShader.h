#pragma once
// The device side of shaders: the game's shaders as device programs with their constant
// buffers (CPU copies uploaded when changed), uniforms, samplers and vertex inputs; the
// input layouts that match vertex formats to a program's inputs, kept per program in a
// cache. Game thread only.
//
// A shader blob is the program of one stage with its reflection tables: a header of
// thirteen little-endian 32-bit words (unused, constant-buffer count, uniform count,
// sampler count, further count, vertex-input count, program size, and the offsets of
// the five tables and of the program), constant-buffer entries of 20 bytes (name, slot,
// two unused, size), uniform entries of 32 (name, buffer, offset, size, type, columns,
// rows, array elements), sampler entries of 12 (name, slot, unused) and vertex-input
// entries of 20 (semantic name, semantic index, three unused); names are offsets of
// zero-terminated strings. The program is GLSL 330 source. Its constant buffers are
// uniform blocks of the same names (std140, laid out as the tables say); its vertex
// inputs are named after their semantic with the semantic index behind it (TEXCOORD1;
// no digits is index 0).
#include <cstdint>

struct Shader;

// Usage codes (semantics) of vertex inputs and vertex format elements.
constexpr int USAGE_POSITION = 1;
constexpr int USAGE_COLOR = 2;
constexpr int USAGE_NORMAL = 3;
constexpr int USAGE_TEXCOORD = 4;
// The semantic name of a usage code 0..14 ("INVALID" for others).
const char* Shader_SemanticName(int usage);
// The usage code of an input name (its semantic, case-insensitive, and trailing
// digits as the index); names of no semantic the programs know count as texture
// coordinates.
int Shader_UsageFromName(const char* name, int* index);

struct ShaderVertexInput {
  int usage;
  int index;
  int location;  // attribute location in the program
};

// The inputs of a linked program, in the program's order; answers the count.
int ShaderProgram_Inputs(uint32_t program, ShaderVertexInput* inputs, int max);

struct InputLayoutCache {
  struct Entry {
    uint32_t format;
    uint32_t layout;  // 0: none could be made
  };
  int last = -1;
  Entry* entries = nullptr;
  int count = 0, capacity = 0;
};
// The layout of a vertex format for a program's inputs, made on first use.
uint32_t GR_GetInputLayout(uint32_t format, InputLayoutCache* cache, const ShaderVertexInput* inputs, int inputCount);
// Lets go of every layout (device objects too, when releaseDevice).
void InputLayoutCache_Release(InputLayoutCache* cache, bool releaseDevice);

struct ShaderBlobInfo {
  struct ConstantBuffer {
    char* name;
    int slot;
    int size;
  };
  struct Uniform {
    char* name;
    int buffer, offset, size, type, columns, rows, elements;
  };
  struct Sampler {
    char* name;
    int slot;
  };
  struct VertexInput {
    char* name;
    int index;
  };
  int bufferCount = 0, uniformCount = 0, samplerCount = 0, inputCount = 0;
  ConstantBuffer* buffers = nullptr;
  Uniform* uniforms = nullptr;
  Sampler* samplers = nullptr;
  VertexInput* inputs = nullptr;
  char* program = nullptr;  // zero-terminated copy
  int programSize = 0;
};
// Every offset and count is checked against the blob; false (nothing kept) for a blob
// that does not hold what its header says.
bool ShaderBlob_Parse(const uint8_t* blob, int size, ShaderBlobInfo* info);
void ShaderBlob_Free(ShaderBlobInfo* info);

constexpr int SHADER_STAGE_VERTEX = 0;
constexpr int SHADER_STAGE_PIXEL = 1;

struct DeviceShader {
  uint32_t program = 0;
  ShaderBlobInfo vertexInfo, pixelInfo;
  struct ConstantBuffer {
    int slot = -1;
    int size = 0;
    int stage = SHADER_STAGE_VERTEX;
    uint8_t* data = nullptr;  // CPU copy
    uint32_t buffer = 0;      // device buffer
    bool dirty = true;
    const char* name = nullptr;  // in the blob info
  };
  struct Sampler {
    const char* name = nullptr;
    int slot = -1;
    int stage = SHADER_STAGE_PIXEL;
  };
  struct Uniform {
    const char* name = nullptr;
    uint8_t* data = nullptr;
    int buffer = -1, offset = 0, size = 4, type = 5, columns = 1, rows = 0, elements = 1;
  };
  int bufferCount = 0, samplerCount = 0, uniformCount = 0, inputCount = 0;
  ConstantBuffer* buffers = nullptr;
  Sampler* samplers = nullptr;
  Uniform* uniforms = nullptr;
  ShaderVertexInput* inputs = nullptr;
  InputLayoutCache layouts;
};

// The uniform-block binding of a game shader's constant buffer (the built-in shaders'
// buffers take bindings 0 to 3); -1 for a slot outside 0..13.
int DeviceShader_Binding(int stage, int slot);

// A device index, or -1 (the vertex program was refused) or -2 (the pixel program, or
// the two together).
int DeviceShader_Create(const uint8_t* vertexBlob, int vertexSize, const uint8_t* pixelBlob, int pixelSize);
DeviceShader* DeviceShader_Get(int index);
bool Shader_Compile(Shader* shader);
void Shader_ReportCompileError(Shader* shader);
int Shader_GetUniform(Shader* shader, const char* name);
int Shader_GetSamplerIndex(Shader* shader, const char* name);
// The current shader's uniforms; false for a handle it does not have or without one.
bool Shader_SetUniformInts(int handle, int count, const double values[4]);
bool Shader_SetUniformFloats(int handle, int count, const double values[4]);
bool Shader_SetUniformFArray(int handle, int count, const float* values);
bool Shader_SetUniformIArray(int handle, int count, const int32_t* values);
bool Shader_SetUniformMatrices(int handle, int count, const float* matrices);
void DeviceShader_ApplyConstants(DeviceShader* shader);
uint32_t DeviceShader_GetInputLayout(DeviceShader* shader, uint32_t format);

// Makes the device programs of every device shader again (a new device).
void GR_Shaders_RecreateUser();
// Lets go of them (the device goes); the tables and CPU copies stay.
void GR_Shaders_ReleaseUser();
// Back to the start without device calls: every device shader forgotten.
void DeviceShader_ResetState();
