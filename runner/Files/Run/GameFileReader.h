#pragma once
// Bounds-checked access to a loaded game data file. The file is outside input: every
// size, offset and count taken from it is checked against the image before it is
// followed, and every chunk reader goes through these two classes.
//
// GameFileReader is a view over the whole image (offsets are file offsets, counted
// from the first byte of the magic). GameFileCursor walks a range of it with a sticky
// failure flag: after the first read that does not fit, every further read yields 0
// and Ok() stays false, so a reader can read a record and check once.
#include <cstddef>
#include <cstdint>

class GameFileReader {
 public:
  GameFileReader() = default;
  GameFileReader(uint8_t* base, uint32_t size) : m_base(base), m_size(size) {}

  uint8_t* Base() const { return m_base; }
  uint32_t Size() const { return m_size; }

  // True when [offset, offset + length) lies inside the image.
  bool Contains(uint64_t offset, uint64_t length) const {
    return offset <= m_size && length <= (uint64_t)m_size - offset;
  }
  // The image bytes at [offset, offset + length), or null when they do not fit.
  uint8_t* Bytes(uint64_t offset, uint64_t length) const {
    return Contains(offset, length) ? m_base + offset : nullptr;
  }
  // File offset of a pointer into the image (the pointer must lie inside it).
  uint32_t OffsetOf(const void* p) const { return (uint32_t)((const uint8_t*)p - m_base); }

  bool U8(uint64_t offset, uint8_t* out) const;
  bool U16(uint64_t offset, uint16_t* out) const;
  bool U32(uint64_t offset, uint32_t* out) const;
  bool S32(uint64_t offset, int32_t* out) const;
  bool U64(uint64_t offset, uint64_t* out) const;
  bool F32(uint64_t offset, float* out) const;
  // Writes into the image itself (link patching); false, and nothing written, outside it.
  bool PutU16(uint64_t offset, uint16_t value) const;
  bool PutU32(uint64_t offset, uint32_t value) const;

  // A string field: offset 0 is no text (null); otherwise the offset must lie inside
  // the image and the text must end with a NUL byte before the image ends.
  bool Text(uint32_t offset, const char** out) const;

 private:
  uint8_t* m_base = nullptr;
  uint32_t m_size = 0;

 public:
  bool operator==(const GameFileReader&) const = default;
};

class GameFileCursor {
 public:
  // Walks [start, end) of the file; a range that does not lie inside it fails at once.
  GameFileCursor(const GameFileReader& file, uint64_t start, uint64_t end);

  bool Ok() const { return m_ok; }
  uint32_t Pos() const { return m_pos; }
  uint32_t End() const { return m_end; }
  uint32_t Remaining() const { return m_ok ? m_end - m_pos : 0; }
  const GameFileReader& File() const { return m_file; }

  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  int32_t S32() { return (int32_t)U32(); }
  uint64_t U64();
  float F32();
  // A string field (u32 offset into the file): null for offset 0.
  const char* Text();
  // Skips n bytes.
  void Skip(uint64_t n);
  // Moves to an absolute file offset inside the range.
  void Seek(uint64_t pos);
  // A count that must be followed by count records of recordSize bytes in what is
  // left of the range; fails (and yields 0) when they cannot fit.
  uint32_t Count(uint32_t recordSize);
  // Marks the cursor failed (a reader found a value it cannot accept).
  void Fail() { m_ok = false; }

 private:
  bool Take(uint32_t n, uint32_t* at);
  // The next value of type T (0 once the cursor has failed).
  template <typename T>
  T Next();

  GameFileReader m_file;
  uint32_t m_pos = 0;
  uint32_t m_end = 0;
  bool m_ok = true;
};

// Four-letter tag as the file stores it ("GEN8" is 0x384E4547).
constexpr uint32_t GameFile_Tag(const char (&t)[5]) {
  return (uint32_t)(uint8_t)t[0] | ((uint32_t)(uint8_t)t[1] << 8) | ((uint32_t)(uint8_t)t[2] << 16) |
         ((uint32_t)(uint8_t)t[3] << 24);
}
// The same for a text of at least four characters.
uint32_t GameFile_TagFromText(const char* text);
// The tag as text (four bytes and a NUL) for log lines.
void GameFile_TagText(uint32_t tag, char out[5]);
