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
  // The render targets: one framebuffer re-attached as the targets change (what is
  // attached is remembered, so binding the same targets again costs one bind), and
  // two for reading and resolving.
  GLuint drawFbo = 0, readFbo = 0, resolveFbo = 0;
  GLuint boundFbo = 0;  // 0 the back buffer
  GpuTarget attached[5] = {};
  GLenum drawBuffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
  bool incompleteReported = false;
  GLuint program = 0;  // in use
};
GLDevice s_dev;

// Input layouts: a vertex array per layout, its attribute pointers set again only when
// it reads another buffer.
struct GLLayout {
  bool used = false;
  GLuint vao = 0;
  int count = 0;
  GpuVertexElement elements[32];
  GLuint stride = 0;
  GLuint buffer = 0;  // the buffer the pointers were last set for
};
GLLayout* s_layouts = nullptr;
int s_layoutCount = 0, s_layoutCapacity = 0;

// The texture unit textures are made and written on, apart from the eight stages.
constexpr GLenum kScratchUnit = GL_TEXTURE0 + 15;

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

void ForgetLayouts() {
  std::free(s_layouts);
  s_layouts = nullptr;
  s_layoutCount = s_layoutCapacity = 0;
}

void ReleaseDevice() {
  if (!s_dev.ready) return;
  // A context that went away with the window took its objects along.
  if (Host_HasGLContext()) {
    ReleaseStateObjects();
    for (GLuint* f : {&s_dev.drawFbo, &s_dev.readFbo, &s_dev.resolveFbo})
      if (*f) g_gl.DeleteFramebuffers(1, f);
    for (int i = 0; i < s_layoutCount; ++i)
      if (s_layouts[i].used) g_gl.DeleteVertexArrays(1, &s_layouts[i].vao);
    if (g_gl.DebugMessageCallback) g_gl.DebugMessageCallback(nullptr, nullptr);
  }
  s_dev = GLDevice{};
  g_gl = HostGLFunctions{};
  ForgetLayouts();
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
  if (!Usable()) return;
  g_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  s_dev.boundFbo = 0;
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

struct GLTextureFormat {
  GLint internal;
  GLenum format, type;
};

bool TextureFormat(int code, GLTextureFormat* f) {
  switch (code) {
    case GPU_TEXTURE_RGBA8:
      *f = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
      return true;
    case GPU_TEXTURE_R16F:
      *f = {GL_R16F, GL_RED, GL_HALF_FLOAT};
      return true;
    case GPU_TEXTURE_R32F:
      *f = {GL_R32F, GL_RED, GL_FLOAT};
      return true;
    case GPU_TEXTURE_RGBA4:
      // Blue in the low four bits, alpha in the high ones.
      *f = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
      return true;
    case GPU_TEXTURE_R8:
      *f = {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
      return true;
    case GPU_TEXTURE_RG8:
      *f = {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
      return true;
    case GPU_TEXTURE_RGBA16F:
      *f = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
      return true;
    case GPU_TEXTURE_RGBA32F:
      *f = {GL_RGBA32F, GL_RGBA, GL_FLOAT};
      return true;
    default:
      return false;
  }
}

// A target once attached stays remembered; letting go of its object must make the
// next bind attach again, or a new object of the same name would pass for it.
void ForgetAttachment(bool renderbuffer, GLuint name) {
  for (GpuTarget& t : s_dev.attached)
    if ((renderbuffer ? t.renderbuffer : t.texture) == name) {
      for (GpuTarget& a : s_dev.attached) a = GpuTarget{};
      for (GLenum& b : s_dev.drawBuffers) b = GL_NONE;
      return;
    }
}

int32_t CreateTexture(int format, int width, int height, int levels, uint32_t* texture) {
  *texture = 0;
  if (!Usable()) return GPU_E_FAIL;
  GLTextureFormat f;
  if (!TextureFormat(format, &f) || width < 1 || height < 1 || levels < 1) return GPU_E_INVALIDARG;
  GLuint t = 0;
  g_gl.GenTextures(1, &t);
  if (!t) return GPU_E_OUTOFMEMORY;
  g_gl.ActiveTexture(kScratchUnit);
  g_gl.BindTexture(GL_TEXTURE_2D, t);
  int w = width, h = height;
  for (int level = 0; level < levels; ++level) {
    g_gl.TexImage2D(GL_TEXTURE_2D, level, f.internal, w, h, 0, f.format, f.type, nullptr);
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  // The samplers always filter between levels: a texture must say where its levels end.
  g_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  g_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  g_gl.BindTexture(GL_TEXTURE_2D, 0);
  *texture = t;
  return GPU_OK;
}

void ReleaseTexture(uint32_t texture) {
  if (!Usable() || !texture) return;
  ForgetAttachment(false, texture);
  g_gl.DeleteTextures(1, &texture);
}

int32_t UploadTexture(uint32_t texture, int format, int level, int x, int y, int width, int height,
                      const void* pixels, int rowPitch) {
  if (!Usable()) return GPU_E_FAIL;
  GLTextureFormat f;
  const int texel = Gpu_TexelSize(format);
  if (!texture || !pixels || !TextureFormat(format, &f) || width < 1 || height < 1 || rowPitch < width * texel ||
      rowPitch % texel)
    return GPU_E_INVALIDARG;
  g_gl.ActiveTexture(kScratchUnit);
  g_gl.BindTexture(GL_TEXTURE_2D, texture);
  g_gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  g_gl.PixelStorei(GL_UNPACK_ROW_LENGTH, rowPitch / texel);
  g_gl.TexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, f.format, f.type, pixels);
  g_gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  g_gl.BindTexture(GL_TEXTURE_2D, 0);
  return GPU_OK;
}

int32_t ReadTexture(uint32_t texture, int format, int x, int y, int width, int height, void* out) {
  if (!Usable()) return GPU_E_FAIL;
  GLTextureFormat f;
  if (!texture || !out || !TextureFormat(format, &f) || width < 1 || height < 1) return GPU_E_INVALIDARG;
  if (!s_dev.readFbo) g_gl.GenFramebuffers(1, &s_dev.readFbo);
  g_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, s_dev.readFbo);
  g_gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  g_gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
  int32_t result = GPU_OK;
  if (g_gl.CheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    g_gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    g_gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    g_gl.ReadPixels(x, y, width, height, f.format, f.type, out);
  } else {
    result = GPU_E_FAIL;
  }
  g_gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  g_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, s_dev.boundFbo);
  return result;
}

void BindTexture(int stage, uint32_t texture) {
  if (!Usable() || stage < 0 || stage >= GPU_SAMPLER_STAGES) return;
  g_gl.ActiveTexture(GL_TEXTURE0 + GLenum(stage));
  g_gl.BindTexture(GL_TEXTURE_2D, texture);
}

int32_t CreateRenderbuffer(int format, int width, int height, int samples, uint32_t* renderbuffer) {
  *renderbuffer = 0;
  if (!Usable()) return GPU_E_FAIL;
  GLTextureFormat f;
  GLenum internal;
  if (format == GPU_TEXTURE_DEPTH24_STENCIL8) internal = GL_DEPTH24_STENCIL8;
  else if (TextureFormat(format, &f)) internal = GLenum(f.internal);
  else return GPU_E_INVALIDARG;
  if (width < 1 || height < 1 || samples < 0) return GPU_E_INVALIDARG;
  GLuint r = 0;
  g_gl.GenRenderbuffers(1, &r);
  if (!r) return GPU_E_OUTOFMEMORY;
  g_gl.BindRenderbuffer(GL_RENDERBUFFER, r);
  g_gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, internal, width, height);
  g_gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  *renderbuffer = r;
  return GPU_OK;
}

void ReleaseRenderbuffer(uint32_t renderbuffer) {
  if (!Usable() || !renderbuffer) return;
  ForgetAttachment(true, renderbuffer);
  g_gl.DeleteRenderbuffers(1, &renderbuffer);
}

void ResolveRenderbuffer(uint32_t renderbuffer, uint32_t texture, int width, int height) {
  if (!Usable() || !renderbuffer || !texture) return;
  if (!s_dev.readFbo) g_gl.GenFramebuffers(1, &s_dev.readFbo);
  if (!s_dev.resolveFbo) g_gl.GenFramebuffers(1, &s_dev.resolveFbo);
  g_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, s_dev.readFbo);
  g_gl.FramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
  g_gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
  g_gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, s_dev.resolveFbo);
  g_gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  const GLenum zero = GL_COLOR_ATTACHMENT0;
  g_gl.DrawBuffers(1, &zero);
  // A blit honours the scissor box, a resolve must not.
  if (s_dev.scissor) g_gl.Disable(GL_SCISSOR_TEST);
  g_gl.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (s_dev.scissor) g_gl.Enable(GL_SCISSOR_TEST);
  g_gl.FramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  g_gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  g_gl.BindFramebuffer(GL_FRAMEBUFFER, s_dev.boundFbo);
}

void Attach(GLenum point, const GpuTarget& t) {
  if (t.renderbuffer) {
    g_gl.FramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, 0, 0);
    g_gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, t.renderbuffer);
  } else {
    g_gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, 0);
    g_gl.FramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, t.texture, 0);
  }
}

void BindRenderTargets(const GpuTarget colour[4], GpuTarget depth) {
  if (!Usable()) return;
  bool any = depth.texture || depth.renderbuffer;
  for (int i = 0; i < 4; ++i) any = any || colour[i].texture || colour[i].renderbuffer;
  if (!any) {
    BindBackBuffer();
    return;
  }
  if (!s_dev.drawFbo) g_gl.GenFramebuffers(1, &s_dev.drawFbo);
  g_gl.BindFramebuffer(GL_FRAMEBUFFER, s_dev.drawFbo);
  s_dev.boundFbo = s_dev.drawFbo;
  bool changed = false;
  GLenum buffers[4];
  for (int i = 0; i < 4; ++i) {
    const GpuTarget& t = colour[i];
    GpuTarget& a = s_dev.attached[i];
    if (t.texture != a.texture || t.renderbuffer != a.renderbuffer) {
      Attach(GL_COLOR_ATTACHMENT0 + GLenum(i), t);
      a = t;
      changed = true;
    }
    buffers[i] = t.texture || t.renderbuffer ? GL_COLOR_ATTACHMENT0 + GLenum(i) : GL_NONE;
  }
  GpuTarget& d = s_dev.attached[4];
  if (depth.texture != d.texture || depth.renderbuffer != d.renderbuffer) {
    Attach(GL_DEPTH_STENCIL_ATTACHMENT, depth);
    d = depth;
    changed = true;
  }
  if (std::memcmp(buffers, s_dev.drawBuffers, sizeof buffers) != 0) {
    g_gl.DrawBuffers(4, buffers);
    std::memcpy(s_dev.drawBuffers, buffers, sizeof buffers);
    changed = true;
  }
  if (changed && g_gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE &&
      !s_dev.incompleteReported) {
    s_dev.incompleteReported = true;
    Host_Log("OpenGL: the render targets do not go together (sizes or sample counts differ)\n");
  }
}

void ForgetLayoutBuffer(GLuint buffer) {
  for (int i = 0; i < s_layoutCount; ++i)
    if (s_layouts[i].buffer == buffer) s_layouts[i].buffer = 0;
}

int32_t CreateVertexBuffer(uint32_t size, bool dynamic, uint32_t* buffer) {
  *buffer = 0;
  if (!Usable()) return GPU_E_FAIL;
  if (size == 0) return GPU_E_INVALIDARG;
  GLuint b = 0;
  g_gl.GenBuffers(1, &b);
  if (!b) return GPU_E_OUTOFMEMORY;
  g_gl.BindBuffer(GL_ARRAY_BUFFER, b);
  g_gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), nullptr, dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
  g_gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  *buffer = b;
  return GPU_OK;
}

void ReleaseVertexBuffer(uint32_t buffer) {
  if (!Usable() || !buffer) return;
  ForgetLayoutBuffer(buffer);
  g_gl.DeleteBuffers(1, &buffer);
}

void* MapVertexBuffer(uint32_t buffer, uint32_t offset, uint32_t size, bool discard) {
  if (!Usable() || !buffer || size == 0) return nullptr;
  g_gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  // Discard orphans the buffer's storage; otherwise the range is written while earlier
  // draws may still read other parts of it, without waiting for them.
  const GLbitfield access =
      GL_MAP_WRITE_BIT | (discard ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
  return g_gl.MapBufferRange(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), access);
}

void UnmapVertexBuffer(uint32_t buffer) {
  if (!Usable() || !buffer) return;
  g_gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  g_gl.UnmapBuffer(GL_ARRAY_BUFFER);
}

void UpdateVertexBuffer(uint32_t buffer, uint32_t offset, const void* data, uint32_t size) {
  if (!Usable() || !buffer || !data || size == 0) return;
  g_gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  g_gl.BufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), data);
}

GLuint CompileStage(GLenum stage, const char* source, char* log, int logSize) {
  GLuint sh = g_gl.CreateShader(stage);
  if (!sh) return 0;
  g_gl.ShaderSource(sh, 1, &source, nullptr);
  g_gl.CompileShader(sh);
  GLint ok = GL_FALSE;
  g_gl.GetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (ok) return sh;
  if (log && logSize > 0) {
    const int used = std::snprintf(log, size_t(logSize), "%s: ", stage == GL_VERTEX_SHADER ? "vertex" : "pixel");
    if (used >= 0 && used < logSize) g_gl.GetShaderInfoLog(sh, logSize - used, nullptr, log + used);
  }
  g_gl.DeleteShader(sh);
  return 0;
}

int32_t CreateProgram(const GpuProgramDesc* desc, uint32_t* program, char* log, int logSize) {
  *program = 0;
  if (log && logSize > 0) log[0] = '\0';
  if (!Usable()) return GPU_E_FAIL;
  if (!desc || !desc->vertexSource || !desc->pixelSource) return GPU_E_INVALIDARG;
  const GLuint vs = CompileStage(GL_VERTEX_SHADER, desc->vertexSource, log, logSize);
  if (!vs) return GPU_E_INVALIDARG;
  const GLuint ps = CompileStage(GL_FRAGMENT_SHADER, desc->pixelSource, log, logSize);
  if (!ps) {
    g_gl.DeleteShader(vs);
    return GPU_E_INVALIDARG;
  }
  GLuint p = g_gl.CreateProgram();
  g_gl.AttachShader(p, vs);
  g_gl.AttachShader(p, ps);
  g_gl.LinkProgram(p);
  g_gl.DetachShader(p, vs);
  g_gl.DetachShader(p, ps);
  g_gl.DeleteShader(vs);
  g_gl.DeleteShader(ps);
  GLint ok = GL_FALSE;
  g_gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (log && logSize > 0) g_gl.GetProgramInfoLog(p, logSize, nullptr, log);
    g_gl.DeleteProgram(p);
    return GPU_E_INVALIDARG;
  }
  for (int i = 0; i < desc->blockCount && i < GPU_PROGRAM_MAX_BINDINGS; ++i) {
    const GLuint index = g_gl.GetUniformBlockIndex(p, desc->blockNames[i]);
    if (index != GL_INVALID_INDEX) g_gl.UniformBlockBinding(p, index, GLuint(desc->blockBindings[i]));
  }
  g_gl.UseProgram(p);
  for (int i = 0; i < desc->samplerCount && i < GPU_PROGRAM_MAX_BINDINGS; ++i) {
    const GLint location = g_gl.GetUniformLocation(p, desc->samplerNames[i]);
    if (location >= 0) g_gl.Uniform1i(location, desc->samplerStages[i]);
  }
  g_gl.UseProgram(s_dev.program);
  *program = p;
  return GPU_OK;
}

void ReleaseProgram(uint32_t program) {
  if (!Usable() || !program) return;
  if (s_dev.program == program) {
    g_gl.UseProgram(0);
    s_dev.program = 0;
  }
  g_gl.DeleteProgram(program);
}

int ProgramInputs(uint32_t program, GpuProgramInput* inputs, int max) {
  if (!Usable() || !program) return 0;
  GLint count = 0;
  g_gl.GetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
  int n = 0;
  for (GLint i = 0; i < count; ++i) {
    char name[64];
    GLint size = 0;
    GLenum type = 0;
    g_gl.GetActiveAttrib(program, GLuint(i), sizeof name, nullptr, &size, &type, name);
    const GLint location = g_gl.GetAttribLocation(program, name);
    if (location < 0) continue;  // built-in inputs such as gl_VertexID
    if (n < max) {
      std::snprintf(inputs[n].name, sizeof inputs[n].name, "%s", name);
      inputs[n].location = location;
    }
    ++n;
  }
  return n;
}

int32_t CreateInputLayout(const GpuVertexElement* elements, int count, uint32_t stride, uint32_t* layout) {
  *layout = 0;
  if (!Usable()) return GPU_E_FAIL;
  if (!elements || count < 1 || count > 32 || stride == 0) return GPU_E_INVALIDARG;
  for (int i = 0; i < count; ++i)
    if (elements[i].type < GPU_ELEMENT_FLOAT1 || elements[i].type > GPU_ELEMENT_UBYTE4 || elements[i].location < 0 ||
        elements[i].location >= 16)
      return GPU_E_INVALIDARG;
  int slot = 0;
  while (slot < s_layoutCount && s_layouts[slot].used) ++slot;
  if (slot == s_layoutCount) {
    if (s_layoutCount == s_layoutCapacity) {
      const int capacity = s_layoutCapacity ? s_layoutCapacity * 2 : 16;
      void* grown = std::realloc(s_layouts, sizeof(GLLayout) * size_t(capacity));
      if (!grown) return GPU_E_OUTOFMEMORY;
      s_layouts = static_cast<GLLayout*>(grown);
      s_layoutCapacity = capacity;
    }
    ++s_layoutCount;
  }
  GLLayout& l = s_layouts[slot];
  l = GLLayout{};
  g_gl.GenVertexArrays(1, &l.vao);
  if (!l.vao) return GPU_E_OUTOFMEMORY;
  l.used = true;
  l.count = count;
  std::memcpy(l.elements, elements, sizeof(GpuVertexElement) * size_t(count));
  l.stride = stride;
  g_gl.BindVertexArray(l.vao);
  for (int i = 0; i < count; ++i) g_gl.EnableVertexAttribArray(GLuint(elements[i].location));
  g_gl.BindVertexArray(0);
  *layout = uint32_t(slot + 1);
  return GPU_OK;
}

void ReleaseInputLayout(uint32_t layout) {
  if (!Usable() || layout == 0 || int(layout) > s_layoutCount) return;
  GLLayout& l = s_layouts[layout - 1];
  if (!l.used) return;
  g_gl.BindVertexArray(0);
  g_gl.DeleteVertexArrays(1, &l.vao);
  l = GLLayout{};
}

void SetPointers(GLLayout& l, GLuint buffer) {
  g_gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  for (int i = 0; i < l.count; ++i) {
    const GpuVertexElement& e = l.elements[i];
    const void* at = reinterpret_cast<const void*>(uintptr_t(e.offset));
    const GLuint loc = GLuint(e.location);
    switch (e.type) {
      case GPU_ELEMENT_COLOUR:
        g_gl.VertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(l.stride), at);
        break;
      case GPU_ELEMENT_UBYTE4:
        g_gl.VertexAttribIPointer(loc, 4, GL_UNSIGNED_BYTE, GLsizei(l.stride), at);
        break;
      default:
        g_gl.VertexAttribPointer(loc, e.type, GL_FLOAT, GL_FALSE, GLsizei(l.stride), at);
        break;
    }
  }
  l.buffer = buffer;
}

void Draw(uint32_t program, uint32_t layout, uint32_t buffer, int topology, uint32_t first, uint32_t count) {
  if (!Usable() || !program || !buffer || layout == 0 || int(layout) > s_layoutCount || count == 0) return;
  GLLayout& l = s_layouts[layout - 1];
  if (!l.used) return;
  if (s_dev.program != program) {
    g_gl.UseProgram(program);
    s_dev.program = program;
  }
  g_gl.BindVertexArray(l.vao);
  if (l.buffer != buffer) SetPointers(l, buffer);
  GLenum mode;
  switch (topology) {
    case GPU_TOPOLOGY_LINES:
      mode = GL_LINES;
      break;
    case GPU_TOPOLOGY_LINE_STRIP:
      mode = GL_LINE_STRIP;
      break;
    case GPU_TOPOLOGY_TRIANGLES:
      mode = GL_TRIANGLES;
      break;
    case GPU_TOPOLOGY_TRIANGLE_STRIP:
      mode = GL_TRIANGLE_STRIP;
      break;
    default:
      mode = GL_POINTS;
      break;
  }
  g_gl.DrawArrays(mode, GLint(first), GLsizei(count));
}

int32_t CreateUniformBuffer(uint32_t size, uint32_t* buffer) {
  *buffer = 0;
  if (!Usable()) return GPU_E_FAIL;
  if (size == 0) return GPU_E_INVALIDARG;
  GLuint b = 0;
  g_gl.GenBuffers(1, &b);
  if (!b) return GPU_E_OUTOFMEMORY;
  g_gl.BindBuffer(GL_UNIFORM_BUFFER, b);
  g_gl.BufferData(GL_UNIFORM_BUFFER, GLsizeiptr(size), nullptr, GL_DYNAMIC_DRAW);
  *buffer = b;
  return GPU_OK;
}

void ReleaseUniformBuffer(uint32_t buffer) {
  if (Usable() && buffer) g_gl.DeleteBuffers(1, &buffer);
}

void UpdateUniformBuffer(uint32_t buffer, const void* data, uint32_t size) {
  if (!Usable() || !buffer || !data || size == 0) return;
  g_gl.BindBuffer(GL_UNIFORM_BUFFER, buffer);
  g_gl.BufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(size), data);
}

void BindUniformBuffer(int binding, uint32_t buffer) {
  if (!Usable() || binding < 0) return;
  g_gl.BindBufferBase(GL_UNIFORM_BUFFER, GLuint(binding), buffer);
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
    CreateTexture,
    ReleaseTexture,
    UploadTexture,
    ReadTexture,
    BindTexture,
    CreateRenderbuffer,
    ReleaseRenderbuffer,
    ResolveRenderbuffer,
    BindRenderTargets,
    CreateVertexBuffer,
    ReleaseVertexBuffer,
    MapVertexBuffer,
    UnmapVertexBuffer,
    UpdateVertexBuffer,
    CreateProgram,
    ReleaseProgram,
    ProgramInputs,
    CreateInputLayout,
    ReleaseInputLayout,
    Draw,
    CreateUniformBuffer,
    ReleaseUniformBuffer,
    UpdateUniformBuffer,
    BindUniformBuffer,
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
  ForgetLayouts();
}

void Host_SetGLErrorHandler(HostGLErrorHandler handler) { s_errorHandler = handler; }

int Host_GLErrorCount() { return s_errorCount; }
