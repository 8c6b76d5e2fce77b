// The image encoders of the writer's fixtures.
#include "tools/gamedata/ImageWriter.h"

#include <bzlib.h>
#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>

namespace gamedata {
namespace {

void CheckSize(int width, int height, size_t have, size_t perTexel) {
  if (width <= 0 || height <= 0 || have < size_t(width) * size_t(height) * perTexel)
    throw std::runtime_error("image: the texels do not fill the image");
}

void PngWrite(png_structp png, png_bytep bytes, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), bytes, bytes + n);
}
void PngFlush(png_structp) {}
void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

std::vector<uint8_t> EncodePNG(int width, int height, const std::vector<uint8_t>& rgba, int colourType, int bitDepth) {
  CheckSize(width, height, rgba.size(), 4);
  const int channels = colourType == 0 || colourType == 3 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
  const int sampleBytes = bitDepth == 16 ? 2 : 1;
  // Rows of unpacked samples; libpng packs depths below 8 itself.
  std::vector<uint8_t> rows(size_t(width) * height * channels * sampleBytes);
  std::vector<png_color> palette;
  std::vector<png_byte> alphas;
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    const uint8_t* t = &rgba[i * 4];
    uint8_t samples[4];
    if (colourType == 3) {
      size_t k = 0;
      while (k < palette.size() && !(palette[k].red == t[0] && palette[k].green == t[1] && palette[k].blue == t[2] &&
                                     alphas[k] == t[3]))
        ++k;
      if (k == palette.size()) {
        if (k == size_t(1) << bitDepth) throw std::runtime_error("png: too many colours for the palette");
        palette.push_back({t[0], t[1], t[2]});
        alphas.push_back(t[3]);
      }
      samples[0] = uint8_t(k);
    } else if (colourType == 0 || colourType == 4) {
      samples[0] = bitDepth < 8 ? uint8_t(t[0] >> (8 - bitDepth)) : t[0];
      samples[1] = t[3];
    } else {
      std::memcpy(samples, t, 4);
    }
    for (int c = 0; c < channels; ++c)
      for (int b = 0; b < sampleBytes; ++b) rows[(i * channels + c) * sampleBytes + b] = samples[c];
  }
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    throw std::runtime_error("png: libpng could not write the image");
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, uint32_t(width), uint32_t(height), bitDepth, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colourType == 3) {
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
    bool anyAlpha = false;
    for (png_byte a : alphas) anyAlpha |= a != 255;
    if (anyAlpha) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
  }
  png_write_info(png, info);
  if (bitDepth < 8) png_set_packing(png);
  for (int y = 0; y < height; ++y)
    png_write_row(png, &rows[size_t(y) * width * channels * sampleBytes]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> EncodeQOIF(int width, int height, const std::vector<uint8_t>& rgba) {
  CheckSize(width, height, rgba.size(), 4);
  if (width > 0xFFFF || height > 0xFFFF) throw std::runtime_error("qoif: sides are at most 65535");
  std::vector<uint8_t> out = {0x66, 0x69, 0x6F, 0x71, uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                              uint8_t(height >> 8), 0, 0, 0, 0};
  uint8_t px[4] = {0, 0, 0, 255};
  uint8_t table[64][4] = {};
  auto hash = [](const uint8_t* p) { return (p[0] ^ p[1] ^ p[2] ^ p[3]) & 63; };
  const size_t n = size_t(width) * height;
  for (size_t i = 0; i < n;) {
    const uint8_t* cur = &rgba[i * 4];
    if (std::memcmp(cur, px, 4) == 0) {
      size_t run = 1;
      while (i + run < n && run < 8224 && std::memcmp(&rgba[(i + run) * 4], px, 4) == 0) ++run;
      if (run <= 32) {
        out.push_back(uint8_t(0x40 | (run - 1)));
      } else {
        const size_t v = run - 33;
        out.push_back(uint8_t(0x60 | (v >> 8)));
        out.push_back(uint8_t(v));
      }
      i += run;
      continue;
    }
    const int h = hash(cur);
    if (std::memcmp(table[h], cur, 4) == 0) {
      out.push_back(uint8_t(h));
      std::memcpy(px, cur, 4);
      ++i;
      continue;
    }
    const int dr = int8_t(cur[0] - px[0]), dg = int8_t(cur[1] - px[1]), db = int8_t(cur[2] - px[2]),
              da = int8_t(cur[3] - px[3]);
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    if (da == 0 && in(dr, -2, 1) && in(dg, -2, 1) && in(db, -2, 1)) {
      out.push_back(uint8_t(0x80 | ((dr & 3) << 4) | ((dg & 3) << 2) | (db & 3)));
    } else if (da == 0 && in(dr, -16, 15) && in(dg, -8, 7) && in(db, -8, 7)) {
      out.push_back(uint8_t(0xC0 | (dr & 31)));
      out.push_back(uint8_t(((dg & 15) << 4) | (db & 15)));
    } else if (in(dr, -16, 15) && in(dg, -16, 15) && in(db, -16, 15) && in(da, -16, 15)) {
      const int r5 = dr & 31, g5 = dg & 31, b5 = db & 31, a5 = da & 31;
      out.push_back(uint8_t(0xE0 | (r5 >> 1)));
      out.push_back(uint8_t(((r5 & 1) << 7) | (g5 << 2) | (b5 >> 3)));
      out.push_back(uint8_t(((b5 & 7) << 5) | a5));
    } else {
      uint8_t flags = 0;
      for (int c = 0; c < 4; ++c)
        if (cur[c] != px[c]) flags |= uint8_t(8 >> c);
      out.push_back(uint8_t(0xF0 | flags));
      for (int c = 0; c < 4; ++c)
        if (flags & (8 >> c)) out.push_back(cur[c]);
    }
    std::memcpy(px, cur, 4);
    std::memcpy(table[h], cur, 4);
    ++i;
  }
  const uint32_t size = uint32_t(out.size());
  std::memcpy(&out[8], &size, 4);
  return out;
}

std::vector<uint8_t> EncodeQOZ2(int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> inner = EncodeQOIF(width, height, rgba);
  unsigned int packed = unsigned(inner.size() + inner.size() / 100 + 600);
  std::vector<uint8_t> out(12 + packed);
  if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(&out[12]), &packed, reinterpret_cast<char*>(inner.data()),
                               unsigned(inner.size()), 9, 0, 0) != BZ_OK)
    throw std::runtime_error("qoz2: bzip2 could not pack the image");
  out.resize(12 + packed);
  const uint8_t magic[4] = {0x32, 0x7A, 0x6F, 0x71};
  std::memcpy(&out[0], magic, 4);
  std::memcpy(&out[4], &inner[4], 4);  // the same width and height
  const uint32_t size = uint32_t(inner.size());
  std::memcpy(&out[8], &size, 4);
  return out;
}

namespace {
int GifWrite(GifFileType* gif, const GifByteType* bytes, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + n);
  return n;
}
}  // namespace

std::vector<uint8_t> EncodeGIF(int width, int height, const std::vector<uint8_t>& indices,
                               const std::vector<uint8_t>& paletteRGB, int transparent) {
  CheckSize(width, height, indices.size(), 1);
  int colours = 2;
  while (colours * 3 < int(paletteRGB.size()) && colours < 256) colours *= 2;
  std::vector<GifColorType> table(size_t(colours), GifColorType{0, 0, 0});
  for (size_t i = 0; i * 3 + 2 < paletteRGB.size() && i < table.size(); ++i)
    table[i] = {paletteRGB[i * 3], paletteRGB[i * 3 + 1], paletteRGB[i * 3 + 2]};
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  if (!gif) throw std::runtime_error("gif: giflib could not start");
  ColorMapObject* map = GifMakeMapObject(colours, table.data());
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
  if (ok && transparent >= 0) {
    const GifByteType control[4] = {1, 0, 0, GifByteType(transparent)};
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
  }
  ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < height; ++y)
    ok = EGifPutLine(gif, const_cast<GifByteType*>(&indices[size_t(y) * width]), width) == GIF_OK;
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) throw std::runtime_error("gif: giflib could not write the image");
  return out;
}

namespace {
struct JpegFail {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};
void JpegExit(j_common_ptr info) { longjmp(reinterpret_cast<JpegFail*>(info->err)->jump, 1); }
}  // namespace

std::vector<uint8_t> EncodeJPEG(int width, int height, const std::vector<uint8_t>& rgba, int components, int quality) {
  CheckSize(width, height, rgba.size(), 4);
  if (components != 1 && components != 3) throw std::runtime_error("jpeg: 1 or 3 components");
  jpeg_compress_struct info;
  JpegFail fail;
  info.err = jpeg_std_error(&fail.mgr);
  fail.mgr.error_exit = JpegExit;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> row(size_t(width) * components);
  if (setjmp(fail.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    throw std::runtime_error("jpeg: libjpeg could not write the image");
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint8_t* t = &rgba[size_t(info.next_scanline) * width * 4];
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) row[size_t(x) * components + c] = t[x * 4 + c];
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace gamedata
