// The bounds-checked reader every chunk reader goes through.
#include <gtest/gtest.h>

#include <cstring>

#include "Files/Run/GameFileReader.h"

namespace {
TEST(GameFileReaderTest, NothingOutsideTheImageIsReadOrWritten) {
  // The image is the first 12 bytes; what follows it in memory (a text with its NUL)
  // must never be reached.
  uint8_t bytes[20] = {1, 0, 0, 0, 'a', 'b', 0, 0, 'c', 'd', 'e', 'f', 'g', 'h', 0, 0, 'i', 0, 0, 0};
  GameFileReader f(bytes, 12);
  uint32_t v = 7;
  EXPECT_TRUE(f.U32(8, &v));
  EXPECT_FALSE(f.U32(9, &v));
  EXPECT_FALSE(f.U32(0xFFFFFFFFull, &v));
  EXPECT_FALSE(f.U32(~0ull - 1, &v));  // offset + width would wrap around
  EXPECT_FALSE(f.Contains(4, ~0ull));
  EXPECT_TRUE(f.Contains(12, 0));
  EXPECT_FALSE(f.PutU32(10, 0));
  EXPECT_EQ(bytes[10], 'e');

  const char* text = nullptr;
  EXPECT_TRUE(f.Text(4, &text));
  EXPECT_STREQ(text, "ab");
  EXPECT_TRUE(f.Text(0, &text));  // offset 0: no text
  EXPECT_EQ(text, nullptr);
  EXPECT_FALSE(f.Text(8, &text));  // runs to the end without a NUL
  EXPECT_FALSE(f.Text(12, &text));
  for (uint32_t past : {13u, 16u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(f.Text(past, &text)) << past;
    EXPECT_EQ(text, nullptr) << past;
  }
}

TEST(GameFileReaderTest, CursorFailureSticksAndCountsMustFit) {
  uint8_t bytes[16];
  uint32_t words[4] = {2, 10, 20, 0x40000000};
  std::memcpy(bytes, words, sizeof(bytes));
  GameFileReader f(bytes, sizeof(bytes));

  GameFileCursor c(f, 0, 12);
  EXPECT_EQ(c.Count(4), 2u);
  EXPECT_EQ(c.U32(), 10u);
  EXPECT_EQ(c.U32(), 20u);
  EXPECT_TRUE(c.Ok());
  EXPECT_EQ(c.U32(), 0u);  // past the range, although inside the file
  EXPECT_FALSE(c.Ok());
  c.Seek(0);
  EXPECT_EQ(c.U32(), 0u);  // still failed
  EXPECT_EQ(c.Remaining(), 0u);

  // A read that starts inside the range and ends past it (inside the file) yields 0.
  GameFileCursor straddle(f, 0, 10);
  straddle.Skip(8);
  EXPECT_TRUE(straddle.Ok());
  EXPECT_EQ(straddle.U32(), 0u);
  EXPECT_FALSE(straddle.Ok());
  GameFileCursor straddleText(f, 0, 6);
  straddleText.Skip(4);
  EXPECT_EQ(straddleText.Text(), nullptr);
  EXPECT_FALSE(straddleText.Ok());

  GameFileCursor big(f, 12, 16);
  EXPECT_EQ(big.Count(0x10), 0u);  // 0x40000000 records of 16 bytes do not fit
  EXPECT_FALSE(big.Ok());
  GameFileCursor outside(f, 8, 20);
  EXPECT_FALSE(outside.Ok());
  GameFileCursor reversed(f, 8, 4);
  EXPECT_FALSE(reversed.Ok());
}
}  // namespace
