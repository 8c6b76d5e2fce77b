// shader_set_uniform_f per call, on a device that rasterises nothing: the applied shader
// has one vec4 uniform in a 16-byte constant buffer; each call flushes the (empty) batch
// and writes the CPU copy of the buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Graphics_API/DeviceShader.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/GpuDevice.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Shader/Shader.h"

#include "NullGpu.h"

namespace {
using nullgpu::kNull;

std::vector<uint8_t> Blob(const std::string& program) {
  std::vector<uint8_t> b(52, 0);
  auto word = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  auto append = [&](const void* p, size_t n) {
    const size_t at = b.size();
    b.resize(at + n);
    std::memcpy(&b[at], p, n);
    return uint32_t(at);
  };
  const uint32_t bufName = append("Globals", 8);
  const uint32_t tint = append("tint", 5);
  const uint32_t buffers[5] = {bufName, 0, 0, 0, 16};
  const uint32_t oBuffers = append(buffers, sizeof buffers);
  const uint32_t u[8] = {tint, 0, 0, 16, 3, 4, 1, 0};
  const uint32_t oUniforms = append(u, sizeof u);
  const uint32_t oProgram = append(program.data(), program.size());
  word(4, 1);
  word(8, 1);
  word(24, uint32_t(program.size()));
  word(28, oBuffers);
  word(32, oUniforms);
  word(48, oProgram);
  return b;
}

struct World {
  World() : vs(Blob("void main() {}\n")), ps(Blob("uniform vec4 tint;\nvoid main() {}\n")) {
    Graphics_ResetAll();
    Gpu_SetDevice(&kNull);
    GR_DisplayM_Init(640, 480, 0);
    Shader_RegisterFunctions();
    record.name = "sh_bench";
    record.vertexBlob = vs.data();
    record.vertexBlobSize = int(vs.size());
    record.pixelBlob = ps.data();
    record.pixelBlobSize = int(ps.size());
    Shader_Compile(&record);
    Shader_SetCurrent(&record);
    handle = Shader_GetUniform(&record, "tint");
    fn = g_Functions.entries[Function_FindBuiltin("shader_set_uniform_f")].fn;
  }
  std::vector<uint8_t> vs, ps;
  Shader record;
  int handle = -1;
  TRoutine fn = nullptr;
};

void BM_ShaderSetUniformF(benchmark::State& state) {
  static World w;
  RValue args[5];
  RValue_InitReal(&args[0], w.handle);
  for (int i = 1; i < 5; ++i) RValue_InitReal(&args[i], 0.25 * i);
  RValue result;
  RValue_InitUndefined(&result);
  for (auto _ : state) {
    args[1].val += 1e-9;
    w.fn(result, nullptr, nullptr, 5, args);
  }
  state.counters["handle"] = w.handle;
}
BENCHMARK(BM_ShaderSetUniformF);
}  // namespace
