// Sets of players as bit masks.
#include "UtilityWorld.h"

using kts::i64;
using kts::undefined;
using kts::Value;
using kwtest::IsBool;
using kwtest::kInf;
using kwtest::kNaN;
using kwtest::Real;

namespace {

class BitSets : public kwtest::UtilityWorld {};

TEST_F(BitSets, MakeBinarySetsTheBitsOfTrueArguments) {
  EXPECT_EQ(Real(kts::math_make_binary({true, false, true, false})), 5);
  EXPECT_EQ(Real(kts::math_make_binary({})), 0);
  EXPECT_EQ(Real(kts::math_make_binary({0.6, 0.4})), 1);
  EXPECT_EQ(Real(kts::math_make_binary({undefined, 1, undefined, 1})), 10);
  EXPECT_EQ(Real(kts::math_make_binary({false, false, false, false, false, false, 1})), 64);
}

TEST_F(BitSets, BinCheckTakesTheIndexModulo64) {
  struct Case {
    Value mask;
    double index;
    bool expected;
  } cases[] = {
      {5, 0, true}, {5, 2, true}, {5, 1, false}, {5, 3, false},
      {5, 64, true},   // bit 0
      {5, 66, true},   // bit 2
      {5.9, 0, true},  // the whole part 5
      {-1, 62, true},  // a negative mask's low bits as usual
      {-1, 63, false}, {-1, -1, false},  // the sign bit is never reported
      {i64(INT64_C(1) << 62), 62, true},
      {4194304.0 * 1048576.0, 42, true},  // 2^42
  };
  for (const Case& c : cases) {
    Value r = kts::math_bin_check(c.mask, c.index);
    EXPECT_TRUE(IsBool(r));
    EXPECT_EQ((bool)r, c.expected) << kwtest::Show(c.mask) << " bit " << c.index;
  }
  EXPECT_EQ(kwtest::Raised([] { kts::math_bin_check(undefined, 0); }), "I64 argument is undefined");
}

TEST_F(BitSets, BinCountCountsTheMembers) {
  struct Case {
    double mask, expected;
  } cases[] = {
      {0, 0}, {7, 3}, {8, 1}, {-3, 0}, {5, 2}, {1023, 10},
      {9007199254740991.0, 53},  // 2^53 - 1
      // Halving never ends for these: they count none rather than hang.
      {kInf, 0}, {kNaN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Real(kts::math_bin_count(c.mask)), c.expected) << c.mask;
  // The caller's value is left alone.
  Value mask = 7;
  kts::math_bin_count(mask);
  EXPECT_EQ(Real(mask), 7);
}

TEST_F(BitSets, BinToIndFindsTheLowestMember) {
  struct Case {
    Value mask;
    double expected;
  } cases[] = {
      {12, 2}, {1, 0}, {0, 0},  // the empty set reads as member 0
      {40, 3}, {i64(INT64_C(1) << 62), 62}, {i64(INT64_MIN), 0}, {-4, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Real(kts::math_bin_to_ind(c.mask)), c.expected) << kwtest::Show(c.mask);
}

}  // namespace
