#pragma once
// The placeholder art of the game: sprite strips, run-time image strips and fonts,
// drawn from the asset manifest's lines. A frame is a rounded rectangle in a colour
// hashed from the asset's name, with a border, the origin cross, the frame number and
// the name where it fits (DejaVu Sans, through FreeType). Fonts are DejaVu faces
// rasterised into a glyph sheet with the metrics the data file's font entries hold.
//
// Images are indexed (a palette of at most 256 colours): the frames of a strip share a
// handful of colours, and an indexed image is a quarter of the bytes to draw and to
// compress. What an image looks like depends on nothing but its line, so the same
// line always gives the same bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/gamedata/GameArt.h"

namespace assetgen {

// Raised whenever what the drawing or the encoding makes of a line changes, so that
// every cached file of an earlier version is made again.
constexpr uint32_t kArtVersion = 1;

// Colours are packed red | green << 8 | blue << 16 | alpha << 24.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;     // palette indices, rows top first
  std::vector<uint32_t> palette;   // entry 0 is transparent
};

// An opaque colour of the name (FNV-1a hashed into a hue), light enough for dark text.
uint32_t Art_NameColour(const std::string& name);

// A FreeType face at one pixel size; glyph bitmaps are kept once rendered.
class TextFace {
 public:
  TextFace();
  ~TextFace();
  TextFace(const TextFace&) = delete;
  TextFace& operator=(const TextFace&) = delete;
  // False with the reason when the file cannot be opened as a face.
  bool Open(const std::string& path, std::string* error);
  void SetPixelSize(int px);
  int PixelSize() const;
  int Width(const std::string& text);
  int Ascender();
  int LineHeight();
  // Draws the text with its top-left at (x, y), blending `levels` palette entries from
  // first (faint) to first + levels - 1 (solid) by coverage; clipped to the rectangle
  // [x0, x1) x [y0, y1).
  void Draw(Image* image, int x, int y, const std::string& text, int first, int levels, int x0, int y0, int x1,
            int y1);

  struct Glyph {
    int left = 0, top = 0, advance = 0, width = 0, rows = 0;
    std::vector<uint8_t> coverage;
    bool present = false;
  };
  // The glyph of a character at the current size; `present` is false when the face
  // lacks it.
  const Glyph& Get(uint32_t ch);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A strip of `frames` frames of w x h side by side, as sprite_add cuts it; the origin
// cross at (ox, oy) of every frame when it lies inside it.
Image Art_Strip(const std::string& name, int w, int h, int frames, int ox, int oy, TextFace* face);

// An indexed 8-bit PNG with its transparency; fast compression (the images are runs).
std::vector<uint8_t> Art_EncodePNG(const Image& image);

// A rasterised font: white texels whose alpha is the coverage, with the metrics and
// glyph cells the data file's font entry takes (tools/gamedata/GameArt.h).
struct FontSheet {
  gamedata::FontMetrics metrics;
  std::vector<uint8_t> rgba;
};
// The characters every font holds: printable ASCII, Latin-1 and the replacement box
// U+25AF the runner draws for a character a font lacks (those the face has).
std::vector<uint32_t> Art_FontCharacters();
bool Art_RasteriseFont(const std::string& path, int size, FontSheet* sheet, std::string* error);

// The DejaVu file of a face ("DejaVuSans", "DejaVuSerif", "DejaVuSansMono"; empty is
// DejaVuSans), with bold: the fonts-dejavu-core set. Empty for a face not in it.
std::string Art_DejaVuFile(const std::string& face, bool bold);

}  // namespace assetgen
