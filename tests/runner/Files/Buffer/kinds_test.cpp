// Wrap and fast buffers, absolute reads and writes, raw transfers and resizing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixtures/BufferWorld.h"
#include "Files/Buffer/Buffer.h"

using buftest::Describe;
using buftest::Real;

namespace {
std::vector<uint8_t> Bytes(const IBuffer& b) { return std::vector<uint8_t>(b.m_pData, b.m_pData + b.m_size); }

int Write(IBuffer& b, int type, double v) {
  RValue r = Real(v);
  return b.Write(type, &r);
}
std::string Read(IBuffer& b, int type, int* result = nullptr) {
  RValue out;
  RValue_InitUndefined(&out);
  const int r = b.Read(type, &out);
  if (result) *result = r;
  std::string text = Describe(out);
  RValue_Clear(&out);
  return text;
}
}  // namespace

TEST(BufferKindsTest, WrapBufferAlignsToTheStreamOfBytesWritten) {
  Buffer_Standard b(10, BUFFER_WRAP, 4);
  for (uint32_t v : {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u}) EXPECT_EQ(Write(b, BUFFER_U32, v), 0);
  // The third value runs over the end (8, 9, 0, 1); the fourth starts at stream offset
  // 12, which is block offset 2, not 4.
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0x33, 0x33, 0x44, 0x44, 0x44, 0x44, 0x22, 0x22, 0x33, 0x33}));
  EXPECT_EQ(b.m_position, 6);
  EXPECT_EQ(b.m_wrapOffset, 2);
  // The used size is measured from the final position of a value that wrapped.
  EXPECT_EQ(b.m_usedSize, 8);

  // Reading follows the same stream.
  b.Seek(BUFFER_SEEK_START, 8);
  EXPECT_EQ(Read(b, BUFFER_U32), "int64 " + std::to_string(0x33333333u));
  EXPECT_EQ(Read(b, BUFFER_U32), "int64 " + std::to_string(0x44444444u));
}

TEST(BufferKindsTest, OneByteWritesLeaveTheWrapToTheNextAccess) {
  Buffer_Standard bytes(4, BUFFER_WRAP, 1);
  for (int i = 0; i < 4; ++i) Write(bytes, BUFFER_U8, i + 1);
  EXPECT_EQ(bytes.m_position, 4);
  Buffer_Standard bools(4, BUFFER_WRAP, 1);
  for (int i = 0; i < 4; ++i) Write(bools, BUFFER_BOOL, 1);
  EXPECT_EQ(bools.m_position, 0);
  // The next aligned access wraps.
  Write(bytes, BUFFER_U8, 9);
  EXPECT_EQ(Bytes(bytes), (std::vector<uint8_t>{9, 2, 3, 4}));
  EXPECT_EQ(bytes.m_position, 1);
  // Relative seeks wrap both ways.
  EXPECT_EQ(bytes.Seek(BUFFER_SEEK_RELATIVE, -3), 2);
  EXPECT_EQ(bytes.Seek(BUFFER_SEEK_RELATIVE, 7), 1);

  // A wrap buffer of no bytes does nothing.
  Buffer_Standard empty(0, BUFFER_WRAP, 1);
  EXPECT_EQ(Write(empty, BUFFER_U8, 1), -2);
  int result = 0;
  EXPECT_EQ(Read(empty, BUFFER_U8, &result), "real -3");
  EXPECT_EQ(result, -1);
  EXPECT_EQ(empty.WriteRaw("ab", 1, 2), 0);
}

TEST(BufferKindsTest, FastBuffersMoveOneUnsignedBytePerCall) {
  Buffer_Fast b(2, BUFFER_FAST, 1);
  EXPECT_EQ(Write(b, BUFFER_U32, 1), -4);
  EXPECT_EQ(Write(b, BUFFER_U8, 300), 0);
  EXPECT_EQ(Write(b, BUFFER_U8, 7), 0);
  EXPECT_EQ(Write(b, BUFFER_U8, 8), -2);
  EXPECT_EQ(b.m_usedSize, 2);
  b.Seek(BUFFER_SEEK_START, 0);
  int result = 0;
  EXPECT_EQ(Read(b, BUFFER_U8, &result), "real 44");  // a real, not an int32
  EXPECT_EQ(Read(b, BUFFER_S8, &result), "real 0");
  EXPECT_EQ(result, -4);
  EXPECT_EQ(Read(b, BUFFER_U8), "real 7");
  EXPECT_EQ(Read(b, BUFFER_U8, &result), "real 0");
  EXPECT_EQ(result, -2);

  RValue out = Real(5);
  b.Peek(9, BUFFER_U8, &out);
  EXPECT_EQ(Describe(out), "real 0");
  RValue v = Real(0x1FF);
  b.Poke(0, BUFFER_U8, &v);
  b.Peek(0, BUFFER_U8, &out);
  EXPECT_EQ(Describe(out), "real 255");
}

TEST(BufferKindsTest, PeekAndPokeUseAbsoluteOffsets) {
  Buffer_Standard b(6, BUFFER_FIXED, 4);
  RValue v = Real(0x01020304);
  b.Poke(1, BUFFER_U32, &v);  // no alignment
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0, 4, 3, 2, 1, 0}));
  EXPECT_EQ(b.m_usedSize, 5);
  EXPECT_EQ(b.m_position, 0);
  b.Poke(3, BUFFER_U32, &v);  // 3 + 4 > 6: refused
  EXPECT_EQ(b.m_usedSize, 5);

  RValue out = Real(42);
  b.Peek(3, BUFFER_U32, &out);
  EXPECT_EQ(Describe(out), "real 42");  // refused: untouched
  b.Peek(6, BUFFER_STRING, &out);
  EXPECT_EQ(Describe(out), "string ");  // a text at the very end is empty
  b.Peek(1, BUFFER_U16, &out);
  EXPECT_EQ(Describe(out), "int32 772");

  // Wrap buffers continue at 0 and bring the offset into range.
  Buffer_Standard w(4, BUFFER_WRAP, 1);
  RValue word = Real(0xAABBCCDD);
  w.Poke(7, BUFFER_U32, &word);
  EXPECT_EQ(Bytes(w), (std::vector<uint8_t>{0xCC, 0xBB, 0xAA, 0xDD}));
  w.Peek(3, BUFFER_U32, &out);
  EXPECT_EQ(Describe(out), "int64 " + std::to_string(0xAABBCCDDu));
  RValue_Clear(&out);
}

TEST(BufferKindsTest, RawTransfersAndResize) {
  Buffer_Standard w(4, BUFFER_WRAP, 1);
  w.Seek(BUFFER_SEEK_START, 3);
  EXPECT_EQ(w.WriteRaw("abcdef", 1, 6), 6);
  EXPECT_EQ(std::string((char*)w.m_pData, 4), "fcde");
  EXPECT_EQ(w.m_position, 1);
  char out[7] = {};
  w.Seek(BUFFER_SEEK_START, 2);
  EXPECT_EQ(w.ReadRaw(out, 1, 6), 6);
  EXPECT_STREQ(out, "defcde");

  Buffer_Standard f(4, BUFFER_FIXED, 1);
  std::memcpy(f.m_pData, "wxyz", 4);
  f.Seek(BUFFER_SEEK_START, 2);
  char two[5] = {};
  EXPECT_EQ(f.ReadRaw(two, 2, 2), 2);  // clipped to the size, not the used size
  EXPECT_STREQ(two, "yz");
  EXPECT_EQ(f.ReadRaw(two, 1, 1), 0);

  // WriteBlock: unsigned bytes only; growing buffers double.
  Buffer_Standard g(3, BUFFER_GROW, 1);
  EXPECT_EQ(g.WriteBlock(BUFFER_S8, "ab", 2), -4);
  EXPECT_EQ(g.WriteBlock(BUFFER_U8, "abcd", 4), 0);
  EXPECT_EQ(g.m_size, 6);
  EXPECT_EQ(f.WriteBlock(BUFFER_U8, "abcd", 4), -2);

  // Resize keeps the bytes, zero-fills the rest and puts a position past the end at 0.
  g.Seek(BUFFER_SEEK_START, 5);
  EXPECT_EQ(g.Resize(2), 2);
  EXPECT_EQ(g.m_position, 0);
  EXPECT_EQ(g.Resize(5), 2);
  EXPECT_EQ(std::vector<uint8_t>(g.m_pData, g.m_pData + 5), (std::vector<uint8_t>{'a', 'b', 0, 0, 0}));
  EXPECT_EQ(g.Resize(-1), 2);  // refused
  EXPECT_EQ(g.m_size, 5);
}
