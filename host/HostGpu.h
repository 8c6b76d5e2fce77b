#pragma once
// The graphics device of the host: the operations the runner's device layer makes on
// the GPU, as one table of functions. The real table drives the OpenGL 3.3 core context
// of the game window (Host_GLDevice); tests put a recording table in its place. The
// runner keeps one table current and calls only through it.
//
// Everything the runner hands over is in its own numbering: blend factors 1 (zero) to
// 15 (inverse blend factor), comparisons 1 (never) to 8 (always), stencil operations
// 1 (keep) to 8 (decrement), the numbers scripts pass. The GL table maps them to GL's
// enums in one place. Game thread only.
#include <cstdint>

// Results, shaped like the runner's error reports expect them: 0 is success, other
// non-negative values are success with a status, negative values are failures.
constexpr int32_t GPU_OK = 0;
constexpr int32_t GPU_STATUS_OCCLUDED = 0x087A0001;
constexpr int32_t GPU_E_FAIL = int32_t(0x80004005u);
constexpr int32_t GPU_E_INVALIDARG = int32_t(0x80070057u);
constexpr int32_t GPU_E_OUTOFMEMORY = int32_t(0x8007000Eu);
constexpr int32_t GPU_ERROR_INVALID_CALL = int32_t(0x887A0001u);
constexpr int32_t GPU_ERROR_DEVICE_REMOVED = int32_t(0x887A0005u);
constexpr int32_t GPU_ERROR_DEVICE_RESET = int32_t(0x887A0007u);
constexpr int32_t GPU_ERROR_NOT_CURRENTLY_AVAILABLE = int32_t(0x887A0022u);
inline bool Gpu_Failed(int32_t result) { return result < 0; }

// What the device reports about itself when it is made.
struct GpuDeviceInfo {
  bool software = false;      // a software rasteriser (the stand-in when no hardware driver works)
  int maxTextureSize = 0;     // texels per side
  char renderer[128] = {};    // the driver's own name for itself
};

// Formats whose multisampling the device layer asks about.
constexpr int GPU_FORMAT_RGBA8 = 1;
constexpr int GPU_FORMAT_DEPTH24_STENCIL8 = 2;

struct GpuBlendDesc {
  bool enable;
  int32_t srcColour, destColour;  // factors; colour factors only for colour
  int32_t srcAlpha, destAlpha;    // factors that are allowed for alpha
  uint32_t writeMask;             // bits 1 red, 2 green, 4 blue, 8 alpha
};

struct GpuDepthStencilDesc {
  bool depthEnable;
  bool depthWrite;
  int32_t depthFunc;  // comparison
  bool stencilEnable;
  uint8_t stencilReadMask, stencilWriteMask;
  // Both faces alike.
  int32_t stencilFail, stencilDepthFail, stencilPass;  // stencil operations
  int32_t stencilFunc;                                 // comparison
};

struct GpuRasterizerDesc {
  bool wireframe;
  int32_t cull;  // 0 none, 1 front faces, 2 back faces; front faces wind clockwise on screen
  bool depthClip;
  bool scissor;
};

struct GpuSamplerDesc {
  bool anisotropic;  // overrides the three linear flags
  bool magLinear, minLinear, mipLinear;
  bool clampU, clampV;  // else wrap; w always clamps
  float mipLodBias;
  uint32_t maxAnisotropy;
  float minLod, maxLod;
};

// The constant buffers of the built-in shaders, by binding.
constexpr int GPU_CBUFFER_MATRICES = 0;         // 192 bytes: world, world-view, world-view-projection
constexpr int GPU_CBUFFER_VERTEX_MATERIAL = 1;  // 16 bytes
constexpr int GPU_CBUFFER_LIGHTS = 2;           // 528 bytes
constexpr int GPU_CBUFFER_PIXEL_MATERIAL = 3;   // 32 bytes
constexpr int GPU_CBUFFER_COUNT = 4;

constexpr int GPU_SAMPLER_STAGES = 8;

// Clear flags.
constexpr uint32_t GPU_CLEAR_COLOUR = 1;
constexpr uint32_t GPU_CLEAR_DEPTH = 2;
constexpr uint32_t GPU_CLEAR_STENCIL = 4;

// Texture formats: the runner's codes. 6 RGBA8, 9 R16F, 10 R32F, 11 RGBA4 (blue in
// the low bits, alpha in the high ones), 12 R8, 13 RG8, 14 RGBA16F, 15 RGBA32F.
constexpr int GPU_TEXTURE_RGBA8 = 6;
constexpr int GPU_TEXTURE_R16F = 9;
constexpr int GPU_TEXTURE_R32F = 10;
constexpr int GPU_TEXTURE_RGBA4 = 11;
constexpr int GPU_TEXTURE_R8 = 12;
constexpr int GPU_TEXTURE_RG8 = 13;
constexpr int GPU_TEXTURE_RGBA16F = 14;
constexpr int GPU_TEXTURE_RGBA32F = 15;
constexpr int GPU_TEXTURE_DEPTH24_STENCIL8 = 100;  // renderbuffers only
// Bytes per texel of a format; 0 for codes the device has no format for.
inline int Gpu_TexelSize(int format) {
  switch (format) {
    case GPU_TEXTURE_RGBA8:
    case GPU_TEXTURE_R32F:
      return 4;
    case GPU_TEXTURE_R16F:
    case GPU_TEXTURE_RGBA4:
    case GPU_TEXTURE_RG8:
      return 2;
    case GPU_TEXTURE_R8:
      return 1;
    case GPU_TEXTURE_RGBA16F:
      return 8;
    case GPU_TEXTURE_RGBA32F:
      return 16;
    default:
      return 0;
  }
}

// A render target: a texture (level 0), a renderbuffer, or nothing.
struct GpuTarget {
  uint32_t texture;
  uint32_t renderbuffer;
};

// Element types of a vertex, as the vertex formats number them.
constexpr int GPU_ELEMENT_FLOAT1 = 1;
constexpr int GPU_ELEMENT_FLOAT2 = 2;
constexpr int GPU_ELEMENT_FLOAT3 = 3;
constexpr int GPU_ELEMENT_FLOAT4 = 4;
constexpr int GPU_ELEMENT_COLOUR = 5;  // four bytes read as 0..1
constexpr int GPU_ELEMENT_UBYTE4 = 6;  // four bytes read as integers

struct GpuVertexElement {
  int location;  // attribute location in the program
  int type;      // GPU_ELEMENT_*
  uint32_t offset;
};

// Topologies, numbered like the runner's primitive kinds (fans are never drawn as such).
constexpr int GPU_TOPOLOGY_POINTS = 1;
constexpr int GPU_TOPOLOGY_LINES = 2;
constexpr int GPU_TOPOLOGY_LINE_STRIP = 3;
constexpr int GPU_TOPOLOGY_TRIANGLES = 4;
constexpr int GPU_TOPOLOGY_TRIANGLE_STRIP = 5;

constexpr int GPU_PROGRAM_MAX_BINDINGS = 32;
struct GpuProgramDesc {
  const char* vertexSource;
  const char* pixelSource;
  int blockCount;
  const char* blockNames[GPU_PROGRAM_MAX_BINDINGS];
  int blockBindings[GPU_PROGRAM_MAX_BINDINGS];
  int samplerCount;
  const char* samplerNames[GPU_PROGRAM_MAX_BINDINGS];
  int samplerStages[GPU_PROGRAM_MAX_BINDINGS];
};

struct GpuProgramInput {
  char name[64];
  int location;
};

struct HostGpuDevice {
  const char* name;

  // The device and its context. Needs the window's GL context; on failure the device
  // stays absent and every other operation does nothing.
  int32_t (*CreateDevice)(GpuDeviceInfo* info);
  void (*ReleaseDevice)();
  // Why the device was lost (after GPU_ERROR_DEVICE_REMOVED).
  int32_t (*RemovedReason)();
  // Quality levels the device offers for a multisample count of a format; 0 when none.
  int32_t (*MultisampleQualityLevels)(int format, int samples, uint32_t* levels);

  // The swap chain: the back buffer of the window at a size. Creating an existing one
  // resizes it.
  int32_t (*CreateSwapChain)(int width, int height);
  void (*ReleaseSwapChain)();
  // Presents the back buffer, waiting for `interval` vertical blanks (0: none).
  int32_t (*Present)(int interval);
  // Waits for the next vertical blank of the output that shows the window; false when
  // no output can be waited on.
  bool (*WaitForVBlank)();

  // Render targets of the context: the back buffer alone, or nothing.
  void (*BindBackBuffer)();
  void (*UnbindRenderTargets)();
  void (*FlushContext)();
  void (*SetViewport)(float x, float y, float width, float height, float minDepth, float maxDepth);
  // The scissor box, used while the rasterizer state has the scissor test on.
  void (*SetScissor)(int x, int y, int width, int height);
  // Clears the bound targets whatever the scissor and write masks; colour in 0..1.
  void (*Clear)(uint32_t flags, const float rgba[4], float depth, uint8_t stencil);

  // Device state, made from a description and bound at once.
  int32_t (*SetBlendState)(const GpuBlendDesc* desc);
  int32_t (*SetDepthStencilState)(const GpuDepthStencilDesc* desc, uint32_t stencilRef);
  int32_t (*SetRasterizerState)(const GpuRasterizerDesc* desc);
  // A sampler object for a stage (replacing the stage's old one); BindSamplers makes
  // stages 0 .. count - 1 use theirs (none where a stage has none).
  int32_t (*CreateSampler)(int stage, const GpuSamplerDesc* desc);
  void (*ReleaseSampler)(int stage);
  void (*BindSamplers)(int count);
  // Writes a built-in constant buffer (made on first use) and binds it.
  int32_t (*UpdateConstantBuffer)(int buffer, const void* data, uint32_t size);
  // Lets go of the samplers and constant buffers.
  void (*ReleaseStateObjects)();

  // Textures, in the runner's texture format codes (GPU_TEXTURE_*). Handles are never 0;
  // releasing 0 does nothing. Rows of every texture run top to bottom: row 0 is the top.
  // A texture with more than one level samples them all (the base level at 0).
  int32_t (*CreateTexture)(int format, int width, int height, int levels, uint32_t* texture);
  void (*ReleaseTexture)(uint32_t texture);
  // Writes a rectangle of one level; rowPitch is the bytes from one source row to the next.
  int32_t (*UploadTexture)(uint32_t texture, int format, int level, int x, int y, int width, int height,
                           const void* pixels, int rowPitch);
  // Reads a rectangle of level 0 into rows of width x texel size bytes, top row first.
  int32_t (*ReadTexture)(uint32_t texture, int format, int x, int y, int width, int height, void* out);
  // Binds a texture to a stage 0..7 (0: none).
  void (*BindTexture)(int stage, uint32_t texture);
  // Multisampled render targets: a colour renderbuffer in a texture format, or the
  // depth-stencil one (GPU_TEXTURE_DEPTH24_STENCIL8), of `samples` samples (0: one).
  int32_t (*CreateRenderbuffer)(int format, int width, int height, int samples, uint32_t* renderbuffer);
  void (*ReleaseRenderbuffer)(uint32_t renderbuffer);
  // Resolves a multisampled colour renderbuffer into level 0 of a texture of its size.
  void (*ResolveRenderbuffer)(uint32_t renderbuffer, uint32_t texture, int width, int height);
  // Draws into up to four colour targets and one depth-stencil target; nothing in any
  // slot draws into the back buffer.
  void (*BindRenderTargets)(const GpuTarget colour[4], GpuTarget depth);

  // Vertex buffers. A dynamic one is written through Map (discard: the whole buffer's
  // old content may go; otherwise the caller promises not to touch what earlier draws
  // still read); a static one through Update.
  int32_t (*CreateVertexBuffer)(uint32_t size, bool dynamic, uint32_t* buffer);
  void (*ReleaseVertexBuffer)(uint32_t buffer);
  void* (*MapVertexBuffer)(uint32_t buffer, uint32_t offset, uint32_t size, bool discard);
  void (*UnmapVertexBuffer)(uint32_t buffer);
  void (*UpdateVertexBuffer)(uint32_t buffer, uint32_t offset, const void* data, uint32_t size);

  // Programs from GLSL 330 sources: uniform blocks named in the description are bound
  // to their bindings, samplers to their stages. On failure the log holds the reason.
  int32_t (*CreateProgram)(const GpuProgramDesc* desc, uint32_t* program, char* log, int logSize);
  void (*ReleaseProgram)(uint32_t program);
  // The program's active vertex inputs; answers how many there are (at most max filled).
  int (*ProgramInputs)(uint32_t program, GpuProgramInput* inputs, int max);
  // An input layout: which attribute locations read which element of a vertex.
  int32_t (*CreateInputLayout)(const GpuVertexElement* elements, int count, uint32_t stride, uint32_t* layout);
  void (*ReleaseInputLayout)(uint32_t layout);
  // Draws `count` vertices of a topology (GPU_TOPOLOGY_*) starting at vertex `first`
  // of the buffer, read through the layout by the program.
  void (*Draw)(uint32_t program, uint32_t layout, uint32_t buffer, int topology, uint32_t first, uint32_t count);
  // Uniform buffers of game shaders: made with a size, written whole, bound to a binding.
  int32_t (*CreateUniformBuffer)(uint32_t size, uint32_t* buffer);
  void (*ReleaseUniformBuffer)(uint32_t buffer);
  void (*UpdateUniformBuffer)(uint32_t buffer, const void* data, uint32_t size);
  void (*BindUniformBuffer)(int binding, uint32_t buffer);
};

// The OpenGL device over the game window's context (host/HostWindow.h).
const HostGpuDevice* Host_GLDevice();

// GL errors the driver reports through its debug output. Each is logged; a handler,
// when set, sees it too (tests turn it into a failure). Without a handler, and with
// the environment variable KW_GL_ERRORS_FATAL set, an error ends the process.
typedef void (*HostGLErrorHandler)(const char* message);
void Host_SetGLErrorHandler(HostGLErrorHandler handler);
// GL errors reported since the process started.
int Host_GLErrorCount();
