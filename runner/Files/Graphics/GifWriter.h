#pragma once
// GIF writing: a table of open GIFs that scripts fill with surfaces as frames and then
// save to a file or hand over as a buffer. Each GIF encodes (giflib) into an engine
// buffer of its own; a frame is either mapped onto the fixed 3-3-2 palette or gets a
// 256-colour map of its own from the NeuQuant quantiser. Game thread only.
#include <cstdint>
#include <vector>

struct GifFileType;
class IBuffer;

struct GifWriterState {
  struct Open {
    GifFileType* gif = nullptr;
    int width = 0, height = 0;
    uint8_t background = 0;
    // The output buffer: the GIF's own until a script is handed it, so no script can
    // free or reuse it while the GIF is open.
    IBuffer* out = nullptr;
  };
  // Slots by handle; null is an empty slot. Doubles when full, from one slot.
  std::vector<Open*> slots;
  bool operator==(const GifWriterState& o) const { return slots == o.slots; }
};
extern GifWriterState g_GifWriters;

// Every open GIF closed and its output freed; the table emptied.
void GifWriter_Reset();

// The 3-3-2 palette index of a colour.
inline int Gif_PaletteIndex(int red, int green, int blue) {
  return (red * 8 / 256) * 32 + (green * 8 / 256) * 4 + blue * 4 / 256;
}

// NeuQuant colour quantisation of RGB pixels (3 bytes each) into 256 entries, the first
// three reserved (black, white, the first pixel's colour). map receives 768 bytes (red,
// green, blue per entry), indices one byte per pixel. samplingFactor 1-30. False for
// fewer than 503 pixels.
bool Gif_Quantise(const uint8_t* rgb, int pixels, int samplingFactor, uint8_t* map, uint8_t* indices);
