// Random choices on the shared generator, and the switches by difficulty, online role
// and player count.
#include <functional>
#include <set>

#include "fixtures/FrameClock.h"
#include "UtilityWorld.h"

using kts::Args;
using kts::i64;
using kts::undefined;
using kts::Value;
using kwtest::ForceNextRandom;
using kwtest::IsBool;
using kwtest::Real;
using kwtest::Show;
namespace g = kts::global;

namespace {

class Choice : public kwtest::UtilityWorld {};

// The unit draw the generator gives next, leaving it as it was.
double PeekUnit() {
  RandomState saved;
  Random_SaveState(&saved);
  const double u = Random_Next32() / 4294967296.0;
  Random_RestoreState(&saved);
  return u;
}

TEST_F(Choice, EachRandomScriptTakesExactlyItsDraws) {
  g::saveInfo[4] = 1;
  struct Case {
    const char* call;
    std::function<void()> run;
    int draws;
  } cases[] = {
      {"math_coinflip()", [] { kts::math_coinflip(); }, 1},
      {"math_coinflip(false)", [] { kts::math_coinflip(false); }, 1},
      {"math_random_sign()", [] { kts::math_random_sign(); }, 1},
      {"math_random_range(3, 3)", [] { kts::math_random_range(3, 3); }, 1},
      {"math_random_range(10, 0)", [] { kts::math_random_range(10, 0); }, 1},
      {"math_random_range_int(2, 5)", [] { kts::math_random_range_int(2, 5); }, 1},
      {"math_random_switch()", [] { kts::math_random_switch({}); }, 1},
      {"math_random_switch(7)", [] { kts::math_random_switch({7}); }, 1},
      {"math_random_switch(1..5)", [] { kts::math_random_switch({1, 2, 3, 4, 5}); }, 1},
      {"math_sparkle_check(1000)", [] { kts::math_sparkle_check(1000); }, 1},
      // 8 n exchanges of two drawn positions.
      {"math_array_shuffled(9)", [] { kts::math_array_shuffled(9); }, 8 * 9 * 2},
      {"math_array_shuffled(1)", [] { kts::math_array_shuffled(1); }, 8 * 1 * 2},
      {"math_ranged_switch", [] { kts::math_ranged_switch({5, 100, 3, 200, 10, 300}); }, 0},
      {"scr_diffswitch", [] { kts::scr_diffswitch({1, 2, 3, 4}); }, 0},
  };
  for (const Case& c : cases) {
    for (uint32_t seed : {1u, 77u, 123456u}) {
      Random_SetSeed(seed);
      for (int i = 0; i < c.draws; ++i) Random_Next32();
      const uint32_t expected = Random_Next32();
      Random_SetSeed(seed);
      c.run();
      EXPECT_EQ(Random_Next32(), expected) << c.call << " seed " << seed;
    }
  }
}

TEST_F(Choice, CoinflipAndSignShareOneDrawAndItsEpsilon) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    RandomState state;
    Random_SetSeed(seed);
    Random_SaveState(&state);
    const bool heads = (bool)kts::math_coinflip();
    Random_RestoreState(&state);
    Value explicitTrue = kts::math_coinflip(true);
    Random_RestoreState(&state);
    Value passedUndefined = kts::math_coinflip(undefined);
    Random_RestoreState(&state);
    Value tails = kts::math_coinflip(false);
    Random_RestoreState(&state);
    Value sign = kts::math_random_sign();
    Random_RestoreState(&state);
    const bool below = 100 * PeekUnit() < 50;

    EXPECT_EQ(heads, below) << seed;
    EXPECT_TRUE(IsBool(explicitTrue) && IsBool(passedUndefined) && IsBool(tails));
    EXPECT_EQ((bool)explicitTrue, heads);
    EXPECT_EQ((bool)passedUndefined, heads);
    EXPECT_EQ((bool)tails, !heads);
    EXPECT_EQ(sign.Kind(), (uint32_t)VALUE_REAL);
    EXPECT_EQ(Real(sign), heads ? -1 : 1);
  }
  // A draw within the epsilon of 50 is not below it.
  ForceNextRandom(49.999995, 100);
  EXPECT_FALSE((bool)kts::math_coinflip());
  ForceNextRandom(49.999995, 100);
  EXPECT_TRUE((bool)kts::math_coinflip(false));
  ForceNextRandom(49.999995, 100);
  EXPECT_EQ(Real(kts::math_random_sign()), 1);
  ForceNextRandom(49.99998, 100);
  EXPECT_TRUE((bool)kts::math_coinflip());
  ForceNextRandom(49.99998, 100);
  EXPECT_EQ(Real(kts::math_random_sign()), -1);
}

TEST_F(Choice, RandomRangesScaleOneDraw) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    Random_SetSeed(seed);
    const double u = PeekUnit();
    EXPECT_EQ(Real(kts::math_random_range(2, 7)), u * 5 + 2);
    Random_SetSeed(seed);
    EXPECT_EQ(Real(kts::math_random_range(10, 0)), u * -10 + 10);
    Random_SetSeed(seed);
    EXPECT_EQ(Real(kts::math_random_range_int(2, 5)), std::floor(u * 3) + 2);
    Random_SetSeed(seed);
    EXPECT_EQ(Real(kts::math_random_range_int(5, 2)), std::floor(u * -3) + 5);
  }
  // The upper end only for a draw of exactly 0 when the ends are swapped.
  std::set<double> seen, swapped;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    Random_SetSeed(seed);
    seen.insert(Real(kts::math_random_range_int(2, 5)));
    swapped.insert(Real(kts::math_random_range_int(5, 2)));
  }
  EXPECT_EQ(seen, (std::set<double>{2, 3, 4}));
  EXPECT_EQ(swapped, (std::set<double>{2, 3, 4}));
  kwtest::ForceNextDraw(0);
  EXPECT_EQ(Real(kts::math_random_range_int(5, 2)), 5);
  EXPECT_EQ(Real(kts::math_random_range(3, 3)), 3);
}

TEST_F(Choice, RandomSwitchPicksEachArgumentAsPassed) {
  EXPECT_EQ(Real(kts::math_random_switch({7})), 7);
  EXPECT_TRUE(kts::math_random_switch({}).IsUndefined());
  struct Case {
    double draw;
    const char* expected;
  } cases[] = {{0.2, "first"}, {1.000005, "first"}, {1.00002, "second"}, {1.5, "second"}, {1.99, "second"}};
  for (const Case& c : cases) {
    ForceNextRandom(c.draw, 2);
    EXPECT_STREQ(kts::math_random_switch({"first", "second"}).Text(), c.expected) << c.draw;
  }
  std::set<std::string> seen;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    Random_SetSeed(seed);
    seen.insert(kts::math_random_switch({"a", "b", "c"}).Text());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
}

TEST_F(Choice, RangedSwitchPicksTheBandBelowTheFirstThresholdAbove) {
  struct Case {
    double x;
    double expected;
  } cases[] = {{5, 200}, {10, 300}, {9.999995, 300}, {9.99998, 200}, {1, 100}, {3, 200}, {50, 300}};
  for (const Case& c : cases) {
    EXPECT_EQ(Real(kts::math_ranged_switch({c.x, 100, 3, 200, 10, 300})), c.expected) << c.x;
  }
  EXPECT_EQ(Show(kts::math_ranged_switch({1, 2})), "0");
  EXPECT_EQ(Show(kts::math_ranged_switch({})), "0");
  // No default: the last argument, a threshold, is what comes back.
  EXPECT_EQ(Real(kts::math_ranged_switch({50, 100, 3, 200})), 200);
  EXPECT_STREQ(kts::math_ranged_switch({1, "low", 3, "high"}).Text(), "low");
}

TEST_F(Choice, DiffswitchPicksByTheRunsDifficulty) {
  for (int difficulty = 0; difficulty < 4; ++difficulty) {
    g::saveInfo[4] = difficulty;
    EXPECT_EQ(Real(kts::scr_diffswitch({1, 2, 3, 4})), difficulty + 1);
  }
  g::saveInfo[4] = 3;
  EXPECT_TRUE(kts::scr_diffswitch({1, 2, 3}).IsUndefined());
  g::saveInfo[4] = i64(2);
  EXPECT_EQ(Real(kts::scr_diffswitch({1, 2, 3, 4})), 3);
  g::saveInfo[4] = -1;
  EXPECT_TRUE(kts::scr_diffswitch({1, 2, 3, 4}).IsUndefined());

  g::saveInfo = 0;
  EXPECT_EQ(kwtest::Raised([] { kts::scr_diffswitch({1, 2, 3, 4}); }),
            "trying to index a variable which is not an array");
  g::saveInfo = Value();
  g::saveInfo[1] = 0;
  EXPECT_EQ(kwtest::Raised([] { kts::scr_diffswitch({1, 2, 3, 4}); }).rfind("Variable Index [4] out of range [2]", 0), 0u);
}

TEST_F(Choice, ObswitchPicksByTheOnlineRole) {
  struct Case {
    Value state;
    const char* expected;
  } cases[] = {
      {0, "10"}, {1, "20"}, {2, "30"}, {i64(2), "30"}, {1.000005, "20"}, {3, "undefined"}, {-1, "undefined"},
  };
  for (const Case& c : cases) {
    g::obState = c.state;
    EXPECT_EQ(Show(kts::scr_obswitch(10, 20, 30)), c.expected) << Show(c.state);
  }
  g::obState = i64(1);
  EXPECT_TRUE(kts::scr_obswitch(10).IsUndefined());
}

TEST_F(Choice, PlnumswitchPicksByThePlayerCount) {
  struct Case {
    Value players;
    double expected;
  } cases[] = {{0, 10}, {1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 10}, {2.000005, 20}, {2.5, 10}, {i64(4), 40}};
  for (const Case& c : cases) {
    g::playerNum[0] = c.players;
    EXPECT_EQ(Real(kts::scr_plnumswitch(10, 20, 30, 40)), c.expected) << Show(c.players);
  }
  g::playerNum[0] = 4;
  EXPECT_TRUE(kts::scr_plnumswitch(10, 20).IsUndefined());
}

TEST_F(Choice, SparkleCheckShiftsOneDrawByTheClock) {
  FrameClock clock(16667, 0);
  clock.Install();
  clock.Advance(250000);
  const double now = Real(kts::current_time);
  ASSERT_EQ(now, 250);
  struct Case {
    double draw;
    bool expected;
  } cases[] = {{0, true}, {100, true}, {249, true}, {250.5, false}, {700, false}, {760, true}};
  for (const Case& c : cases) {
    ForceNextRandom(c.draw, 1000);
    Value r = kts::math_sparkle_check(1000);
    EXPECT_TRUE(IsBool(r));
    EXPECT_EQ((bool)r, c.expected) << c.draw;
  }
  EXPECT_EQ(kwtest::Raised([] { kts::math_sparkle_check(0); }), "unable to mod by 0");
  clock.Uninstall();
}

}  // namespace
