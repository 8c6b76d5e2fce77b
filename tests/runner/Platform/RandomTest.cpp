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

TEST(RandomTest, BoundsAndTheZeroBound) {
  Random_SetSeed(7);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_LT(Random_IntBelow(6), 6u);
    EXPECT_LT(Random_IntBelow(-6), 6u);
    EXPECT_LT(Random_Real(1.0), 1.0);
    double r = Random_Real(2.5);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 2.5);
  }
  // A zero bound gives 0 but still consumes one draw, so sequences stay in step.
  Random_SetSeed(99);
  Random_Next32();
  uint32_t second = Random_Next32();
  Random_SetSeed(99);
  EXPECT_EQ(Random_IntBelow(0), 0u);
  EXPECT_EQ(Random_Next32(), second);
  // The most negative bound divides by 2^31.
  Random_SetSeed(5);
  uint32_t raw = Random_Next32();
  Random_SetSeed(5);
  EXPECT_EQ(Random_IntBelow(INT32_MIN), raw % 2147483648u);
}
