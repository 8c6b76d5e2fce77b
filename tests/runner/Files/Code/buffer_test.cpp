#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Platform/MemoryManager.h"
#include "ops_test_support.h"

using namespace opstest;

namespace {
std::vector<uint8_t> Bytes(const IBuffer& b, int from, int count) {
  return std::vector<uint8_t>(b.m_pData + from, b.m_pData + from + count);
}
std::vector<uint8_t> Used(const IBuffer& b) { return Bytes(b, 0, b.m_usedSize); }

int WriteOperand(IBuffer& b, int type, const Operand& s) {
  Held v(s);
  return b.Write(type, &v.v);
}
}  // namespace

TEST(BufferTest, TypedValuesAreLittleEndianAndReadBackByType) {
  struct Case {
    int type;
    Operand value;
    std::vector<uint8_t> bytes;
    const char* readBack;
  } cases[] = {
      {BUFFER_U8, I32(300), {0x2C}, "int32 44"},
      {BUFFER_S8, I32(-1), {0xFF}, "int32 -1"},
      {BUFFER_U16, R(65535), {0xFF, 0xFF}, "int32 65535"},
      {BUFFER_S16, I32(-2), {0xFE, 0xFF}, "int32 -2"},
      {BUFFER_U32, R(4294967295.0), {0xFF, 0xFF, 0xFF, 0xFF}, "int64 4294967295"},
      {BUFFER_S32, I32(-2), {0xFE, 0xFF, 0xFF, 0xFF}, "int32 -2"},
      {BUFFER_F16, R(1.0), {0x00, 0x3C}, "real 1"},
      {BUFFER_F16, R(65504), {0xFF, 0x7B}, "real 65504"},
      {BUFFER_F16, R(65520), {0x00, 0x7C}, "real inf"},
      {BUFFER_F16, R(-2.0), {0x00, 0xC0}, "real -2"},
      {BUFFER_F16, R(1e-10), {0x00, 0x00}, "real 0"},
      {BUFFER_F16, R(std::ldexp(1.0, -24)), {0x01, 0x00}, "real 5.9604644775390625e-08"},
      {BUFFER_F32, R(1.5), {0x00, 0x00, 0xC0, 0x3F}, "real 1.5"},
      {BUFFER_F64, R(1.5), {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, "real 1.5"},
      {BUFFER_BOOL, R(7), {0x01}, "int32 1"},
      {BUFFER_U64, I64(-1), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "int64 -1"},
      {BUFFER_STRING, S("ab"), {0x61, 0x62, 0x00}, "string ab"},
      {BUFFER_STRING, R(2.5), {'2', '.', '5', '0', 0x00}, "string 2.50"},
      {BUFFER_TEXT, S("ab"), {0x61, 0x62}, "string ab"},
  };
  for (const Case& c : cases) {
    IBuffer b(0, BUFFER_GROW, 1);
    ASSERT_EQ(WriteOperand(b, c.type, c.value), 0) << "type " << c.type;
    EXPECT_EQ(Used(b), c.bytes) << "type " << c.type;
    EXPECT_EQ(b.m_position, (int)c.bytes.size());
    b.Seek(BUFFER_SEEK_START, 0);
    Held out;
    ASSERT_EQ(b.Read(c.type, &out.v), 0);
    EXPECT_EQ(Describe(out.v), c.readBack) << "type " << c.type;
  }
}

TEST(BufferTest, PositionIsAlignedBeforeEachTypedAccess) {
  IBuffer b(0, BUFFER_GROW, 3);  // rounded up to 4
  EXPECT_EQ(b.m_alignment, 4);
  WriteOperand(b, BUFFER_U8, I32(1));
  WriteOperand(b, BUFFER_U32, I32(2));
  EXPECT_EQ(Used(b), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0}));
  b.Seek(BUFFER_SEEK_START, 1);
  Held out;
  ASSERT_EQ(b.Read(BUFFER_U32, &out.v), 0);
  EXPECT_EQ(Describe(out.v), "int64 2");
}

TEST(BufferTest, FixedBuffersRefuseWhatDoesNotFit) {
  IBuffer b(10, BUFFER_FIXED, 4);
  EXPECT_EQ(WriteOperand(b, BUFFER_U32, I32(1)), 0);
  EXPECT_EQ(WriteOperand(b, BUFFER_U32, I32(2)), 0);
  EXPECT_EQ(WriteOperand(b, BUFFER_U32, I32(3)), -2);
  EXPECT_EQ(b.m_position, 8);
  EXPECT_EQ(b.m_usedSize, 8);
  EXPECT_EQ(WriteOperand(b, 14, I32(3)), -1);  // unknown type
  // Past the end for alignment reasons the type is not even looked at.
  b.Seek(BUFFER_SEEK_START, 9);
  EXPECT_EQ(WriteOperand(b, 99, I32(3)), -2);
}

TEST(BufferTest, GrowingBuffersDoubleUntilTheValueFits) {
  struct Case {
    int size, position, type;
    Operand value;
    int newSize;
  } cases[] = {
      {0, 0, BUFFER_U8, I32(1), 4},
      {0, 0, BUFFER_STRING, S("123456789"), 16},
      {6, 6, BUFFER_U8, I32(1), 12},
      {6, 5, BUFFER_U32, I32(1), 12},
  };
  for (const Case& c : cases) {
    IBuffer b(c.size, BUFFER_GROW, 1);
    b.Seek(BUFFER_SEEK_START, c.position);
    EXPECT_EQ(WriteOperand(b, c.type, c.value), 0);
    EXPECT_EQ(b.m_size, c.newSize);
    // Bytes never written read as zero.
    for (int i = 0; i < c.position; ++i) EXPECT_EQ(b.m_pData[i], 0);
  }
}

TEST(BufferTest, ReadsPastTheEndFailWithMinusThree) {
  IBuffer b(4, BUFFER_FIXED, 1);
  WriteOperand(b, BUFFER_U8, I32(7));
  b.Seek(BUFFER_SEEK_START, 0);
  Held out;
  EXPECT_EQ(b.Read(BUFFER_BOOL, &out.v), 0);
  EXPECT_EQ(Describe(out.v), "int32 7");  // a bool reads back as its stored byte
  EXPECT_EQ(b.Read(BUFFER_U32, &out.v), -1);
  EXPECT_EQ(Describe(out.v), "real -3");
  b.Seek(BUFFER_SEEK_START, 4);
  EXPECT_EQ(b.Read(BUFFER_U8, &out.v), -1);
  EXPECT_EQ(Describe(out.v), "real -3");
  b.Seek(BUFFER_SEEK_START, 0);
  EXPECT_EQ(b.Read(0, &out.v), -1);
  EXPECT_EQ(Describe(out.v), "real 0");

  // A string without a zero byte runs to the end and the position goes one past it.
  IBuffer t(3, BUFFER_FIXED, 1);
  std::memcpy(t.m_pData, "xyz", 3);
  EXPECT_EQ(t.Read(BUFFER_STRING, &out.v), 0);
  EXPECT_EQ(Describe(out.v), "string xyz");
  EXPECT_EQ(t.m_position, 4);
}

TEST(BufferTest, SeekBases) {
  IBuffer b(10, BUFFER_FIXED, 1);
  EXPECT_EQ(b.Seek(BUFFER_SEEK_END, 3), 7);
  EXPECT_EQ(b.Seek(BUFFER_SEEK_END, -5), 10);
  EXPECT_EQ(b.Seek(BUFFER_SEEK_END, 50), 0);
  EXPECT_EQ(b.Seek(BUFFER_SEEK_START, 50), 50);
  EXPECT_EQ(b.Seek(BUFFER_SEEK_RELATIVE, -60), 0);
  EXPECT_EQ(b.Seek(BUFFER_SEEK_RELATIVE, 4), 4);
  EXPECT_EQ(b.Seek(7, 1), 4);
}

TEST(BufferTest, StringHelpersAndRawWrites) {
  IBuffer b(0, BUFFER_GROW, 1);
  EXPECT_EQ(b.WriteString("hi"), 0);
  EXPECT_EQ(b.WriteString(nullptr), 0);
  EXPECT_EQ(Used(b), (std::vector<uint8_t>{'h', 'i', 0, 0x04, 0}));
  b.Seek(BUFFER_SEEK_START, 0);
  char* first = b.ReadString();
  char* second = b.ReadString();
  EXPECT_STREQ(first, "hi");
  EXPECT_STREQ(second, "\x04");
  b.Seek(BUFFER_SEEK_END, 0);
  EXPECT_EQ(b.ReadString(), nullptr);
  MemFree(first);
  MemFree(second);

  IBuffer fixed(4, BUFFER_FIXED, 1);
  fixed.Seek(BUFFER_SEEK_START, 2);
  EXPECT_EQ(fixed.WriteRaw("abcdef", 1, 6), 2);  // clipped to the room left
  EXPECT_EQ(Used(fixed), (std::vector<uint8_t>{0, 0, 'a', 'b'}));
  EXPECT_EQ(fixed.WriteRaw("x", 1, 1), 0);
  IBuffer grow(2, BUFFER_GROW, 1);
  EXPECT_EQ(grow.WriteRaw("abcdef", 2, 3), 6);
  EXPECT_EQ(grow.m_size, 6);
}

TEST(BufferTest, CopyBetweenAndWithinBuffers) {
  IBuffer src(0, BUFFER_GROW, 1);
  src.WriteRaw("abcd", 1, 4);
  IBuffer dst(3, BUFFER_FIXED, 1);
  src.Copy(1, 10, &dst, 1);  // clipped by both sides
  EXPECT_EQ(Used(dst), (std::vector<uint8_t>{0, 'b', 'c'}));

  IBuffer empty(8, BUFFER_FIXED, 1);
  IBuffer target(8, BUFFER_GROW, 1);
  empty.Copy(0, 8, &target, 0);  // nothing used, nothing copied
  EXPECT_EQ(target.m_usedSize, 0);

  // A growing buffer copied onto its own end grows and still reads its old bytes.
  src.Copy(0, 4, &src, 4);
  EXPECT_EQ(src.m_size, 8);
  EXPECT_EQ(Used(src), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd'}));
  EXPECT_EQ(IBuffer_CopyMemory(&dst, "zz", 2, 0, -1, 5, true), -1);  // past a fixed end
}
