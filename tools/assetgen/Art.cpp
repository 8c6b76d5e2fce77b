// Placeholder frames, strips and font sheets.
#include "tools/assetgen/Art.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

#ifndef KW_DEJAVU_DIR
#define KW_DEJAVU_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace assetgen {

namespace {

uint32_t Pack(int r, int g, int b, int a = 255) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}
int Channel(uint32_t c, int i) { return int((c >> (8 * i)) & 0xFF); }
uint32_t Mix(uint32_t a, uint32_t b, float t) {
  int ch[4];
  for (int i = 0; i < 4; ++i) ch[i] = int(std::lround(Channel(a, i) * (1 - t) + Channel(b, i) * t));
  return Pack(ch[0], ch[1], ch[2], ch[3]);
}

// Palette entries of a strip.
enum : uint8_t { kClear = 0, kFill = 1, kBorder = 2, kCross = 3, kTextFirst = 4 };
constexpr int kTextLevels = 8;
constexpr uint32_t kInk = 0xFF202020u;  // text: near black
constexpr uint32_t kCrossColour = 0xFFFFFFFFu;

}  // namespace

uint32_t Art_NameColour(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  // A hue from the hash at a fixed, light saturation and value: every name readable.
  const float hue = float(h % 360u), s = 0.45f + float((h >> 9) % 20u) / 100.0f, v = 0.85f;
  const float c = v * s, x = c * (1 - std::fabs(std::fmod(hue / 60.0f, 2.0f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  if (hue < 60) r = c, g = x;
  else if (hue < 120) r = x, g = c;
  else if (hue < 180) g = c, b = x;
  else if (hue < 240) g = x, b = c;
  else if (hue < 300) r = x, b = c;
  else r = c, b = x;
  return Pack(int(std::lround((r + m) * 255)), int(std::lround((g + m) * 255)), int(std::lround((b + m) * 255)));
}

// --- text ------------------------------------------------------------------------------------------

struct TextFace::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int px = 12;
  std::map<std::pair<int, uint32_t>, Glyph> glyphs;
  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

TextFace::TextFace() : impl_(new Impl) {}
TextFace::~TextFace() = default;

bool TextFace::Open(const std::string& path, std::string* error) {
  if (!impl_->library && FT_Init_FreeType(&impl_->library) != 0) {
    if (error) *error = "FreeType cannot start";
    return false;
  }
  if (impl_->face) FT_Done_Face(impl_->face);
  impl_->face = nullptr;
  impl_->glyphs.clear();
  if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0) {
    impl_->face = nullptr;
    if (error) *error = "cannot open the font " + path;
    return false;
  }
  SetPixelSize(impl_->px);
  return true;
}

void TextFace::SetPixelSize(int px) {
  impl_->px = std::max(1, px);
  if (impl_->face) FT_Set_Pixel_Sizes(impl_->face, 0, (FT_UInt)impl_->px);
}

int TextFace::PixelSize() const { return impl_->px; }

const TextFace::Glyph& TextFace::Get(uint32_t ch) {
  Glyph& g = impl_->glyphs[{impl_->px, ch}];
  if (g.present || !impl_->face) return g;
  FT_Face f = impl_->face;
  const FT_UInt index = FT_Get_Char_Index(f, ch);
  if (index == 0 && ch != 0) return g;
  if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return g;
  const FT_Bitmap& b = f->glyph->bitmap;
  g.present = true;
  g.left = f->glyph->bitmap_left;
  g.top = f->glyph->bitmap_top;
  g.advance = int((f->glyph->advance.x + 32) >> 6);
  g.width = int(b.width);
  g.rows = int(b.rows);
  g.coverage.resize(size_t(g.width) * size_t(g.rows));
  for (int y = 0; y < g.rows; ++y) {
    const unsigned char* row = b.buffer + ptrdiff_t(y) * b.pitch;
    if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int x = 0; x < g.width; ++x) g.coverage[size_t(y) * size_t(g.width) + size_t(x)] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
    } else {
      std::memcpy(&g.coverage[size_t(y) * size_t(g.width)], row, size_t(g.width));
    }
  }
  return g;
}

int TextFace::Width(const std::string& text) {
  int w = 0;
  for (unsigned char c : text) w += Get(c).advance;
  return w;
}

int TextFace::Ascender() {
  if (!impl_->face) return 0;
  return int((impl_->face->size->metrics.ascender + 63) >> 6);
}

int TextFace::LineHeight() {
  if (!impl_->face) return 0;
  return Ascender() + int((-impl_->face->size->metrics.descender + 63) >> 6);
}

void TextFace::Draw(Image* image, int x, int y, const std::string& text, int first, int levels, int x0, int y0, int x1,
                    int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, image->width), y1 = std::min(y1, image->height);
  const int base = y + Ascender();
  for (unsigned char c : text) {
    const Glyph& g = Get(c);
    for (int gy = 0; gy < g.rows; ++gy) {
      const int py = base - g.top + gy;
      if (py < y0 || py >= y1) continue;
      uint8_t* row = &image->pixels[size_t(py) * size_t(image->width)];
      for (int gx = 0; gx < g.width; ++gx) {
        const int px = x + g.left + gx;
        if (px < x0 || px >= x1) continue;
        const int cover = g.coverage[size_t(gy) * size_t(g.width) + size_t(gx)];
        const int level = cover * levels / 256;  // 0: untouched
        if (level > 0) row[px] = uint8_t(first + level - 1);
      }
    }
    x += g.advance;
  }
}

// --- strips ------------------------------------------------------------------------------------------

namespace {

// The horizontal span [l, r) of a rounded rectangle's row y, inset by `in` on every
// side; l >= r for a row outside it.
void Span(int w, int h, int radius, int in, int y, int* l, int* r) {
  const int top = in, bottom = h - in;
  if (y < top || y >= bottom) {
    *l = *r = 0;
    return;
  }
  const int rad = std::max(0, radius - in);
  int cut = 0;
  const float cy = y + 0.5f;
  float dy = 0;
  if (cy < top + rad) dy = top + rad - cy;
  else if (cy > bottom - rad) dy = cy - (bottom - rad);
  if (dy > 0) cut = int(std::ceil(rad - std::sqrt(std::max(0.0f, float(rad * rad) - dy * dy)) - 0.5f));
  *l = in + cut;
  *r = w - in - cut;
}

// The text size that lets `text` fit `room` pixels across, from `px` down to 7; 0
// when none does.
int FittingSize(TextFace* face, const std::string& text, int px, int room) {
  for (; px >= 7; --px) {
    face->SetPixelSize(px);
    if (face->Width(text) <= room) return px;
  }
  return 0;
}

}  // namespace

Image Art_Strip(const std::string& name, int w, int h, int frames, int ox, int oy, TextFace* face) {
  if (w <= 0 || h <= 0 || frames <= 0) throw std::runtime_error("an image has a size and at least one frame");
  Image img;
  img.width = w * frames;
  img.height = h;
  const uint32_t fill = Art_NameColour(name);
  img.palette = {0, fill, Mix(fill, 0xFF000000u, 0.55f), kCrossColour};
  for (int i = 1; i <= kTextLevels; ++i) img.palette.push_back(Mix(fill, kInk, float(i) / kTextLevels));

  // One frame, then copies of it.
  Image frame;
  frame.width = w, frame.height = h;
  frame.pixels.assign(size_t(w) * size_t(h), kClear);
  const int radius = std::clamp(std::min(w, h) / 6, 0, 16);
  const int border = std::min(w, h) >= 24 ? 2 : 1;
  for (int y = 0; y < h; ++y) {
    int l, r, il, ir;
    Span(w, h, radius, 0, y, &l, &r);
    Span(w, h, radius, border, y, &il, &ir);
    uint8_t* row = &frame.pixels[size_t(y) * size_t(w)];
    if (l < r) std::memset(row + l, kBorder, size_t(r - l));
    if (il < ir && w - 2 * border > 0) std::memset(row + il, kFill, size_t(ir - il));
  }
  const int inner = w - 2 * border - 4;
  const int px = std::clamp(h / 5, 7, 28);
  int lineTop = border + 1;
  if (face && inner > 0) {
    face->SetPixelSize(px);
    // The name under the frame number's line, centred, where it fits.
    const int namePx = FittingSize(face, name, px, inner);
    if (namePx) {
      face->SetPixelSize(namePx);
      const int y = std::max(lineTop + px + 2, (h - face->LineHeight()) / 2);
      if (y + face->LineHeight() <= h - border) {
        face->Draw(&frame, (w - face->Width(name)) / 2, y, name, kTextFirst, kTextLevels, border, border, w - border,
                   h - border);
      }
    }
  }
  img.pixels.assign(size_t(img.width) * size_t(h), kClear);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = &frame.pixels[size_t(y) * size_t(w)];
    uint8_t* dst = &img.pixels[size_t(y) * size_t(img.width)];
    for (int f = 0; f < frames; ++f) std::memcpy(dst + size_t(f) * size_t(w), src, size_t(w));
  }
  if (face && inner > 0 && h >= 10) {
    face->SetPixelSize(px);
    for (int f = 0; f < frames; ++f) {
      const int x0 = f * w;
      face->Draw(&img, x0 + border + 2, lineTop, std::to_string(f), kTextFirst, kTextLevels, x0 + border, border,
                 x0 + w - border, h - border);
    }
  }
  // The origin cross over everything else.
  if (ox >= 0 && oy >= 0 && ox < w && oy < h) {
    const int arm = std::clamp(std::min(w, h) / 8, 2, 12);
    for (int f = 0; f < frames; ++f) {
      uint8_t* at = &img.pixels[size_t(f) * size_t(w)];
      for (int x = std::max(0, ox - arm); x <= std::min(w - 1, ox + arm); ++x) at[size_t(oy) * size_t(img.width) + size_t(x)] = kCross;
      for (int y = std::max(0, oy - arm); y <= std::min(h - 1, oy + arm); ++y) at[size_t(y) * size_t(img.width) + size_t(ox)] = kCross;
    }
  }
  return img;
}

// --- PNG ----------------------------------------------------------------------------------------------

namespace {
void PngWrite(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void PngFlush(png_structp) {}
[[noreturn]] void PngError(png_structp, png_const_charp message) { throw std::runtime_error(message); }
void PngWarning(png_structp, png_const_charp) {}
}  // namespace

std::vector<uint8_t> Art_EncodePNG(const Image& image) {
  if (image.palette.empty() || image.palette.size() > 256) throw std::runtime_error("a palette holds 1 to 256 colours");
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng cannot start");
  }
  try {
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, (png_uint_32)image.width, (png_uint_32)image.height, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    std::vector<png_color> colours(image.palette.size());
    std::vector<png_byte> alpha(image.palette.size());
    for (size_t i = 0; i < image.palette.size(); ++i) {
      const uint32_t c = image.palette[i];
      colours[i] = png_color{png_byte(Channel(c, 0)), png_byte(Channel(c, 1)), png_byte(Channel(c, 2))};
      alpha[i] = png_byte(Channel(c, 3));
    }
    png_set_PLTE(png, info, colours.data(), (int)colours.size());
    png_set_tRNS(png, info, alpha.data(), (int)alpha.size(), nullptr);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
      png_write_row(png, const_cast<png_bytep>(&image.pixels[size_t(y) * size_t(image.width)]));
    }
    png_write_end(png, nullptr);
  } catch (...) {
    png_destroy_write_struct(&png, &info);
    throw;
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

// --- fonts --------------------------------------------------------------------------------------------

std::vector<uint32_t> Art_FontCharacters() {
  std::vector<uint32_t> chars;
  for (uint32_t c = 32; c <= 126; ++c) chars.push_back(c);
  for (uint32_t c = 160; c <= 255; ++c) chars.push_back(c);
  chars.push_back(0x25AF);
  return chars;
}

bool Art_RasteriseFont(const std::string& path, int size, FontSheet* sheet, std::string* error) {
  if (size < 4 || size > 128) {
    if (error) *error = "a font size is 4 to 128 pixels";
    return false;
  }
  TextFace face;
  if (!face.Open(path, error)) return false;
  face.SetPixelSize(size);
  FontSheet sheetOut;
  gamedata::FontMetrics& s = sheetOut.metrics;
  s.size = size;
  s.ascender = face.Ascender();
  s.lineHeight = face.LineHeight();
  s.width = 512;
  // Shelves of one line each; a two-texel gap between cells.
  int x = 1, y = 1;
  for (uint32_t ch : Art_FontCharacters()) {
    const TextFace::Glyph& g = face.Get(ch);
    if (!g.present) continue;
    gamedata::FontGlyphCell out;
    out.ch = ch;
    out.shift = g.advance;
    out.offset = g.left;
    out.w = ch == 32 ? 0 : g.width;
    out.h = s.lineHeight;
    if (out.w > 0) {
      if (x + out.w + 1 > s.width) x = 1, y += s.lineHeight + 2;
      out.x = x, out.y = y;
      x += out.w + 2;
    }
    s.glyphs.push_back(out);
  }
  s.height = y + s.lineHeight + 1;
  sheetOut.rgba.assign(size_t(s.width) * size_t(s.height) * 4, 0);
  for (size_t i = 0; i < sheetOut.rgba.size(); i += 4) sheetOut.rgba[i] = sheetOut.rgba[i + 1] = sheetOut.rgba[i + 2] = 255;
  for (const gamedata::FontGlyphCell& out : s.glyphs) {
    if (out.w == 0) continue;
    const TextFace::Glyph& g = face.Get(out.ch);
    for (int gy = 0; gy < g.rows; ++gy) {
      const int row = s.ascender - g.top + gy;
      if (row < 0 || row >= out.h) continue;
      for (int gx = 0; gx < g.width; ++gx) {
        const size_t at = (size_t(out.y + row) * size_t(s.width) + size_t(out.x + gx)) * 4 + 3;
        sheetOut.rgba[at] = g.coverage[size_t(gy) * size_t(g.width) + size_t(gx)];
      }
    }
  }
  *sheet = std::move(sheetOut);
  return true;
}

std::string Art_DejaVuFile(const std::string& face, bool bold) {
  std::string base;
  if (face.empty() || face == "DejaVuSans") base = "DejaVuSans";
  else if (face == "DejaVuSerif") base = "DejaVuSerif";
  else if (face == "DejaVuSansMono") base = "DejaVuSansMono";
  else return std::string();
  return std::string(KW_DEJAVU_DIR) + "/" + base + (bold ? "-Bold" : "") + ".ttf";
}

}  // namespace assetgen
