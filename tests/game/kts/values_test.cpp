// Values of game code: arithmetic on every pair of kinds the game meets, comparisons
// within the epsilon, truth, text, 64-bit integers and undefined.
#include <cmath>
#include <functional>

#include "Files/Code/RefString.h"

#include "TestGame.h"

using kts::Value;

namespace {
class ValuesTest : public kwtest::TestGame {};

TEST_F(ValuesTest, ArithmeticFollowsTheKindsOfItsOperands) {
  kwtest::AsSelf self(Create("obj_enemy"));
  struct Row {
    const char* what;
    std::function<Value()> expr;
    std::string expect;  // the value's text, or the error it raises
  } rows[] = {
      {"real + real", [] { return Value(1.5) + Value(2.25); }, "3.75"},
      {"real - number", [] { return Value(10) - 4; }, "6"},
      {"number * real", [] { return 3 * Value(2.5); }, "7.50"},
      {"real / real", [] { return Value(1) / 4; }, "0.25"},
      {"remainder", [] { return Value(7) % 3; }, "1"},
      {"negation", [] { return -Value(2); }, "-2"},
      {"bitwise or of reals", [] { return Value(6) | 1; }, "7"},
      {"bitwise and of reals", [] { return Value(6) & 3; }, "2"},
      {"int64 + real is a real", [] { return kts::i64(3) + 0.5; }, "3.50"},
      {"int64 + int64 stays int64", [] { return kts::i64(3) + kts::i64(4); }, "7"},
      {"text + text", [] { return "a" + Value("b"); }, "ab"},
      {"text + a number's text", [] { return "a" + kts::string(17); }, "a17"},
      {"text + number", [] { return Value("a") + 1; }, "unable to add a number to string"},
      {"remainder by 0", [] { return Value(1) % 0; }, "unable to mod by 0"},
      {"compound on a local", [] {
         Value v = 10;
         v -= 3;
         v *= 2;
         ++v;
         return v;
       }, "15"},
  };
  for (const Row& r : rows) {
    std::string text;
    std::string error = kwtest::Raised([&] { text = kwtest::Show(r.expr()); });
    EXPECT_EQ(error.empty() ? text : error, r.expect) << r.what;
  }
  EXPECT_EQ((kts::i64(3) + kts::i64(4)).Kind(), VALUE_INT64);
  EXPECT_EQ((kts::i64(3) + 0.5).Kind(), VALUE_REAL);
}

TEST_F(ValuesTest, ComparisonsAreWithinTheEpsilonAndTruthIsAboveAHalf) {
  struct Row {
    const char* what;
    bool got, expect;
  } rows[] = {
      {"0.1 + 0.2 == 0.3", Value(0.1) + 0.2 == 0.3, true},
      {"1 == 1.000001 (within 0.00001)", Value(1) == 1.000001, true},
      {"1 == 1.0001", Value(1) == 1.0001, false},
      {"1 < 1.000001", Value(1) < 1.000001, false},
      {"1 < 1.0001", Value(1) < 1.0001, true},
      {"2.000009 <= 2", Value(2.000009) <= 2, true},
      {"2.0001 >= 2", 2 >= Value(2.0001), false},
      // Not a number: the left operand counts as the greater.
      {"NaN <= 0", Value(std::nan("")) <= 0, false},
      {"0 <= NaN", 0 <= Value(std::nan("")), false},
      {"0 >= NaN", 0 >= Value(std::nan("")), true},
      {"NaN >= 1", Value(std::nan("")) >= 1, true},
      {"NaN < 1", Value(std::nan("")) < 1, false},
      {"int64 17 == real 17", kts::i64(17) == 17, true},
      {"\"abc\" < \"abd\"", Value("abc") < Value("abd"), true},
      {"undefined == undefined", Value(kts::undefined) == kts::undefined, true},
      {"undefined == 0", Value() == 0, false},
      {"truth of 0.5", static_cast<bool>(Value(0.5)), false},
      {"truth of 0.500001", static_cast<bool>(Value(0.500001)), true},
      {"truth of -1", static_cast<bool>(Value(-1)), false},
      {"truth of true", static_cast<bool>(Value(true)), true},
      {"truth of int64 1", static_cast<bool>(kts::i64(1)), true},
      {"truth of int64 0", static_cast<bool>(kts::i64(0)), false},
      {"truth of \"true\"", static_cast<bool>(Value("true")), true},
      {"truth of undefined", static_cast<bool>(Value()), false},
      {"not of 0", !Value(0), true},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.expect) << r.what;
  EXPECT_EQ(kwtest::Raised([] { (void)static_cast<bool>(Value("maybe")); }),
            "unable to convert string \"maybe\" to bool");
}

TEST_F(ValuesTest, CopiesShareTextAndMovesLeaveUndefined) {
  Value a = "shared text";
  Value b = a;
  ASSERT_EQ(a.Kind(), VALUE_STRING);
  EXPECT_EQ(a.v.pRefString, b.v.pRefString);
  EXPECT_EQ(a.v.pRefString->m_refCount, 2);
  Value c = static_cast<Value&&>(b);
  EXPECT_TRUE(b.IsUndefined());
  EXPECT_EQ(a.v.pRefString->m_refCount, 2);
  c = 5;
  EXPECT_EQ(a.v.pRefString->m_refCount, 1);
}
}  // namespace
