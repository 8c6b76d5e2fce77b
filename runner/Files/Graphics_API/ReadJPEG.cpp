// JPEG images (libjpeg) from memory.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "Files/Graphics/Texture.h"
#include "Platform/MemoryManager.h"

namespace {
// libjpeg's own error handler ends the process; a damaged image must only fail its
// decode, so errors jump back to the reader instead.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegOutput(j_common_ptr) {}

// The whole blob is the input; past its end the source has nothing more to give and
// libjpeg ends the image as it does for a truncated file.
void SourceInit(j_decompress_ptr) {}
boolean SourceFill(j_decompress_ptr info) {
  static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
  info->src->next_input_byte = kEnd;
  info->src->bytes_in_buffer = 2;
  return TRUE;
}
void SourceSkip(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = info->src;
  if (size_t(count) > src->bytes_in_buffer) count = long(src->bytes_in_buffer);
  src->next_input_byte += count;
  src->bytes_in_buffer -= size_t(count);
}
void SourceTerm(j_decompress_ptr) {}

uint8_t* Decode(const uint8_t* blob, int size, int* width, int* height) {
  jpeg_decompress_struct info;
  JpegError error;
  jpeg_source_mgr source;
  // Volatile: they change between the setjmp and a longjmp back to it.
  uint8_t* volatile texels = nullptr;
  uint8_t* volatile row = nullptr;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = JpegErrorExit;
  error.mgr.output_message = JpegOutput;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    MemFree(texels);
    MemFree(row);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  source.next_input_byte = blob;
  source.bytes_in_buffer = size_t(size);
  source.init_source = SourceInit;
  source.fill_input_buffer = SourceFill;
  source.skip_input_data = SourceSkip;
  source.resync_to_restart = jpeg_resync_to_restart;
  source.term_source = SourceTerm;
  info.src = &source;
  int header;
  do {
    header = jpeg_read_header(&info, FALSE);
  } while (header == JPEG_HEADER_TABLES_ONLY);
  if (header != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 || int(info.image_width) > TextureImage_MaxDimension() ||
      int(info.image_height) > TextureImage_MaxDimension()) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  jpeg_start_decompress(&info);
  const int w = int(info.output_width), h = int(info.output_height), n = info.output_components;
  row = static_cast<uint8_t*>(MemAlloc_CodeMain(size_t(w) * size_t(n)));
  texels = static_cast<uint8_t*>(MemAllocZero_CodeMain(size_t(w) * size_t(h) * 4));
  while (info.output_scanline < info.output_height) {
    const int y = int(info.output_scanline);
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    uint8_t* t = texels + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w; ++x, t += 4) {
      const uint8_t* s = row + size_t(x) * n;
      if (n == 1) {
        t[0] = t[1] = t[2] = s[0];
        t[3] = 255;
      } else if (n == 3) {
        t[0] = s[0];
        t[1] = s[1];
        t[2] = s[2];
        t[3] = 255;
      } else if (n == 4) {
        std::memcpy(t, s, 4);
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  MemFree(row);
  *width = w;
  *height = h;
  return texels;
}
}  // namespace

uint8_t* ReadJPEG(const uint8_t* blob, int size, int* width, int* height) {
  if (!blob || size <= 0) return nullptr;
  return Decode(blob, size, width, height);
}
