// The GPU device over the game window's OpenGL 3.3 core context.
//
// The runner's device layer was shaped for a device of state objects; GL has none for
// blending, depth and rasterizing, so "making and binding" one of them sets the GL
// state it describes. Samplers and constant buffers are real GL objects (sampler
// objects, uniform buffers). Depth runs 0..1 with the origin at the top left
// (glClipControl), so the runner's matrices work unchanged and row 0 of every render
// target is its top row; the window's back buffer itself is shown bottom row first.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "host/HostGL.h"
#include "host/HostGpu.h"
#include "host/HostLog.h"
#include "host/HostSDL.h"
#include "host/HostWindow.h"

HostGLFunctions g_gl;

namespace {
struct GLDevice {
  bool ready = false;
  GpuDeviceInfo info;
  GLuint samplers[GPU_SAMPLER_STAGES] = {};
  GLuint cbuffers[GPU_CBUFFER_COUNT] = {};
  GLsizeiptr cbufferSizes[GPU_CBUFFER_COUNT] = {};
  int swapInterval = -1;  // as last given to SDL; -1 unknown
  bool anisotropy = false;
  float maxAnisotropy = 1.0f;
  // What the device last set, so that a clear can lift the masks and put them back
  // without asking GL.
  GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  GLboolean depthWrite = GL_TRUE;
  GLuint stencilWriteMask = 0xFF;
  bool scissor = false;
};
GLDevice s_dev;

// Indexed by the runner's numbers.
constexpr GLenum kBlendFactors[] = {
    GL_ZERO,                 // 0: not a factor
    GL_ZERO,                 // 1
    GL_ONE,                  // 2
    GL_SRC_COLOR,            // 3
    GL_ONE_MINUS_SRC_COLOR,  // 4
    GL_SRC_ALPHA,            // 5
    GL_ONE_MINUS_SRC_ALPHA,  // 6
    GL_DST_ALPHA,            // 7
    GL_ONE_MINUS_DST_ALPHA,  // 8
    GL_DST_COLOR,            // 9
    GL_ONE_MINUS_DST_COLOR,  // 10
    GL_SRC_ALPHA_SATURATE,   // 11
    GL_ZERO,                 // 12: not a factor
    GL_ZERO,                 // 13: not a factor
    GL_CONSTANT_COLOR,       // 14: the blend factor
    GL_ONE_MINUS_CONSTANT_COLOR,  // 15
};
constexpr GLenum kComparisons[] = {GL_ALWAYS, GL_NEVER,   GL_LESS,     GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
constexpr GLenum kStencilOps[] = {GL_KEEP,    GL_KEEP,   GL_ZERO,      GL_REPLACE, GL_INCR,
                                  GL_DECR,    GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

HostGLErrorHandler s_errorHandler = nullptr;
int s_errorCount = 0;

void APIENTRY OnGLDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*) {
  if (type != GL_DEBUG_TYPE_ERROR) return;
  ++s_errorCount;
  Host_Log("GL error: %s\n", message ? message : "");
  if (s_errorHandler) {
    s_errorHandler(message ? message : "");
  } else if (std::getenv("KW_GL_ERRORS_FATAL")) {
    std::abort();
  }
}

bool HasExtension(const char* name) {
  GLint count = 0;
  g_gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* e = reinterpret_cast<const char*>(g_gl.GetStringi(GL_EXTENSIONS, GLuint(i)));
    if (e && std::strcmp(e, name) == 0) return true;
  }
  return false;
}

bool LoadFunctions() {
  bool ok = true;
#define HOST_GL_LOAD_REQUIRED(type, member, name)                         \
  g_gl.member = reinterpret_cast<type>(SDL_GL_GetProcAddress(name));     \
  if (!g_gl.member) {                                                     \
    Host_Log("OpenGL entry point missing: %s\n", name);                   \
    ok = false;                                                           \
  }
#define HOST_GL_LOAD_OPTIONAL(type, member, name) g_gl.member = reinterpret_cast<type>(SDL_GL_GetProcAddress(name));
  HOST_GL_REQUIRED(HOST_GL_LOAD_REQUIRED)
  HOST_GL_OPTIONAL(HOST_GL_LOAD_OPTIONAL)
#undef HOST_GL_LOAD_REQUIRED
#undef HOST_GL_LOAD_OPTIONAL
  return ok;
}

// A software rasteriser names itself in the renderer string.
bool IsSoftwareRenderer(const char* renderer) {
  static const char* const kNames[] = {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"};
  for (const char* n : kNames)
    if (std::strstr(renderer, n)) return true;
  return false;
}

int32_t CreateDevice(GpuDeviceInfo* info) {
  if (s_dev.ready) {
    if (info) *info = s_dev.info;
    return GPU_OK;
  }
  if (!Host_HasGLContext()) return GPU_E_FAIL;
  g_gl = HostGLFunctions{};
  if (!LoadFunctions()) {
    g_gl = HostGLFunctions{};
    return GPU_E_FAIL;
  }
  GLint major = 0, minor = 0;
  g_gl.GetIntegerv(GL_MAJOR_VERSION, &major);
  g_gl.GetIntegerv(GL_MINOR_VERSION, &minor);
  if (major < 3 || (major == 3 && minor < 3)) {
    Host_Log("OpenGL 3.3 is needed, the context offers %d.%d\n", major, minor);
    g_gl = HostGLFunctions{};
    return GPU_E_FAIL;
  }

  // The debug output first, so that nothing below goes unreported.
  if (g_gl.DebugMessageCallback && g_gl.DebugMessageControl &&
      (major > 4 || (major == 4 && minor >= 3) || HasExtension("GL_KHR_debug"))) {
    g_gl.Enable(GL_DEBUG_OUTPUT);
    g_gl.Enable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    g_gl.DebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    g_gl.DebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    g_gl.DebugMessageCallback(OnGLDebugMessage, nullptr);
  }

  bool clipControl = g_gl.ClipControl && (major > 4 || (major == 4 && minor >= 5) || HasExtension("GL_ARB_clip_control"));
  if (clipControl) {
    g_gl.ClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  } else {
    Host_Log("OpenGL clip control missing: depth and origin follow GL's own conventions\n");
  }
  s_dev.anisotropy = (major > 4 || (major == 4 && minor >= 6)) || HasExtension("GL_ARB_texture_filter_anisotropic") ||
                     HasExtension("GL_EXT_texture_filter_anisotropic");
  s_dev.maxAnisotropy = 1.0f;
  if (s_dev.anisotropy) g_gl.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &s_dev.maxAnisotropy);

  GpuDeviceInfo di;
  const char* renderer = reinterpret_cast<const char*>(g_gl.GetString(GL_RENDERER));
  std::snprintf(di.renderer, sizeof di.renderer, "%s", renderer ? renderer : "");
  di.software = IsSoftwareRenderer(di.renderer);
  GLint maxTexture = 0;
  g_gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  di.maxTextureSize = maxTexture;

  // The state a fresh context has, as the device tracks it.
  s_dev.colourMask[0] = s_dev.colourMask[1] = s_dev.colourMask[2] = s_dev.colourMask[3] = GL_TRUE;
  s_dev.depthWrite = GL_TRUE;
  s_dev.stencilWriteMask = 0xFF;
  s_dev.scissor = false;
  g_gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  g_gl.DepthMask(GL_TRUE);
  g_gl.StencilMask(0xFF);
  g_gl.Disable(GL_SCISSOR_TEST);
  s_dev.swapInterval = -1;
  s_dev.info = di;
  s_dev.ready = true;
  if (info) *info = di;
  return GPU_OK;
}

void ReleaseStateObjects() {
  if (!s_dev.ready) return;
  for (GLuint& s : s_dev.samplers) {
    if (s) g_gl.DeleteSamplers(1, &s);
    s = 0;
  }
  for (int i = 0; i < GPU_CBUFFER_COUNT; ++i) {
    if (s_dev.cbuffers[i]) g_gl.DeleteBuffers(1, &s_dev.cbuffers[i]);
    s_dev.cbuffers[i] = 0;
    s_dev.cbufferSizes[i] = 0;
  }
}

void ReleaseDevice() {
  if (!s_dev.ready) return;
  // A context that went away with the window took its objects along.
  if (Host_HasGLContext()) {
    ReleaseStateObjects();
    if (g_gl.DebugMessageCallback) g_gl.DebugMessageCallback(nullptr, nullptr);
  }
  s_dev = GLDevice{};
  g_gl = HostGLFunctions{};
}

bool Usable() { return s_dev.ready && Host_HasGLContext(); }

int32_t RemovedReason() { return GPU_E_FAIL; }

int32_t MultisampleQualityLevels(int format, int samples, uint32_t* levels) {
  *levels = 0;
  if (!Usable()) return GPU_E_FAIL;
  GLint maxSamples = 0;
  g_gl.GetIntegerv(format == GPU_FORMAT_DEPTH24_STENCIL8 ? GL_MAX_DEPTH_TEXTURE_SAMPLES : GL_MAX_COLOR_TEXTURE_SAMPLES,
                   &maxSamples);
  GLint renderbuffer = 0;
  g_gl.GetIntegerv(GL_MAX_SAMPLES, &renderbuffer);
  if (renderbuffer < maxSamples) maxSamples = renderbuffer;
  if (samples >= 1 && samples <= maxSamples) *levels = 1;
  return GPU_OK;
}

// GL's default framebuffer follows the window, so the swap chain needs nothing made.
int32_t CreateSwapChain(int, int) { return Usable() ? GPU_OK : GPU_E_FAIL; }
void ReleaseSwapChain() {}

int32_t Present(int interval) {
  if (!Usable()) return GPU_E_FAIL;
  if (interval != s_dev.swapInterval) {
    // Drivers without swap control present at their own pace; that is no failure.
    SDL_GL_SetSwapInterval(interval);
    s_dev.swapInterval = interval;
  }
  SDL_GL_SwapWindow(Host_SDLWindow());
  return GPU_OK;
}

// GL offers no wait for an output's vertical blank apart from presenting.
bool WaitForVBlank() { return false; }

void BindBackBuffer() {
  if (Usable()) g_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void UnbindRenderTargets() { BindBackBuffer(); }

void FlushContext() {
  if (Usable()) g_gl.Flush();
}

void SetViewport(float x, float y, float width, float height, float minDepth, float maxDepth) {
  if (!Usable()) return;
  g_gl.Viewport(GLint(x), GLint(y), GLsizei(width < 0 ? 0 : width), GLsizei(height < 0 ? 0 : height));
  g_gl.DepthRange(minDepth, maxDepth);
}

void SetScissor(int x, int y, int width, int height) {
  if (!Usable()) return;
  g_gl.Scissor(x, y, width < 0 ? 0 : width, height < 0 ? 0 : height);
}

void Clear(uint32_t flags, const float rgba[4], float depth, uint8_t stencil) {
  if (!Usable()) return;
  GLbitfield bits = 0;
  if (flags & GPU_CLEAR_COLOUR) {
    g_gl.ClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & GPU_CLEAR_DEPTH) {
    g_gl.ClearDepth(depth);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & GPU_CLEAR_STENCIL) {
    g_gl.ClearStencil(stencil);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  if (!bits) return;
  // A clear covers the whole target with every channel, as scripts expect; GL would
  // honour the scissor box and the write masks.
  if (s_dev.scissor) g_gl.Disable(GL_SCISSOR_TEST);
  g_gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  g_gl.DepthMask(GL_TRUE);
  g_gl.StencilMask(0xFF);
  g_gl.Clear(bits);
  g_gl.ColorMask(s_dev.colourMask[0], s_dev.colourMask[1], s_dev.colourMask[2], s_dev.colourMask[3]);
  g_gl.DepthMask(s_dev.depthWrite);
  g_gl.StencilMask(s_dev.stencilWriteMask);
  if (s_dev.scissor) g_gl.Enable(GL_SCISSOR_TEST);
}

int32_t SetBlendState(const GpuBlendDesc* d) {
  if (!Usable()) return GPU_E_FAIL;
  if (d->enable) g_gl.Enable(GL_BLEND);
  else g_gl.Disable(GL_BLEND);
  g_gl.BlendFuncSeparate(Host_GLBlendFactor(d->srcColour), Host_GLBlendFactor(d->destColour),
                         Host_GLBlendFactor(d->srcAlpha), Host_GLBlendFactor(d->destAlpha));
  g_gl.BlendEquation(GL_FUNC_ADD);
  g_gl.BlendColor(0, 0, 0, 0);
  g_gl.Disable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  g_gl.Disable(GL_SAMPLE_MASK);
  for (int i = 0; i < 4; ++i) s_dev.colourMask[i] = (d->writeMask >> i) & 1 ? GL_TRUE : GL_FALSE;
  g_gl.ColorMask(s_dev.colourMask[0], s_dev.colourMask[1], s_dev.colourMask[2], s_dev.colourMask[3]);
  return GPU_OK;
}

int32_t SetDepthStencilState(const GpuDepthStencilDesc* d, uint32_t stencilRef) {
  if (!Usable()) return GPU_E_FAIL;
  // With the test off GL writes no depth either, as a disabled depth test does.
  if (d->depthEnable) g_gl.Enable(GL_DEPTH_TEST);
  else g_gl.Disable(GL_DEPTH_TEST);
  s_dev.depthWrite = d->depthWrite ? GL_TRUE : GL_FALSE;
  g_gl.DepthMask(s_dev.depthWrite);
  g_gl.DepthFunc(Host_GLComparison(d->depthFunc));
  if (d->stencilEnable) g_gl.Enable(GL_STENCIL_TEST);
  else g_gl.Disable(GL_STENCIL_TEST);
  g_gl.StencilFunc(Host_GLComparison(d->stencilFunc), GLint(stencilRef & 0xFF), d->stencilReadMask);
  g_gl.StencilOp(Host_GLStencilOp(d->stencilFail), Host_GLStencilOp(d->stencilDepthFail),
                 Host_GLStencilOp(d->stencilPass));
  s_dev.stencilWriteMask = d->stencilWriteMask;
  g_gl.StencilMask(s_dev.stencilWriteMask);
  return GPU_OK;
}

int32_t SetRasterizerState(const GpuRasterizerDesc* d) {
  if (!Usable()) return GPU_E_FAIL;
  g_gl.PolygonMode(GL_FRONT_AND_BACK, d->wireframe ? GL_LINE : GL_FILL);
  if (d->cull == 1 || d->cull == 2) {
    g_gl.Enable(GL_CULL_FACE);
    g_gl.CullFace(d->cull == 1 ? GL_FRONT : GL_BACK);
  } else {
    g_gl.Disable(GL_CULL_FACE);
  }
  g_gl.FrontFace(Host_GLClockwiseFrontFace());
  if (d->depthClip) g_gl.Disable(GL_DEPTH_CLAMP);
  else g_gl.Enable(GL_DEPTH_CLAMP);
  s_dev.scissor = d->scissor;
  if (d->scissor) g_gl.Enable(GL_SCISSOR_TEST);
  else g_gl.Disable(GL_SCISSOR_TEST);
  return GPU_OK;
}

int32_t CreateSampler(int stage, const GpuSamplerDesc* d) {
  if (!Usable()) return GPU_E_FAIL;
  if (stage < 0 || stage >= GPU_SAMPLER_STAGES) return GPU_E_INVALIDARG;
  GLuint& s = s_dev.samplers[stage];
  if (!s) g_gl.GenSamplers(1, &s);
  if (!s) return GPU_E_OUTOFMEMORY;
  GLenum minFilter, magFilter;
  if (d->anisotropic) {
    minFilter = GL_LINEAR_MIPMAP_LINEAR;
    magFilter = GL_LINEAR;
  } else {
    magFilter = d->magLinear ? GL_LINEAR : GL_NEAREST;
    if (d->minLinear) minFilter = d->mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    else minFilter = d->mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
  }
  g_gl.SamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
  g_gl.SamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GLint(magFilter));
  g_gl.SamplerParameteri(s, GL_TEXTURE_WRAP_S, d->clampU ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  g_gl.SamplerParameteri(s, GL_TEXTURE_WRAP_T, d->clampV ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  g_gl.SamplerParameteri(s, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  g_gl.SamplerParameterf(s, GL_TEXTURE_LOD_BIAS, d->mipLodBias);
  g_gl.SamplerParameterf(s, GL_TEXTURE_MIN_LOD, d->minLod);
  g_gl.SamplerParameterf(s, GL_TEXTURE_MAX_LOD, d->maxLod);
  g_gl.SamplerParameteri(s, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  const float border[4] = {0, 0, 0, 0};
  g_gl.SamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
  if (s_dev.anisotropy) {
    // GL takes no anisotropy below 1; without the anisotropic filter it stays off.
    float a = d->anisotropic ? float(d->maxAnisotropy) : 1.0f;
    if (a < 1.0f) a = 1.0f;
    if (a > s_dev.maxAnisotropy) a = s_dev.maxAnisotropy;
    g_gl.SamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY, a);
  }
  return GPU_OK;
}

void ReleaseSampler(int stage) {
  if (!Usable() || stage < 0 || stage >= GPU_SAMPLER_STAGES) return;
  GLuint& s = s_dev.samplers[stage];
  if (s) g_gl.DeleteSamplers(1, &s);
  s = 0;
}

void BindSamplers(int count) {
  if (!Usable()) return;
  if (count > GPU_SAMPLER_STAGES) count = GPU_SAMPLER_STAGES;
  for (int i = 0; i < count; ++i) g_gl.BindSampler(GLuint(i), s_dev.samplers[i]);
}

int32_t UpdateConstantBuffer(int buffer, const void* data, uint32_t size) {
  if (!Usable()) return GPU_E_FAIL;
  if (buffer < 0 || buffer >= GPU_CBUFFER_COUNT || !data || size == 0) return GPU_E_INVALIDARG;
  GLuint& b = s_dev.cbuffers[buffer];
  if (!b) g_gl.GenBuffers(1, &b);
  if (!b) return GPU_E_OUTOFMEMORY;
  g_gl.BindBuffer(GL_UNIFORM_BUFFER, b);
  if (s_dev.cbufferSizes[buffer] != GLsizeiptr(size)) {
    g_gl.BufferData(GL_UNIFORM_BUFFER, GLsizeiptr(size), data, GL_DYNAMIC_DRAW);
    s_dev.cbufferSizes[buffer] = GLsizeiptr(size);
  } else {
    g_gl.BufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(size), data);
  }
  g_gl.BindBufferBase(GL_UNIFORM_BUFFER, GLuint(buffer), b);
  return GPU_OK;
}

constexpr HostGpuDevice kGLDevice = {
    "OpenGL",
    CreateDevice,
    ReleaseDevice,
    RemovedReason,
    MultisampleQualityLevels,
    CreateSwapChain,
    ReleaseSwapChain,
    Present,
    WaitForVBlank,
    BindBackBuffer,
    UnbindRenderTargets,
    FlushContext,
    SetViewport,
    SetScissor,
    Clear,
    SetBlendState,
    SetDepthStencilState,
    SetRasterizerState,
    CreateSampler,
    ReleaseSampler,
    BindSamplers,
    UpdateConstantBuffer,
    ReleaseStateObjects,
};
}  // namespace

const HostGpuDevice* Host_GLDevice() { return &kGLDevice; }

GLenum Host_GLBlendFactor(int factor) {
  return factor >= 0 && factor < int(std::size(kBlendFactors)) ? kBlendFactors[factor] : GL_ZERO;
}

GLenum Host_GLComparison(int comparison) {
  return comparison >= 0 && comparison < int(std::size(kComparisons)) ? kComparisons[comparison] : GL_ALWAYS;
}

GLenum Host_GLStencilOp(int op) { return op >= 0 && op < int(std::size(kStencilOps)) ? kStencilOps[op] : GL_KEEP; }

// GL judges the winding as the triangle appears in normalised device coordinates, also
// with the top-left origin of clip control; a triangle that runs clockwise on screen
// runs clockwise there too.
GLenum Host_GLClockwiseFrontFace() { return GL_CW; }

void HostGL_ForgetContext() {
  s_dev = GLDevice{};
  g_gl = HostGLFunctions{};
}

void Host_SetGLErrorHandler(HostGLErrorHandler handler) { s_errorHandler = handler; }

int Host_GLErrorCount() { return s_errorCount; }
