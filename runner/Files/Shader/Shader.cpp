#include "Files/Shader/Shader.h"

#include <cstring>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Graphics/MatrixBuiltins.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/DeviceShader.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Run/GameFile.h"
#include "Platform/MemoryManager.h"

namespace {
struct ShaderTable {
  Shader** items = nullptr;
  int count = 0;
};
ShaderTable s_table;

struct ShaderSelection {
  Shader* requested = nullptr;
  Shader* applied = nullptr;
  bool pending = false;
};
ShaderSelection s_selection;

void FreeRecord(Shader* s) {
  if (!s) return;
  MemFree(s->errorText);
  delete[] s->attributeNames;
  delete s;
}

void Append(Shader* s) {
  s_table.items = (Shader**)MemRealloc_CodeMain(s_table.items, sizeof(Shader*) * size_t(s_table.count + 1));
  s->index = s_table.count;
  s_table.items[s_table.count++] = s;
}

// Where a blob of the file lies: the whole rest of the file (the blob reader checks
// every offset inside it), or, for a lone blob, its text up to the NUL.
const uint8_t* BlobAt(const GameFileReader& file, uint32_t offset, bool text, int* size) {
  *size = 0;
  if (offset == 0 || offset >= file.Size()) return nullptr;
  const uint8_t* p = file.Base() + offset;
  const uint32_t rest = file.Size() - offset;
  if (text) {
    const void* end = std::memchr(p, 0, rest);
    *size = end ? int((const uint8_t*)end - p) : int(rest > 0x7FFFFFFF ? 0x7FFFFFFF : rest);
  } else {
    *size = int(rest > 0x7FFFFFFF ? 0x7FFFFFFF : rest);
  }
  return p;
}

void CompileRecord(Shader* s) {
  if (Shader_Compile(s)) return;
  if (!s->errorText) {
    g_pDebugConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                            s->name ? s->name : "");
    s->errorText = MemoryManager_StrDup("Invalid shader");
  }
}

// --- built-in uniforms -----------------------------------------------------------------------

void FillBuiltInUniforms(Shader* s) {
  if (s->uMatrices >= 0) Shader_SetUniformMatrices(s->uMatrices, 5, &g_Matrices.m[0][0]);
  const ScriptLightTable& L = g_MatrixBuiltins.lights;
  if (s->uAmbientColour >= 0) {
    float ambient[8] = {};
    for (int c = 0; c < 4; ++c) ambient[c] = float((L.ambient >> (8 * c)) & 0xFF) / 255.0f;
    Shader_SetUniformFArray(s->uAmbientColour, 4, ambient);
  }
  if (s->uLightsDirection >= 0) Shader_SetUniformFArray(s->uLightsDirection, 32, &L.direction[0][0]);
  if (s->uLightsColour >= 0) {
    float colour[8][4];
    for (int i = 0; i < 8; ++i)
      for (int c = 0; c < 4; ++c) colour[i][c] = L.colour[i][c] * (L.enabled[i] != 0 ? 1.0f : 0.0f);
    Shader_SetUniformFArray(s->uLightsColour, 32, &colour[0][0]);
  }
  if (s->uLightsPosRange >= 0) Shader_SetUniformFArray(s->uLightsPosRange, 32, &L.posRange[0][0]);
  if (s->uLightingEnabled >= 0) {
    const int32_t on[4] = {L.lightingOn ? 1 : 0, 0, 0, 0};
    Shader_SetUniformIArray(s->uLightingEnabled, 1, on);
  }
}

// Uniform built-ins set what the shader drawing next will read.
void BeforeUniform() {
  GR_Vertex_Flush();
  if (s_selection.pending) Shader_Apply();
}

bool ValidIndex(int index) { return index >= 0 && index < s_table.count && s_table.items[index]; }

// The elements of an array argument, or null after "Illegal argument type" / "Illegal
// array count" (fewer than minimum elements).
const RefDynamicArrayOfRValue* ArrayArg(const RValue* args, int i, int minimum) {
  const RValue& v = args[i];
  if ((v.kind & KIND_MASK) != VALUE_ARRAY || !v.pArray) {
    ReportRuntimeError("Illegal argument type");
    return nullptr;
  }
  if (v.pArray->m_length < minimum) {
    ReportRuntimeError("Illegal array count");
    return nullptr;
  }
  return v.pArray;
}

#define SH_ARGS RValue &result, QXObjectBase *, QXObjectBase *, int argc, RValue *args

void F_ShaderSet(SH_ARGS) {
  (void)result, (void)argc;
  Shader_Set(QXGetArgInt32(args, 0));
}

void F_ShaderGetName(SH_ARGS) {
  (void)argc;
  const int index = QXGetArgInt32(args, 0);
  if (!ValidIndex(index)) {
    ReportRuntimeError("Illegal shader index %d", index);
    return;
  }
  RValue_SetStringCopy(&result, Shader_GetName(index));
}

void F_ShaderReset(SH_ARGS) {
  (void)result, (void)argc, (void)args;
  Shader_Reset();
}

void F_ShaderCurrent(SH_ARGS) {
  (void)argc, (void)args;
  RValue_SetReal(&result, s_selection.requested ? s_selection.requested->index : -1);
}

void F_ShaderGetUniform(SH_ARGS) {
  (void)argc;
  RValue_SetReal(&result, -1);
  const int index = QXGetArgInt32(args, 0);
  if (!ValidIndex(index)) {
    ReportRuntimeError("Illegal shader handle");
    return;
  }
  RValue_SetReal(&result, Shader_GetUniform(s_table.items[index], QXGetArgString(args, 1)));
}

void F_ShaderGetSamplerIndex(SH_ARGS) {
  (void)argc;
  RValue_SetReal(&result, -1);
  const int index = QXGetArgInt32(args, 0);
  if (!ValidIndex(index)) {
    ReportRuntimeError("Illegal shader handle");
    return;
  }
  RValue_SetReal(&result, Shader_GetSamplerIndex(s_table.items[index], QXGetArgString(args, 1)));
}

void UniformValues(int argc, RValue* args, bool floats) {
  BeforeUniform();
  if (argc < 1) return;
  const int handle = QXGetArgInt32(args, 0);
  double values[4] = {};
  int n = argc - 1;
  if (n > 4) n = 4;
  for (int i = 0; i < n; ++i) values[i] = QXGetArgReal(args, 1 + i);
  if (n <= 0) return;
  if (floats) {
    Shader_SetUniformFloats(handle, n, values);
  } else {
    Shader_SetUniformInts(handle, n, values);
  }
}

void F_ShaderSetUniformI(SH_ARGS) {
  (void)result;
  UniformValues(argc, args, false);
}
void F_ShaderSetUniformF(SH_ARGS) {
  (void)result;
  UniformValues(argc, args, true);
}

void F_ShaderSetUniformIArray(SH_ARGS) {
  (void)result, (void)argc;
  BeforeUniform();
  const RefDynamicArrayOfRValue* a = ArrayArg(args, 1, 1);
  if (!a) return;
  int32_t* values = new int32_t[size_t(a->m_length) + 4]();
  for (int i = 0; i < a->m_length; ++i) values[i] = QXGetArgInt32(a->m_pElements, i);
  Shader_SetUniformIArray(QXGetArgInt32(args, 0), a->m_length, values);
  delete[] values;
}

void F_ShaderSetUniformFArray(SH_ARGS) {
  (void)result, (void)argc;
  BeforeUniform();
  const RefDynamicArrayOfRValue* a = ArrayArg(args, 1, 1);
  if (!a) return;
  float* values = new float[size_t(a->m_length) + 4]();
  for (int i = 0; i < a->m_length; ++i) values[i] = QXGetArgFloat(a->m_pElements, i);
  Shader_SetUniformFArray(QXGetArgInt32(args, 0), a->m_length, values);
  delete[] values;
}

void F_ShaderSetUniformFBuffer(SH_ARGS) {
  (void)result, (void)argc;
  BeforeUniform();
  const int index = QXGetArgInt32(args, 1);
  IBuffer* b = Buffer_Get(index);
  if (!b) {
    ReportRuntimeError("Illegal Buffer Index %d", index);
    return;
  }
  const int offset = QXGetArgInt32(args, 2);
  if (offset < 0) {
    ReportRuntimeError("Illegal Buffer Offset %d", offset);
    return;
  }
  const int count = QXGetArgInt32(args, 3);
  if (count <= 0 || int64_t(offset) + 4 * int64_t(count) > int64_t(b->m_size) || !b->m_pData) {
    ReportRuntimeError("Illegal Buffer Count %d. Trying to read outside of the buffer.", count);
    return;
  }
  float* values = new float[size_t(count) + 4]();
  std::memcpy(values, b->m_pData + offset, size_t(count) * 4);
  Shader_SetUniformFArray(QXGetArgInt32(args, 0), count, values);
  delete[] values;
}

void F_ShaderSetUniformMatrix(SH_ARGS) {
  (void)result, (void)argc;
  BeforeUniform();
  Shader_SetUniformMatrices(QXGetArgInt32(args, 0), 1, g_Matrices.m[MATRIX_WORLD]);
}

void F_ShaderSetUniformMatrixArray(SH_ARGS) {
  (void)result, (void)argc;
  BeforeUniform();
  const RefDynamicArrayOfRValue* a = ArrayArg(args, 1, 16);
  if (!a) return;
  const int matrices = a->m_length / 16;
  float* values = new float[size_t(matrices) * 16];
  for (int i = 0; i < matrices * 16; ++i) values[i] = QXGetArgFloat(a->m_pElements, i);
  Shader_SetUniformMatrices(QXGetArgInt32(args, 0), matrices, values);
  delete[] values;
}

void F_ShaderIsCompiled(SH_ARGS) {
  (void)argc;
  RValue_SetBool(&result, false);
  const int index = QXGetArgInt32(args, 0);
  if (!ValidIndex(index)) {
    ReportRuntimeError("Illegal shader handle");
    return;
  }
  RValue_SetBool(&result, s_table.items[index]->errorText == nullptr);
}

void F_ShadersAreSupported(SH_ARGS) {
  (void)argc, (void)args;
  RValue_SetBool(&result, true);
}

#undef SH_ARGS

struct Entry {
  const char* name;
  TRoutine fn;
  int argc;
};
const Entry kShaders[] = {
    {"shader_set", F_ShaderSet, 1},
    {"shader_get_name", F_ShaderGetName, 1},
    {"shader_reset", F_ShaderReset, 1},
    {"shader_current", F_ShaderCurrent, 0},
    {"shader_get_uniform", F_ShaderGetUniform, 2},
    {"shader_get_sampler_index", F_ShaderGetSamplerIndex, 2},
    {"shader_set_uniform_i", F_ShaderSetUniformI, -1},
    {"shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2},
    {"shader_set_uniform_f", F_ShaderSetUniformF, -1},
    {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2},
    {"shader_set_uniform_f_buffer", F_ShaderSetUniformFBuffer, 4},
    {"shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1},
    {"shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2},
    {"shader_is_compiled", F_ShaderIsCompiled, 1},
    {"shaders_are_supported", F_ShadersAreSupported, 0},
};
}  // namespace

bool SHDR_Load(const GameFileChunk& chunk) {
  Shader_FreeAll();
  GameFileCursor c = chunk.Cursor();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the shader list does not fit its chunk");
  const GameFileReader& file = *chunk.file;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = c.U32();
    if (at == 0) continue;
    GameFileCursor e(file, at, file.Size());
    Shader* s = new Shader();
    s->name = e.Text();
    const uint32_t type = e.U32();
    s->type = int(type & 0x7FFFFFFFu);
    for (const char*& source : s->otherSources) source = e.Text();
    const uint32_t vertexAt = e.U32(), pixelAt = e.U32();
    const uint32_t attributes = e.Count(4);
    if (!e.Ok()) {
      delete s;
      return GameFile_Damaged("shader %u does not fit the file", i);
    }
    s->attributeCount = int(attributes);
    s->attributeNames = new const char*[attributes ? attributes : 1]();
    for (uint32_t k = 0; k < attributes; ++k) s->attributeNames[k] = e.Text();
    if (type & 0x80000000u) {
      const uint32_t version = e.U32();
      if (version >= 1) e.Skip(8 * 4);
      if (version >= 2) e.Skip(4 * 4);
    }
    if (!e.Ok()) {
      FreeRecord(s);
      return GameFile_Damaged("shader %u does not fit the file", i);
    }
    const bool lone = (vertexAt == 0) != (pixelAt == 0);
    s->vertexBlob = BlobAt(file, vertexAt, lone, &s->vertexBlobSize);
    s->pixelBlob = BlobAt(file, pixelAt, lone, &s->pixelBlobSize);
    Append(s);
    CompileRecord(s);
  }
  return true;
}

void Shader_FreeAll() {
  s_selection = ShaderSelection{};
  for (int i = 0; i < s_table.count; ++i) FreeRecord(s_table.items[i]);
  MemFree(s_table.items);
  s_table = ShaderTable{};
}

int Shader_Count() { return s_table.count; }
bool Shader_Exists(int index) { return ValidIndex(index); }
Shader* Shader_Get(int index) { return ValidIndex(index) ? s_table.items[index] : nullptr; }

int Shader_FindIndex(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < s_table.count; ++i) {
    const Shader* s = s_table.items[i];
    if (s && s->name && std::strcmp(s->name, name) == 0) return i;
  }
  return -1;
}

// Weak, so that a test program may watch the lookups through a stand-in of its own.
[[gnu::weak]] Shader* Shader_FindByName(const char* name) { return Shader_Get(Shader_FindIndex(name)); }

const char* Shader_GetName(int index) {
  const Shader* s = Shader_Get(index);
  return s && s->name ? s->name : "<undefined>";
}

Shader* Shader_GetCurrent() { return s_selection.applied; }
Shader* Shader_GetRequested() { return s_selection.requested; }
bool Shader_ChangePending() { return s_selection.pending; }

void Shader_SetPending(Shader* shader) {
  s_selection.requested = shader;
  s_selection.pending = shader != s_selection.applied;
}

void Shader_Apply() {
  GR_Vertex_Flush();
  s_selection.applied = s_selection.requested;
  s_selection.pending = false;
  Shader* s = s_selection.applied;
  if (!s) {
    GR_Vertex_SetBaseStage(0);
    return;
  }
  GR_Vertex_SetBaseStage(s->baseTextureSlot > 0 ? s->baseTextureSlot : 0);
  if (s->errorText) {
    Shader_ReportCompileError(s);
    return;
  }
  FillBuiltInUniforms(s);
}

void Shader_SetCurrent(Shader* shader) {
  Shader_SetPending(shader);
  if (s_selection.pending) Shader_Apply();
}

void Shader_RefreshMatrices() {
  Shader* s = s_selection.applied;
  if (s && s->uMatrices >= 0) Shader_SetUniformMatrices(s->uMatrices, 5, &g_Matrices.m[0][0]);
}

void Shader_Reset() {
  GR_Vertex_Flush();
  Shader_SetPending(nullptr);
  if (s_selection.pending) Shader_Apply();
}

void Shader_Set(int index) {
  if (index == -1) {
    Shader_SetPending(nullptr);
  } else if (ValidIndex(index)) {
    Shader_SetPending(s_table.items[index]);
  } else {
    ReportRuntimeError("Illegal shader handle");
    return;
  }
  if (s_selection.pending) Shader_Apply();
}

void Shader_SetUniformF(int argc, RValue* args) { UniformValues(argc, args, true); }

void Shader_RegisterFunctions() {
  for (const Entry& e : kShaders) Function_Register(e.name, e.fn, e.argc, true);
  Surface_RegisterShaderFunctions();
}

void Shader_ResetState() { Shader_FreeAll(); }

bool Shader_StateIsFresh() {
  return !s_table.items && s_table.count == 0 && !s_selection.requested && !s_selection.applied &&
         !s_selection.pending;
}
