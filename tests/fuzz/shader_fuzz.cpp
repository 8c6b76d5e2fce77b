// Feeds arbitrary bytes to the shader and effect readers: the input as a game data image
// whose "SHDR" chunk, and then whose "FEDS" chunk, is the whole image after its first 8
// bytes (so entry, name, JSON and blob offsets land anywhere in it), then every loaded
// shader's name, sources and attribute names and every effect's parameters are read;
// and the input on its own as a device blob (reflection tables and the program text).
// There is no device: blobs are read, programs never made.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Graphics/Effects.h"
#include "Files/Graphics_API/DeviceShader.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameFileReader.h"
#include "Files/Shader/Shader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Console_SetStandardOutput(false);
  GC_CreateGlobals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > (1u << 20)) return 0;
  // An exact-size copy: a read past the end is the sanitizer's to see.
  std::vector<uint8_t> image(data, data + size);
  GameFileReader file(image.data(), uint32_t(size));
  const GameFileChunk chunk{GameFile_Tag("SHDR"), 8, uint32_t(size - 8), &file};
  try {
    SHDR_Load(chunk);
  } catch (const QXKTSException&) {
  }
  volatile size_t sink = 0;
  for (int i = 0; i < Shader_Count(); ++i) {
    const Shader* s = Shader_Get(i);
    sink = sink + std::strlen(Shader_GetName(i));
    for (const char* source : s->otherSources) sink = sink + (source ? std::strlen(source) : 0);
    for (int k = 0; k < s->attributeCount; ++k) sink = sink + (s->attributeNames[k] ? std::strlen(s->attributeNames[k]) : 0);
    if (s->errorText) sink = sink + std::strlen(s->errorText);
  }
  Shader_FreeAll();

  const GameFileChunk effects{GameFile_Tag("FEDS"), 8, uint32_t(size - 8), &file};
  try {
    FEDS_Load(effects);
  } catch (const QXKTSException&) {
  }
  if (EffectInfo* info = Effects_FindInfo("_filter_fuzz")) {
    for (int i = 0; i < info->parameterCount; ++i) {
      const EffectValues& d = info->parameters[i].defaults;
      for (int k = 0; k < d.count; ++k) sink = sink + (d.texts ? std::strlen(d.texts[k]) : size_t(d.numbers[k] != 0));
    }
  }
  Effects_ResetState();

  ShaderBlobInfo info;
  if (ShaderBlob_Parse(image.data(), int(size), &info)) {
    for (int i = 0; i < info.uniformCount; ++i) sink = sink + (info.uniforms[i].name ? std::strlen(info.uniforms[i].name) : 0);
    sink = sink + std::strlen(info.program);
    ShaderBlob_Free(&info);
  }
  return 0;
}
