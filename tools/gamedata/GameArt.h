#pragma once
// The game's art in its data file: the sprites and fonts the asset generator
// (tools/assetgen) drew from the manifest, packed into texture pages per texture group.
//
// The generator's folder holds, per sprite, "sprites/<name>.png" (its frames side by
// side), per font "fonts/<name>.png" (the glyph sheet) and "fonts/<name>.txt" (its
// metrics, FontMetrics_Text), and per generated run-time file "files/<path>".
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/Manifest.h"

namespace gamedata {

// A glyph's cell on its font's sheet: the line's height, its top the line's top.
struct FontGlyphCell {
  uint32_t ch = 0;
  int x = 0, y = 0, w = 0, h = 0;
  int shift = 0, offset = 0;  // pen advance; pen to the cell's left edge
};
struct FontMetrics {
  int size = 0, ascender = 0, lineHeight = 0;
  int width = 0, height = 0;  // the sheet
  std::vector<FontGlyphCell> glyphs;  // in character order
};
// "font <size> <ascender> <line height> <sheet w> <sheet h>", then one
// "glyph <ch> <x> <y> <w> <h> <shift> <offset>" line a glyph.
std::string FontMetrics_Text(const FontMetrics& metrics);
// False with "line N: why" for anything else, a glyph outside the sheet, a character
// above U+FFFF or glyphs out of order.
bool FontMetrics_Parse(const std::string& text, FontMetrics* metrics, std::string* error);

// Paths inside the generator's folder.
std::string ArtFile_Sprite(const ManifestSprite& sprite);
std::string ArtFile_FontSheet(const ManifestFont& font);
std::string ArtFile_FontMetrics(const ManifestFont& font);
std::string ArtFile_Runtime(const ManifestFile& file);

// 8-bit RGBA texels of a PNG image (any layout libpng reads); false for damaged data
// or a side above `maxSide`.
bool DecodePNG(const std::vector<uint8_t>& bytes, int maxSide, int* width, int* height, std::vector<uint8_t>* rgba);

// The side of a texture page; a frame larger than a page gets a page of its own.
constexpr int kArtPageSide = 2048;

// Gives the data file (made by Game_Build of the same manifest) its sprites, fonts,
// texture pages and texture groups from the generator's folder: each texture group's
// frames and glyph sheets packed into pages of its own, every page a qoif image in the
// data file. False, naming the manifest line, for a generated image that is missing,
// damaged or not of the size its line gives.
bool Game_AddArt(const Manifest& manifest, const std::string& folder, GameData* data, std::string* error);

}  // namespace gamedata
