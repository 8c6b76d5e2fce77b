// The GL device over a real offscreen context: what it reports, clears that ignore the
// scissor box and the write masks, the one mapping table of the runner's state numbers,
// every state code and sampler without a GL error, the winding it calls front, and the
// debug output that reports GL errors.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/HostGL.h"
#include "host/HostGpu.h"
#include "host/HostWindow.h"

namespace {
std::vector<std::string> s_glErrors;

class GLDeviceTest : public ::testing::Test {
 protected:
  const HostGpuDevice& gpu = *Host_GLDevice();
  static constexpr int W = 64, H = 48;

  void SetUp() override {
    s_glErrors.clear();
    Host_SetGLErrorHandler([](const char* message) { s_glErrors.push_back(message); });
    HostWindowDesc desc;
    desc.width = W;
    desc.height = H;
    ASSERT_TRUE(Host_CreateWindow(desc));
    ASSERT_TRUE(Host_HasGLContext());
    ASSERT_EQ(gpu.CreateDevice(&info), GPU_OK);
    ASSERT_EQ(gpu.CreateSwapChain(W, H), GPU_OK);
    gpu.BindBackBuffer();
    gpu.SetViewport(0, 0, W, H, 0, 1);
  }
  void TearDown() override {
    gpu.ReleaseDevice();
    Host_VideoQuit();
    Host_SetGLErrorHandler(nullptr);
    EXPECT_TRUE(s_glErrors.empty()) << s_glErrors.front();
  }

  // The back buffer as GL keeps it: memory row 0 first.
  std::vector<uint8_t> ReadMemoryRows() {
    std::vector<uint8_t> top(W * H * 4), rows(W * H * 4);
    EXPECT_TRUE(Host_ReadPixels(0, 0, W, H, top.data()));
    for (int r = 0; r < H; ++r) std::memcpy(&rows[r * W * 4], &top[(H - 1 - r) * W * 4], W * 4);
    return rows;
  }
  static const uint8_t* At(const std::vector<uint8_t>& rows, int x, int memoryRow) {
    return &rows[(memoryRow * W + x) * 4];
  }

  GpuDeviceInfo info;
};

TEST_F(GLDeviceTest, ReportsItselfAndASecondCreateIsTheSameDevice) {
  EXPECT_GE(info.maxTextureSize, 2048);
  EXPECT_NE(info.renderer[0], '\0');
  // The offscreen driver of the tests renders with Mesa's software rasteriser.
  EXPECT_EQ(info.software, std::string(info.renderer).find("llvmpipe") != std::string::npos);
  GpuDeviceInfo again;
  EXPECT_EQ(gpu.CreateDevice(&again), GPU_OK);
  EXPECT_STREQ(again.renderer, info.renderer);
  uint32_t levels = 9;
  EXPECT_EQ(gpu.MultisampleQualityLevels(GPU_FORMAT_RGBA8, 1, &levels), GPU_OK);
  EXPECT_EQ(levels, 1u);
  EXPECT_EQ(gpu.MultisampleQualityLevels(GPU_FORMAT_DEPTH24_STENCIL8, 4096, &levels), GPU_OK);
  EXPECT_EQ(levels, 0u);
  EXPECT_FALSE(gpu.WaitForVBlank());  // GL has no such wait
  EXPECT_EQ(gpu.Present(0), GPU_OK);
  EXPECT_EQ(gpu.Present(1), GPU_OK);
}

TEST_F(GLDeviceTest, AClearCoversTheTargetWhateverTheScissorAndTheMasks) {
  const GpuBlendDesc noWrites = {false, 2, 1, 2, 1, 0};
  ASSERT_EQ(gpu.SetBlendState(&noWrites), GPU_OK);
  const GpuRasterizerDesc scissored = {false, 0, true, true};
  ASSERT_EQ(gpu.SetRasterizerState(&scissored), GPU_OK);
  gpu.SetScissor(0, 0, 4, 4);
  const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  gpu.Clear(GPU_CLEAR_COLOUR | GPU_CLEAR_DEPTH | GPU_CLEAR_STENCIL, colour, 1.0f, 0);
  const std::vector<uint8_t> rows = ReadMemoryRows();
  for (int pixel : {0, W * H / 2 + 7, W * H - 1}) {
    EXPECT_EQ(rows[pixel * 4 + 0], 255);
    EXPECT_NEAR(rows[pixel * 4 + 1], 128, 1);
    EXPECT_EQ(rows[pixel * 4 + 2], 0);
  }
  // The masks and the scissor test are back as the states set them.
  GLboolean mask[4];
  g_gl.GetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_FALSE(mask[0] || mask[1] || mask[2] || mask[3]);
  EXPECT_TRUE(g_gl.IsEnabled(GL_SCISSOR_TEST));
}

TEST_F(GLDeviceTest, StateCodesMapOntoGLInOneTable) {
  const struct {
    int code;
    GLenum factor, comparison, stencilOp;
  } table[] = {
      {1, GL_ZERO, GL_NEVER, GL_KEEP},
      {2, GL_ONE, GL_LESS, GL_ZERO},
      {3, GL_SRC_COLOR, GL_EQUAL, GL_REPLACE},
      {4, GL_ONE_MINUS_SRC_COLOR, GL_LEQUAL, GL_INCR},
      {5, GL_SRC_ALPHA, GL_GREATER, GL_DECR},
      {6, GL_ONE_MINUS_SRC_ALPHA, GL_NOTEQUAL, GL_INVERT},
      {7, GL_DST_ALPHA, GL_GEQUAL, GL_INCR_WRAP},
      {8, GL_ONE_MINUS_DST_ALPHA, GL_ALWAYS, GL_DECR_WRAP},
      {9, GL_DST_COLOR, GL_ALWAYS, GL_KEEP},
      {10, GL_ONE_MINUS_DST_COLOR, GL_ALWAYS, GL_KEEP},
      {11, GL_SRC_ALPHA_SATURATE, GL_ALWAYS, GL_KEEP},
      {12, GL_ZERO, GL_ALWAYS, GL_KEEP},
      {14, GL_CONSTANT_COLOR, GL_ALWAYS, GL_KEEP},
      {15, GL_ONE_MINUS_CONSTANT_COLOR, GL_ALWAYS, GL_KEEP},
      {-3, GL_ZERO, GL_ALWAYS, GL_KEEP},
      {99, GL_ZERO, GL_ALWAYS, GL_KEEP},
  };
  for (const auto& t : table) {
    SCOPED_TRACE(t.code);
    EXPECT_EQ(Host_GLBlendFactor(t.code), t.factor);
    EXPECT_EQ(Host_GLComparison(t.code), t.comparison);
    EXPECT_EQ(Host_GLStencilOp(t.code), t.stencilOp);
  }
  // GL takes every one of them in every place the state block puts them.
  for (int code = -1; code <= 16; ++code) {
    const GpuBlendDesc blend = {true, code, code, code, code, 0xF};
    EXPECT_EQ(gpu.SetBlendState(&blend), GPU_OK);
    GpuDepthStencilDesc ds = {true, true, code, true, 0xFF, 0xFF, code, code, code, code};
    EXPECT_EQ(gpu.SetDepthStencilState(&ds, 300), GPU_OK);
  }
  GLint src = 0;
  g_gl.GetIntegerv(GL_BLEND_SRC_RGB, &src);
  EXPECT_EQ(GLenum(src), GL_ZERO);  // code 16 is no factor
}

TEST_F(GLDeviceTest, SamplersAndConstantBuffersAreMadeWithoutErrors) {
  for (int stage = 0; stage < GPU_SAMPLER_STAGES; ++stage) {
    GpuSamplerDesc d = {};
    d.anisotropic = stage == 3;
    d.magLinear = d.minLinear = stage % 2 == 0;
    d.mipLinear = stage % 3 == 0;
    d.clampU = stage < 4;
    d.clampV = stage >= 4;
    d.maxAnisotropy = stage == 3 ? 16 : 0;  // GL takes no anisotropy below 1
    d.minLod = 0;
    d.maxLod = 16;
    EXPECT_EQ(gpu.CreateSampler(stage, &d), GPU_OK);
  }
  gpu.BindSamplers(GPU_SAMPLER_STAGES);
  gpu.ReleaseSampler(5);
  gpu.BindSamplers(GPU_SAMPLER_STAGES);
  GpuSamplerDesc d = {};
  EXPECT_EQ(gpu.CreateSampler(8, &d), GPU_E_INVALIDARG);

  const uint32_t sizes[GPU_CBUFFER_COUNT] = {192, 16, 528, 32};
  std::vector<uint8_t> bytes(528, 7);
  for (int b = 0; b < GPU_CBUFFER_COUNT; ++b) {
    EXPECT_EQ(gpu.UpdateConstantBuffer(b, bytes.data(), sizes[b]), GPU_OK);
    EXPECT_EQ(gpu.UpdateConstantBuffer(b, bytes.data(), sizes[b]), GPU_OK);  // written again in place
  }
  EXPECT_EQ(gpu.UpdateConstantBuffer(GPU_CBUFFER_COUNT, bytes.data(), 16), GPU_E_INVALIDARG);
  gpu.ReleaseStateObjects();
}

// A triangle drawn with a tiny program of the test's own: GL's face culling and clip
// origin decide where (and whether) it lands.
template <typename F>
F Proc(const char* name) {
  return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

class GLTriangle {
 public:
  GLTriangle() {
    static const char* const kVertex =
        "#version 330 core\nlayout(location = 0) in vec2 p;\nvoid main() { gl_Position = vec4(p, 0.5, 1.0); }\n";
    static const char* const kFragment =
        "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0, 1.0, 1.0, 1.0); }\n";
    program_ = Link(kVertex, kFragment);
    Proc<PFNGLGENVERTEXARRAYSPROC>("glGenVertexArrays")(1, &vao_);
    Proc<PFNGLBINDVERTEXARRAYPROC>("glBindVertexArray")(vao_);
    g_gl.GenBuffers(1, &vbo_);
    g_gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    Proc<PFNGLENABLEVERTEXATTRIBARRAYPROC>("glEnableVertexAttribArray")(0);
  }
  ~GLTriangle() {
    g_gl.DeleteBuffers(1, &vbo_);
    Proc<PFNGLDELETEVERTEXARRAYSPROC>("glDeleteVertexArrays")(1, &vao_);
    Proc<PFNGLDELETEPROGRAMPROC>("glDeleteProgram")(program_);
  }
  // Normalised device coordinates, y up.
  void Draw(const float xy[6]) {
    Proc<PFNGLUSEPROGRAMPROC>("glUseProgram")(program_);
    Proc<PFNGLBINDVERTEXARRAYPROC>("glBindVertexArray")(vao_);
    g_gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    g_gl.BufferData(GL_ARRAY_BUFFER, 6 * sizeof(float), xy, GL_STREAM_DRAW);
    Proc<PFNGLVERTEXATTRIBPOINTERPROC>("glVertexAttribPointer")(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    g_gl.DrawArrays(GL_TRIANGLES, 0, 3);
  }

 private:
  GLuint Compile(GLenum kind, const char* source) {
    const GLuint s = Proc<PFNGLCREATESHADERPROC>("glCreateShader")(kind);
    Proc<PFNGLSHADERSOURCEPROC>("glShaderSource")(s, 1, &source, nullptr);
    Proc<PFNGLCOMPILESHADERPROC>("glCompileShader")(s);
    return s;
  }
  GLuint Link(const char* vertex, const char* fragment) {
    const GLuint v = Compile(GL_VERTEX_SHADER, vertex), f = Compile(GL_FRAGMENT_SHADER, fragment);
    const GLuint p = Proc<PFNGLCREATEPROGRAMPROC>("glCreateProgram")();
    Proc<PFNGLATTACHSHADERPROC>("glAttachShader")(p, v);
    Proc<PFNGLATTACHSHADERPROC>("glAttachShader")(p, f);
    Proc<PFNGLLINKPROGRAMPROC>("glLinkProgram")(p);
    Proc<PFNGLDELETESHADERPROC>("glDeleteShader")(v);
    Proc<PFNGLDELETESHADERPROC>("glDeleteShader")(f);
    GLint linked = 0;
    Proc<PFNGLGETPROGRAMIVPROC>("glGetProgramiv")(p, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked);
    return p;
  }
  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
};

TEST_F(GLDeviceTest, TheTopOfTheViewIsRowZeroAndClockwiseOnScreenIsFront) {
  // Top-left, top-right, bottom-left: clockwise on a screen whose y runs down. It covers
  // the upper-left half of the view.
  const float clockwise[6] = {-1, 1, 1, 1, -1, -1};
  const float black[4] = {0, 0, 0, 1};
  const GpuDepthStencilDesc noDepth = {false, false, 8, false, 0xFF, 0xFF, 1, 1, 1, 8};
  ASSERT_EQ(gpu.SetDepthStencilState(&noDepth, 0), GPU_OK);
  const GpuBlendDesc opaque = {false, 2, 1, 2, 1, 0xF};
  ASSERT_EQ(gpu.SetBlendState(&opaque), GPU_OK);
  GLTriangle triangle;
  const struct {
    int cull;
    bool drawn;
  } cases[] = {{0, true}, {2, true}, {1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cull);
    const GpuRasterizerDesc r = {false, c.cull, true, false};
    ASSERT_EQ(gpu.SetRasterizerState(&r), GPU_OK);
    gpu.Clear(GPU_CLEAR_COLOUR, black, 1, 0);
    triangle.Draw(clockwise);
    const std::vector<uint8_t> rows = ReadMemoryRows();
    // Row 0 of the target is the top of the view: the triangle's corner is there.
    EXPECT_EQ(At(rows, 2, 2)[0], c.drawn ? 255 : 0);
    EXPECT_EQ(At(rows, W - 3, H - 3)[0], 0);
  }
}

TEST_F(GLDeviceTest, GLErrorsAreReportedThroughTheDebugOutput) {
  const int before = Host_GLErrorCount();
  g_gl.Enable(GLenum(0x1234));  // no such capability
  ASSERT_EQ(s_glErrors.size(), 1u);
  EXPECT_EQ(Host_GLErrorCount(), before + 1);
  s_glErrors.clear();
}

}  // namespace
