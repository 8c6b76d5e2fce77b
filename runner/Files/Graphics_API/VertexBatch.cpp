#include "Files/Graphics_API/VertexBatch.h"

#include <cstring>

#include "Files/Code/Console.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Graphics_API/BuiltInShaders.h"
#include "Files/Graphics_API/DeviceShader.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/GpuDevice.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Shader/Shader.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int kMaxSubmitBytes = 0x90000;
constexpr int kMaxCarry = 0x4000;
// A single reservation larger than this is no drawing anyone means.
constexpr int64_t kMaxBatchBytes = int64_t(1) << 30;

struct BuiltInPrograms {
  uint32_t program[BUILTIN_PAIR_COUNT] = {};
  ShaderVertexInput inputs[BUILTIN_PAIR_COUNT][8] = {};
  int inputCount[BUILTIN_PAIR_COUNT] = {};
  // The layouts of the built-in formats (16, 24, 36; the 36 one against the 3D pair,
  // which shares its input locations with the lit one) and a cache of script formats
  // per vertex shader.
  uint32_t layout16 = 0, layout24 = 0, layout36 = 0;
  InputLayoutCache custom[BUILTIN_PAIR_COUNT];
  bool made = false;
};

struct VertexBatchState {
  int kind = -1;
  DeviceTexture* texture = nullptr;
  uint32_t format = 0;
  int stride = 0;
  bool mustFlush = false;
  int count = 0;
  int vertexCapacity = 0;
  int byteCapacity = 0;
  uint8_t* data = nullptr;
  int verticesThisFrame = 0;
  int batchesThisFrame = 0;
  int baseStage = 0;
  // The ring.
  DeviceVertexBuffer* first = nullptr;
  DeviceVertexBuffer* current = nullptr;
  int ringCount = 0;
  int64_t frame = 0;
  BuiltInPrograms builtIn;
};
VertexBatchState s_batch;

// Bytes per vertex of a format; 0 for a script format that is not in the table (the
// message said once per asking).
int StrideOf(uint32_t format) {
  if (format & VERTEX_FORMAT_CUSTOM_BIT) {
    if (const VertexFormat* f = VertexFormat_Get(format)) return int(f->stride);
    Console_DebugPrintf("Invalid vertex format: 0x%x\n", format);
    return 0;
  }
  return int(format);
}

DeviceVertexBuffer* NewRingBuffer(uint32_t bytes, int stride) {
  DeviceVertexBuffer* b = new DeviceVertexBuffer;
  const uint32_t size = bytes > uint32_t(kMaxSubmitBytes) ? bytes : uint32_t(kMaxSubmitBytes);
  b->format = s_batch.format;
  b->stride = stride;
  b->usageFlags = 2;
  b->capacity = size / uint32_t(stride) * uint32_t(stride);
  if (Display_HasDevice()) {
    const int32_t result = Gpu().CreateVertexBuffer(b->capacity, true, &b->buffer);
    GR_CheckHResult(result, "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
  }
  // Appended after the last buffer.
  if (!s_batch.first) {
    s_batch.first = b;
  } else {
    DeviceVertexBuffer* last = s_batch.first;
    while (last->next) last = last->next;
    last->next = b;
  }
  ++s_batch.ringCount;
  return b;
}

DeviceVertexBuffer* ChooseRingBuffer(uint32_t bytes, int stride) {
  VertexBatchState& s = s_batch;
  if (DeviceVertexBuffer* c = s.current) {
    c->used = (c->used + uint32_t(stride) - 1) / uint32_t(stride) * uint32_t(stride);
    if (uint64_t(c->used) + bytes <= c->capacity) return c;
    DeviceVertexBuffer* b = c->next ? c->next : s.first;
    for (int i = 0; i < s.ringCount; ++i) {
      if (b->capacity >= bytes && b->lastFrame < s.frame) {
        b->used = 0;
        return b;
      }
      b = b->next ? b->next : s.first;
    }
  }
  DeviceVertexBuffer* b = NewRingBuffer(bytes, stride);
  b->used = 0;
  return b;
}

// Which built-in pair draws a format; -1 when none does.
int PairForFormat(uint32_t format, const VertexFormat* custom) {
  const bool lit = g_RenderStateManager.GetRenderState(RS_LIGHTING) != 0;
  if (format == VERTEX_FORMAT_COLOUR) return BUILTIN_COLOUR;
  if (format == VERTEX_FORMAT_TEXTURED) return BUILTIN_TEXTURED;
  if (format == VERTEX_FORMAT_3D) return lit ? BUILTIN_LIT_3D : BUILTIN_3D;
  if (!custom) return -1;
  // Script formats by the usages they hold: the richest pair whose inputs they all
  // have (extra elements are not read).
  const uint32_t m = custom->usageMask;
  if ((m & 30) == 30) return lit ? BUILTIN_LIT_3D : BUILTIN_3D;
  if ((m & 22) == 22) return BUILTIN_TEXTURED;
  if ((m & 6) == 6) return BUILTIN_COLOUR;
  return -1;
}

void MakeBuiltIns() {
  BuiltInPrograms& b = s_batch.builtIn;
  for (int pair = 0; pair < BUILTIN_PAIR_COUNT; ++pair) {
    GpuProgramDesc desc = {};
    desc.vertexSource = BuiltInShaders_VertexSource(pair);
    desc.pixelSource = BuiltInShaders_PixelSource(pair);
    static const char* const kBlocks[] = {"ModelViewProjectionConstantBuffer", "VertexMaterialConstantBuffer",
                                          "LightingConstantBuffer", "PixelMaterialConstantBuffer"};
    static const int kBindings[] = {GPU_CBUFFER_MATRICES, GPU_CBUFFER_VERTEX_MATERIAL, GPU_CBUFFER_LIGHTS,
                                    GPU_CBUFFER_PIXEL_MATERIAL};
    for (int i = 0; i < 4; ++i) {
      desc.blockNames[i] = kBlocks[i];
      desc.blockBindings[i] = kBindings[i];
    }
    desc.blockCount = 4;
    desc.samplerNames[0] = "simpleTexture";
    desc.samplerStages[0] = 0;
    desc.samplerCount = 1;
    char log[1024];
    const int32_t result = Gpu().CreateProgram(&desc, &b.program[pair], log, sizeof log);
    GR_CheckHResult(result, "GR_D3D_Device->CreateVertexShader", __FILE__, __LINE__);
    if (Gpu_Failed(result)) {
      if (log[0]) Console_DebugPrintf("%s\n", log);
      continue;
    }
    b.inputCount[pair] = ShaderProgram_Inputs(b.program[pair], b.inputs[pair], 8);
  }
  auto layoutFor = [&](uint32_t format, int pair) -> uint32_t {
    InputLayoutCache scratch;
    const uint32_t layout = GR_GetInputLayout(format, &scratch, b.inputs[pair], b.inputCount[pair]);
    InputLayoutCache_Release(&scratch, false);  // the layout itself is kept
    return layout;
  };
  b.layout36 = layoutFor(VERTEX_FORMAT_3D, BUILTIN_3D);
  b.layout16 = layoutFor(VERTEX_FORMAT_COLOUR, BUILTIN_COLOUR);
  b.layout24 = layoutFor(VERTEX_FORMAT_TEXTURED, BUILTIN_TEXTURED);
  b.made = true;
}

void ReleaseRing(bool device) {
  for (DeviceVertexBuffer* b = s_batch.first; b;) {
    DeviceVertexBuffer* next = b->next;
    if (!device) b->buffer = 0;
    delete b;
    b = next;
  }
  s_batch.first = s_batch.current = nullptr;
  s_batch.ringCount = 0;
}

void ReleaseBuiltIns(bool device) {
  BuiltInPrograms& b = s_batch.builtIn;
  if (device) {
    for (uint32_t p : b.program) Gpu().ReleaseProgram(p);
    Gpu().ReleaseInputLayout(b.layout16);
    Gpu().ReleaseInputLayout(b.layout24);
    Gpu().ReleaseInputLayout(b.layout36);
  }
  for (InputLayoutCache& c : b.custom) InputLayoutCache_Release(&c, device);
  b = BuiltInPrograms{};
}

void SaveAndIdentityMatrices(float saved[3][16]) {
  float identity[16];
  Matrix_Identity(identity);
  const int order[3] = {MATRIX_WORLD, MATRIX_VIEW, MATRIX_PROJECTION};
  for (int i = 0; i < 3; ++i) {
    GR_Matrix_Get(order[i], saved[i]);
    GR_Matrix_Set(order[i], identity);
    Views_MarkChanged();
  }
}

void RestoreMatrices(float saved[3][16]) {
  const int order[3] = {MATRIX_WORLD, MATRIX_VIEW, MATRIX_PROJECTION};
  for (int i = 0; i < 3; ++i) {
    GR_Matrix_Set(order[i], saved[i]);
    Views_MarkChanged();
  }
}

void PutColourVertex(uint8_t* v, float x, float y, float z, uint32_t colour) {
  const float p[3] = {x, y, z};
  std::memcpy(v, p, 12);
  std::memcpy(v + 12, &colour, 4);
}
}  // namespace

DeviceVertexBuffer::~DeviceVertexBuffer() {
  if (buffer && Display_HasDevice()) Gpu().ReleaseVertexBuffer(buffer);
}

bool DeviceVertexBuffer::Create(uint32_t f, int count, uint32_t flags) {
  const int s = StrideOf(f);
  if (s <= 0 || count < 0 || int64_t(count) * s > int64_t(0x7FFFFFFF)) return false;
  format = f;
  stride = s;
  usageFlags = flags;
  capacity = uint32_t(count) * uint32_t(s);
  used = 0;
  if (buffer && Display_HasDevice()) Gpu().ReleaseVertexBuffer(buffer);
  buffer = 0;
  if (capacity == 0 || !Display_HasDevice()) return true;
  const int32_t result = Gpu().CreateVertexBuffer(capacity, (flags & 2) != 0, &buffer);
  GR_CheckHResult(result, "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
  return !Gpu_Failed(result);
}

void DeviceVertexBuffer::Upload(const void* data, uint32_t length) {
  if (!buffer || !data) return;
  Gpu().UpdateVertexBuffer(buffer, 0, data, length < capacity ? length : capacity);
}

void* GR_Vertex_Reserve(int kind, DeviceTexture* texture, uint32_t format, int n) {
  VertexBatchState& s = s_batch;
  if (n <= 0) return nullptr;
  const bool flush = texture != s.texture || kind != s.kind || format != s.format ||
                     g_RenderStateManager.AnyDirty() || s.mustFlush || int64_t(s.count) + n > s.vertexCapacity;
  int64_t room;
  if (flush) {
    const int before = s.count;
    const bool overflow = int64_t(before) + n > s.vertexCapacity;
    GR_Vertex_Flush();
    const int stride = StrideOf(format);
    // A script format that is gone draws nothing: taking it as one byte a vertex would
    // hand the caller less room than it writes.
    if (stride <= 0) return nullptr;
    s.kind = kind;
    s.texture = texture;
    s.format = format;
    s.stride = stride;
    s.mustFlush = kind == PRIM_LINESTRIP || kind == PRIM_TRIANGLESTRIP || kind == PRIM_TRIANGLEFAN;
    const int carry = overflow && int64_t(before) + n <= kMaxCarry ? before : 0;
    room = (int64_t(carry) + n) * stride;
  } else {
    room = (int64_t(s.count) + n) * s.stride;
  }
  if (room > kMaxBatchBytes) return nullptr;
  if (room > s.byteCapacity) {
    int64_t capacity = 1;
    while (capacity < room) capacity <<= 1;
    s.data = static_cast<uint8_t*>(MemRealloc_CodeMain(s.data, size_t(capacity)));
    s.byteCapacity = int(capacity);
    s.vertexCapacity = s.byteCapacity / s.stride;
  }
  void* at = s.data + int64_t(s.count) * s.stride;
  s.count += n;
  return at;
}

void GR_Vertex_Unreserve(int n) {
  if (n <= 0) return;
  s_batch.count = n < s_batch.count ? s_batch.count - n : 0;
}

void GR_Vertex_Flush() {
  VertexBatchState& s = s_batch;
  if (s.kind != -1) {
    int vertices = s.count;
    if (s.kind == PRIM_TRIANGLEFAN) vertices = s.count >= 3 ? 3 * (s.count - 2) : 0;
    if (vertices > 0 && s.stride > 0 && Display_HasDevice()) {
      const uint32_t bytes = uint32_t(vertices) * uint32_t(s.stride);
      DeviceVertexBuffer* b = ChooseRingBuffer(bytes, s.stride);
      s.current = b;
      b->lastFrame = s.frame;
      if (uint8_t* dst = static_cast<uint8_t*>(Gpu().MapVertexBuffer(b->buffer, b->used, bytes, b->used == 0))) {
        if (s.kind == PRIM_TRIANGLEFAN) {
          const size_t v = size_t(s.stride);
          for (int i = 1; i <= s.count - 2; ++i) {
            std::memcpy(dst, s.data, v);
            std::memcpy(dst + v, s.data + i * v, 2 * v);
            dst += 3 * v;
          }
        } else {
          std::memcpy(dst, s.data, bytes);
        }
        Gpu().UnmapVertexBuffer(b->buffer);
        GR_Texture_Set_Stage(s.baseStage, s.texture);
        const int kind = s.kind == PRIM_TRIANGLEFAN ? PRIM_TRIANGLELIST : s.kind;
        GR_Vertex_Draw(kind, vertices, b->used, s.format, b);
      }
      b->used += bytes;
      s.verticesThisFrame += vertices;
      ++s.batchesThisFrame;
    }
    s.count = 0;
    s.kind = -1;
    s.mustFlush = true;
  }
  g_RenderStateManager.ApplyRenderStates();
}

void GR_Vertex_Draw(int kind, int count, uint32_t offset, uint32_t format, DeviceVertexBuffer* buffer) {
  if (!buffer || !buffer->buffer || count <= 0 || !Display_HasDevice()) return;
  const int stride = StrideOf(format);
  if (stride <= 0) return;
  BuiltInPrograms& b = s_batch.builtIn;
  const VertexFormat* custom = (format & VERTEX_FORMAT_CUSTOM_BIT) ? VertexFormat_Get(format) : nullptr;
  uint32_t program = 0, layout = 0;
  bool builtIn = true;
  Shader* user = Shader_GetCurrent();
  if (user && DeviceShader_Get(user->deviceIndex)) {
    DeviceShader* d = DeviceShader_Get(user->deviceIndex);
    program = d->program;
    DeviceShader_ApplyConstants(d);
    layout = DeviceShader_GetInputLayout(d, format);
    g_StateManagerM.MarkDirty(SM_DIRTY_MATRICES | SM_DIRTY_PIXEL_MATERIAL | SM_DIRTY_VERTEX_MATERIAL | SM_DIRTY_LIGHTS);
    builtIn = false;
  } else if (user) {
    // A shader whose program could not be made (its error was reported when it was
    // set): its draws show nothing.
    return;
  } else {
    const int pair = PairForFormat(format, custom);
    if (pair >= 0) {
      program = b.program[pair];
      if (format == VERTEX_FORMAT_COLOUR) layout = b.layout16;
      else if (format == VERTEX_FORMAT_TEXTURED) layout = b.layout24;
      else if (format == VERTEX_FORMAT_3D) layout = b.layout36;
      else layout = GR_GetInputLayout(format, &b.custom[pair], b.inputs[pair], b.inputCount[pair]);
    }
  }
  if (!layout || !program) {
    Console_DebugPrintf("Draw failed due to invalid input layout\n");
    return;
  }
  g_StateManagerM.Flush(builtIn);
  // Flushes keep every offset a whole number of vertices.
  Gpu().Draw(program, layout, buffer->buffer, kind >= PRIM_POINTLIST && kind <= PRIM_TRIANGLESTRIP ? kind : PRIM_POINTLIST,
             offset / uint32_t(stride), uint32_t(count));
}

void GR_Vertex_DrawBuffer(int kind, int count, uint32_t offset, uint32_t format, DeviceTexture* texture,
                          DeviceVertexBuffer* buffer) {
  if (!buffer) return;
  GR_Vertex_Flush();
  GR_Texture_Set_Stage(s_batch.baseStage, texture);
  GR_Vertex_Draw(kind, count, offset, format, buffer);
  ++s_batch.batchesThisFrame;
}

void GR_Vertex_SetBaseStage(int stage) { s_batch.baseStage = stage >= 0 && stage < 8 ? stage : 0; }

void GR_Vertex_ForgetTexture(DeviceTexture* texture) {
  if (texture && s_batch.texture == texture) s_batch.texture = nullptr;
}

void GR_Vertex_FrameEnd() {
  ++s_batch.frame;
  s_batch.kind = -1;
  s_batch.count = 0;
  s_batch.verticesThisFrame = 0;
  s_batch.batchesThisFrame = 0;
}

int GR_Vertex_MaxSubmitBytes() { return kMaxSubmitBytes; }
bool VertexFormat_IsFixedFunctionDrawable(uint32_t mask) { return (mask & 6) == 6; }
bool PrimitiveKind_IsBufferDrawable(int kind) { return kind != PRIM_TRIANGLEFAN; }

void GR_Shaders_CreateBuiltIn() {
  GR_Shaders_ReleaseBuiltIn();
  if (!Display_HasDevice()) return;
  MakeBuiltIns();
}

void GR_Shaders_ReleaseBuiltIn() {
  // Drawing after this starts from an empty batch.
  s_batch.kind = -1;
  s_batch.count = 0;
  const bool device = Display_HasDevice();
  ReleaseRing(device);
  ReleaseBuiltIns(device);
}

void GR_Clear(uint32_t colour, float depth, int, uint32_t flags) {
  if (!Display_HasDevice() || flags == 0) return;
  DeviceTexture* colourTextures[4] = {};
  int count = 0, tw = 0, th = 0;
  for (int i = 0; i < 4; ++i) {
    DeviceTexture* t = GR_RenderTarget_Get(i);
    if (!t) continue;
    if (!t->resources) SetupD3DTexture(t, -1, nullptr, 0, 0);
    if (!t->resources) continue;
    if (count == 0) {
      tw = t->resources->width;
      th = t->resources->height;
    }
    colourTextures[count++] = t;
  }
  bool depthView = false;
  if (DeviceTexture* d = GR_RenderTarget_GetDepth()) {
    if (!d->resources) SetupD3DTexture(d, -1, nullptr, 0, 0);
    depthView = d->resources && d->resources->depth;
  }
  if (count == 0) {
    tw = g_Display.backBufferWidth;
    th = g_Display.backBufferHeight;
    depthView = true;  // the window's own depth buffer
  }
  int vx, vy, vw, vh;
  // Before any viewport was given the device's covers the whole target (start-up).
  const bool given = GR_Get_Viewport(&vx, &vy, &vw, &vh);
  if (!given || (vx == 0 && vy == 0 && vw == tw && vh == th)) {
    const float rgba[4] = {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                           float((colour >> 16) & 0xFF) / 255.0f, float(colour >> 24) / 255.0f};
    uint32_t device = 0;
    if (flags & 1) device |= GPU_CLEAR_COLOUR;
    if ((flags & 2) && depthView) device |= GPU_CLEAR_DEPTH | GPU_CLEAR_STENCIL;
    if (device) Gpu().Clear(device, rgba, 1.0f, 0);
    return;
  }
  float saved[3][16];
  SaveAndIdentityMatrices(saved);
  RenderState_Save();
  RenderState_Set(RS_CULLMODE, 0);
  RenderState_Set(RS_ALPHATESTENABLE, 0);
  RenderState_Set(RS_BLENDENABLE, 0);
  RenderState_Set(RS_COLORWRITEENABLE, (flags & 1) ? 15 : 0);
  if (flags & 2) {
    RenderState_Set(RS_ZTESTENABLE, 1);
    RenderState_Set(RS_ZFUNC, 8);
    RenderState_Set(RS_ZWRITEENABLE, 1);
  } else {
    RenderState_Set(RS_ZTESTENABLE, 0);
  }
  const bool pushed = count > 1 && GR_RenderTarget_Push();
  Shader* user = Shader_GetCurrent();
  Shader_SetCurrent(nullptr);
  const int passes = count > 1 ? count : 1;
  for (int i = 0; i < passes; ++i) {
    if (pushed) {
      GR_RenderTarget_Set(0, colourTextures[i]);
      for (int k = 1; k < 4; ++k) GR_RenderTarget_Set(k, nullptr);
    }
    if (uint8_t* v = static_cast<uint8_t*>(GR_Vertex_Reserve(PRIM_TRIANGLESTRIP, nullptr, VERTEX_FORMAT_COLOUR, 4))) {
      PutColourVertex(v, -1, -1, depth, colour);
      PutColourVertex(v + 16, -1, 1, depth, colour);
      PutColourVertex(v + 32, 1, -1, depth, colour);
      PutColourVertex(v + 48, 1, 1, depth, colour);
    }
    GR_Vertex_Flush();
  }
  if (pushed) GR_RenderTarget_Pop();
  RestoreMatrices(saved);
  RenderState_Restore();
  Shader_SetCurrent(user);
}

void GR_Draw_FrameToBackBuffer() {
  DeviceTexture* frame = GR_GetFrameTexture();
  if (!Display_HasDevice() || !frame) return;
  GR_RenderTarget_Push();
  for (int i = 0; i < 4; ++i) GR_RenderTarget_Set(i, nullptr);
  float saved[3][16];
  SaveAndIdentityMatrices(saved);
  g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
  RenderState_Save();
  RenderState_Set(RS_COLORWRITEENABLE, 15);
  RenderState_Set(RS_ALPHATESTENABLE, 0);
  RenderState_Set(RS_CULLMODE, 0);
  RenderState_Set(RS_ZTESTENABLE, 0);
  GR_Set_Viewport(0, 0, g_Display.swapChainWidth, g_Display.swapChainHeight);
  // The window shows its back buffer bottom row first while every target keeps row 0
  // at the top, so the frame goes on upside down: texture row 0 at the bottom of the
  // clip space the back buffer shows at the top.
  if (float* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLESTRIP, frame, VERTEX_FORMAT_TEXTURED, 4))) {
    const float quad[4][4] = {{0, 0, -1, -1}, {0, 1, -1, 1}, {1, 0, 1, -1}, {1, 1, 1, 1}};
    const uint32_t white = 0xFFFFFFFFu;
    for (const auto& q : quad) {
      v[0] = q[0];
      v[1] = q[1];
      std::memcpy(&v[2], &white, 4);
      v[3] = q[2];
      v[4] = q[3];
      v[5] = 0;
      v += 6;
    }
  }
  GR_Vertex_Flush();
  RestoreMatrices(saved);
  RenderState_Restore();
  g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);
  GR_Set_Viewport(0, 0, g_Display.backBufferWidth, g_Display.backBufferHeight);
  GR_RenderTarget_Pop();
}

int GR_Vertex_FrameVertices() { return s_batch.verticesThisFrame; }
int GR_Vertex_FrameBatches() { return s_batch.batchesThisFrame; }
int GR_Vertex_RingBufferCount() { return s_batch.ringCount; }

void VertexBatch_ResetState() {
  ReleaseRing(false);
  ReleaseBuiltIns(false);
  MemFree(s_batch.data);
  s_batch = VertexBatchState{};
}
