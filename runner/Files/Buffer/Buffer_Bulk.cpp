// Buffer operations on whole spans: files, Base64, digests, copies, fills, surfaces
// and zlib compression.
#include <cstring>

#include <zlib.h>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/BufferInternal.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Base64.h"
#include "Files/Code/Console.h"
#include "Files/Function/CRC32.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/IO/LoadSave.h"
#include "Files/Support/Digest.h"
#include "Platform/MemoryManager.h"

namespace {
// The selected bytes of the used part: the offset clamped to 0 .. used - 1, a negative
// count meaning up to the end, the count clipped to what follows the offset.
void SelectUsed(const IBuffer* b, int* offset, int* count) {
  int o = *offset;
  if (o > b->m_usedSize - 1) o = b->m_usedSize - 1;
  if (o < 0) o = 0;
  int n = *count;
  const int room = b->m_usedSize - o;
  if (n < 0 || n > room) n = room;
  if (n < 0) n = 0;
  *offset = o;
  *count = n;
}

// Feeds the bytes a digest selects: a negative count means the size; non-wrap buffers
// clamp the offset and clip the count, wrap buffers run on from 0 for the whole count.
template <typename Sink>
void ForSelected(const IBuffer* b, int offset, int count, Sink sink) {
  if (b->m_size <= 0) return;
  int64_t n = count < 0 ? b->m_size : count;
  if (b->m_type == BUFFER_WRAP) {
    int64_t o = offset % b->m_size;
    if (o < 0) o += b->m_size;
    while (n > 0) {
      const int64_t piece = n < b->m_size - o ? n : b->m_size - o;
      sink(b->m_pData + o, (size_t)piece);
      n -= piece;
      o = 0;
    }
    return;
  }
  int64_t o = offset < 0 ? 0 : offset > b->m_size - 1 ? b->m_size - 1 : offset;
  if (n > b->m_size - o) n = b->m_size - o;
  if (n > 0) sink(b->m_pData + o, (size_t)n);
}

voidpf ZAlloc(voidpf, uInt items, uInt size) { return MemAlloc_CodeMain((size_t)items * size); }
void ZFree(voidpf, voidpf block) { MemFree(block); }

// Inflated output beyond this is refused (a buffer's size is a signed 32-bit number).
constexpr int64_t MAX_INFLATED = 0x40000000;
}  // namespace

bool IBuffer::Save(const char* name, int offset, int count) {
  SelectUsed(this, &offset, &count);
  return LoadSave_WriteSaveFile(name, m_pData ? m_pData + offset : nullptr, count);
}

bool IBuffer::Load(const char* name, int sourceOffset, int count, int destOffset) {
  if (!name || std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0) return false;
  int32_t length = 0;
  char* block = nullptr;
  if (LoadSave_SaveFileExists(name)) {
    block = LoadSave_ReadSaveFile(name, &length);
  } else if (LoadSave_BundleFileExists(name)) {
    block = LoadSave_ReadBundleFile(name, &length);
  } else {
    return false;
  }
  if (!block) return false;
  if (length > 0) {
    IBuffer_CopyMemory(this, block, length, sourceOffset, count, destOffset, m_type == BUFFER_GROW,
                       m_type == BUFFER_WRAP, false);
  }
  MemFree(block);
  return true;
}

void IBuffer::Base64Encode(RValue* out, int offset, int count) {
  SelectUsed(this, &offset, &count);
  const int64_t size = 4 * (((int64_t)count + 2) / 3) + 1;
  if (size > 0x7FFFFFFF) return;
  char* text = (char*)MemAlloc_CodeMain((size_t)size);
  base64_encode(m_pData ? m_pData + offset : (const uint8_t*)"", count, text, (int)size);
  RValue_SetStringCopy(out, text);
  MemFree(text);
}

bool IBuffer::Base64Decode(const char* text, int destOffset, int count) {
  const int length = Base64_DecodedLength(text);
  if (length <= 0) return false;
  uint8_t* bytes = (uint8_t*)MemAlloc_CodeMain((size_t)length + 1);
  const int decoded = base64_decode(text, length + 1, bytes, false);
  if (decoded > 0) {
    IBuffer_CopyMemory(this, bytes, decoded, 0, count, destOffset, m_type == BUFFER_GROW, m_type == BUFFER_WRAP,
                       false);
  }
  MemFree(bytes);
  return decoded > 0;
}

void IBuffer::MD5(RValue* out, int offset, int count) {
  if (m_size <= 0) return;
  MD5Context c;
  MD5_Init(&c);
  ForSelected(this, offset, count, [&](const uint8_t* p, size_t n) { MD5_Update(&c, p, n); });
  uint8_t digest[16];
  MD5_Final(&c, digest);
  char text[33];
  MD5_ToHex(digest, text);
  RValue_SetStringCopy(out, text);
}

void IBuffer::SHA1(RValue* out, int offset, int count) {
  SHA1Context c;
  SHA1_Init(&c);
  ForSelected(this, offset, count, [&](const uint8_t* p, size_t n) { SHA1_Update(&c, p, n); });
  uint32_t words[5];
  SHA1_Final(&c, words);
  char text[41];
  SHA1_ToHex(words, text);
  RValue_SetStringCopy(out, text);
}

void IBuffer::CRC32(RValue* out, int offset, int count) {
  // The register runs on over the pieces of a wrapped selection.
  uint32_t crc = 0xFFFFFFFFu;
  ForSelected(this, offset, count, [&](const uint8_t* p, size_t n) { crc = CalcCRC32Continue(crc, p, (int64_t)n); });
  RValue_SetReal(out, (double)crc);
}

void IBuffer::Copy(int sourceOffset, int count, IBuffer* dest, int destOffset) {
  if (!dest) return;
  const int from = sourceOffset < m_usedSize ? (sourceOffset < 0 ? 0 : sourceOffset) : m_usedSize;
  const int avail = m_usedSize - from;
  if ((count < avail ? count : avail) == 0) return;
  IBuffer_CopyMemory(dest, m_pData, m_size, sourceOffset, count, destOffset,
                     dest->m_type == BUFFER_GROW || dest->m_size == 0, dest->m_type == BUFFER_WRAP,
                     m_type == BUFFER_WRAP);
}

void IBuffer::Fill(int offset, int count, int type, const RValue* value, int stride, bool zeroGaps) {
  if (m_size <= 0 || type < BUFFER_U8 || type > BUFFER_TEXT) return;
  uint8_t bytes[8];
  const uint8_t* text = nullptr;
  int n;
  if (type == BUFFER_U16 || type == BUFFER_S16 || type == BUFFER_U32 || type == BUFFER_S32) {
    const uint32_t v = (uint32_t)QXGetArgInt32(value, 0);
    n = Buffer_SizeOf(type);
    for (int i = 0; i < n; ++i) bytes[i] = (uint8_t)(v >> (8 * i));
  } else {
    n = Buffer_EncodeValue(type, value, bytes, &text);
    if (n < 0) return;
  }
  const uint8_t* src = text ? text : bytes;
  const bool wrap = m_type == BUFFER_WRAP;
  int64_t total = count < 0 ? m_size : count;
  int64_t start;
  if (wrap) {
    start = offset % m_size;
    if (start < 0) start += m_size;
  } else {
    if (offset < 0 || offset >= m_size) return;
    start = offset;
    if (total > m_size - start) total = m_size - start;
  }
  if (stride > 0 && n > stride) n = stride;
  const int64_t end = start + total;  // absolute; wrap buffers store modulo the size
  auto store = [&](int64_t at, const uint8_t* from, int64_t len, bool zero) {
    for (int64_t i = 0; i < len; ++i) {
      const int64_t p = wrap ? (at + i) % m_size : at + i;
      m_pData[p] = zero ? 0 : from[i];
    }
  };
  int64_t cur = start;
  int64_t lastValue = stride > 0 ? start - stride : start;
  while (cur < end) {
    const bool valuePlace = stride > 0 ? cur == lastValue + stride : (cur % m_alignment) == 0;
    int64_t step;
    if (valuePlace && cur + n <= end) {
      store(cur, src, n, false);
      lastValue = cur;
      step = n;
    } else {
      int64_t gapEnd = stride > 0 ? lastValue + stride : (cur + m_alignment - 1) / m_alignment * m_alignment;
      if (gapEnd > end) gapEnd = end;
      step = gapEnd - cur;
      if (zeroGaps) store(cur, nullptr, step, true);
    }
    if (step <= 0) break;
    cur += step;
    RaiseUsed(wrap && cur > m_size ? m_size : cur);
  }
}

void IBuffer::GetSurface(int surface) {
  if (!GR_Surface_Exists(surface)) return;
  DeviceTexture* texture = GR_Texture_Get_Device(GR_Surface_Get_Texture(surface));
  if (!texture) return;
  const int width = GR_Surface_Get_Width(surface);
  const int height = GR_Surface_Get_Height(surface);
  const int bpp = GR_Surface_Format_Bytes_Per_Pixel(GR_Surface_Get_Format(surface));
  if (width <= 0 || height <= 0 || (int64_t)width * bpp > 0x7FFFFFFF) return;
  uint8_t* pixels = GR_Texture_Read_Rect(texture, 0, 0, width, height);
  if (!pixels) return;
  const int row = width * bpp;
  for (int y = 0; y < height; ++y) {
    if (WriteBlock(BUFFER_U8, pixels + (size_t)y * row, row) != 0) break;
  }
  MemFree(pixels);
}

void IBuffer::SetSurface(int surface, int offset) {
  if (!GR_Surface_Exists(surface)) return;
  DeviceTexture* texture = GR_Texture_Get_Device(GR_Surface_Get_Texture(surface));
  if (!texture) return;
  const int64_t width = GR_Surface_Get_Width(surface);
  const int64_t height = GR_Surface_Get_Height(surface);
  const int64_t bpp = GR_Surface_Format_Bytes_Per_Pixel(GR_Surface_Get_Format(surface));
  if (offset < 0 || width <= 0 || height <= 0 || m_size < offset + width * height * bpp) return;
  GR_Texture_Write_Rect(m_pData + offset, texture, 0, 0, (int)width, (int)height);
}

void* IBuffer::Compress(int offset, int count, int* outSize) {
  if (outSize) *outSize = 0;
  SelectUsed(this, &offset, &count);
  if (count <= 0) return nullptr;
  const int64_t capacity = (int64_t)count + count / 100 + 12;
  if (capacity > 0x7FFFFFFF) return nullptr;
  uint8_t* block = (uint8_t*)MemAlloc_CodeMain((size_t)capacity);
  uLongf length = (uLongf)capacity;
  if (compress2(block, &length, m_pData + offset, (uLong)count, Z_DEFAULT_COMPRESSION) != Z_OK) {
    MemFree(block);
    return nullptr;
  }
  void* shrunk = MemRealloc_CodeMain(block, (size_t)length);
  if (outSize) *outSize = (int)length;
  return shrunk ? shrunk : block;
}

void* IBuffer::Decompress(int* outSize) {
  if (outSize) *outSize = 0;
  if (m_usedSize <= 0) return nullptr;
  z_stream z;
  std::memset(&z, 0, sizeof z);
  z.zalloc = ZAlloc;
  z.zfree = ZFree;
  const int init = inflateInit(&z);
  if (init != Z_OK) {
    Console_DebugPrintf("inflateInit failed with error:%d\n", init);
    return nullptr;
  }
  const int64_t step = (int64_t)m_usedSize * 2 > 8192 ? (int64_t)m_usedSize * 2 : 8192;
  int64_t capacity = step;
  uint8_t* out = (uint8_t*)MemAlloc_CodeMain((size_t)capacity);
  z.next_in = m_pData;
  z.avail_in = (uInt)m_usedSize;
  int status = Z_OK;
  for (;;) {
    z.next_out = out + z.total_out;
    z.avail_out = (uInt)(capacity - (int64_t)z.total_out);
    status = inflate(&z, Z_NO_FLUSH);
    if (status == Z_STREAM_END) break;
    if (status != Z_OK && !(status == Z_BUF_ERROR && z.avail_out == 0)) break;
    if (z.avail_out == 0) {
      if (capacity + step > MAX_INFLATED) {
        status = Z_MEM_ERROR;
        break;
      }
      capacity += step;
      out = (uint8_t*)MemRealloc_CodeMain(out, (size_t)capacity);
    } else if (z.avail_in == 0) {
      status = Z_BUF_ERROR;  // the stream ends early
      break;
    }
  }
  if (status != Z_STREAM_END) {
    Console_DebugPrintf("inflate failed with error:%d %s\n", status, z.msg ? z.msg : "");
    inflateEnd(&z);
    MemFree(out);
    return nullptr;
  }
  const int64_t total = (int64_t)z.total_out;
  inflateEnd(&z);
  if (outSize) *outSize = (int)total;
  return out;
}

// --- copies ------------------------------------------------------------------------------------

namespace {
// Steps 1 and 2 of both copies: false when nothing can be copied. A wrapping source
// keeps its count (it may run past the end); another clips it.
bool PrepareSource(const void* source, int sourceLength, int* sourceOffset, int64_t* count, bool sourceWraps) {
  if (!source || sourceLength <= 0) return false;
  if (*count < 0) *count = sourceLength;
  if (sourceWraps) {
    *sourceOffset %= sourceLength;
    if (*sourceOffset < 0) *sourceOffset += sourceLength;
  } else {
    if (*sourceOffset > sourceLength - 1) *sourceOffset = sourceLength - 1;
    if (*sourceOffset < 0) *sourceOffset = 0;
    if (*count > sourceLength - *sourceOffset) *count = sourceLength - *sourceOffset;
  }
  return true;
}

// Copies in pieces that stop at either end; returns the final destination offset.
int64_t CopyPieces(uint8_t* dest, int64_t destLength, int64_t p, const uint8_t* src, int64_t srcLength, int64_t s,
                   int64_t count, bool destWraps, IBuffer* raise) {
  while (count > 0) {
    int64_t piece = count;
    if (piece > destLength - p) piece = destLength - p;
    if (piece > srcLength - s) piece = srcLength - s;
    if (piece <= 0) break;
    std::memmove(dest + p, src + s, (size_t)piece);
    count -= piece;
    p += piece;
    if (raise && p > raise->m_usedSize) raise->m_usedSize = (int32_t)p;
    if (destWraps && p >= destLength) p = 0;
    s += piece;
    if (s >= srcLength) s = 0;
  }
  return p;
}
}  // namespace

int IBuffer_CopyMemory(IBuffer* dest, const void* source, int sourceLength, int sourceOffset, int count,
                       int destOffset, bool allowGrow, bool destWraps, bool sourceWraps) {
  if (!dest) return -1;
  int64_t n = count;
  if (!PrepareSource(source, sourceLength, &sourceOffset, &n, sourceWraps)) return -1;
  const uint8_t* src = (const uint8_t*)source;
  // A copy within one buffer must find its source again after the buffer grows.
  const uintptr_t base = (uintptr_t)dest->m_pData;
  const bool inside = dest->m_pData && (uintptr_t)src >= base && (uintptr_t)src < base + (uintptr_t)dest->m_size;
  const uintptr_t insideOffset = (uintptr_t)src - base;
  int64_t p = destOffset > 0 ? destOffset : 0;
  if (allowGrow && dest->m_type == BUFFER_GROW) {
    if (p + n > 0x7FFFFFFF - 1024) return -1;
    if (dest->m_size < p + n) dest->Resize((int)(p + n));
    if (dest->m_size < p + n) return -1;
    destWraps = false;
  } else {
    if (dest->m_size <= 0) return -1;
    if (destWraps) {
      p = destOffset % dest->m_size;
      if (p < 0) p += dest->m_size;
    } else {
      if (p >= dest->m_size) return -1;
      if (n > dest->m_size - p) n = dest->m_size - p;
    }
  }
  if (inside) src = dest->m_pData + insideOffset;
  const bool straight = (!destWraps || p + n <= dest->m_size) && (!sourceWraps || sourceOffset + n <= sourceLength);
  if (straight) {
    if (n > 0) std::memmove(dest->m_pData + p, src + sourceOffset, (size_t)n);
    p += n;
    if (p > dest->m_usedSize) dest->m_usedSize = (int32_t)(p < dest->m_size ? p : dest->m_size);
    return (int)p;
  }
  return (int)CopyPieces(dest->m_pData, dest->m_size, p, src, sourceLength, sourceOffset, n, destWraps, dest);
}

int IBuffer_CopyBlock(void* dest, int destLength, const void* source, int sourceLength, int sourceOffset, int count,
                      int destOffset, bool destWraps, bool sourceWraps) {
  int64_t n = count;
  if (!dest || destLength <= 0 || !PrepareSource(source, sourceLength, &sourceOffset, &n, sourceWraps)) return -1;
  int64_t p = destOffset > 0 ? destOffset : 0;
  if (destWraps) {
    p = destOffset % destLength;
    if (p < 0) p += destLength;
  } else {
    if (p >= destLength) return -1;
    if (n > destLength - p) n = destLength - p;
  }
  return (int)CopyPieces((uint8_t*)dest, destLength, p, (const uint8_t*)source, sourceLength, sourceOffset, n,
                         destWraps, nullptr);
}
