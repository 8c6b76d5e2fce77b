#include <gtest/gtest.h>

#include <cstdint>

#include "Platform/Random.h"

#include "fixtures/golden/random_well512.inc"

TEST(RandomTest, MatchesTheIndependentReference) {
  for (const RandomGolden& g : kRandomGolden) {
    Random_SetSeed(g.seed);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random_Next32(), g.values[i]) << "seed " << g.seed << " draw " << i;
  }
}

TEST(RandomTest, SeedFillsWordsBelow65536AndRestoreRepeats) {
  Random_SetSeed(0xDEADBEEF);
  RandomState st;
  Random_SaveState(&st);
  for (uint32_t w : st.words) EXPECT_LT(w, 65536u);
  EXPECT_EQ(st.index, 0u);
  EXPECT_EQ(st.seed, 0xDEADBEEFu);

  for (int i = 0; i < 7; ++i) Random_Next32();
  RandomState mid;
  Random_SaveState(&mid);
  uint32_t expected[10];
  for (uint32_t& e : expected) e = Random_Next32();
  Random_RestoreState(&mid);
  for (uint32_t e : expected) EXPECT_EQ(Random_Next32(), e);
}

TEST(RandomTest, DrawsMapToTheirRangesByFixedRules) {
  // The reference's first draws after seed 0 are 3473694700, 3873705934, 1301109006 and
  // 3997463045: the remainder below |n| and the draw times 2^-32 times x.
  Random_SetSeed(0);
  EXPECT_EQ(Random_IntBelow(6), 4u);   // 3473694700 mod 6
  EXPECT_EQ(Random_IntBelow(-6), 4u);  // 3873705934 mod 6: the bound's sign does not matter
  EXPECT_EQ(Random_Real(1.0), 1301109006.0 / 4294967296.0);
  EXPECT_DOUBLE_EQ(Random_Real(2.5), 2.326829734374769);  // 3997463045 / 2^32 x 2.5
  // The most negative bound divides by 2^31: seed 1 draws 2919988226 first.
  Random_SetSeed(1);
  EXPECT_EQ(Random_IntBelow(INT32_MIN), 772504578u);

  Random_SetSeed(7);
  for (int i = 0; i < 1000; ++i) EXPECT_LT(Random_Real(1.0), 1.0);
  // A zero bound gives 0 but still consumes one draw, so sequences stay in step.
  Random_SetSeed(0);
  EXPECT_EQ(Random_IntBelow(0), 0u);
  EXPECT_EQ(Random_Next32(), 3873705934u);
}
