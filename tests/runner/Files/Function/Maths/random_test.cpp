// The random built-ins: each result from its formula over the generator's raw draws,
// and the number of draws each consumes.
#include <cstdint>
#include <vector>

#include "Files/Function/Function_Maths.h"
#include "MathsWorld.h"
#include "Platform/Random.h"
#include "Platform/Timing.h"

namespace {
using namespace mtest;

class RandomBuiltins : public MathsTest {
 protected:
  // The next n raw draws, without consuming them.
  std::vector<uint64_t> Peek(int n) {
    RandomState saved;
    Random_SaveState(&saved);
    std::vector<uint64_t> d;
    for (int i = 0; i < n; ++i) d.push_back(Random_Next32());
    Random_RestoreState(&saved);
    return d;
  }
  // How many draws the call consumed: the first raw draw after it in the peeked run.
  int Consumed(const std::vector<uint64_t>& before) {
    uint64_t next = Random_Next32();
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i] == next) return (int)i;
    }
    return -1;
  }
  static int64_t Draw63(const std::vector<uint64_t>& d) {
    return (int64_t)(((d[1] << 32) | d[0]) & 0x7FFFFFFFFFFFFFFFull);
  }
};

TEST_F(RandomBuiltins, EachResultFollowsItsFormulaWithAFixedNumberOfDraws) {
  Random_SetSeed(12345);
  auto d = Peek(40);
  EXPECT_EQ(Call("random", {Real(10)}).val, 10 * ((double)d[0] / 4294967296.0));
  EXPECT_EQ(Consumed(d), 1);

  d = Peek(40);
  EXPECT_EQ(Call("random_range", {Real(5), Real(2)}).val, 2 + ((double)d[0] / 4294967296.0) * 3);
  EXPECT_EQ(Consumed(d), 1);
  d = Peek(40);
  EXPECT_EQ(Call("random_range", {Real(3), Real(3)}).val, 3.0);
  EXPECT_EQ(Consumed(d), 1);

  d = Peek(40);
  EXPECT_EQ(Call("irandom", {Real(10)}).val, (double)(Draw63(d) % 11));
  EXPECT_EQ(Consumed(d), 2);
  d = Peek(40);
  EXPECT_EQ(Call("irandom", {Real(-3)}).val, (double)-(Draw63(d) % 4));
  EXPECT_EQ(Consumed(d), 2);
  d = Peek(40);
  EXPECT_EQ(Call("irandom", {Real(2.9)}).val, (double)(Draw63(d) % 3)) << "as irandom(2)";
  EXPECT_EQ(Consumed(d), 2);
  d = Peek(40);
  EXPECT_EQ(Call("irandom", {Real(0)}).val, 0.0);
  EXPECT_EQ(Consumed(d), 2) << "irandom(0) still draws twice";

  d = Peek(40);
  EXPECT_EQ(Call("irandom_range", {Real(5), Real(2)}).val, (double)(Draw63(d) % 4 + 2));
  EXPECT_EQ(Consumed(d), 2);

  RValue a = Str("a"), b = Arr({Real(1)}), c = Real(3);
  d = Peek(40);
  const RValue& chosen = Call("choose", {a, b, c});
  RValue options[] = {a, b, c};
  EXPECT_EQ(Show(chosen), Show(options[d[0] % 3]));
  EXPECT_EQ(Consumed(d), 1);
  d = Peek(40);
  EXPECT_EQ(Text("choose", {}), "0");
  EXPECT_EQ(Consumed(d), 0) << "choose() draws nothing";
  d = Peek(40);
  EXPECT_EQ(Text("choose", {b}), "[1]");
  EXPECT_EQ(Consumed(d), 1);
  // A chosen array is the same record, not a copy.
  EXPECT_EQ(Call("choose", {b}).pArray, b.pArray);

  // A one-element shuffle is eight swaps of two draws each.
  d = Peek(40);
  EXPECT_EQ(Text("array_shuffle", {Arr({Real(7)})}), "[7]");
  EXPECT_EQ(Consumed(d), 16);
}

TEST_F(RandomBuiltins, IntegerDrawsCoverTheirWholeRangeAndNoMore) {
  Random_SetSeed(7);
  bool seen[4] = {};
  for (int i = 0; i < 200; ++i) {
    double v = Call("irandom_range", {Real(5), Real(2)}).val;
    ASSERT_TRUE(v >= 2 && v <= 5) << v;
    seen[(int)v - 2] = true;
    double n = Call("irandom", {Real(-3)}).val;
    ASSERT_TRUE(n >= -3 && n <= 0) << n;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  // Extreme bounds neither overflow nor divide by zero.
  EXPECT_GE(KTS_irandom(INT64_MAX), 0.0);
  EXPECT_LE(KTS_irandom(INT64_MIN), 0.0);
  KTS_irandom_range(INT64_MIN, INT64_MAX);
}

TEST_F(RandomBuiltins, TypedEntryPointsDrawLikeTheBuiltins) {
  Random_SetSeed(99);
  double r1 = Call("random_range", {Real(-1), Real(1)}).val;
  double i1 = Call("irandom_range", {Real(-50), Real(50)}).val;
  double i2 = Call("irandom", {Real(1000)}).val;
  double r2 = Call("random", {Real(2)}).val;
  Random_SetSeed(99);
  EXPECT_EQ(KTS_random_range(-1, 1), r1);
  EXPECT_EQ(KTS_irandom_range(-50, 50), i1);
  EXPECT_EQ(KTS_irandom(1000), i2);
  EXPECT_EQ(KTS_random(2), r2);
}

TEST_F(RandomBuiltins, SeedsAreStoredAndReplayTheSequence) {
  EXPECT_EQ(Text("random_set_seed", {Real(42)}), "0");
  EXPECT_EQ(Text("random_get_seed", {}), "42");
  double a = Call("irandom", {Real(10)}).val, b = Call("irandom", {Real(10)}).val;
  Call("random_set_seed", {Real(42)});
  EXPECT_EQ(Call("irandom", {Real(10)}).val, a);
  EXPECT_EQ(Call("irandom", {Real(10)}).val, b);
  Call("random_set_seed", {Real(-1)});
  EXPECT_EQ(Call("random_get_seed", {}).val, 4294967295.0);
}

int64_t s_clockNow = 0;
int64_t FixedNow(void*) { return s_clockNow; }
void NoSleep(void*, int64_t) {}

TEST_F(RandomBuiltins, RandomizeSeedsFromTheRawClock) {
  s_clockNow = 0x0000123487654321ll;
  TimingClock clock{FixedNow, NoSleep, nullptr};
  Timing_SetClock(&clock);
  const uint64_t t = (uint64_t)s_clockNow;
  const uint32_t seed = (uint32_t)(((t >> 32) + t) ^ ((t >> 16) & 0xFFFF) ^ (t << 16));
  EXPECT_EQ(Call("randomize", {}).val, (double)seed);
  EXPECT_EQ(Random_GetSeed(), seed);
  EXPECT_EQ(Call("randomise", {}).val, (double)seed);
  Timing_SetClock(nullptr);
}

TEST_F(RandomBuiltins, AReadOnlySeedRefusesChanges) {
  Random_SetSeed(5);
  g_fRandomSeedReadOnly = true;
  EXPECT_EQ(Error("random_set_seed", {Real(9)}), "The random number seed is set to be read-only");
  EXPECT_EQ(Error("randomize", {}), "The random number seed is set to be read-only");
  EXPECT_EQ(Random_GetSeed(), 5u);
  g_fRandomSeedReadOnly = false;
}

}  // namespace
