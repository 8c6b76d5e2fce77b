#pragma once
// The runner's own 32-bit bitmap, used for sprite frames made at run time: made from a
// platform bitmap (optionally with its background colour removed and the cut edges
// smoothed), copied, cropped, stretched, measured for its opaque area, given alpha from
// another bitmap's brightness, and turned back into a platform bitmap. Each pixel keeps
// its source's byte order with alpha in the top byte; alpha 0 is transparent. Plain
// memory; used by one thread at a time.
#include <cstdint>

class TBitmap;

class CBitmap32 {
 public:
  // width and height below 1 become 1; every pixel opaque in the fill colour (red in
  // the colour's low byte) with red and blue swapped into the pixel's byte order.
  CBitmap32(int width, int height, uint32_t fill);
  CBitmap32();  // invalid, empty
  virtual ~CBitmap32();
  CBitmap32(const CBitmap32&) = delete;
  CBitmap32& operator=(const CBitmap32&) = delete;

  static CBitmap32* CBitmap32_FromTBitmap(TBitmap* source, bool removeBackground, bool smooth);
  static CBitmap32* CBitmap32_CopyTBitmap(TBitmap* source, bool removeBackground, bool smooth);
  // Fills this bitmap from a platform bitmap: kept alpha copies rows, else converts.
  void CBitmap32_FromTBitmapOpts(TBitmap* source, bool removeBackground, bool smooth, bool keepAlpha);
  static CBitmap32* CBitmap32_Copy(const CBitmap32* other);
  // A copy of a rectangle wholly inside a valid source, else invalid.
  static CBitmap32* CBitmap32_Region(const CBitmap32* source, int x, int y, int width, int height);
  void Assign(const CBitmap32* other);

  bool IsValid() const { return m_valid; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  const uint32_t* GetBits(int* size) const {
    if (size) *size = m_size;
    return m_pixels;
  }
  uint32_t* Pixels() { return m_pixels; }
  // A new record {left, top, right, bottom} (the caller's, freed with MemFree).
  float* GetOpaqueBBox() const;
  void CombineAlphaFrom(const CBitmap32* other);
  // Nearest-sample resize.
  void Stretch(int width, int height);
  // A new platform bitmap of format 7 with these pixels; none when invalid.
  TBitmap* ToTBitmap() const;

 private:
  void Reset();
  void RemoveBackground();
  void Smooth();
  bool m_valid = false;
  int m_width = 0, m_height = 0;
  int m_size = 0;
  uint32_t* m_pixels = nullptr;
};
