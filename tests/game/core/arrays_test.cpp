// Slices of sheets (arrays of rows), the shuffled index array and the small utilities.
#include <algorithm>

#include "UtilityWorld.h"

using kts::undefined;
using kts::Value;
using kwtest::Real;
using kwtest::Show;

namespace {

class Arrays : public kwtest::UtilityWorld {
 protected:
  // Rows of the numbers given; an empty row list gives a row that is not an array.
  static Value Sheet(std::initializer_list<std::initializer_list<Value>> rows) {
    Value sheet;
    int r = 0;
    for (const auto& row : rows) {
      int c = 0;
      for (const Value& v : row) sheet[r][c++] = v;
      if (row.size() == 0) sheet[r] = 0;
      ++r;
    }
    return sheet;
  }
};

TEST_F(Arrays, SubarraySimpleDropsLeadingRowsAndColumns) {
  const Value sheet = Sheet({{10, 11}, {20, 21}, {30, 31}});
  EXPECT_EQ(Show(kts::subarray_2d_simple(sheet, 0, 1)), "[ [ 20,21 ],[ 30,31 ] ]");
  EXPECT_EQ(Show(kts::subarray_2d_simple(sheet, 1, 1)), "[ [ 21 ],[ 31 ] ]");
  EXPECT_EQ(Show(kts::subarray_2d_simple(sheet, "1", "0")), "[ [ 11 ],[ 21 ],[ 31 ] ]");
  EXPECT_EQ(Show(kts::subarray_2d_simple(sheet, 0, 0)), Show(sheet));
  // Nothing copied: no array at all.
  EXPECT_NE(kts::subarray_2d_simple(sheet, 0, 3).Kind(), (uint32_t)VALUE_ARRAY);
  EXPECT_NE(kts::subarray_2d_simple(sheet, 2, 0).Kind(), (uint32_t)VALUE_ARRAY);
  EXPECT_NE(kts::subarray_2d_simple(7, 0, 0).Kind(), (uint32_t)VALUE_ARRAY);
  // Rows of any length; a row that is not an array counts as empty.
  const Value ragged = Sheet({{1, 2, 3}, {}, {4, 5}});
  EXPECT_EQ(Show(kts::subarray_2d_simple(ragged, 1, 2)), "[ [ 5 ] ]");
  EXPECT_EQ(kwtest::Raised([&] { kts::subarray_2d_simple(sheet, 0, -1); }),
            "index out of bounds request -1 maximum size is 3");
}

TEST_F(Arrays, TheCopyIsItsOwn) {
  const Value sheet = Sheet({{10, 11}, {20, 21}});
  Value copy = kts::subarray_2d_simple(sheet, 0, 0);
  copy[1][0] = 99;
  EXPECT_EQ(Show(sheet), "[ [ 10,11 ],[ 20,21 ] ]");
  EXPECT_EQ(Show(copy), "[ [ 10,11 ],[ 99,21 ] ]");
  Value cut = kts::subarray_2d(sheet, 0, 0, 2, 2);
  cut[0][1] = 98;
  EXPECT_EQ(Show(sheet), "[ [ 10,11 ],[ 20,21 ] ]");
}

TEST_F(Arrays, SubarrayCopiesARectanglePaddingShortRows) {
  const Value sheet = Sheet({{1, 2, 3}, {4}, {5, 6}});
  EXPECT_EQ(Show(kts::subarray_2d(sheet, 0, 0, 2, 3)), "[ [ 1,2 ],[ 4,\"\" ],[ 5,6 ] ]");
  EXPECT_EQ(Show(kts::subarray_2d(sheet, 1, 1, 3, 5)), "[ [ \"\" ],[ 6 ] ]");
  EXPECT_EQ(Show(kts::subarray_2d(sheet, 0, 0, 9, 9)), "[ [ 1,2,3 ],[ 4,\"\",\"\" ],[ 5,6,\"\" ] ]");
  EXPECT_EQ(Show(kts::subarray_2d(sheet, 0, 1, 1, 2)), "[ [ 4 ] ]");
  EXPECT_NE(kts::subarray_2d(sheet, 5, 0, 9, 3).Kind(), (uint32_t)VALUE_ARRAY);
  EXPECT_NE(kts::subarray_2d(sheet, 0, 2, 2, 2).Kind(), (uint32_t)VALUE_ARRAY);
  EXPECT_NE(kts::subarray_2d("sheet", 0, 0, 2, 2).Kind(), (uint32_t)VALUE_ARRAY);
}

TEST_F(Arrays, ShuffledHoldsEachIndexOnce) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    Random_SetSeed(seed);
    Value order = kts::math_array_shuffled(9);
    ASSERT_EQ(order.Kind(), (uint32_t)VALUE_ARRAY);
    std::vector<double> seen;
    for (int i = 0; i < Real(kts::array_length(order)); ++i) seen.push_back(Real(order[i]));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  }
  // The same seed, the same order.
  Random_SetSeed(5);
  const std::string first = Show(kts::math_array_shuffled(9));
  Random_SetSeed(5);
  EXPECT_EQ(Show(kts::math_array_shuffled(9)), first);
  EXPECT_EQ(Show(kts::math_array_shuffled(1)), "[ 0 ]");
  EXPECT_EQ(kwtest::Raised([] { kts::math_array_shuffled(0); }), "array_shuffle :: argument 0 is not an array");
}

TEST_F(Arrays, BoolstrAndNothing) {
  struct Case {
    Value value;
    const char* expected;
  } cases[] = {{1, "true"}, {true, "true"}, {0.6, "true"}, {0.5, "false"}, {0, "false"}, {undefined, "false"}};
  for (const Case& c : cases) EXPECT_STREQ(kts::boolstr(c.value).Text(), c.expected) << Show(c.value);
  EXPECT_TRUE(kts::scr_nothing().IsUndefined());
}

}  // namespace
