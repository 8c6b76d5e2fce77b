// Buffer values through the compiled-code entry points (Buffer_Write, Buffer_Read: the
// table lookup, the alignment step, the conversion and the copy) beside memcpy of the
// same bytes, and zlib compression of 1 MiB both ways. Goal: a u32 write or read under
// 5 ns, with no allocation per value.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer_Table.h"
#include "Platform/MemoryManager.h"

// One value through the entry point: what scripts/bench-kernels counts.
[[gnu::noinline]] int Kernel_WriteU32(int index, const RValue* value) { return Buffer_Write(index, BUFFER_U32, value); }
[[gnu::noinline]] int Kernel_ReadU32(int index, RValue* out) { return Buffer_Read(index, BUFFER_U32, out); }
[[gnu::noinline]] int Kernel_WriteF64(int index, const RValue* value) { return Buffer_Write(index, BUFFER_F64, value); }
[[gnu::noinline]] int Kernel_ReadF64(int index, RValue* out) { return Buffer_Read(index, BUFFER_F64, out); }

namespace {
constexpr int kValues = 1024;

template <int Type>
int WriteOne(int index, const RValue* value) {
  if constexpr (Type == BUFFER_U32) return Kernel_WriteU32(index, value);
  if constexpr (Type == BUFFER_F64) return Kernel_WriteF64(index, value);
  return Buffer_Write(index, Type, value);
}
template <int Type>
int ReadOne(int index, RValue* out) {
  if constexpr (Type == BUFFER_U32) return Kernel_ReadU32(index, out);
  if constexpr (Type == BUFFER_F64) return Kernel_ReadF64(index, out);
  return Buffer_Read(index, Type, out);
}

template <int Type>
void BM_Write(benchmark::State& state) {
  const int size = Buffer_SizeOf(Type) * kValues;
  const int index = Buffer_Create(size, BUFFER_FIXED, 1);
  IBuffer* b = Buffer_Get(index);
  RValue value;
  RValue_InitReal(&value, 1234567.0);
  for (auto _ : state) {
    b->Seek(BUFFER_SEEK_START, 0);
    for (int i = 0; i < kValues; ++i) WriteOne<Type>(index, &value);
    benchmark::DoNotOptimize(b->m_pData);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  Buffer_Free(index);
}

template <int Type>
void BM_Read(benchmark::State& state) {
  const int size = Buffer_SizeOf(Type) * kValues;
  const int index = Buffer_Create(size, BUFFER_FIXED, 1);
  IBuffer* b = Buffer_Get(index);
  RValue out;
  RValue_InitReal(&out, 0);
  for (auto _ : state) {
    b->Seek(BUFFER_SEEK_START, 0);
    for (int i = 0; i < kValues; ++i) ReadOne<Type>(index, &out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  Buffer_Free(index);
}

// The same bytes moved with memcpy: the floor the entry points stand against.
template <int Bytes>
void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> block((size_t)Bytes * kValues);
  uint8_t value[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i) std::memcpy(block.data() + (size_t)i * Bytes, value, Bytes);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_WriteString(benchmark::State& state) {
  const int index = Buffer_Create(12 * kValues, BUFFER_FIXED, 1);
  IBuffer* b = Buffer_Get(index);
  RValue text;
  RValue_InitString(&text, "kettleworks");
  for (auto _ : state) {
    b->Seek(BUFFER_SEEK_START, 0);
    for (int i = 0; i < kValues; ++i) Buffer_Write(index, BUFFER_STRING, &text);
    benchmark::DoNotOptimize(b->m_pData);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  RValue_Clear(&text);
  Buffer_Free(index);
}

void BM_ReadString(benchmark::State& state) {
  const int index = Buffer_Create(0, BUFFER_GROW, 1);
  IBuffer* b = Buffer_Get(index);
  for (int i = 0; i < kValues; ++i) b->WriteString("kettleworks");
  RValue out;
  RValue_InitReal(&out, 0);
  for (auto _ : state) {
    b->Seek(BUFFER_SEEK_START, 0);
    for (int i = 0; i < kValues; ++i) Buffer_Read(index, BUFFER_STRING, &out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  RValue_Clear(&out);
  Buffer_Free(index);
}

// 1 MiB of text-like bytes: compressible, not trivially.
IBuffer* MegabyteOfText() {
  Buffer_Standard* b = new Buffer_Standard(1 << 20, BUFFER_FIXED, 1);
  uint32_t x = 12345;
  static const char kWords[][8] = {"kettle ", "steam  ", "brass  ", "valve  ", "gauge  ", "rivet  "};
  for (int i = 0; i < (1 << 20); i += 7) {
    x = x * 1664525u + 1013904223u;
    std::memcpy(b->m_pData + i, kWords[(x >> 16) % 6], (size_t)std::min(7, (1 << 20) - i));
  }
  b->m_usedSize = 1 << 20;
  return b;
}

void BM_Compress1MiB(benchmark::State& state) {
  IBuffer* b = MegabyteOfText();
  for (auto _ : state) {
    int size = 0;
    void* packed = b->Compress(0, -1, &size);
    benchmark::DoNotOptimize(packed);
    MemFree(packed);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
  delete b;
}

void BM_Decompress1MiB(benchmark::State& state) {
  IBuffer* text = MegabyteOfText();
  int size = 0;
  void* packed = text->Compress(0, -1, &size);
  Buffer_Standard stream(packed, size, BUFFER_GROW, 1, true);
  stream.m_usedSize = size;
  for (auto _ : state) {
    int out = 0;
    void* inflated = stream.Decompress(&out);
    benchmark::DoNotOptimize(inflated);
    MemFree(inflated);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
  delete text;
}
}  // namespace

BENCHMARK(BM_Write<BUFFER_U8>)->Name("write/u8");
BENCHMARK(BM_Write<BUFFER_U32>)->Name("write/u32");
BENCHMARK(BM_Write<BUFFER_F64>)->Name("write/f64");
BENCHMARK(BM_WriteString)->Name("write/string");
BENCHMARK(BM_Read<BUFFER_U8>)->Name("read/u8");
BENCHMARK(BM_Read<BUFFER_U32>)->Name("read/u32");
BENCHMARK(BM_Read<BUFFER_F64>)->Name("read/f64");
BENCHMARK(BM_ReadString)->Name("read/string");
BENCHMARK(BM_Memcpy<1>)->Name("memcpy/1");
BENCHMARK(BM_Memcpy<4>)->Name("memcpy/4");
BENCHMARK(BM_Memcpy<8>)->Name("memcpy/8");
BENCHMARK(BM_Compress1MiB)->Name("compress/1MiB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decompress1MiB)->Name("decompress/1MiB")->Unit(benchmark::kMillisecond);
