// The gem element routines of the move rows: values by element and the hit-box colour.
#include "TablesWorld.h"

using kts::i64;
using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

class MoveElements : public kwtest::TablesWorld {};

TEST_F(MoveElements, ValuesFollowTheElementBeingDefined) {
  struct Case {
    Value element;
    const char *elmsw, *elmret;
  } cases[] = {
      // elmsw(1, 2, 3, 4, 5, 6); elmret(2000, 3, 1000, 4, 6000, 6).
      {i64(0), "1", "2000"}, {1, "1", "2000"},          {2, "2", "2000"},       {i64(3), "3", "1000"},
      {3.000001, "3", "1000"}, {4, "4", "6000"},        {5, "5", "2000"},       {6, "6", "2000"},
      {7, "1", "2000"},       {Value(), "1", "2000"},
  };
  for (const Case& c : cases) {
    kts::moveElement = c.element;
    EXPECT_EQ(Show(kts::scrit_elmsw({1, 2, 3, 4, 5, 6})), c.elmsw) << Show(c.element);
    // The trailing element 6 has no value and is ignored.
    EXPECT_EQ(Show(kts::scrit_elmret({2000, 3, 1000, 4, 6000, 6})), c.elmret) << Show(c.element);
  }

  kts::moveElement = 6;
  EXPECT_EQ(Show(kts::scrit_elmsw({1.25, 1.25, 1.25, 1.25, 1.25, 1.5})), "1.50");
  kts::moveElement = 2;
  EXPECT_EQ(Show(kts::scrit_elmsw({5})), "undefined");
  EXPECT_EQ(Show(kts::scrit_elmsw({})), "undefined");
  EXPECT_EQ(Show(kts::scrit_elmret({7})), "7");
  EXPECT_EQ(Show(kts::scrit_elmret({7, 2})), "7");
  EXPECT_EQ(Show(kts::scrit_elmret({})), "undefined");
  // The first matching pair wins.
  EXPECT_EQ(Show(kts::scrit_elmret({0, 2, 10, 2, 20})), "10");
}

TEST_F(MoveElements, TheHitboxColourIsTheElementsExceptOnThePlainMove) {
  struct Case {
    Value element;
    bool useGcd;
    const char* colour;
  } cases[] = {
      {i64(0), true, "123"},          // left as the row set it
      {1, true, "16777215"},          // diamond: white
      {1, false, "16777215"},
      {2, true, "256"},               // the global-cooldown colour
      {2, false, "255"},
      {i64(6), true, "16711936"},
      {6, false, "16711935"},
  };
  kts::scrit_data_set("mv_wizard_0", 0);
  for (const Case& c : cases) {
    kts::scrit_data_hitbox({14, 123});
    kts::moveElement = c.element;
    EXPECT_TRUE(kts::scrmv_elm_colors(c.useGcd).IsUndefined());
    EXPECT_EQ(Show(g::itemHitbox[0][0][14]), c.colour) << Show(c.element) << " " << c.useGcd;
  }
}

}  // namespace
