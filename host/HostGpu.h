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
