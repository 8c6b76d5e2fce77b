#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Platform/MemoryManager.h"
#include "Platform/Utilities.h"

TEST(UtilitiesTest, Murmur3MatchesPublishedVectors) {
  // Published test vectors of the x86 32-bit variant.
  struct Case {
    const char* text;
    uint32_t seed;
    uint32_t hash;
  };
  const Case cases[] = {{"", 0, 0u},
                        {"", 1, 0x514E28B7u},
                        {"", 0xFFFFFFFFu, 0x81F16F39u},
                        {"a", 0x9747B28Cu, 0x7FA09EA6u},
                        {"abcd", 0x9747B28Cu, 0xF0478627u},
                        {"Hello, world!", 0x9747B28Cu, 0x24884CBAu},
                        {"The quick brown fox jumps over the lazy dog", 0x9747B28Cu, 0x2FA826CDu}};
  for (const Case& c : cases) EXPECT_EQ(Hash_Murmur3(c.text, (int)std::strlen(c.text), c.seed), c.hash) << c.text;
}

TEST(UtilitiesTest, PowersOfTwoAndHalfFloats) {
  EXPECT_EQ(NextPowerOfTwo(1), 1u);
  EXPECT_EQ(NextPowerOfTwo(33), 64u);
  EXPECT_EQ(NextPowerOfTwo(64), 64u);
  EXPECT_EQ(NextPowerOfTwo(0), 0u);
  EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
  EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
  EXPECT_EQ(HalfToFloat(0x7C00), std::numeric_limits<float>::infinity());
  EXPECT_EQ(HalfToFloat(0xFC00), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
  EXPECT_EQ(FloatToHalf(1.0f), 0x3C00);
}

TEST(UtilitiesTest, PathsAndText) {
  struct Case {
    const char* path;
    bool keep;
    const char* dir;
  };
  const Case cases[] = {{"a/b\\c.txt", false, "a/b"}, {"a\\b/c.txt", true, "a\\b/"}, {"file.txt", false, ""},
                        {"/root", false, ""},         {"/root", true, "/"}};
  for (const Case& c : cases) {
    char* d = Path_GetDirectory(c.path, c.keep);
    EXPECT_STREQ(d, c.dir) << c.path;
    MemFree(d);
  }
  RValue v;
  RValue_InitUndefined(&v);
  Path_AddTrailingSlash(&v, "saves");
  EXPECT_STREQ(RefString_Text(v.pRefString), "saves\\");
  Path_AddTrailingSlash(&v, "saves/");
  EXPECT_STREQ(RefString_Text(v.pRefString), "saves/");
  RValue_Free(&v);
  const uint16_t wide[] = {'h', 0x0169, 'i', 0};
  char* narrow = Common_WideToNarrow(wide);
  EXPECT_STREQ(narrow, "h\x69i");
  MemFree(narrow);
}

TEST(UtilitiesTest, PointerListKeepsOneEntryPerPointer) {
  PointerList list;
  int a = 1, b = 2;
  EXPECT_EQ(PointerList_Append(&list, &a), 0);
  EXPECT_EQ(PointerList_Append(&list, &b), 1);
  EXPECT_EQ(PointerList_Append(&list, &a), 0);
  EXPECT_EQ(list.count, 2);
  PointerList_Free(&list);
}

TEST(UtilitiesTest, TextBufferReserveGrowsByHalfAgainOrToWhatIsNeeded) {
  TextBuffer b;
  // Empty: n x 3 / 2.
  ASSERT_TRUE(TextBuffer_Reserve(&b, 10));
  EXPECT_EQ(b.capacity, 15u);
  std::memcpy(b.data, "0123456789", 10);
  b.length = 10;
  // Room enough already: nothing moves.
  char* before = b.data;
  ASSERT_TRUE(TextBuffer_Reserve(&b, 5));
  EXPECT_EQ(b.data, before);
  EXPECT_EQ(b.capacity, 15u);
  // 15 x 3 / 2 = 22 covers 10 + 8.
  ASSERT_TRUE(TextBuffer_Reserve(&b, 8));
  EXPECT_EQ(b.capacity, 22u);
  EXPECT_EQ(std::memcmp(b.data, "0123456789", 10), 0);
  // 22 x 3 / 2 = 33 is short of 10 + 40: (10 + 40) x 3 / 2.
  ASSERT_TRUE(TextBuffer_Reserve(&b, 40));
  EXPECT_EQ(b.capacity, 75u);
  EXPECT_EQ(b.length, 10u);
  EXPECT_EQ(std::memcmp(b.data, "0123456789", 10), 0);
  // A size that cannot be had leaves the buffer as it was.
  before = b.data;
  EXPECT_FALSE(TextBuffer_Reserve(&b, std::numeric_limits<size_t>::max() - 4));
  EXPECT_FALSE(TextBuffer_Reserve(&b, std::numeric_limits<size_t>::max() / 2));
  EXPECT_EQ(b.data, before);
  EXPECT_EQ(b.capacity, 75u);
  TextBuffer_Free(&b);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.capacity, 0u);
}
