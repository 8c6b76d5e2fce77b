// Bakes a TrueType font at one size into the runner's built-in font: the printable
// ASCII characters and U+25AF (drawn for missing characters) on one image, each glyph
// record laid out as the runner keeps them (16 bytes, then its kerning pairs).
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
int Ceil64(FT_Pos v) { return int((v + 63) >> 6); }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fontbake FONT.ttf POINTS OUT.cpp\n");
    return 2;
  }
  const int points = std::atoi(argv[2]);
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face) || FT_Set_Char_Size(face, 0, points * 64, 96, 96) ||
      FT_Select_Charmap(face, FT_ENCODING_UNICODE)) {
    std::fprintf(stderr, "fontbake: cannot open %s\n", argv[1]);
    return 1;
  }
  std::vector<uint32_t> chars;
  for (uint32_t c = 32; c < 127; ++c) chars.push_back(c);
  chars.push_back(0x25AF);
  const int W = 256;
  const int ascender = Ceil64(face->size->metrics.ascender);
  const int lineH = Ceil64(face->size->metrics.height);
  struct Cell {
    uint32_t ch;
    int x, y, w, h, shift, offset, top;
    std::vector<uint8_t> alpha;
  };
  std::vector<Cell> cells;
  int x = 2, y = 2, rowH = 0;
  for (uint32_t c : chars) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot g = face->glyph;
    Cell cell{c, 0, 0, int(g->bitmap.width), 0, Ceil64(g->advance.x), Ceil64(g->metrics.horiBearingX), 0, {}};
    cell.top = std::max(0, ascender - g->bitmap_top);
    cell.h = cell.top + int(g->bitmap.rows);
    if (cell.w == 0 || g->bitmap.rows == 0) cell.h = 0;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned k = 0; k < g->bitmap.width; ++k) cell.alpha.push_back(g->bitmap.buffer[r * g->bitmap.pitch + k]);
    if (cell.h > 0) {
      if (x + cell.w + 2 > W) {
        x = 2;
        y += rowH + 3;
        rowH = 0;
      }
      cell.x = x;
      cell.y = y;
      x += cell.w + 3;
      rowH = std::max(rowH, cell.h);
    }
    cells.push_back(cell);
  }
  int H = 1;
  while (H < y + rowH + 2) H *= 2;
  std::vector<uint8_t> rgba(size_t(W) * H * 4, 0);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
  for (const Cell& c : cells) {
    if (c.h == 0) continue;
    const int rows = int(c.alpha.size()) / std::max(1, c.w);
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < c.w; ++k) rgba[(size_t(c.y + c.top + r) * W + c.x + k) * 4 + 3] = c.alpha[size_t(r) * c.w + k];
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = W;
  image.height = H;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::vector<uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) return 1;
  png.resize(size);

  FILE* out = std::fopen(argv[3], "w");
  if (!out) return 1;
  std::fprintf(out, "// The built-in font: %s at %d points, written by tools/fontbake.\n", face->family_name, points);
  std::fprintf(out, "#include \"Files/Font/FontBuiltIn.h\"\n\n");
  std::fprintf(out, "const char* const kBuiltInFontName = \"%s\";\nconst int kBuiltInFontSize = %d;\n",
               face->family_name, points);
  std::fprintf(out, "const int kBuiltInFontLineHeight = %d;\n", lineH);
  std::fprintf(out, "const int kBuiltInFontGlyphCount = %zu;\n", cells.size());
  std::fprintf(out, "// Records: character, x, y, width, height, shift, offset, kerning pairs (none).\n");
  std::fprintf(out, "const int16_t kBuiltInFontGlyphs[] = {\n");
  for (const Cell& c : cells)
    std::fprintf(out, "    %d, %d, %d, %d, %d, %d, %d, 0,\n", int16_t(c.ch), c.x, c.y, c.h ? c.w : 0, c.h, c.shift,
                 c.offset);
  std::fprintf(out, "};\nconst int kBuiltInFontImageSize = %zu;\nconst uint8_t kBuiltInFontImage[] = {", png.size());
  for (size_t i = 0; i < png.size(); ++i) std::fprintf(out, "%s%d,", i % 24 == 0 ? "\n    " : "", png[i]);
  std::fprintf(out, "\n};\n");
  std::fclose(out);
  return 0;
}
