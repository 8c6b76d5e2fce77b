#pragma once
// Shared between the host's own files only: the GL entry points of the device, loaded
// from the window's context when the device is made. One list; a file that needs
// another entry point adds it here.
#include <GL/glcorearb.h>

// (type of the entry point, member name, GL name). Required ones fail the device
// when missing; optional ones are null on drivers without them.
#define HOST_GL_REQUIRED(X)                                                  \
  X(PFNGLGETERRORPROC, GetError, "glGetError")                               \
  X(PFNGLGETINTEGERVPROC, GetIntegerv, "glGetIntegerv")                      \
  X(PFNGLGETFLOATVPROC, GetFloatv, "glGetFloatv")                            \
  X(PFNGLGETSTRINGPROC, GetString, "glGetString")                            \
  X(PFNGLGETSTRINGIPROC, GetStringi, "glGetStringi")                         \
  X(PFNGLGETBOOLEANVPROC, GetBooleanv, "glGetBooleanv")                      \
  X(PFNGLISENABLEDPROC, IsEnabled, "glIsEnabled")                            \
  X(PFNGLDRAWARRAYSPROC, DrawArrays, "glDrawArrays")                         \
  X(PFNGLENABLEPROC, Enable, "glEnable")                                     \
  X(PFNGLDISABLEPROC, Disable, "glDisable")                                  \
  X(PFNGLFLUSHPROC, Flush, "glFlush")                                        \
  X(PFNGLVIEWPORTPROC, Viewport, "glViewport")                               \
  X(PFNGLDEPTHRANGEPROC, DepthRange, "glDepthRange")                         \
  X(PFNGLSCISSORPROC, Scissor, "glScissor")                                  \
  X(PFNGLCLEARCOLORPROC, ClearColor, "glClearColor")                         \
  X(PFNGLCLEARDEPTHPROC, ClearDepth, "glClearDepth")                         \
  X(PFNGLCLEARSTENCILPROC, ClearStencil, "glClearStencil")                   \
  X(PFNGLCLEARPROC, Clear, "glClear")                                        \
  X(PFNGLCOLORMASKPROC, ColorMask, "glColorMask")                            \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, "glBlendFuncSeparate")    \
  X(PFNGLBLENDEQUATIONPROC, BlendEquation, "glBlendEquation")                \
  X(PFNGLBLENDCOLORPROC, BlendColor, "glBlendColor")                         \
  X(PFNGLDEPTHFUNCPROC, DepthFunc, "glDepthFunc")                            \
  X(PFNGLDEPTHMASKPROC, DepthMask, "glDepthMask")                            \
  X(PFNGLSTENCILFUNCPROC, StencilFunc, "glStencilFunc")                      \
  X(PFNGLSTENCILOPPROC, StencilOp, "glStencilOp")                            \
  X(PFNGLSTENCILMASKPROC, StencilMask, "glStencilMask")                      \
  X(PFNGLPOLYGONMODEPROC, PolygonMode, "glPolygonMode")                      \
  X(PFNGLCULLFACEPROC, CullFace, "glCullFace")                               \
  X(PFNGLFRONTFACEPROC, FrontFace, "glFrontFace")                            \
  X(PFNGLGENSAMPLERSPROC, GenSamplers, "glGenSamplers")                      \
  X(PFNGLDELETESAMPLERSPROC, DeleteSamplers, "glDeleteSamplers")             \
  X(PFNGLBINDSAMPLERPROC, BindSampler, "glBindSampler")                      \
  X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri, "glSamplerParameteri")    \
  X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf, "glSamplerParameterf")    \
  X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv, "glSamplerParameterfv") \
  X(PFNGLGENBUFFERSPROC, GenBuffers, "glGenBuffers")                         \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, "glDeleteBuffers")                \
  X(PFNGLBINDBUFFERPROC, BindBuffer, "glBindBuffer")                         \
  X(PFNGLBUFFERDATAPROC, BufferData, "glBufferData")                         \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData, "glBufferSubData")                \
  X(PFNGLBINDBUFFERBASEPROC, BindBufferBase, "glBindBufferBase")             \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, "glBindFramebuffer")              \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, "glGenFramebuffers")              \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, "glDeleteFramebuffers")     \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, "glFramebufferTexture2D") \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, "glFramebufferRenderbuffer") \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, "glCheckFramebufferStatus") \
  X(PFNGLDRAWBUFFERSPROC, DrawBuffers, "glDrawBuffers")                          \
  X(PFNGLREADBUFFERPROC, ReadBuffer, "glReadBuffer")                             \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, "glBlitFramebuffer")              \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, "glGenRenderbuffers")           \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, "glDeleteRenderbuffers")  \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, "glBindRenderbuffer")           \
  X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample, "glRenderbufferStorageMultisample") \
  X(PFNGLGENTEXTURESPROC, GenTextures, "glGenTextures")                          \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures, "glDeleteTextures")                 \
  X(PFNGLBINDTEXTUREPROC, BindTexture, "glBindTexture")                          \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture, "glActiveTexture")                    \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D, "glTexImage2D")                             \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D, "glTexSubImage2D")                    \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri, "glTexParameteri")                    \
  X(PFNGLPIXELSTOREIPROC, PixelStorei, "glPixelStorei")                          \
  X(PFNGLREADPIXELSPROC, ReadPixels, "glReadPixels")                             \
  X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange, "glMapBufferRange")                 \
  X(PFNGLUNMAPBUFFERPROC, UnmapBuffer, "glUnmapBuffer")                          \
  X(PFNGLCREATESHADERPROC, CreateShader, "glCreateShader")                       \
  X(PFNGLSHADERSOURCEPROC, ShaderSource, "glShaderSource")                       \
  X(PFNGLCOMPILESHADERPROC, CompileShader, "glCompileShader")                    \
  X(PFNGLGETSHADERIVPROC, GetShaderiv, "glGetShaderiv")                          \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, "glGetShaderInfoLog")           \
  X(PFNGLDELETESHADERPROC, DeleteShader, "glDeleteShader")                       \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram, "glCreateProgram")                    \
  X(PFNGLATTACHSHADERPROC, AttachShader, "glAttachShader")                       \
  X(PFNGLDETACHSHADERPROC, DetachShader, "glDetachShader")                       \
  X(PFNGLLINKPROGRAMPROC, LinkProgram, "glLinkProgram")                          \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv, "glGetProgramiv")                       \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, "glGetProgramInfoLog")        \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram, "glDeleteProgram")                    \
  X(PFNGLUSEPROGRAMPROC, UseProgram, "glUseProgram")                             \
  X(PFNGLGETUNIFORMBLOCKINDEXPROC, GetUniformBlockIndex, "glGetUniformBlockIndex") \
  X(PFNGLUNIFORMBLOCKBINDINGPROC, UniformBlockBinding, "glUniformBlockBinding")  \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, "glGetUniformLocation")     \
  X(PFNGLUNIFORM1IPROC, Uniform1i, "glUniform1i")                                \
  X(PFNGLGETACTIVEATTRIBPROC, GetActiveAttrib, "glGetActiveAttrib")              \
  X(PFNGLGETATTRIBLOCATIONPROC, GetAttribLocation, "glGetAttribLocation")        \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, "glGenVertexArrays")              \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, "glDeleteVertexArrays")     \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, "glBindVertexArray")              \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, "glEnableVertexAttribArray") \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, "glVertexAttribPointer")  \
  X(PFNGLVERTEXATTRIBIPOINTERPROC, VertexAttribIPointer, "glVertexAttribIPointer")

#define HOST_GL_OPTIONAL(X)                                                   \
  X(PFNGLCLIPCONTROLPROC, ClipControl, "glClipControl")                       \
  X(PFNGLDEBUGMESSAGECALLBACKPROC, DebugMessageCallback, "glDebugMessageCallback") \
  X(PFNGLDEBUGMESSAGECONTROLPROC, DebugMessageControl, "glDebugMessageControl")

struct HostGLFunctions {
#define HOST_GL_MEMBER(type, member, name) type member = nullptr;
  HOST_GL_REQUIRED(HOST_GL_MEMBER)
  HOST_GL_OPTIONAL(HOST_GL_MEMBER)
#undef HOST_GL_MEMBER
};

// Loaded by the GL device while it exists; every member null otherwise.
extern HostGLFunctions g_gl;

// The runner's numbers for blend factors, comparisons and stencil operations, as GL
// enums: the one mapping table of each. Numbers outside the tables give zero, always
// and keep.
GLenum Host_GLBlendFactor(int factor);
GLenum Host_GLComparison(int comparison);
GLenum Host_GLStencilOp(int op);
// The winding GL calls front for triangles that run clockwise on screen, as the
// runner's rasterizer state has them.
GLenum Host_GLClockwiseFrontFace();

// The window's context is about to go: the device forgets its objects without a GL
// call (they go with the context).
void HostGL_ForgetContext();
