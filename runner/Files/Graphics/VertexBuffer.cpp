// Script vertex buffers: the table, the writers (validating and plain), ending,
// freezing, submitting through the batch or from the device, and creation from buffers.
#include "Files/Graphics/VertexBuffer.h"

#include <cstring>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Run/Options.h"
#include "Files/Shader/Shader.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"

namespace {

// The batch's vertex limit for one piece.
constexpr int kMaxSubmitVertices = 16384;

struct VertexBufferTable {
  VertexBuffer** slots = nullptr;
  int capacity = 0;
};
VertexBufferTable s_table;

// The stride of each buffer's writing format, kept beside the record so that the plain
// writers never follow a format pointer that vertex_format_delete may have freed.
struct StrideCache {
  uint32_t* strides = nullptr;
  int capacity = 0;
};
StrideCache s_strides;

uint32_t& StrideOf(int index) { return s_strides.strides[index]; }

int Insert(VertexBuffer* v) {
  for (int i = 0; i < s_table.capacity; ++i) {
    if (!s_table.slots[i]) {
      s_table.slots[i] = v;
      return i;
    }
  }
  const int old = s_table.capacity;
  const int grown = old == 0 ? 32 : old * 2;
  s_table.slots = (VertexBuffer**)MemRealloc_CodeMain(s_table.slots, sizeof(VertexBuffer*) * size_t(grown));
  s_strides.strides = (uint32_t*)MemRealloc_CodeMain(s_strides.strides, sizeof(uint32_t) * size_t(grown));
  for (int i = old; i < grown; ++i) s_table.slots[i] = nullptr, s_strides.strides[i] = 0;
  s_table.capacity = s_strides.capacity = grown;
  s_table.slots[old] = v;
  return old;
}

VertexBuffer* NewBuffer(uint32_t capacity) {
  VertexBuffer* v = new VertexBuffer();
  v->m_capacity = capacity;
  v->m_pData = capacity ? (uint8_t*)MemAllocZero_CodeMain(capacity) : nullptr;
  return v;
}

void FreeBuffer(VertexBuffer* v) {
  if (!v) return;
  MemFree(v->m_pData);
  delete v->m_pDeviceBuffer;
  delete v;
}

// Room for one more vertex at the end of the written bytes.
void GrowForVertex(VertexBuffer* v, uint32_t stride) {
  if (uint64_t(v->m_capacity) >= uint64_t(v->m_length) + stride) return;
  const uint64_t grown = uint64_t(v->m_capacity) + v->m_capacity / 2 + stride;
  if (grown > 0x7FFFFFFFu) return;
  v->m_pData = (uint8_t*)MemRealloc_CodeMain(v->m_pData, size_t(grown));
  v->m_capacity = uint32_t(grown);
}

// --- plain writers ---------------------------------------------------------------------------

// The record of a buffer being written, or null: the plain writers skip anything else
// rather than write through a bad handle.
VertexBuffer* Writing(int index) {
  VertexBuffer* v = VertexBuffer_Get(index);
  return v && !v->m_frozen && v->m_writeFormat != -1 ? v : nullptr;
}

void PlainAppend(int index, const void* bytes, uint32_t size) {
  VertexBuffer* v = Writing(index);
  if (!v) return;
  const uint32_t stride = StrideOf(index);
  GrowForVertex(v, stride > size ? stride : size);
  if (uint64_t(v->m_length) + size > v->m_capacity) return;
  std::memcpy(v->m_pData + v->m_length, bytes, size);
  v->m_length += size;
  if (++v->m_elementCursor >= v->m_elementsPerVertex) {
    v->m_elementCursor = 0;
    ++v->m_numVerts;
  }
}

uint32_t ColourWord(uint32_t colour, float alpha) {
  const float scaled = alpha * 255.0f;
  uint32_t a;
  if (!(scaled >= 0.0f)) {
    a = 0;
  } else if (scaled >= 256.0f) {
    a = 255;
  } else {
    a = uint32_t(int(scaled));
    if (a > 255) a = 255;
  }
  return (a << 24) | (colour & 0xFFFFFFu);
}

// --- validating writers ----------------------------------------------------------------------

enum : int { ANY_USAGE = 0 };

// Writes one element of the current vertex; errors as the vertex builder raises them.
void CheckedWrite(int index, int usage, int type, const void* bytes, uint32_t size, const char* name) {
  VertexBuffer* v = VertexBuffer_Get(index);
  if (!v || v->m_frozen) {
    ReportRuntimeError("VERTEX BUILDER: Illegal vertex buffer specified.");
    return;
  }
  if (v->m_writeFormat == -1) {
    ReportRuntimeError("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
    return;
  }
  VertexFormat* f = VertexFormat_Get(uint32_t(v->m_writeFormat));
  if (!f) {
    ReportRuntimeError("VERTEX BUILDER: vertex format invalid\n\n");
    return;
  }
  if (v->m_writtenMask == 0) GrowForVertex(v, f->stride);
  const VertexFormatElement* found = nullptr;
  bool skipped = false;
  for (int i = 0; i < f->elementCount; ++i) {
    const VertexFormatElement& e = f->elements[i];
    if (int(e.type) != type || (usage != ANY_USAGE && int(e.usage) != usage)) continue;
    if (v->m_writtenMask & e.bit) {
      skipped = true;
      continue;
    }
    found = &e;
    break;
  }
  if (!found) {
    ReportRuntimeError(skipped ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                               : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    return;
  }
  if (usage != ANY_USAGE) {
    for (int i = 0; i < f->elementCount; ++i) {
      const uint32_t bit = f->elements[i].bit;
      if (bit >= found->bit || (v->m_writtenMask & bit)) continue;
      g_pDebugConsole->Output(
          "warning - %s - vertex buffer is being filled out of order, should be filled in same order as format "
          "declaration\n",
          name);
    }
  }
  v->m_writtenMask |= found->bit;
  // The vertex's bytes must lie inside the block (a capacity that could not grow).
  if (uint64_t(v->m_length) + found->offset + size > v->m_capacity) return;
  std::memcpy(v->m_pData + v->m_length + found->offset, bytes, size);
  if (v->m_writtenMask == f->bitMask) {
    v->m_writtenMask = 0;
    ++v->m_numVerts;
    v->m_length += f->stride;
  }
}

bool WriterArgs(int argc, int want, RValue& result) {
  RValue_SetReal(&result, 0);
  if (argc == want) return true;
  ReportRuntimeError("VERTEX BUILDER: Illegal argument count");
  return false;
}

void Floats(const RValue* args, int from, int n, float* out) {
  for (int i = 0; i < n; ++i) out[i] = QXGetArgFloat(args, from + i);
}

#define VB_ARGS RValue &result, QXObjectBase *, QXObjectBase *, int argc, RValue *args

template <int Usage, int Type, int N>
void CheckedFloats(VB_ARGS, const char* name) {
  if (!WriterArgs(argc, N + 1, result)) return;
  float f[4];
  Floats(args, 1, N, f);
  CheckedWrite(QXGetArgInt32(args, 0), Usage, Type, f, 4 * N, name);
}
template <int N>
void PlainFloats(VB_ARGS) {
  (void)argc;
  float f[4];
  Floats(args, 1, N, f);
  PlainAppend(QXGetArgInt32(args, 0), f, 4 * N);
}

void F_VertexPosition(VB_ARGS) { CheckedFloats<1, 2, 2>(result, nullptr, nullptr, argc, args, "vertex_position"); }
void F_VertexPosition3D(VB_ARGS) {
  CheckedFloats<1, 3, 3>(result, nullptr, nullptr, argc, args, "vertex_position_3d");
}
void F_VertexTexcoord(VB_ARGS) { CheckedFloats<4, 2, 2>(result, nullptr, nullptr, argc, args, "vertex_texcoord"); }
void F_VertexNormal(VB_ARGS) { CheckedFloats<3, 3, 3>(result, nullptr, nullptr, argc, args, "vertex_normal"); }
void F_VertexFloat1(VB_ARGS) { CheckedFloats<ANY_USAGE, 1, 1>(result, nullptr, nullptr, argc, args, "vertex_float1"); }
void F_VertexFloat2(VB_ARGS) { CheckedFloats<ANY_USAGE, 2, 2>(result, nullptr, nullptr, argc, args, "vertex_float2"); }
void F_VertexFloat3(VB_ARGS) { CheckedFloats<ANY_USAGE, 3, 3>(result, nullptr, nullptr, argc, args, "vertex_float3"); }
void F_VertexFloat4(VB_ARGS) { CheckedFloats<ANY_USAGE, 4, 4>(result, nullptr, nullptr, argc, args, "vertex_float4"); }
void F_VertexColour(VB_ARGS) {
  if (!WriterArgs(argc, 3, result)) return;
  const uint32_t c = ColourWord(QXGetArgUInt32(args, 1), QXGetArgFloat(args, 2));
  CheckedWrite(QXGetArgInt32(args, 0), 2, VF_TYPE_COLOUR, &c, 4, "vertex_colour");
}
void F_VertexArgb(VB_ARGS) {
  if (!WriterArgs(argc, 2, result)) return;
  const uint32_t c = QXGetArgUInt32(args, 1);
  CheckedWrite(QXGetArgInt32(args, 0), 2, VF_TYPE_COLOUR, &c, 4, "vertex_argb");
}
void UByte4(const RValue* args, uint8_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(QXGetArgUInt32(args, 1 + i) & 0xFF);
}
void F_VertexUByte4(VB_ARGS) {
  if (!WriterArgs(argc, 5, result)) return;
  uint8_t b[4];
  UByte4(args, b);
  CheckedWrite(QXGetArgInt32(args, 0), ANY_USAGE, VF_TYPE_UBYTE4, b, 4, "vertex_ubyte4");
}

void F_VertexPositionPlain(VB_ARGS) { PlainFloats<2>(result, nullptr, nullptr, argc, args); }
void F_VertexFloat3Plain(VB_ARGS) { PlainFloats<3>(result, nullptr, nullptr, argc, args); }
void F_VertexFloat1Plain(VB_ARGS) { PlainFloats<1>(result, nullptr, nullptr, argc, args); }
void F_VertexFloat4Plain(VB_ARGS) { PlainFloats<4>(result, nullptr, nullptr, argc, args); }
void F_VertexColourPlain(VB_ARGS) {
  (void)result, (void)argc;
  const uint32_t c = ColourWord(QXGetArgUInt32(args, 1), QXGetArgFloat(args, 2));
  PlainAppend(QXGetArgInt32(args, 0), &c, 4);
}
void F_VertexArgbPlain(VB_ARGS) {
  (void)result, (void)argc;
  const uint32_t c = QXGetArgUInt32(args, 1);
  PlainAppend(QXGetArgInt32(args, 0), &c, 4);
}
void F_VertexUByte4Plain(VB_ARGS) {
  (void)result, (void)argc;
  uint8_t b[4];
  UByte4(args, b);
  PlainAppend(QXGetArgInt32(args, 0), b, 4);
}

// --- begin, end, submit, freeze ----------------------------------------------------------------

void Begin(int index, int format, bool report) {
  VertexBuffer* v = VertexBuffer_Get(index);
  if (!v || v->m_frozen) {
    if (report) ReportRuntimeError("Illegal vertex buffer specified");
    return;
  }
  VertexFormat* f = VertexFormat_Get(uint32_t(format));
  if (!f) {
    if (report) ReportRuntimeError("Illegal vertex format specified");
    return;
  }
  v->m_writtenMask = 0;
  v->m_writeFormat = int32_t(f->id);
  v->m_length = 0;
  v->m_numVerts = 0;
  v->m_elementCursor = 0;
  v->m_elementsPerVertex = uint32_t(f->elementCount);
  v->m_pFormat = f;
  StrideOf(index) = f->stride;
}

void End(int index, bool report) {
  VertexBuffer* v = VertexBuffer_Get(index);
  if (!v || v->m_frozen) {
    if (report) ReportRuntimeError("Illegal vertex buffer specified.");
    return;
  }
  if (v->m_writtenMask != 0) {
    if (report) ReportRuntimeError("Must finish writing vertex before end.");
    return;
  }
  v->m_format = v->m_writeFormat;
  v->m_writeFormat = -1;
  v->m_pFormat = nullptr;
  v->m_writtenMask = 0;
}

void F_VertexBegin(VB_ARGS) {
  (void)result, (void)argc;
  Begin(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1), true);
}
void F_VertexEnd(VB_ARGS) {
  (void)result, (void)argc;
  End(QXGetArgInt32(args, 0), true);
}

// A script texture value: a texture id, -1 for none, or a known texture-page entry.
// Pointer values are looked up among the entries the runner made, never followed.
DeviceTexture* SubmitTexture(int64_t value) {
  if (value == -1) return nullptr;
  if (GR_Texture_IsTextureId(value)) return GR_Texture_Get_Device(int(value));
  const TPE* page = Sprite_FindKnownTPE(value);
  return page ? GR_Texture_Get_Device(page->tp) : nullptr;
}

void Submit(VertexBuffer* v, int kind, int64_t textureValue) {
  DeviceTexture* texture = SubmitTexture(textureValue);
  if (v->m_frozen) {
    if (kind == PRIM_TRIANGLEFAN || !v->m_pDeviceBuffer) return;
    GR_Vertex_Flush();
    GR_Vertex_DrawBuffer(kind, v->m_numVerts, 0, uint32_t(v->m_format), texture, v->m_pDeviceBuffer);
    return;
  }
  VertexFormat* f = VertexFormat_Get(uint32_t(v->m_format));
  if (!f) {
    ReportRuntimeError("vertex_submit: vertex format invalid");
    return;
  }
  if (!Shader_GetCurrent() && !VertexFormat_IsFixedFunctionDrawable(f->usageMask)) {
    ReportRuntimeError(
        "vertex_submit: vertex format not supported by fixed function emulation (at a minimum you need position and "
        "colour)");
    return;
  }
  const uint32_t stride = f->stride;
  if (stride == 0 || v->m_numVerts <= 0) return;
  // Only whole vertices that were really written go to the batch.
  const uint64_t written = v->m_length < v->m_capacity ? v->m_length : v->m_capacity;
  const int64_t count = int64_t(written / stride) < v->m_numVerts ? int64_t(written / stride) : v->m_numVerts;
  if (count <= 0) return;
  const int64_t byteLimit = GR_Vertex_MaxSubmitBytes();
  if (count * int64_t(stride) < byteLimit && count < kMaxSubmitVertices) {
    void* dest = GR_Vertex_Reserve(kind, texture, f->id, int(count));
    if (dest) std::memcpy(dest, v->m_pData, size_t(count) * stride);
    return;
  }
  const int chunk = VertexBuffer_ChunkVertices(kind, stride);
  if (chunk <= 0) {
    g_pDebugConsole->Output("vertex_submit()::size exceeds maximum allowable size\n");
    return;
  }
  for (int64_t done = 0; done < count;) {
    const int n = int(count - done < chunk ? count - done : chunk);
    void* dest = GR_Vertex_Reserve(kind, texture, f->id, n);
    if (!dest) return;
    std::memcpy(dest, v->m_pData + size_t(done) * stride, size_t(n) * stride);
    done += n;
  }
}

void F_VertexSubmit(VB_ARGS) {
  RValue_SetReal(&result, -1);
  if (argc != 3) {
    ReportRuntimeError("vertex_submit: Illegal argument count");
    return;
  }
  VertexBuffer* v = VertexBuffer_Get(QXGetArgInt32(args, 0));
  if (!v) {
    ReportRuntimeError("vertex_submit: Illegal vertex buffer specified.");
    return;
  }
  if (v->m_format == -1) {
    ReportRuntimeError("vertex_submit: Must finish with vertex_end() before submitting.");
    return;
  }
  const int kind = QXGetArgInt32(args, 1);
  if (kind < 1 || kind > (v->m_frozen ? 5 : 6)) {
    ReportRuntimeError("vertex_submit: Primitive type error.");
    return;
  }
  Submit(v, kind, QXGetArgNumberOrPointer(args, 2));
}

void F_VertexSubmitPlain(VB_ARGS) {
  RValue_SetReal(&result, -1);
  (void)argc;
  VertexBuffer* v = VertexBuffer_Get(QXGetArgInt32(args, 0));
  if (!v || v->m_format == -1) return;
  const int kind = QXGetArgInt32(args, 1);
  if (kind < 1 || kind > 6) return;
  Submit(v, kind, QXGetArgNumberOrPointer(args, 2));
}

void Freeze(VertexBuffer* v) {
  DeviceVertexBuffer* device = new DeviceVertexBuffer();
  if (device->Create(uint32_t(v->m_format), v->m_numVerts, 0)) {
    device->Upload(v->m_pData, v->m_length);
  }
  delete v->m_pDeviceBuffer;
  v->m_pDeviceBuffer = device;
  v->m_frozen = true;
  MemFree(v->m_pData);
  v->m_pData = nullptr;
}

void F_VertexFreeze(VB_ARGS) {
  RValue_SetReal(&result, 0);
  if (argc != 1) {
    ReportRuntimeError("vertex_freeze: Illegal argument count");
    return;
  }
  VertexBuffer* v = VertexBuffer_Get(QXGetArgInt32(args, 0));
  if (!v || v->m_frozen) {
    ReportRuntimeError("vertex_freeze: Illegal vertex buffer specified.");
    return;
  }
  if (v->m_writeFormat != -1) {
    ReportRuntimeError("vertex_freeze: must end the vertex builder first");
    return;
  }
  Freeze(v);
}

void F_VertexFreezePlain(VB_ARGS) {
  RValue_SetReal(&result, 0);
  (void)argc;
  VertexBuffer* v = VertexBuffer_Get(QXGetArgInt32(args, 0));
  // Freezing twice, or while writing, would lose the device copy or the bytes.
  if (!v || v->m_frozen || v->m_writeFormat != -1) return;
  Freeze(v);
}

// --- creation and queries ----------------------------------------------------------------------

void F_VertexCreateBuffer(VB_ARGS) {
  (void)args;
  RValue_SetReal(&result, -1);
  if (argc != 0) {
    ReportRuntimeError("vertex_create_buffer: Illegal argument count");
    return;
  }
  RValue_SetReal(&result, Insert(NewBuffer(32768)));
}

void F_VertexCreateBufferExt(VB_ARGS) {
  (void)argc;
  uint32_t size = QXGetArgUInt32(args, 0);
  if (size < 256) size = 256;
  // A size no block can have is refused rather than wrapped.
  if (size > 0x7FFFFFFFu) {
    RValue_SetReal(&result, -1);
    return;
  }
  RValue_SetReal(&result, Insert(NewBuffer(size)));
}

void F_VertexDeleteBuffer(VB_ARGS) {
  RValue_SetReal(&result, -1);
  if (argc != 1) {
    ReportRuntimeError("vertex_delete_buffer: Illegal argument count");
    return;
  }
  const int index = QXGetArgInt32(args, 0);
  VertexBuffer* v = VertexBuffer_Get(index);
  if (!v) {
    ReportRuntimeError("vertex_delete_buffer: Invalid vertex buffer specified");
    return;
  }
  FreeBuffer(v);
  s_table.slots[index] = nullptr;
}

void F_VertexGetNumber(VB_ARGS) {
  RValue_SetReal(&result, 0);
  if (argc != 1) {
    ReportRuntimeError("vertex_get_number: Illegal argument count");
    return;
  }
  VertexBuffer* v = VertexBuffer_Get(QXGetArgInt32(args, 0));
  if (!v) {
    ReportRuntimeError("vertex_get_number: specified vertex buffer doesn't exists");
    return;
  }
  RValue_SetReal(&result, v->m_numVerts);
}

void F_VertexGetBufferSize(VB_ARGS) {
  (void)argc;
  RValue_SetReal(&result, -1);
  VertexBuffer* v = VertexBuffer_Get(QXGetArgInt32(args, 0));
  if (!v) {
    ReportRuntimeError("Vertex Buffer index is out of range");
    return;
  }
  RValue_SetReal(&result, v->m_capacity);
}

// A new finished buffer of count vertices of the format over size bytes.
int AddFinished(VertexFormat* f, uint32_t capacity, uint32_t size, int32_t count) {
  VertexBuffer* v = NewBuffer(capacity);
  v->m_length = size;
  v->m_numVerts = count;
  v->m_format = int32_t(f->id);
  v->m_elementsPerVertex = uint32_t(f->elementCount);
  const int index = Insert(v);
  StrideOf(index) = f->stride;
  return index;
}

void F_VertexCreateBufferFromBuffer(VB_ARGS) {
  RValue_SetReal(&result, -1);
  if (argc != 2) {
    ReportRuntimeError("vertex_create_buffer_from_buffer: Illegal argument count");
    return;
  }
  IBuffer* source = Buffer_Get(QXGetArgInt32(args, 0));
  if (!source) {
    ReportRuntimeError("vertex_create_buffer_from_buffer: specified buffer doesn't exists");
    return;
  }
  VertexFormat* f = VertexFormat_Get(uint32_t(QXGetArgInt32(args, 1)));
  if (!f || f->stride == 0) {
    ReportRuntimeError("vertex_create_buffer_from_buffer: specified vertex format doesn't exist");
    return;
  }
  const uint32_t used = source->m_usedSize > 0 ? uint32_t(source->m_usedSize) : 0;
  const int index = AddFinished(f, used < 256 ? 256 : used, used, int32_t(used / f->stride));
  VertexBuffer* v = s_table.slots[index];
  if (used && source->m_pData) std::memcpy(v->m_pData, source->m_pData, used);
  RValue_SetReal(&result, index);
}

void F_VertexCreateBufferFromBufferExt(VB_ARGS) {
  RValue_SetReal(&result, -1);
  if (argc != 4) {
    ReportRuntimeError("vertex_create_buffer_from_buffer_ext: Illegal argument count");
    return;
  }
  IBuffer* source = Buffer_Get(QXGetArgInt32(args, 0));
  if (!source) {
    ReportRuntimeError("vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists");
    return;
  }
  VertexFormat* f = VertexFormat_Get(uint32_t(QXGetArgInt32(args, 1)));
  if (!f || f->stride == 0) {
    ReportRuntimeError("vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist");
    return;
  }
  // Sizes in 64 bits: a count whose byte size does not fit a block is refused instead of
  // wrapping to a small block that the copy would overrun.
  const int64_t offset = QXGetArgInt64(args, 2);
  const int64_t count = QXGetArgInt64(args, 3);
  const int64_t size = int64_t(f->stride) * count;
  if (count < 0 || size > 0x7FFFFFFF || offset < INT32_MIN || offset > INT32_MAX) {
    ReportRuntimeError("vertex_create_buffer_from_buffer_ext: size or offset out of range");
    return;
  }
  const int index = AddFinished(f, uint32_t(size), uint32_t(size), int32_t(count));
  VertexBuffer* v = s_table.slots[index];
  if (size > 0 && source->m_pData && source->m_size > 0) {
    IBuffer_CopyBlock(v->m_pData, int(size), source->m_pData, source->m_size, int(offset), int(size), 0, false,
                      source->m_type == BUFFER_WRAP);
  }
  RValue_SetReal(&result, index);
}

#undef VB_ARGS

struct Entry {
  const char* name;
  TRoutine fn;
  int argc;
};
const Entry kVertex[] = {
    {"vertex_create_buffer", F_VertexCreateBuffer, 0},
    {"vertex_create_buffer_ext", F_VertexCreateBufferExt, 1},
    {"vertex_delete_buffer", F_VertexDeleteBuffer, 1},
    {"vertex_begin", F_VertexBegin, 2},
    {"vertex_end", F_VertexEnd, 1},
    {"vertex_position", F_VertexPosition, 3},
    {"vertex_position_3d", F_VertexPosition3D, 4},
    {"vertex_colour", F_VertexColour, 3},
    {"vertex_color", F_VertexColour, 3},
    {"vertex_argb", F_VertexArgb, 2},
    {"vertex_texcoord", F_VertexTexcoord, 3},
    {"vertex_normal", F_VertexNormal, 4},
    {"vertex_float1", F_VertexFloat1, 2},
    {"vertex_float2", F_VertexFloat2, 3},
    {"vertex_float3", F_VertexFloat3, 4},
    {"vertex_float4", F_VertexFloat4, 5},
    {"vertex_ubyte4", F_VertexUByte4, 5},
    {"vertex_submit", F_VertexSubmit, 3},
    {"vertex_freeze", F_VertexFreeze, 1},
    {"vertex_get_number", F_VertexGetNumber, 1},
    {"vertex_get_buffer_size", F_VertexGetBufferSize, 1},
    {"vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, 2},
    {"vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, 4},
};

struct Writer {
  const char* name;
  TRoutine checked;
  TRoutine plain;
};
const Writer kWriters[] = {
    {"vertex_position", F_VertexPosition, F_VertexPositionPlain},
    {"vertex_position_3d", F_VertexPosition3D, F_VertexFloat3Plain},
    {"vertex_colour", F_VertexColour, F_VertexColourPlain},
    {"vertex_color", F_VertexColour, F_VertexColourPlain},
    {"vertex_argb", F_VertexArgb, F_VertexArgbPlain},
    {"vertex_texcoord", F_VertexTexcoord, F_VertexPositionPlain},
    {"vertex_normal", F_VertexNormal, F_VertexFloat3Plain},
    {"vertex_float1", F_VertexFloat1, F_VertexFloat1Plain},
    {"vertex_float2", F_VertexFloat2, F_VertexPositionPlain},
    {"vertex_float3", F_VertexFloat3, F_VertexFloat3Plain},
    {"vertex_float4", F_VertexFloat4, F_VertexFloat4Plain},
    {"vertex_ubyte4", F_VertexUByte4, F_VertexUByte4Plain},
    {"vertex_submit", F_VertexSubmit, F_VertexSubmitPlain},
    {"vertex_freeze", F_VertexFreeze, F_VertexFreezePlain},
};
}  // namespace

VertexBuffer* VertexBuffer_Get(int index) {
  return index >= 0 && index < s_table.capacity ? s_table.slots[index] : nullptr;
}

void VertexBuffer_FreeDeviceBuffers() {
  for (int i = 0; i < s_table.capacity; ++i) {
    VertexBuffer* v = s_table.slots[i];
    if (!v || !v->m_pDeviceBuffer) continue;
    delete v->m_pDeviceBuffer;
    v->m_pDeviceBuffer = nullptr;
  }
}

int VertexBuffer_ChunkVertices(int kind, uint32_t stride) {
  int prim;
  switch (kind) {
    case PRIM_POINTLIST: prim = 1; break;
    case PRIM_LINELIST: prim = 2; break;
    case PRIM_TRIANGLELIST: prim = 3; break;
    default: return 0;
  }
  if (stride == 0) return 0;
  int64_t n = GR_Vertex_MaxSubmitBytes() / int64_t(stride);
  if (n > kMaxSubmitVertices) n = kMaxSubmitVertices;
  return int(n - n % prim);
}

void Vertex_RegisterFunctions() {
  for (const Entry& e : kVertex) Function_Register(e.name, e.fn, e.argc, true);
  for (const Writer& w : kWriters) Options_AddReleaseModeSwap(w.name, w.checked, w.plain);
}

void Vertex_RegisterWriters(bool checks) {
  for (const Writer& w : kWriters) Function_Replace(w.name, checks ? w.checked : w.plain);
}

void VertexBuffer_Begin(int buffer, int format) { Begin(buffer, format, true); }
void VertexBuffer_End(int buffer) { End(buffer, true); }
void VertexBuffer_Write_Float2(int buffer, float a, float b) {
  const float f[2] = {a, b};
  PlainAppend(buffer, f, 8);
}
void VertexBuffer_Write_Float3(int buffer, float a, float b, float c) {
  const float f[3] = {a, b, c};
  PlainAppend(buffer, f, 12);
}
void VertexBuffer_Write_Colour(int buffer, uint32_t colour, float alpha) {
  const uint32_t c = ColourWord(colour, alpha);
  PlainAppend(buffer, &c, 4);
}

void VertexBuffer_ResetState() {
  for (int i = 0; i < s_table.capacity; ++i) FreeBuffer(s_table.slots[i]);
  MemFree(s_table.slots);
  MemFree(s_strides.strides);
  s_table = VertexBufferTable{};
  s_strides = StrideCache{};
}

bool VertexBuffer_StateIsFresh() { return s_table.slots == nullptr && s_table.capacity == 0 && !s_strides.strides; }
