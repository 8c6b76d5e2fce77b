#pragma once
// The text tests that draw: the text world on the real GL device of an offscreen
// window, with block fonts in place of the game's fonts. Every glyph of a block font is
// a solid block one column narrower than its cell (the space is empty), so what was
// drawn can be read back cell by cell: which font (by its cell size), where, in which
// colour. Three languages: A plain (0), B full-width with a font file (1, the Japanese
// slot) and C full-width with a font file (2); B and C draw with font 5.
#include <cstdint>
#include <string>
#include <vector>

#include "TextWorld.h"

namespace kwtest {

class DrawWorld : public TextWorld {
 protected:
  static constexpr int W = 160, H = 120;
  // Engine colour of the cleared frame.
  static constexpr uint32_t kBack = 0x808080;

  void SetUp() override;
  void TearDown() override;

  // Clears the frame to kBack and sets a 2D view over it.
  void StartFrame();
  // The frame as 0xRRGGBB, top row first.
  std::vector<uint32_t> Read();
  // The box of the pixels of one engine colour, as "x,y wxh" ("none" when none).
  static std::string InkBox(const std::vector<uint32_t>& frame, uint32_t colour);
  static uint32_t Rgb(uint32_t engineColour) {
    return (engineColour & 0xFF) << 16 | (engineColour & 0xFF00) | (engineColour >> 16 & 0xFF);
  }
  static uint32_t At(const std::vector<uint32_t>& frame, int x, int y) { return frame[size_t(y * W + x)]; }

  // The cell sizes of the block fonts by index (font 1 is unused).
  struct Cell {
    int w, h;
  };
  static constexpr Cell kCells[6] = {{4, 6}, {2, 2}, {8, 10}, {6, 8}, {10, 10}, {10, 10}};
};

}  // namespace kwtest
