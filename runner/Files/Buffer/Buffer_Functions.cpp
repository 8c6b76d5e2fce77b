// The buffer built-ins (the "Buffers.." group).
#include <cstdlib>
#include <cstring>

#include "Files/Buffer/BufferInternal.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Run/FrameLoop.h"
#include "Platform/MemoryManager.h"

namespace {
typedef RValue& Result;
#define BUILTIN(name) void name(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args)

// The buffer an argument names; "Illegal Buffer Index %d" when there is none.
IBuffer* Arg(RValue* args, int i) {
  const int index = QXGetArgInt32(args, i);
  IBuffer* b = Buffer_Get(index);
  if (!b) ReportRuntimeError("Illegal Buffer Index %d", index);
  return b;
}

// The index a value names for the queries that raise no error: reals, texts, integers,
// booleans and references; -1 for anything else.
bool IndexOf(const RValue* v, int* index) {
  switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
      *index = (int)v->val;
      return v->val >= -2147483648.0 && v->val < 2147483648.0;
    case VALUE_INT32:
    case VALUE_REF:
      *index = v->v32;
      return true;
    case VALUE_INT64:
      *index = (int)v->v64;
      return v->v64 >= INT32_MIN && v->v64 <= INT32_MAX;
    case VALUE_STRING: {
      double d;
      if (!RefString::ParseNumber(RefString_Text(v->pRefString), &d) || !(d >= -2147483648.0 && d < 2147483648.0)) {
        return false;
      }
      *index = (int)d;
      return true;
    }
    default:
      return false;
  }
}

IBuffer* Quiet(const RValue* v) {
  int index;
  return IndexOf(v, &index) ? Buffer_Get(index) : nullptr;
}

int32_t ToInt(const RValue* v) { return QXGetArgInt32(v, 0); }
const char* ToText(const RValue* v) { return QXGetArgString(v, 0); }

BUILTIN(F_BufferCreate) {
  (void)argc;
  RValue_SetReal(&result, -1.0);
  const int size = QXGetArgInt32(args, 0);
  const int type = QXGetArgInt32(args, 1);
  const int alignment = QXGetArgInt32(args, 2);
  if (size < 0) {
    ReportRuntimeError("buffer_create: Illegal size %d", size);
    return;
  }
  if (alignment < 1 || alignment > 1024) {
    ReportRuntimeError("buffer_create: Illegal alignment size %d", alignment);
    return;
  }
  RValue_SetReal(&result, Buffer_Create(size, type, alignment));
}

BUILTIN(F_BufferDelete) {
  (void)argc;
  (void)result;
  const int index = QXGetArgInt32(args, 0);
  IBuffer* b = Buffer_Get(index);
  if (!b) return;
  if (b->m_refCount > 0) {
    ReportRuntimeError("Cannot delete buffer, it's in use by %d others", b->m_refCount);
    return;
  }
  Buffer_Free(index);
}

BUILTIN(F_BufferWrite) {
  (void)argc;
  RValue_SetReal(&result, -1.0);
  if (IBuffer* b = Arg(args, 0)) RValue_SetReal(&result, b->Write(QXGetArgInt32(args, 1), &args[2]));
}

BUILTIN(F_BufferRead) {
  (void)argc;
  Buffer_Read(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1), &result);
}

BUILTIN(F_BufferPoke) {
  (void)argc;
  (void)result;
  if (IBuffer* b = Arg(args, 0)) b->Poke(QXGetArgInt32(args, 1), QXGetArgInt32(args, 2), &args[3]);
}

BUILTIN(F_BufferPeek) {
  (void)argc;
  if (IBuffer* b = Arg(args, 0)) {
    RValue_SetUndefined(&result);
    b->Peek(QXGetArgInt32(args, 1), QXGetArgInt32(args, 2), &result);
  }
}

BUILTIN(F_BufferSeek) {
  (void)argc;
  RValue_SetReal(&result, -1.0);
  if (IBuffer* b = Arg(args, 0)) RValue_SetReal(&result, b->Seek(QXGetArgInt32(args, 1), QXGetArgInt32(args, 2)));
}

BUILTIN(F_BufferSave) {
  (void)argc;
  RValue_SetReal(&result, 0.0);
  if (IBuffer* b = Arg(args, 0)) b->Save(QXGetArgString(args, 1), 0, -1);
}

BUILTIN(F_BufferSaveExt) {
  (void)argc;
  (void)result;
  if (IBuffer* b = Arg(args, 0)) b->Save(QXGetArgString(args, 1), QXGetArgInt32(args, 2), QXGetArgInt32(args, 3));
}

BUILTIN(F_BufferLoad) {
  (void)argc;
  RValue_SetReal(&result, -1.0);
  const char* name = QXGetArgString(args, 0);
  Buffer_Standard* b = new Buffer_Standard(0, BUFFER_GROW, 1);
  if (!b->Load(name, 0, -1, 0)) {
    delete b;
    Console_DebugPrintf("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name);
    return;
  }
  const int index = Buffer_AllocSlot();
  if (index < 0) {
    delete b;
    return;
  }
  Buffer_SetSlot(index, b);
  RValue_SetReal(&result, index);
}

BUILTIN(F_BufferLoadExt) {
  (void)argc;
  (void)result;
  if (IBuffer* b = Arg(args, 0)) b->Load(QXGetArgString(args, 1), 0, -1, QXGetArgInt32(args, 2));
}

BUILTIN(F_BufferLoadPartial) {
  (void)argc;
  (void)result;
  if (IBuffer* b = Arg(args, 0)) {
    b->Load(QXGetArgString(args, 1), QXGetArgInt32(args, 2), QXGetArgInt32(args, 3), QXGetArgInt32(args, 4));
  }
}

BUILTIN(F_BufferSaveAsync) {
  (void)argc;
  RValue_SetReal(&result, -1.0);
  RValue_SetReal(&result, Buffer_QueueSave(QXGetArgInt32(args, 0), QXGetArgString(args, 1), QXGetArgInt32(args, 2),
                                           QXGetArgInt32(args, 3), nullptr, nullptr, true, "default"));
}

BUILTIN(F_BufferLoadAsync) {
  (void)argc;
  RValue_SetReal(&result, -1.0);
  RValue_SetReal(&result, Buffer_QueueLoad(QXGetArgInt32(args, 0), QXGetArgString(args, 1), QXGetArgInt32(args, 2),
                                           QXGetArgInt32(args, 3), nullptr, nullptr, true, "default"));
}

BUILTIN(F_BufferAsyncGroupBegin) {
  (void)argc;
  (void)result;
  Buffer_GroupBegin(QXGetArgString(args, 0));
}

BUILTIN(F_BufferAsyncGroupEnd) {
  (void)argc;
  (void)args;
  RValue_SetReal(&result, -1.0);
  RValue_SetReal(&result, Buffer_GroupEnd());
}

BUILTIN(F_BufferAsyncGroupOption) {
  (void)argc;
  RValue_SetReal(&result, Buffer_GroupOption(QXGetArgString(args, 0), &args[1], ToInt, ToText));
}

BUILTIN(F_BufferCopy) {
  (void)argc;
  RValue_SetReal(&result, 0.0);
  const int from = QXGetArgInt32(args, 0), to = QXGetArgInt32(args, 3);
  IBuffer* source = Buffer_Get(from);
  if (!source) {
    ReportRuntimeError("Illegal Source Buffer Index %d", from);
    return;
  }
  IBuffer* dest = Buffer_Get(to);
  if (!dest) {
    ReportRuntimeError("Illegal Destination Buffer Index %d", to);
    return;
  }
  if (from == to) {
    ReportRuntimeError("Source and Destination buffers can't be the same");
    return;
  }
  source->Copy(QXGetArgInt32(args, 1), QXGetArgInt32(args, 2), dest, QXGetArgInt32(args, 4));
}

BUILTIN(F_BufferExists) {
  (void)argc;
  RValue_SetBool(&result, Quiet(&args[0]) != nullptr);
}

BUILTIN(F_BufferGetType) {
  (void)argc;
  IBuffer* b = Quiet(&args[0]);
  RValue_SetReal(&result, b ? b->m_type : -1);
}

BUILTIN(F_BufferGetAlignment) {
  (void)argc;
  IBuffer* b = Quiet(&args[0]);
  RValue_SetReal(&result, b ? b->m_alignment : -1);
}

BUILTIN(F_BufferFill) {
  (void)argc;
  (void)result;
  if (IBuffer* b = Arg(args, 0)) {
    b->Fill(QXGetArgInt32(args, 1), QXGetArgInt32(args, 4), QXGetArgInt32(args, 2), &args[3], -1, true);
  }
}

BUILTIN(F_BufferGetSize) {
  (void)argc;
  RValue_SetReal(&result, -1.0);
  if (IBuffer* b = Arg(args, 0)) RValue_SetReal(&result, b->m_size);
}

BUILTIN(F_BufferTell) {
  (void)argc;
  RValue_SetReal(&result, -1.0);
  if (IBuffer* b = Arg(args, 0)) RValue_SetReal(&result, b->m_position);
}

BUILTIN(F_BufferResize) {
  (void)argc;
  (void)result;
  if (IBuffer* b = Arg(args, 0)) b->Resize(QXGetArgInt32(args, 1));
}

BUILTIN(F_BufferMD5) {
  (void)argc;
  if (IBuffer* b = Arg(args, 0)) b->MD5(&result, QXGetArgInt32(args, 1), QXGetArgInt32(args, 2));
}

BUILTIN(F_BufferSHA1) {
  (void)argc;
  if (IBuffer* b = Arg(args, 0)) b->SHA1(&result, QXGetArgInt32(args, 1), QXGetArgInt32(args, 2));
}

BUILTIN(F_BufferCRC32) {
  (void)argc;
  if (IBuffer* b = Arg(args, 0)) b->CRC32(&result, QXGetArgInt32(args, 1), QXGetArgInt32(args, 2));
}

BUILTIN(F_BufferBase64Encode) {
  (void)argc;
  if (IBuffer* b = Arg(args, 0)) b->Base64Encode(&result, QXGetArgInt32(args, 1), QXGetArgInt32(args, 2));
}

BUILTIN(F_BufferBase64Decode) {
  (void)argc;
  RValue_SetReal(&result, -1.0);
  Buffer_Standard* b = new Buffer_Standard(0, BUFFER_GROW, 1);
  if (!b->Base64Decode(QXGetArgString(args, 0), 0, -1)) {
    delete b;
    return;
  }
  const int index = Buffer_AllocSlot();
  if (index < 0) {
    delete b;
    return;
  }
  Buffer_SetSlot(index, b);
  RValue_SetReal(&result, index);
}

BUILTIN(F_BufferBase64DecodeExt) {
  (void)argc;
  (void)result;
  if (IBuffer* b = Arg(args, 0)) b->Base64Decode(QXGetArgString(args, 1), QXGetArgInt32(args, 2), -1);
}

BUILTIN(F_BufferSizeof) {
  (void)argc;
  RValue_SetReal(&result, Buffer_SizeOf(QXGetArgInt32(args, 0)));
}

BUILTIN(F_BufferGetAddress) {
  (void)argc;
  if (IBuffer* b = Arg(args, 0)) RValue_SetPointer(&result, b->m_pData);
}

BUILTIN(F_BufferGetSurface) {
  (void)argc;
  (void)result;
  IBuffer* b = Arg(args, 0);
  if (!b) return;
  const int surface = QXGetArgInt32(args, 1);
  if (!GR_Surface_Exists(surface)) {
    ReportRuntimeError("surface does not exist %d", surface);
    return;
  }
  b->Seek(BUFFER_SEEK_START, QXGetArgInt32(args, 2));
  b->GetSurface(surface);
}

BUILTIN(F_BufferSetSurface) {
  (void)argc;
  (void)result;
  IBuffer* b = Arg(args, 0);
  if (!b) return;
  const int surface = QXGetArgInt32(args, 1);
  if (!GR_Surface_Exists(surface)) {
    ReportRuntimeError("surface does not exist %d", surface);
    return;
  }
  b->SetSurface(surface, QXGetArgInt32(args, 2));
}

BUILTIN(F_BufferSetUsedSize) {
  (void)argc;
  (void)result;
  IBuffer* b = Arg(args, 0);
  if (!b) return;
  const int size = QXGetArgInt32(args, 1);
  if (size < 0) {
    ReportRuntimeError("Illegal size passed to buffer_set_used_size %d", size);
    return;
  }
  // The used size only grows.
  const int used = b->m_usedSize > size ? b->m_usedSize : size;
  b->m_usedSize = used < b->m_size ? used : b->m_size;
}

// The checks the vertex-buffer built-ins share: the vertex buffer, or null after the
// message (each with the built-in's prefix).
VertexBuffer* CheckVertexBuffer(int vb, const char* prefix, const char* missing, const char* frozen,
                                const char* empty) {
  VertexBuffer* v = VertexBuffer_Get(vb);
  if (!v) {
    ReportRuntimeError("%s%s", prefix, missing);
    return nullptr;
  }
  if (v->m_frozen) {
    ReportRuntimeError("%s%s", prefix, frozen);
    return nullptr;
  }
  if (v->m_numVerts <= 0 || v->m_format < 0) {
    ReportRuntimeError("%s%s", prefix, empty);
    return nullptr;
  }
  return v;
}

// A new buffer holding vertices start .. start + count - 1; the index or -1.
int BufferFromVertices(VertexBuffer* v, int stride, int start, int count, int type, int alignment) {
  const int64_t bytes = (int64_t)stride * count;
  if (bytes > 0x7FFFFFFF - 1024) return -1;
  const int index = Buffer_Create((int)bytes, type, alignment);
  IBuffer* b = Buffer_Get(index);
  if (!b) {
    ReportRuntimeError("buffer_create_from_vertex_buffer: Error occurred created buffer");
    return index;
  }
  // Plain writers may count more vertices than they wrote bytes for: never read past them.
  int64_t total = (int64_t)stride * v->m_numVerts;
  if (total > (int64_t)v->m_length) total = v->m_length;
  if (total <= 0x7FFFFFFF) {
    IBuffer_CopyMemory(b, v->m_pData, (int)total, stride * start, (int)bytes, 0, false);
  }
  return index;
}

BUILTIN(F_BufferCreateFromVertexBuffer) {
  (void)argc;
  RValue_SetReal(&result, -1.0);
  static const char* kPrefix = "buffer_create_from_vertex_buffer: ";
  VertexBuffer* v = CheckVertexBuffer(QXGetArgInt32(args, 0), kPrefix, "Specified vertex buffer doesn't exist.",
                                      "Can't create buffer from frozen vertex buffer.",
                                      "Can't create buffer from empty vertex buffer.");
  if (!v) return;
  const int alignment = QXGetArgInt32(args, 2);
  if (alignment < 1 || alignment > 1024) {
    ReportRuntimeError("%sIllegal alignment size", kPrefix);
    return;
  }
  VertexFormat* f = VertexFormat_Get(uint32_t(v->m_format));
  if (!f) return;
  RValue_SetReal(&result, BufferFromVertices(v, int(f->stride), 0, v->m_numVerts, QXGetArgInt32(args, 1), alignment));
}

BUILTIN(F_BufferCreateFromVertexBufferExt) {
  (void)argc;
  RValue_SetReal(&result, -1.0);
  static const char* kPrefix = "buffer_create_from_vertex_buffer_ext: ";
  VertexBuffer* v = CheckVertexBuffer(QXGetArgInt32(args, 0), kPrefix, "Specified vertex buffer doesn't exist.",
                                      "Can't create buffer from frozen vertex buffer.",
                                      "Can't create buffer from empty vertex buffer.");
  if (!v) return;
  const int alignment = QXGetArgInt32(args, 2);
  if (alignment < 1 || alignment > 1024) {
    ReportRuntimeError("%sIllegal alignment size", kPrefix);
    return;
  }
  const int start = QXGetArgInt32(args, 3);
  int count = QXGetArgInt32(args, 4);
  if (count <= 0) {
    ReportRuntimeError("%sSpecified number of verts invalid.", kPrefix);
    return;
  }
  if (start < 0 || start >= v->m_numVerts) {
    ReportRuntimeError("%sSpecified start vertex out of range.", kPrefix);
    return;
  }
  if (count > v->m_numVerts - start) count = v->m_numVerts - start;
  VertexFormat* f = VertexFormat_Get(uint32_t(v->m_format));
  if (!f) {
    ReportRuntimeError("%svertex format is invalid.", kPrefix);
    return;
  }
  RValue_SetReal(&result, BufferFromVertices(v, int(f->stride), start, count, QXGetArgInt32(args, 1), alignment));
}

BUILTIN(F_BufferCopyFromVertexBuffer) {
  (void)argc;
  (void)result;
  static const char* kPrefix = "buffer_copy_from_vertex_buffer: ";
  VertexBuffer* v = CheckVertexBuffer(QXGetArgInt32(args, 0), kPrefix, "Illegal Vertex Buffer Index",
                                      "Can't copy from frozen vertex buffer.", "Can't copy from empty vertex buffer.");
  if (!v) return;
  const int start = QXGetArgInt32(args, 1);
  int count = QXGetArgInt32(args, 2);
  if (count <= 0) {
    ReportRuntimeError("%sSpecified number of verts invalid.", kPrefix);
    return;
  }
  if (start < 0 || start >= v->m_numVerts) {
    ReportRuntimeError("%sSpecified start vertex out of range.", kPrefix);
    return;
  }
  if (count > v->m_numVerts - start) count = v->m_numVerts - start;
  VertexFormat* f = VertexFormat_Get(uint32_t(v->m_format));
  if (!f) {
    ReportRuntimeError("%svertex format is invalid.", kPrefix);
    return;
  }
  IBuffer* dest = Buffer_Get(QXGetArgInt32(args, 3));
  if (!dest) {
    ReportRuntimeError("%sIllegal Destination Buffer Index", kPrefix);
    return;
  }
  const int64_t stride = int(f->stride);
  if (stride * v->m_numVerts > 0x7FFFFFFF) return;
  const int64_t written = stride * v->m_numVerts < (int64_t)v->m_length ? stride * v->m_numVerts : v->m_length;
  IBuffer_CopyMemory(dest, v->m_pData, (int)written, (int)(stride * start), (int)(stride * count),
                     QXGetArgInt32(args, 4), dest->m_type == BUFFER_GROW || dest->m_size == 0,
                     dest->m_type == BUFFER_WRAP, false);
}

// A new buffer over a block that compression made, of the source's kind and alignment.
void StoreCompressed(Result result, IBuffer* source, void* block, int length) {
  if (!block) return;
  const int index = Buffer_CreateFromMemory(block, length, true, source->m_type, source->m_alignment);
  // A fast buffer copied the bytes; the block is still ours.
  if (source->m_type == BUFFER_FAST || index < 0) MemFree(block);
  RValue_SetReal(&result, index);
}

BUILTIN(F_BufferCompress) {
  (void)argc;
  RValue_SetReal(&result, -1.0);
  IBuffer* b = Buffer_Get(QXGetArgInt32(args, 0));
  if (!b) {
    ReportRuntimeError("Error in buffer_compress(): Illegal Buffer Index");
    return;
  }
  int length = 0;
  void* block = b->Compress(QXGetArgInt32(args, 1), QXGetArgInt32(args, 2), &length);
  StoreCompressed(result, b, block, length);
}

BUILTIN(F_BufferDecompress) {
  (void)argc;
  RValue_SetReal(&result, -1.0);
  IBuffer* b = Buffer_Get(QXGetArgInt32(args, 0));
  if (!b) {
    ReportRuntimeError("Error in buffer_decompress(): Illegal Buffer Index");
    return;
  }
  int length = 0;
  void* block = b->Decompress(&length);
  StoreCompressed(result, b, block, length);
}

#undef BUILTIN

struct Entry {
  const char* name;
  TRoutine fn;
  int argc;
};
const Entry kEntries[] = {
    {"buffer_create", F_BufferCreate, 3},
    {"buffer_delete", F_BufferDelete, 1},
    {"buffer_write", F_BufferWrite, 3},
    {"buffer_read", F_BufferRead, 2},
    {"buffer_poke", F_BufferPoke, 4},
    {"buffer_peek", F_BufferPeek, 3},
    {"buffer_seek", F_BufferSeek, 3},
    {"buffer_save", F_BufferSave, 2},
    {"buffer_save_ext", F_BufferSaveExt, 4},
    {"buffer_load", F_BufferLoad, 1},
    {"buffer_load_ext", F_BufferLoadExt, 3},
    {"buffer_load_partial", F_BufferLoadPartial, 5},
    {"buffer_save_async", F_BufferSaveAsync, 4},
    {"buffer_load_async", F_BufferLoadAsync, 4},
    {"buffer_async_group_begin", F_BufferAsyncGroupBegin, 1},
    {"buffer_async_group_end", F_BufferAsyncGroupEnd, 0},
    {"buffer_async_group_option", F_BufferAsyncGroupOption, 2},
    {"buffer_copy", F_BufferCopy, 5},
    {"buffer_exists", F_BufferExists, 1},
    {"buffer_get_type", F_BufferGetType, 1},
    {"buffer_get_alignment", F_BufferGetAlignment, 1},
    {"buffer_fill", F_BufferFill, 5},
    {"buffer_get_size", F_BufferGetSize, 1},
    {"buffer_tell", F_BufferTell, 1},
    {"buffer_resize", F_BufferResize, 2},
    {"buffer_md5", F_BufferMD5, 3},
    {"buffer_sha1", F_BufferSHA1, 3},
    {"buffer_crc32", F_BufferCRC32, 3},
    {"buffer_base64_encode", F_BufferBase64Encode, 3},
    {"buffer_base64_decode", F_BufferBase64Decode, 1},
    {"buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3},
    {"buffer_sizeof", F_BufferSizeof, 1},
    {"buffer_get_address", F_BufferGetAddress, 1},
    {"buffer_get_surface", F_BufferGetSurface, 3},
    {"buffer_set_surface", F_BufferSetSurface, 3},
    {"buffer_set_used_size", F_BufferSetUsedSize, 2},
    {"buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3},
    {"buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5},
    {"buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5},
    {"buffer_compress", F_BufferCompress, 3},
    {"buffer_decompress", F_BufferDecompress, 1},
};
}  // namespace

void InitBufferFunctions() {
  BufferMutex_Create();
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
}
