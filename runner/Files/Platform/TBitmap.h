#pragma once
// The platform bitmap: a block laid out like a device-independent bitmap (an
// information header, then pixel rows top row first) in one of seven pixel formats,
// behind the abstract IBitmap; and the loader that hands a raw 32-bit image out as such
// bitmaps. Plain memory; used by one thread at a time.
#include <cstdint>

constexpr int BITMAP_HEADER_BYTES = 52;  // where the runner's blocks keep their pixels

class IBitmap {
 public:
  virtual ~IBitmap() = default;
  virtual void SetWidth(int width) = 0;
  virtual int GetWidth() = 0;
  virtual void SetHeight(int height) = 0;
  virtual int GetHeight() = 0;
  virtual void SetFormat(int format) = 0;
  virtual int GetFormat() = 0;
  virtual uint8_t* Lock(int row, uint8_t** rowAddress, int* pitch) = 0;
  virtual void Unlock(uint8_t* pixels) = 0;
  virtual void CopyFrom(IBitmap* other) = 0;
  virtual void FreePixels() = 0;
  virtual const void* GetSource() = 0;
  virtual void Attach(uint8_t* block, int blockSize) = 0;
};

// Formats: 1 (1 bit), 2 (4), 3 (8), 4 (15), 5 (16), 6 (24), 7 (32 bits a pixel).
class TBitmap : public IBitmap {
 public:
  ~TBitmap() override;
  void SetWidth(int width) override;
  int GetWidth() override { return m_width; }
  void SetHeight(int height) override;
  int GetHeight() override { return m_height; }
  void SetFormat(int format) override;
  int GetFormat() override { return m_format; }
  // Makes a zero-filled block when there is none; the pixels, with the pitch and the
  // address of a row when asked.
  uint8_t* Lock(int row, uint8_t** rowAddress, int* pitch) override;
  void Unlock(uint8_t*) override {}
  void CopyFrom(IBitmap* other) override;
  void FreePixels() override;
  const void* GetSource() override { return m_source; }
  // Takes the block (owned from now on): a 32-bit image described by its own header.
  void Attach(uint8_t* block, int blockSize) override;

  int GetPitch() const { return m_pitch; }
  int GetChangeCount() const { return m_changes; }
  const uint8_t* GetBlock() const { return m_block; }
  int GetBlockSize() const { return m_blockSize; }

 private:
  friend TBitmap* TBitmap_New();
  void Recompute();
  uint8_t* m_block = nullptr;
  const void* m_source = nullptr;
  uint8_t* m_pixels = nullptr;
  int m_blockSize = 0;
  int m_format = 7;
  int m_width = 0, m_height = 0, m_pitch = 0;
  int m_changes = -1;
};

TBitmap* TBitmap_New();
// The bytes of one row of a format at a width (no padding).
int TBitmap_Pitch(int format, int width);

class IBitmapLoader {
 public:
  virtual ~IBitmapLoader() = default;
  virtual bool IsMultiFrame() = 0;
  virtual int GetFrameCount() = 0;
  virtual IBitmap* GetFrame(int index) = 0;
};

class BitmapLoader : public IBitmapLoader {
 public:
  ~BitmapLoader() override;
  bool IsMultiFrame() override { return false; }
  int GetFrameCount() override { return m_frames; }
  // A new bitmap (the caller's) holding a copy of the whole image; none out of range.
  IBitmap* GetFrame(int index) override;

 private:
  friend BitmapLoader* BitmapLoader_New(const uint32_t* pixels, int width, int height);
  uint8_t* m_block = nullptr;
  int m_blockSize = 0;
  int m_frames = 0;
};

// None for a size that is not positive or too large for one block.
BitmapLoader* BitmapLoader_New(const uint32_t* pixels, int width, int height);
