// The square click effect: the two growing, fading boxes where a cursor square is taken
// away, their fields on the fade effect, the player's colour or white, and the same
// burst from an observer's own square. The effect spawner stands in as its description
// gives it: the effect object made at the point, its lifetime at least 1 ms.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "CursorWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class ClickEffect : public kwtest::CursorWorld {
 protected:
  void SetUp() override {
    CursorWorld::SetUp();
    ASSERT_EQ(kts::eff_fade_ext, 16);
    // The fade effect's Create gives it these defaults before the spawner returns it.
    kwtest::StandIn("scr_effect_play", [this](const kts::Args& a) {
      CInstance* e = Create(("obj_place_" + Show(a[0])).c_str(), (float)a[1].AsReal(), (float)a[2].AsReal());
      kwtest::AsSelf as(e);
      kts::sprite = 4;
      kts::subimage = 0;
      kts::scaleXStart = kts::scaleYStart = kts::scaleXEnd = kts::scaleYEnd = 1;
      kts::startAlpha = 1;
      kts::color = 16777215;
      kts::isGui = false;
      lifetimes[e->id] = std::max(1.0, a[3].AsReal());
      return Id(e);
    });
    for (int p = 0; p < 4; ++p) g::playerColor[0][p] = 1000 + p;
  }
  std::map<int, double> lifetimes;  // by instance id

  // Each effect instance as "x,y sprite subimage scales start->end alpha colour gui life".
  std::vector<std::string> Effects() {
    std::vector<std::string> out;
    kts::with(kts::Value(kts::eff_fade_ext), [&] {
      out.push_back(Show(kts::x) + "," + Show(kts::y) + " spr " + Show(kts::sprite) + ":" + Show(kts::subimage) +
                    " scale " + Show(kts::scaleXStart) + "x" + Show(kts::scaleYStart) + "->" + Show(kts::scaleXEnd) +
                    "x" + Show(kts::scaleYEnd) + " alpha " + Show(kts::startAlpha) + " colour " + Show(kts::color) +
                    (static_cast<bool>(kts::isGui) ? " gui" : " room") + " life " + Show(lifetimes[static_cast<CInstance*>(g_Call.self)->id]));
    });
    std::sort(out.begin(), out.end());
    return out;
  }
  void ClearEffects() {
    kts::with(kts::Value(kts::eff_fade_ext), [] { kts::instance_destroy(); });
  }
};

TEST_F(ClickEffect, ACursorSquareBurstsInItsPlayersColourOrWhite) {
  g::selectGx[1] = 500;
  g::selectGy[1] = 300;
  kts::sqWidth[1] = 200;
  kts::sqHeight[1] = 60;
  const struct {
    double player;
    std::vector<std::string> want;
  } cases[] = {
      {1,
       {"500,300 spr 129:0 scale 4x1.20->7x4.20 alpha 0.40 colour 1001 gui life 200",
        "500,300 spr 160:0 scale 4x1.20->7x4.20 alpha 1 colour 1001 gui life 200"}},
      {-1000,
       {"500,300 spr 129:0 scale 4x1.20->7x4.20 alpha 0.40 colour 16777215 gui life 200",
        "500,300 spr 160:0 scale 4x1.20->7x4.20 alpha 1 colour 16777215 gui life 200"}},
  };
  for (const auto& k : cases) {
    ClearEffects();
    g::inputI2P[1] = k.player;
    kts::scr_mouseob_sq_click_effect2(1);
    // The second keeps the fade effect's own start alpha.
    EXPECT_EQ(Effects(), k.want) << k.player;
  }
  ClearEffects();
  kts::scr_mouseob_sq_click_effect2(-1);
  EXPECT_TRUE(Effects().empty());
}

TEST_F(ClickEffect, AnObserversSquareBurstsWhereItWasLaidOutWithoutTheScroll) {
  CInstance* w = Widget("A", 400, 300);
  kwtest::AsSelf as(w);
  kts::scr_mouseob_add_sq(0, 30, -20, 50, 100);
  kts::mousesq_scrollable = true;
  Create("obj_inventorySystem");
  kts::with(kts::Value(kts::obj_inventorySystem), [] { kts::scrollPos = 250; });
  g::inputI2P[2] = 3;
  kts::scr_mouseob_sq_click_effect(2, 1);
  EXPECT_EQ(Effects(), (std::vector<std::string>{
                           "430,280 spr 129:0 scale 1x2->4x5 alpha 0.40 colour 1003 gui life 200",
                           "430,280 spr 160:0 scale 1x2->4x5 alpha 1 colour 1003 gui life 200"}));
  ClearEffects();
  kts::scr_mouseob_sq_click_effect(-1, 0);
  EXPECT_TRUE(Effects().empty());
}

TEST_F(ClickEffect, CancelOnAShownSquareBurstsOnceAtTheSquare) {
  CInstance* b = Widget("B", 800, 300);
  g::playerInputs = 2;
  g::playerInputType[1] = 1;
  {
    kwtest::AsSelf as(b);
    kts::scr_mouseob_force_target_sq(1, 0);
  }
  Step();
  Step({{1, 14, 0}});
  EXPECT_EQ(Effects(), (std::vector<std::string>{
                           "800,300 spr 129:0 scale 4x1.20->7x4.20 alpha 0.40 colour 1001 gui life 200",
                           "800,300 spr 160:0 scale 4x1.20->7x4.20 alpha 1 colour 1001 gui life 200"}));
  // Hidden now: a second cancel takes nothing away.
  Step({{1, 14, 0}});
  EXPECT_EQ(Effects().size(), 2u);
}

TEST_F(ClickEffect, WhileTheSpawnerIsAStubTheBurstIsQuietlyLeftOut) {
  kts::Stub_ClearAll();
  g::selectGx[0] = 500;
  g::inputI2P[0] = 0;
  EXPECT_EQ(kwtest::Raised([] { kts::scr_mouseob_sq_click_effect2(0); }), "");
  EXPECT_TRUE(Effects().empty());
}

}  // namespace
