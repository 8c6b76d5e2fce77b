// The file group's text formats: parsing and writing a 4 KiB INI document, and
// json_decode and json_encode of a 1 MiB document beside json-c's own parse of the same
// text (the goal: json_decode within twice the bare parse).
#include <benchmark/benchmark.h>

#include <json-c/json.h>

#include <string>

#include "Files/Base/IniFile.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Function_Json.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

namespace {
std::string IniText() {
  std::string t;
  for (int s = 0; t.size() < 4096; ++s) {
    t += "[section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 8; ++k) t += "key" + std::to_string(k) + "=\"" + std::to_string(s * 1000 + k) + ".500000\"\r\n";
  }
  return t.substr(0, 4096);
}

// Records of a save-like shape: numbers, texts, a nested object and a list each.
std::string JsonText() {
  std::string t = "{";
  for (int i = 0; t.size() < (1 << 20); ++i) {
    if (i) t += ",";
    t += "\"item" + std::to_string(i) + "\":{\"name\":\"sword of the " + std::to_string(i) +
         "th dawn\",\"level\":" + std::to_string(i % 50) + ",\"power\":" + std::to_string(i * 0.25) +
         ",\"tags\":[\"a\",\"b\",\"c\"],\"stats\":{\"hp\":10,\"mp\":2.5,\"owned\":true}}";
  }
  return t + "}";
}

const std::string& Json() {
  static const std::string text = JsonText();
  return text;
}

int Index(const char* name) {
  static bool registered = false;
  if (!registered) {
    Json_RegisterFunctions();
    registered = true;
  }
  int index = -1;
  Function_ResolveName(name, &index);
  return index;
}

void BM_IniParse(benchmark::State& state) {
  const std::string text = IniText();
  for (auto _ : state) {
    IniFile ini(nullptr, text.data(), (int)text.size());
    benchmark::DoNotOptimize(ini.Sections());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_IniParse);

void BM_IniWrite(benchmark::State& state) {
  const std::string text = IniText();
  IniFile ini(nullptr, text.data(), (int)text.size());
  for (auto _ : state) {
    int length = 0;
    char* out = ini.ToText(&length);
    benchmark::DoNotOptimize(out);
    MemFree(out);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_IniWrite);

void BM_JsonCParse(benchmark::State& state) {
  const std::string& text = Json();
  for (auto _ : state) {
    json_tokener* tok = json_tokener_new_ex(128);
    json_object* obj = json_tokener_parse_ex(tok, text.c_str(), -1);
    benchmark::DoNotOptimize(obj);
    json_object_put(obj);
    json_tokener_free(tok);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_JsonCParse)->Unit(benchmark::kMillisecond);

void BM_JsonDecode(benchmark::State& state) {
  const int index = Index("json_decode");
  RValue arg;
  RValue_InitString(&arg, Json().c_str());
  RValue* args[1] = {&arg};
  for (auto _ : state) {
    RValue result;
    RValue_InitUndefined(&result);
    Builtin_CallByIndex(nullptr, nullptr, &result, 1, index, args);
    state.PauseTiming();
    DsMap_Destroy((int)result.val);
    state.ResumeTiming();
  }
  RValue_FreeIfCounted(&arg);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)Json().size());
}
BENCHMARK(BM_JsonDecode)->Unit(benchmark::kMillisecond);

void BM_JsonEncode(benchmark::State& state) {
  const int map = Json_DecodeToMap(Json().c_str(), -1);
  const int index = Index("json_encode");
  RValue arg;
  RValue_InitReal(&arg, map);
  RValue* args[1] = {&arg};
  for (auto _ : state) {
    RValue result;
    RValue_InitUndefined(&result);
    Builtin_CallByIndex(nullptr, nullptr, &result, 1, index, args);
    benchmark::DoNotOptimize(result.pRefString);
    RValue_FreeIfCounted(&result);
  }
  DsMap_Destroy(map);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)Json().size());
}
BENCHMARK(BM_JsonEncode)->Unit(benchmark::kMillisecond);
}  // namespace
