#pragma once
// A GPU device table that rasterises nothing and counts draws, for the benchmarks of
// the vertex batch and of drawing: every object is made, mapped buffers are a static
// block, and each draw adds one to s_draws.
#include <cstdint>
#include <cstdio>

#include "Files/Graphics_API/GpuDevice.h"

namespace nullgpu {
int64_t s_draws = 0;
uint32_t s_next = 1;
alignas(16) uint8_t s_mapped[4 << 20];

int32_t Ok() { return GPU_OK; }
int32_t CreateDevice(GpuDeviceInfo* info) {
  if (info) {
    *info = GpuDeviceInfo{};
    info->maxTextureSize = 16384;
  }
  return GPU_OK;
}
void Void() {}
int32_t RemovedReason() { return GPU_E_FAIL; }
int32_t Levels(int, int, uint32_t* levels) {
  *levels = 1;
  return GPU_OK;
}
int32_t SwapChain(int, int) { return GPU_OK; }
int32_t Present(int) { return GPU_OK; }
bool Wait() { return false; }
void Viewport(float, float, float, float, float, float) {}
void Scissor(int, int, int, int) {}
void Clear(uint32_t, const float*, float, uint8_t) {}
int32_t Blend(const GpuBlendDesc*) { return GPU_OK; }
int32_t DepthStencil(const GpuDepthStencilDesc*, uint32_t) { return GPU_OK; }
int32_t Rasterizer(const GpuRasterizerDesc*) { return GPU_OK; }
int32_t Sampler(int, const GpuSamplerDesc*) { return GPU_OK; }
void Stage(int) {}
int32_t CBuffer(int, const void*, uint32_t) { return GPU_OK; }
int32_t Handle(uint32_t* h) {
  *h = s_next++;
  return GPU_OK;
}
int32_t CreateTexture(int, int, int, int, uint32_t* h) { return Handle(h); }
void Release(uint32_t) {}
int32_t Upload(uint32_t, int, int, int, int, int, int, const void*, int) { return GPU_OK; }
int32_t Read(uint32_t, int, int, int, int, int, void*) { return GPU_OK; }
void BindTexture(int, uint32_t) {}
int32_t Renderbuffer(int, int, int, int, uint32_t* h) { return Handle(h); }
void Resolve(uint32_t, uint32_t, int, int) {}
void Targets(const GpuTarget*, GpuTarget) {}
int32_t VertexBuffer(uint32_t, bool, uint32_t* h) { return Handle(h); }
void* Map(uint32_t, uint32_t offset, uint32_t size, bool) {
  return offset + size <= sizeof s_mapped ? s_mapped + offset : s_mapped;
}
void Update(uint32_t, uint32_t, const void*, uint32_t) {}
int32_t Program(const GpuProgramDesc*, uint32_t* h, char* log, int) {
  if (log) log[0] = '\0';
  return Handle(h);
}
int Inputs(uint32_t, GpuProgramInput* in, int max) {
  const char* names[3] = {"POSITION", "COLOR", "TEXCOORD"};
  for (int i = 0; i < 3 && i < max; ++i) {
    std::snprintf(in[i].name, sizeof in[i].name, "%s", names[i]);
    in[i].location = i;
  }
  return 3;
}
int32_t Layout(const GpuVertexElement*, int, uint32_t, uint32_t* h) { return Handle(h); }
void Draw(uint32_t, uint32_t, uint32_t, int, uint32_t, uint32_t) { ++s_draws; }
int32_t UniformBuffer(uint32_t, uint32_t* h) { return Handle(h); }
void UpdateUniform(uint32_t, const void*, uint32_t) {}
void BindUniform(int, uint32_t) {}

constexpr HostGpuDevice kNull = {
    "null",         CreateDevice,  Void,         RemovedReason, Levels,       SwapChain,   Void,
    Present,        Wait,          Void,         Void,          Void,         Viewport,    Scissor,
    Clear,          Blend,         DepthStencil, Rasterizer,    Sampler,      Stage,       Stage,
    CBuffer,        Void,          CreateTexture, Release,      Upload,       Read,        BindTexture,
    Renderbuffer,   Release,       Resolve,      Targets,       VertexBuffer, Release,     Map,
    Release,        Update,        Program,      Release,       Inputs,       Layout,      Release,
    Draw,           UniformBuffer, Release,      UpdateUniform, BindUniform,
};

}  // namespace nullgpu
