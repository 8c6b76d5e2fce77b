#pragma once
// Encoders of the stored image kinds the runner reads: PNG (any colour type and bit
// depth libpng writes), the runner's own qoif and its bzip2-packed form qoz2, GIF (an
// indexed image with an optional transparent index) and JPEG (grey or RGB). Tests and
// the fuzzers' seeds make their image fixtures with these. Texels are four bytes each
// (red, green, blue, alpha), rows top first. Each throws std::runtime_error when it
// cannot encode.
#include <cstdint>
#include <vector>

namespace gamedata {

// colourType: 0 grey, 2 RGB, 3 palette (colours from the texels, at most 256), 4 grey
// with alpha, 6 RGBA. bitDepth: 1, 2, 4, 8 or 16 as the colour type allows. Grey takes
// the red channel; lower depths keep the high bits.
std::vector<uint8_t> EncodePNG(int width, int height, const std::vector<uint8_t>& rgba, int colourType = 6,
                               int bitDepth = 8);
std::vector<uint8_t> EncodeQOIF(int width, int height, const std::vector<uint8_t>& rgba);
std::vector<uint8_t> EncodeQOZ2(int width, int height, const std::vector<uint8_t>& rgba);
// One byte a texel indexing palette (RGB triples); transparent -1 for none.
std::vector<uint8_t> EncodeGIF(int width, int height, const std::vector<uint8_t>& indices,
                               const std::vector<uint8_t>& paletteRGB, int transparent = -1);
// components 1 (the red channel as grey) or 3.
std::vector<uint8_t> EncodeJPEG(int width, int height, const std::vector<uint8_t>& rgba, int components,
                                int quality = 90);

}  // namespace gamedata
