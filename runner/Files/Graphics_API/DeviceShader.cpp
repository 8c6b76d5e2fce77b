#include "Files/Graphics_API/DeviceShader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/GpuDevice.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Shader/Shader.h"
#include "Platform/MemoryManager.h"

namespace {
const char* const kSemantics[] = {"INVALID",     "POSITION",     "COLOR", "NORMAL",  "TEXCOORD",
                                  "BLENDWEIGHT", "BLENDINDICES", "PSIZE", "TANGENT", "BINORMAL",
                                  "TESSFACTOR",  "POSITIONT",    "FOG",   "DEPTH",   "SAMPLE"};
constexpr int kMaxTableEntries = 4096;
constexpr int kMaxInputs = 32;

struct DeviceShaderTable {
  DeviceShader** shaders = nullptr;
  int count = 0, capacity = 0;
};
DeviceShaderTable s_shaders;

uint32_t Word(const uint8_t* b, int64_t at) {
  uint32_t w;
  std::memcpy(&w, b + at, 4);
  return w;
}

// A copy of the zero-terminated name at an offset inside the blob; none when the
// offset or the name runs past its end.
char* NameAt(const uint8_t* b, int size, uint32_t offset) {
  if (offset == 0 || offset >= uint32_t(size)) return nullptr;
  const void* end = std::memchr(b + offset, 0, size_t(size) - offset);
  if (!end) return nullptr;
  return MemoryManager_StrDup(reinterpret_cast<const char*>(b + offset));
}

bool TableFits(int size, uint32_t offset, uint32_t count, int entry) {
  if (count == 0) return true;
  if (count > uint32_t(kMaxTableEntries)) return false;
  return offset != 0 && uint64_t(offset) + uint64_t(count) * uint64_t(entry) <= uint64_t(size);
}

DeviceShader* CurrentDeviceShader() {
  Shader* s = Shader_GetCurrent();
  return s ? DeviceShader_Get(s->deviceIndex) : nullptr;
}

void Report(int32_t result, const char* call, int line) { GR_CheckHResult(result, call, __FILE__, line); }

// The device objects of a shader whose tables exist: the program, then its buffers.
bool MakeDeviceObjects(DeviceShader* d, char* log, int logSize) {
  GpuProgramDesc desc = {};
  desc.vertexSource = d->vertexInfo.program;
  desc.pixelSource = d->pixelInfo.program;
  for (int i = 0; i < d->bufferCount && desc.blockCount < GPU_PROGRAM_MAX_BINDINGS; ++i) {
    const int binding = DeviceShader_Binding(d->buffers[i].stage, d->buffers[i].slot);
    if (binding < 0 || !d->buffers[i].name) continue;
    desc.blockNames[desc.blockCount] = d->buffers[i].name;
    desc.blockBindings[desc.blockCount++] = binding;
  }
  for (int i = 0; i < d->samplerCount && desc.samplerCount < GPU_PROGRAM_MAX_BINDINGS; ++i) {
    if (!d->samplers[i].name) continue;
    desc.samplerNames[desc.samplerCount] = d->samplers[i].name;
    desc.samplerStages[desc.samplerCount++] = d->samplers[i].slot;
  }
  if (Gpu_Failed(Gpu().CreateProgram(&desc, &d->program, log, logSize))) return false;
  for (int i = 0; i < d->bufferCount; ++i) {
    DeviceShader::ConstantBuffer& b = d->buffers[i];
    if (b.size <= 0) continue;
    const int32_t result = Gpu().CreateUniformBuffer(uint32_t(b.size), &b.buffer);
    Report(result, "GR_D3D_Device->CreateBuffer", __LINE__);
    b.dirty = true;
  }
  MemFree(d->inputs);
  d->inputs = static_cast<ShaderVertexInput*>(MemAlloc_CodeMain(sizeof(ShaderVertexInput) * kMaxInputs));
  d->inputCount = ShaderProgram_Inputs(d->program, d->inputs, kMaxInputs);
  if (d->inputCount > kMaxInputs) d->inputCount = kMaxInputs;
  return true;
}

void ReleaseDeviceObjects(DeviceShader* d, bool device) {
  if (device) {
    Gpu().ReleaseProgram(d->program);
    for (int i = 0; i < d->bufferCount; ++i) Gpu().ReleaseUniformBuffer(d->buffers[i].buffer);
  }
  d->program = 0;
  for (int i = 0; i < d->bufferCount; ++i) d->buffers[i].buffer = 0;
  InputLayoutCache_Release(&d->layouts, device);
  MemFree(d->inputs);
  d->inputs = nullptr;
  d->inputCount = 0;
}

void FreeShader(DeviceShader* d, bool device) {
  ReleaseDeviceObjects(d, device);
  for (int i = 0; i < d->bufferCount; ++i) MemFree(d->buffers[i].data);
  delete[] d->buffers;
  delete[] d->samplers;
  delete[] d->uniforms;
  ShaderBlob_Free(&d->vertexInfo);
  ShaderBlob_Free(&d->pixelInfo);
  delete d;
}

bool BuildTables(DeviceShader* d) {
  const ShaderBlobInfo& v = d->vertexInfo;
  const ShaderBlobInfo& p = d->pixelInfo;
  d->bufferCount = v.bufferCount + p.bufferCount;
  d->buffers = new DeviceShader::ConstantBuffer[d->bufferCount > 0 ? d->bufferCount : 1];
  for (int i = 0; i < d->bufferCount; ++i) {
    const bool pixel = i >= v.bufferCount;
    const ShaderBlobInfo::ConstantBuffer& e = pixel ? p.buffers[i - v.bufferCount] : v.buffers[i];
    DeviceShader::ConstantBuffer& b = d->buffers[i];
    b.slot = e.slot;
    b.size = e.size > 0 ? e.size : 0;
    b.stage = pixel ? SHADER_STAGE_PIXEL : SHADER_STAGE_VERTEX;
    b.name = e.name;
    b.data = static_cast<uint8_t*>(MemAllocZero_CodeMain(size_t(b.size > 0 ? b.size : 1)));
  }
  d->samplerCount = v.samplerCount + p.samplerCount;
  d->samplers = new DeviceShader::Sampler[d->samplerCount > 0 ? d->samplerCount : 1];
  for (int i = 0; i < d->samplerCount; ++i) {
    const bool pixel = i >= v.samplerCount;
    const ShaderBlobInfo::Sampler& e = pixel ? p.samplers[i - v.samplerCount] : v.samplers[i];
    d->samplers[i].name = e.name;
    d->samplers[i].slot = e.slot;
    d->samplers[i].stage = pixel ? SHADER_STAGE_PIXEL : SHADER_STAGE_VERTEX;
  }
  const int total = v.uniformCount + p.uniformCount;
  d->uniforms = new DeviceShader::Uniform[total > 0 ? total : 1];
  d->uniformCount = 0;
  for (int i = 0; i < total; ++i) {
    const bool pixel = i >= v.uniformCount;
    const ShaderBlobInfo::Uniform& e = pixel ? p.uniforms[i - v.uniformCount] : v.uniforms[i];
    const int buffer = pixel ? v.bufferCount + e.buffer : e.buffer;
    if (e.buffer < 0 || buffer < 0 || buffer >= d->bufferCount || (!pixel && e.buffer >= v.bufferCount)) continue;
    const DeviceShader::ConstantBuffer& b = d->buffers[buffer];
    // A uniform must lie inside its buffer's CPU copy.
    if (e.offset < 0 || e.size < 0 || int64_t(e.offset) + e.size > b.size) continue;
    DeviceShader::Uniform& u = d->uniforms[d->uniformCount++];
    u.name = e.name;
    u.buffer = buffer;
    u.offset = e.offset;
    u.size = e.size;
    u.type = e.type;
    u.columns = e.columns;
    u.rows = e.rows;
    u.elements = e.elements;
    u.data = b.data + e.offset;
  }
  return true;
}

// Writes bytes into a uniform of the current device shader, spreading short-vector
// arrays to 16-byte rows and transposing matrices as the programs read them.
void WriteUniform(DeviceShader* d, int handle, const uint8_t* src, int64_t c) {
  DeviceShader::Uniform& u = d->uniforms[handle];
  if (u.columns < 4 && u.elements != 0 && u.rows == 1) {
    const int64_t e = int64_t(u.columns) * 4;
    const int64_t n = e > 0 ? c / e : 0;
    if (n < 1) {
      Console_DebugPrintf("Trying to set too little data for shader uniform %s...\n", u.name ? u.name : "");
      return;
    }
    if (n * 16 + e - 16 > u.size) {
      Console_DebugPrintf("Trying to set too much data for shader uniform %s...\n", u.name ? u.name : "");
      return;
    }
    for (int64_t i = 0; i < n; ++i) std::memcpy(u.data + 16 * i, src + e * i, size_t(e));
    int64_t rest = c - n * e;
    if (rest > 0 && 16 * n < u.size) {
      if (rest > u.size - 16 * n) rest = u.size - 16 * n;
      std::memcpy(u.data + 16 * n, src + n * e, size_t(rest));
    }
  } else if (u.columns == 4 && u.rows == 4 && u.type == 5 && Shader_GetCurrent() && Shader_GetCurrent()->type == 1) {
    int64_t count = c / 64;
    if (count > u.size / 64) count = u.size / 64;
    for (int64_t m = 0; m < count; ++m) {
      float in[16], out[16];
      std::memcpy(in, src + 64 * m, 64);
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) out[4 * k + r] = in[4 * r + k];
      std::memcpy(u.data + 64 * m, out, 64);
    }
  } else {
    std::memcpy(u.data, src, size_t(c < u.size ? c : u.size));
  }
  d->buffers[u.buffer].dirty = true;
}

DeviceShader* ForHandle(int handle) {
  DeviceShader* d = CurrentDeviceShader();
  if (!d || handle < 0 || handle >= d->uniformCount) return nullptr;
  return d;
}
}  // namespace

const char* Shader_SemanticName(int usage) {
  return usage >= 0 && usage < int(sizeof kSemantics / sizeof kSemantics[0]) ? kSemantics[usage] : kSemantics[0];
}

int Shader_UsageFromName(const char* name, int* index) {
  size_t len = std::strlen(name);
  size_t digits = len;
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  *index = digits < len ? std::atoi(name + digits) : 0;
  for (int usage = 1; usage <= 12; ++usage)
    if (std::strlen(kSemantics[usage]) == digits && strncasecmp(name, kSemantics[usage], digits) == 0) return usage;
  return USAGE_TEXCOORD;
}

int ShaderProgram_Inputs(uint32_t program, ShaderVertexInput* inputs, int max) {
  GpuProgramInput found[kMaxInputs];
  int n = Gpu().ProgramInputs(program, found, kMaxInputs);
  if (n > kMaxInputs) n = kMaxInputs;
  int kept = 0;
  for (int i = 0; i < n && kept < max; ++i) {
    ShaderVertexInput& in = inputs[kept++];
    in.usage = Shader_UsageFromName(found[i].name, &in.index);
    in.location = found[i].location;
  }
  return kept;
}

uint32_t GR_GetInputLayout(uint32_t format, InputLayoutCache* cache, const ShaderVertexInput* inputs, int inputCount) {
  if (cache->last >= 0 && cache->entries[cache->last].format == format) return cache->entries[cache->last].layout;
  for (int i = 0; i < cache->count; ++i)
    if (cache->entries[i].format == format) {
      cache->last = i;
      return cache->entries[i].layout;
    }
  GpuVertexElement elements[32];
  int count = 0;
  uint32_t stride = 0;
  if (format & VERTEX_FORMAT_CUSTOM_BIT) {
    const VertexFormat* f = VertexFormat_Get(format);
    if (f) {
      stride = f->stride;
      for (int i = 0; i < inputCount && count < 32; ++i)
        for (int e = 0; e < f->elementCount; ++e) {
          const VertexFormatDeviceElement& de = f->deviceElements[e];
          if (de.usage == inputs[i].usage && de.semanticIndex == inputs[i].index) {
            elements[count++] = {inputs[i].location, de.type, de.offset};
            break;
          }
        }
    }
  } else {
    struct Fixed {
      int usage, type;
      uint32_t offset;
    };
    static const Fixed k16[] = {{USAGE_POSITION, GPU_ELEMENT_FLOAT3, 0}, {USAGE_COLOR, GPU_ELEMENT_COLOUR, 12}};
    static const Fixed k24[] = {{USAGE_TEXCOORD, GPU_ELEMENT_FLOAT2, 0},
                                {USAGE_COLOR, GPU_ELEMENT_COLOUR, 8},
                                {USAGE_POSITION, GPU_ELEMENT_FLOAT3, 12}};
    static const Fixed k36[] = {{USAGE_POSITION, GPU_ELEMENT_FLOAT3, 0},
                                {USAGE_NORMAL, GPU_ELEMENT_FLOAT3, 12},
                                {USAGE_COLOR, GPU_ELEMENT_COLOUR, 24},
                                {USAGE_TEXCOORD, GPU_ELEMENT_FLOAT2, 28}};
    const Fixed* table = nullptr;
    int n = 0;
    if (format == VERTEX_FORMAT_COLOUR) table = k16, n = 2;
    else if (format == VERTEX_FORMAT_TEXTURED) table = k24, n = 3;
    else if (format == VERTEX_FORMAT_3D) table = k36, n = 4;
    stride = format;
    for (int i = 0; i < inputCount && count < 32; ++i)
      for (int k = 0; k < n; ++k)
        if (table[k].usage == inputs[i].usage) {
          elements[count++] = {inputs[i].location, table[k].type, table[k].offset};
          break;
        }
  }
  uint32_t layout = 0;
  if (count > 0 && Display_HasDevice()) {
    const int32_t result = Gpu().CreateInputLayout(elements, count, stride, &layout);
    GR_CheckHResult(result, "GR_D3D_Device->CreateInputLayout", __FILE__, __LINE__);
    if (Gpu_Failed(result)) {
      layout = 0;
      Console_DebugPrintf(
          "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");
    }
  }
  if (cache->count == cache->capacity) {
    const int capacity = cache->capacity ? cache->capacity * 2 : 4;
    cache->entries = static_cast<InputLayoutCache::Entry*>(
        MemRealloc_CodeMain(cache->entries, sizeof(InputLayoutCache::Entry) * size_t(capacity)));
    cache->capacity = capacity;
  }
  cache->entries[cache->count++] = {format, layout};
  return layout;
}

void InputLayoutCache_Release(InputLayoutCache* cache, bool releaseDevice) {
  if (releaseDevice)
    for (int i = 0; i < cache->count; ++i) Gpu().ReleaseInputLayout(cache->entries[i].layout);
  MemFree(cache->entries);
  *cache = InputLayoutCache{};
}

bool ShaderBlob_Parse(const uint8_t* b, int size, ShaderBlobInfo* info) {
  *info = ShaderBlobInfo{};
  if (!b || size < 52) return false;
  const uint32_t nBuffers = Word(b, 4), nUniforms = Word(b, 8), nSamplers = Word(b, 12), nInputs = Word(b, 20);
  const uint32_t programSize = Word(b, 24);
  const uint32_t oBuffers = Word(b, 28), oUniforms = Word(b, 32), oSamplers = Word(b, 36), oInputs = Word(b, 44);
  const uint32_t oProgram = Word(b, 48);
  if (!TableFits(size, oBuffers, nBuffers, 20) || !TableFits(size, oUniforms, nUniforms, 32) ||
      !TableFits(size, oSamplers, nSamplers, 12) || !TableFits(size, oInputs, nInputs, 20))
    return false;
  if (programSize == 0 || oProgram == 0 || uint64_t(oProgram) + programSize > uint64_t(size)) return false;
  info->bufferCount = int(nBuffers);
  info->buffers = new ShaderBlobInfo::ConstantBuffer[nBuffers ? nBuffers : 1]();
  for (uint32_t i = 0; i < nBuffers; ++i) {
    const int64_t at = oBuffers + int64_t(i) * 20;
    info->buffers[i] = {NameAt(b, size, Word(b, at)), int(Word(b, at + 4)), int(Word(b, at + 16))};
  }
  info->uniformCount = int(nUniforms);
  info->uniforms = new ShaderBlobInfo::Uniform[nUniforms ? nUniforms : 1]();
  for (uint32_t i = 0; i < nUniforms; ++i) {
    const int64_t at = oUniforms + int64_t(i) * 32;
    info->uniforms[i] = {NameAt(b, size, Word(b, at)),   int(Word(b, at + 4)),  int(Word(b, at + 8)),
                         int(Word(b, at + 12)),         int(Word(b, at + 16)), int(Word(b, at + 20)),
                         int(Word(b, at + 24)),         int(Word(b, at + 28))};
  }
  info->samplerCount = int(nSamplers);
  info->samplers = new ShaderBlobInfo::Sampler[nSamplers ? nSamplers : 1]();
  for (uint32_t i = 0; i < nSamplers; ++i) {
    const int64_t at = oSamplers + int64_t(i) * 12;
    info->samplers[i] = {NameAt(b, size, Word(b, at)), int(Word(b, at + 4))};
  }
  info->inputCount = int(nInputs);
  info->inputs = new ShaderBlobInfo::VertexInput[nInputs ? nInputs : 1]();
  for (uint32_t i = 0; i < nInputs; ++i) {
    const int64_t at = oInputs + int64_t(i) * 20;
    info->inputs[i] = {NameAt(b, size, Word(b, at)), int(Word(b, at + 4))};
  }
  info->program = static_cast<char*>(MemAlloc_CodeMain(size_t(programSize) + 1));
  std::memcpy(info->program, b + oProgram, programSize);
  info->program[programSize] = '\0';
  info->programSize = int(programSize);
  return true;
}

void ShaderBlob_Free(ShaderBlobInfo* info) {
  for (int i = 0; i < info->bufferCount; ++i) MemFree(info->buffers[i].name);
  for (int i = 0; i < info->uniformCount; ++i) MemFree(info->uniforms[i].name);
  for (int i = 0; i < info->samplerCount; ++i) MemFree(info->samplers[i].name);
  for (int i = 0; i < info->inputCount; ++i) MemFree(info->inputs[i].name);
  delete[] info->buffers;
  delete[] info->uniforms;
  delete[] info->samplers;
  delete[] info->inputs;
  MemFree(info->program);
  *info = ShaderBlobInfo{};
}

int DeviceShader_Binding(int stage, int slot) {
  if (slot < 0 || slot > 13) return -1;
  return GPU_CBUFFER_COUNT + (stage == SHADER_STAGE_PIXEL ? 14 : 0) + slot;
}

int DeviceShader_Create(const uint8_t* vertexBlob, int vertexSize, const uint8_t* pixelBlob, int pixelSize) {
  DeviceShader* d = new DeviceShader;
  if (!ShaderBlob_Parse(vertexBlob, vertexSize, &d->vertexInfo)) {
    FreeShader(d, false);
    return -1;
  }
  if (!ShaderBlob_Parse(pixelBlob, pixelSize, &d->pixelInfo)) {
    FreeShader(d, false);
    return -2;
  }
  BuildTables(d);
  char log[1024];
  if (!MakeDeviceObjects(d, log, sizeof log)) {
    const bool vertex = std::strncmp(log, "vertex:", 7) == 0;
    if (log[0]) Console_DebugPrintf("%s\n", log);
    FreeShader(d, true);
    return vertex ? -1 : -2;
  }
  DeviceShaderTable& t = s_shaders;
  if (t.count == t.capacity) {
    const int capacity = t.capacity ? t.capacity * 2 : 8;
    t.shaders = static_cast<DeviceShader**>(MemRealloc_CodeMain(t.shaders, sizeof(DeviceShader*) * size_t(capacity)));
    t.capacity = capacity;
  }
  t.shaders[t.count] = d;
  return t.count++;
}

DeviceShader* DeviceShader_Get(int index) {
  return index >= 0 && index < s_shaders.count ? s_shaders.shaders[index] : nullptr;
}

namespace {
char* CopyText(const uint8_t* blob, int size) {
  char* text = static_cast<char*>(MemAlloc_CodeMain(size_t(size > 0 ? size : 0) + 1));
  if (size > 0) std::memcpy(text, blob, size_t(size));
  text[size > 0 ? size : 0] = '\0';
  return text;
}
}  // namespace

bool Shader_Compile(Shader* r) {
  if (!r) return false;
  MemFree(r->errorText);
  r->errorText = nullptr;
  r->deviceIndex = -1;
  if (!r->vertexBlob || !r->pixelBlob) {
    if (r->vertexBlob) {
      r->errorText = CopyText(r->vertexBlob, r->vertexBlobSize);
      r->errorStage = SHADER_STAGE_VERTEX;
    } else if (r->pixelBlob) {
      r->errorText = CopyText(r->pixelBlob, r->pixelBlobSize);
      r->errorStage = SHADER_STAGE_PIXEL;
    }
    return false;
  }
  const int index = DeviceShader_Create(r->vertexBlob, r->vertexBlobSize, r->pixelBlob, r->pixelBlobSize);
  if (index < 0) {
    const char* text = index == -1 ? "Vertex shader not compatible with this device" : "Pixel shader not compatible with this device";
    r->errorText = MemoryManager_StrDup(text);
    r->errorStage = index == -1 ? SHADER_STAGE_VERTEX : SHADER_STAGE_PIXEL;
    return false;
  }
  r->deviceIndex = index;
  DeviceShader* d = DeviceShader_Get(index);
  r->baseTextureSlot = -1;
  for (int i = 0; i < d->samplerCount; ++i) {
    const char* n = d->samplers[i].name;
    if (n && (std::strcmp(n, "kw_BaseTexture") == 0 || std::strcmp(n, "sampler__kw_BaseTexture") == 0)) {
      r->baseTextureSlot = d->samplers[i].slot;
      break;
    }
  }
  r->uMatrices = Shader_GetUniform(r, "kw_Matrices");
  r->uLightsDirection = Shader_GetUniform(r, "kw_Lights_Direction");
  r->uLightsPosRange = Shader_GetUniform(r, "kw_Lights_PosRange");
  r->uLightsColour = Shader_GetUniform(r, "kw_Lights_Colour");
  r->uAmbientColour = Shader_GetUniform(r, "kw_AmbientColour");
  r->uLightingEnabled = Shader_GetUniform(r, "kw_LightingEnabled");
  return true;
}

void Shader_ReportCompileError(Shader* r) {
  if (!r || !r->errorText) return;
  const char* (*saved)() = g_ErrorContextLookups.shaderName;
  static const Shader* s_reporting = nullptr;
  s_reporting = r;
  g_ErrorContextLookups.shaderName = [] { return s_reporting && s_reporting->name ? s_reporting->name : "<undefined>"; };
  const int savedType = g_Error.eventType;
  const bool savedStage = g_Error.shaderFragmentStage;
  g_Error.eventType = EVENT_CONTEXT_SHADER;
  g_Error.shaderFragmentStage = r->errorStage == SHADER_STAGE_PIXEL;
  struct Restore {
    const char* (*lookup)();
    int type;
    bool stage;
    ~Restore() {
      g_ErrorContextLookups.shaderName = lookup;
      g_Error.eventType = type;
      g_Error.shaderFragmentStage = stage;
    }
  } restore{saved, savedType, savedStage};
  ReportRuntimeErrorText(r->errorText);
}

int Shader_GetUniform(Shader* r, const char* name) {
  DeviceShader* d = r ? DeviceShader_Get(r->deviceIndex) : nullptr;
  if (!d || !name) return -1;
  for (int i = 0; i < d->uniformCount; ++i) {
    const char* n = d->uniforms[i].name;
    if (n && (std::strcmp(n, name) == 0 || (n[0] == '_' && std::strcmp(n + 1, name) == 0))) return i;
  }
  return -1;
}

int Shader_GetSamplerIndex(Shader* r, const char* name) {
  DeviceShader* d = r ? DeviceShader_Get(r->deviceIndex) : nullptr;
  if (!d || !name) return -1;
  for (int i = 0; i < d->samplerCount; ++i) {
    const char* n = d->samplers[i].name;
    if (n && (std::strcmp(n, name) == 0 || (std::strncmp(n, "sampler__", 9) == 0 && std::strcmp(n + 9, name) == 0)))
      return d->samplers[i].slot;
  }
  return -1;
}

bool Shader_SetUniformInts(int handle, int count, const double values[4]) {
  DeviceShader* d = ForHandle(handle);
  if (!d || count < 1 || count > 4) return false;
  int32_t v[4] = {};
  for (int i = 0; i < count; ++i) v[i] = int32_t(values[i]);
  WriteUniform(d, handle, reinterpret_cast<const uint8_t*>(v), count * 4);
  return true;
}

bool Shader_SetUniformFloats(int handle, int count, const double values[4]) {
  DeviceShader* d = ForHandle(handle);
  if (!d || count < 1 || count > 4) return false;
  float v[4] = {};
  for (int i = 0; i < count; ++i) v[i] = float(values[i]);
  WriteUniform(d, handle, reinterpret_cast<const uint8_t*>(v), count * 4);
  return true;
}

namespace {
bool SetArray(int handle, int count, const void* values, const char* tooLarge) {
  DeviceShader* d = ForHandle(handle);
  if (!d || count < 0 || !values) return false;
  const DeviceShader::Uniform& u = d->uniforms[handle];
  const int64_t capacity = int64_t(u.rows) * u.columns * (u.elements > 1 ? u.elements : 1);
  if (count > capacity) {
    ReportRuntimeError("%s", tooLarge);
    return false;
  }
  WriteUniform(d, handle, static_cast<const uint8_t*>(values), int64_t(count) * 4);
  return true;
}
}  // namespace

bool Shader_SetUniformFArray(int handle, int count, const float* values) {
  return SetArray(handle, count, values, "shader_set_uniform_f_array: Array too large for shader");
}

bool Shader_SetUniformIArray(int handle, int count, const int32_t* values) {
  return SetArray(handle, count, values, "shader_set_uniform_i_array: Array too large for shader");
}

bool Shader_SetUniformMatrices(int handle, int count, const float* matrices) {
  DeviceShader* d = ForHandle(handle);
  if (!d || count < 0 || !matrices) return false;
  WriteUniform(d, handle, reinterpret_cast<const uint8_t*>(matrices), int64_t(count) * 64);
  return true;
}

void DeviceShader_ApplyConstants(DeviceShader* d) {
  if (!d) return;
  for (int i = 0; i < d->bufferCount; ++i) {
    DeviceShader::ConstantBuffer& b = d->buffers[i];
    if (!b.buffer) continue;
    if (b.dirty) {
      Gpu().UpdateUniformBuffer(b.buffer, b.data, uint32_t(b.size));
      b.dirty = false;
    }
    Gpu().BindUniformBuffer(DeviceShader_Binding(b.stage, b.slot), b.buffer);
  }
}

uint32_t DeviceShader_GetInputLayout(DeviceShader* d, uint32_t format) {
  if (!d) return 0;
  return GR_GetInputLayout(format, &d->layouts, d->inputs, d->inputCount);
}

void GR_Shaders_ReleaseUser() {
  for (int i = 0; i < s_shaders.count; ++i) ReleaseDeviceObjects(s_shaders.shaders[i], Display_HasDevice());
}

void GR_Shaders_RecreateUser() {
  for (int i = 0; i < s_shaders.count; ++i) {
    DeviceShader* d = s_shaders.shaders[i];
    if (d->program) continue;
    char log[1024];
    if (!MakeDeviceObjects(d, log, sizeof log) && log[0]) Console_DebugPrintf("%s\n", log);
  }
}

void DeviceShader_ResetState() {
  for (int i = 0; i < s_shaders.count; ++i) FreeShader(s_shaders.shaders[i], false);
  MemFree(s_shaders.shaders);
  s_shaders = DeviceShaderTable{};
}
