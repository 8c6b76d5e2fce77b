// Operations on whole spans: checksums and digests, Base64, copies, fills, compression,
// saving and loading.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "fixtures/BufferWorld.h"
#include "Files/Buffer/Buffer.h"
#include "Platform/MemoryManager.h"

using buftest::Describe;
using buftest::Real;

namespace {
std::vector<uint8_t> Bytes(const IBuffer& b) { return std::vector<uint8_t>(b.m_pData, b.m_pData + b.m_size); }

Buffer_Standard* Holding(const char* text, int type = BUFFER_GROW) {
  const int n = (int)std::strlen(text);
  auto* b = new Buffer_Standard(n, type, 1);
  b->WriteRaw(text, 1, n);
  return b;
}

std::string Out(const std::function<void(RValue*)>& fn) {
  RValue out;
  RValue_InitUndefined(&out);
  fn(&out);
  std::string text = Describe(out);
  RValue_Clear(&out);
  return text;
}
}  // namespace

TEST(BufferSpansTest, ChecksumsAndDigestsOfTheSelectedBytes) {
  std::unique_ptr<IBuffer> abc(Holding("abc"));
  // CRC-32 without the final inversion: ~0x352441C2.
  EXPECT_EQ(Out([&](RValue* o) { abc->CRC32(o, 0, -1); }), "real 3403398717");
  EXPECT_EQ(Out([&](RValue* o) { abc->CRC32(o, 0, 0); }), "real 4294967295");
  // RFC 1321 and FIPS 180-1 test vectors.
  EXPECT_EQ(Out([&](RValue* o) { abc->MD5(o, 0, -1); }), "string 900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Out([&](RValue* o) { abc->SHA1(o, 0, -1); }), "string a9993e364706816aba3e25717850c26c9cd0d89d");
  // The offset is clamped and the count clipped.
  EXPECT_EQ(Out([&](RValue* o) { abc->MD5(o, -5, 99); }), "string 900150983cd24fb0d6963f7d28e17f72");
  std::unique_ptr<IBuffer> million(new Buffer_Standard(1000000, BUFFER_FIXED, 1));
  std::memset(million->m_pData, 'a', 1000000);
  EXPECT_EQ(Out([&](RValue* o) { million->SHA1(o, 0, -1); }), "string 34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(Out([&](RValue* o) { million->MD5(o, 0, -1); }), "string 7707d6ae4e027c70eea2a935c2296f21");

  // A wrap buffer's selection runs on from 0: "cab" from offset 2 of "abc".
  std::unique_ptr<IBuffer> wrap(Holding("abc", BUFFER_WRAP));
  std::unique_ptr<IBuffer> cab(Holding("cab"));
  EXPECT_EQ(Out([&](RValue* o) { wrap->CRC32(o, -1, 3); }), Out([&](RValue* o) { cab->CRC32(o, 0, -1); }));

  // MD5 of a buffer without bytes leaves the value as it was.
  Buffer_Standard empty(0, BUFFER_GROW, 1);
  EXPECT_EQ(Out([&](RValue* o) { empty.MD5(o, 0, -1); }), "undefined");
}

TEST(BufferSpansTest, Base64OfTheUsedPartAndBack) {
  std::unique_ptr<IBuffer> b(Holding("Man"));
  EXPECT_EQ(Out([&](RValue* o) { b->Base64Encode(o, 0, -1); }), "string TWFu");
  EXPECT_EQ(Out([&](RValue* o) { b->Base64Encode(o, 1, 1); }), "string YQ==");
  Buffer_Standard dest(0, BUFFER_GROW, 1);
  EXPECT_FALSE(dest.Base64Decode("", 0, -1));
  EXPECT_FALSE(dest.Base64Decode("!!!!", 0, -1));
  EXPECT_TRUE(dest.Base64Decode("TWFu", 2, -1));
  EXPECT_EQ(Bytes(dest), (std::vector<uint8_t>{0, 0, 'M', 'a', 'n'}));
  Buffer_Standard wrap(4, BUFFER_WRAP, 1);
  EXPECT_TRUE(wrap.Base64Decode("TWFu", 3, -1));
  EXPECT_EQ(Bytes(wrap), (std::vector<uint8_t>{'a', 'n', 0, 'M'}));
}

TEST(BufferSpansTest, FillPlacesValuesAtAlignedOffsets) {
  RValue v = Real(0x01020304);
  Buffer_Standard one(10, BUFFER_FIXED, 1);
  std::memset(one.m_pData, 0xEE, 10);
  one.Fill(0, -1, BUFFER_U32, &v, -1, true);
  EXPECT_EQ(Bytes(one), (std::vector<uint8_t>{4, 3, 2, 1, 4, 3, 2, 1, 0xEE, 0xEE}));
  EXPECT_EQ(one.m_usedSize, 8);

  Buffer_Standard eight(10, BUFFER_FIXED, 8);
  std::memset(eight.m_pData, 0xEE, 10);
  eight.Fill(0, -1, BUFFER_U32, &v, -1, true);
  EXPECT_EQ(Bytes(eight), (std::vector<uint8_t>{4, 3, 2, 1, 0, 0, 0, 0, 0xEE, 0xEE}));

  // With a stride the value is cut to it and the gaps are kept or zeroed.
  Buffer_Standard strided(7, BUFFER_FIXED, 1);
  std::memset(strided.m_pData, 0xEE, 7);
  strided.Fill(1, -1, BUFFER_U32, &v, 3, false);
  EXPECT_EQ(Bytes(strided), (std::vector<uint8_t>{0xEE, 4, 3, 2, 4, 3, 2}));
  // A fill starting off the alignment waits for the next aligned offset.
  Buffer_Standard late(8, BUFFER_FIXED, 4);
  std::memset(late.m_pData, 0xEE, 8);
  late.Fill(2, -1, BUFFER_U16, &v, -1, true);
  EXPECT_EQ(Bytes(late), (std::vector<uint8_t>{0xEE, 0xEE, 0, 0, 4, 3, 0, 0}));
  // Offsets outside a non-wrap buffer fill nothing.
  late.Fill(8, -1, BUFFER_U8, &v, -1, true);
  EXPECT_EQ(late.m_pData[7], 0);
}

TEST(BufferSpansTest, CopiesTakeTheUsedSizeOnlyAsAGate) {
  std::unique_ptr<IBuffer> src(Holding("abcd"));
  Buffer_Standard wrap(3, BUFFER_WRAP, 1);
  src->Copy(0, 4, &wrap, 2);
  EXPECT_EQ(Bytes(wrap), (std::vector<uint8_t>{'b', 'c', 'd'}));  // 'a' went to 2, then over it
  EXPECT_EQ(wrap.m_usedSize, 3);

  Buffer_Standard large(64, BUFFER_FIXED, 1);  // nothing written: nothing copied
  Buffer_Standard target(4, BUFFER_FIXED, 1);
  large.Copy(0, 64, &target, 0);
  EXPECT_EQ(target.m_usedSize, 0);

  // A destination of size 0 grows whatever its kind.
  Buffer_Standard none(0, BUFFER_GROW, 1);
  src->Copy(1, -1, &none, 0);
  EXPECT_EQ(Bytes(none), (std::vector<uint8_t>{'b', 'c', 'd'}));

  // Plain blocks follow the same rules; a wrapping source runs on from its start.
  uint8_t block[5] = {};
  EXPECT_EQ(IBuffer_CopyBlock(block, 5, "xyz", 3, 2, 4, 0, false, true), 4);
  EXPECT_EQ(std::string((char*)block, 4), "zxyz");
  EXPECT_EQ(IBuffer_CopyBlock(block, 5, "xyz", 3, 0, -1, 9, false, false), -1);
}

TEST(BufferSpansTest, CompressionMakesStandardZlibStreams) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "kettle" + std::to_string(i % 7);
  std::unique_ptr<IBuffer> b(Holding(text.c_str()));
  int size = 0;
  void* packed = b->Compress(0, -1, &size);
  ASSERT_NE(packed, nullptr);
  ASSERT_LT(size, (int)text.size());
  // Any inflater reads it.
  std::vector<uint8_t> back(text.size());
  uLongf n = back.size();
  ASSERT_EQ(uncompress(back.data(), &n, (const Bytef*)packed, (uLong)size), Z_OK);
  EXPECT_EQ(std::string(back.begin(), back.begin() + (long)n), text);

  Buffer_Standard stream(packed, size, BUFFER_GROW, 1, true);
  stream.m_usedSize = size;
  int outSize = 0;
  void* inflated = stream.Decompress(&outSize);
  ASSERT_NE(inflated, nullptr);
  EXPECT_EQ(std::string((char*)inflated, (size_t)outSize), text);
  MemFree(inflated);

  // A damaged stream and an empty selection give nothing.
  stream.m_pData[size / 2] ^= 0xFF;
  stream.m_usedSize = size - 4;
  EXPECT_EQ(stream.Decompress(&outSize), nullptr);
  Buffer_Standard empty(8, BUFFER_FIXED, 1);
  EXPECT_EQ(empty.Compress(0, -1, &outSize), nullptr);
  EXPECT_EQ(empty.Decompress(&outSize), nullptr);
}

class BufferFilesTest : public buftest::BufferWorld {};

TEST_F(BufferFilesTest, SaveWritesTheUsedBytesAndLoadCopiesThemBack) {
  std::unique_ptr<IBuffer> b(Holding("0123456789"));
  EXPECT_TRUE(b->Save("dir/part.bin", 3, 4));
  EXPECT_EQ(area.Read(area.Save() + "dir/part.bin"), "3456");
  Buffer_Standard empty(16, BUFFER_FIXED, 1);
  EXPECT_TRUE(empty.Save("empty.bin", 0, -1));
  EXPECT_EQ(area.Read(area.Save() + "empty.bin"), "");

  // Loading: the save area first, then the program folder.
  area.Write(area.Program() + "data.txt", "program");
  Buffer_Standard grow(0, BUFFER_GROW, 1);
  EXPECT_TRUE(grow.Load("data.txt", 2, 3, 1));
  EXPECT_EQ(Bytes(grow), (std::vector<uint8_t>{0, 'o', 'g', 'r'}));
  EXPECT_EQ(grow.m_position, 0);
  area.Write(area.Save() + "data.txt", "save");
  Buffer_Standard fixed(2, BUFFER_FIXED, 1);
  EXPECT_TRUE(fixed.Load("data.txt", 0, -1, 0));
  EXPECT_EQ(Bytes(fixed), (std::vector<uint8_t>{'s', 'a'}));
  // An empty file loads as nothing; URLs and missing files do not load.
  EXPECT_TRUE(fixed.Load("empty.bin", 0, -1, 0));
  EXPECT_FALSE(fixed.Load("missing.bin", 0, -1, 0));
  EXPECT_FALSE(fixed.Load("http://example.invalid/x", 0, -1, 0));
  // A path the sandbox refuses reads as missing.
  area.Write(area.Outside() + "secret.txt", "secret");
  EXPECT_FALSE(fixed.Load((area.Outside() + "secret.txt").c_str(), 0, -1, 0));
  EXPECT_FALSE(fixed.Load("escape/secret.txt", 0, -1, 0));
}
