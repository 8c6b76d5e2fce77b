// Lines, outlines, boxes and the gauge; the player mark; the alpha-test switches; the
// loading indicators: the calls each makes.
#include <gtest/gtest.h>

#include "DrawWorld.h"
#include "fixtures/FrameClock.h"

namespace kwtest {
namespace {

using kts::Value;
namespace g = kts::global;

class Outlines : public RecordWorld {};

TEST_F(Outlines, SegmentedPaths) {
  const struct {
    const char* what;
    std::vector<Value> lengths;
    std::vector<std::vector<double>> lines;  // x1, y1, x2, y2
  } cases[] = {
      {"turns at the corner", {10, -6}, {{2, 0, 12, 0}, {10, -2, 10, -8}}},
      // A zero length draws nothing visible, keeps the pen and still turns.
      {"zero length", {10, 0, 5}, {{2, 0, 12, 0}, {10, NAN, 10, NAN}, {12, 0, 17, 0}}},
      {"no lengths", {}, {}},
  };
  for (const auto& c : cases) {
    Calls().clear();
    std::vector<Value> args = {4, 0xABCDEF, 0, 0, true};
    args.insert(args.end(), c.lengths.begin(), c.lengths.end());
    std::vector<RValue*> packed;
    for (Value& v : args) packed.push_back(&v.v);
    kts::scr_draw_line_multiple(kts::Args((int)packed.size(), packed.data()));
    const std::vector<DrawCall> d = CallsOf("draw_line_width_color");
    ASSERT_EQ(d.size(), c.lines.size()) << c.what;
    for (size_t i = 0; i < d.size(); ++i) {
      for (size_t k = 0; k < 4; ++k) {
        const double want = c.lines[i][k];
        if (std::isnan(want)) {
          EXPECT_TRUE(std::isnan(d[i][k])) << c.what;
        } else {
          EXPECT_EQ(d[i][k], want) << c.what << " line " << i << " field " << k;
        }
      }
      EXPECT_EQ((std::vector<double>{d[i][4], d[i][5], d[i][6]}), (std::vector<double>{4, 0xABCDEF, 0xABCDEF}));
    }
  }
}

TEST_F(Outlines, OutlineBoxAndGauge) {
  kts::scr_draw_rectangle_width(10, 10, 50, 30, 0x00FF00, 0.5, 4);
  const std::vector<std::vector<double>> bars = {
      {227, 0, 30, 10, 22, 2, 0, 0x00FF00, 0.5},
      {227, 0, 30, 30, 22, 2, 0, 0x00FF00, 0.5},
      {227, 0, 10, 20, 2, 10, 0, 0x00FF00, 0.5},
      {227, 0, 50, 20, 2, 10, 0, 0x00FF00, 0.5},
  };
  const std::vector<DrawCall> b = CallsOf("draw_sprite_ext");
  ASSERT_EQ(b.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(b[i].args, bars[i]) << "bar " << i;

  Calls().clear();
  kts::scr_draw_box(100, 100, 40, 20, 2, 0x0000FF);
  const std::vector<std::vector<double>> sides = {
      {80, 90, 82, 110}, {118, 90, 120, 110}, {80, 90, 120, 92}, {80, 108, 120, 110}};
  const std::vector<DrawCall> r = CallsOf("draw_rectangle_color");
  ASSERT_EQ(r.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ((std::vector<double>(r[i].args.begin(), r[i].args.begin() + 4)), sides[i]) << "side " << i;
    EXPECT_EQ((std::vector<double>(r[i].args.begin() + 4, r[i].args.end())),
              (std::vector<double>{0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0}));
  }
  EXPECT_TRUE(CallsOf("draw_set_alpha").empty());

  const struct {
    double fraction;
    double fill;  // -1: none
  } gauges[] = {{0, -1}, {0.000005, -1}, {-1, -1}, {0.5, 100}, {1, 170}, {1.5, 240}, {0.00002, 30.0028}};
  for (const auto& gg : gauges) {
    Calls().clear();
    kts::scr_draw_percentage_bar(300, 200, gg.fraction, 0xFF00FF, 0.75);
    const std::vector<DrawCall> s = CallsOf("draw_sprite_ext");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].args, (std::vector<double>{268, 1, 300, 200, 1, 1, 0, 0, 0.75}));
    EXPECT_EQ(s[1].args, (std::vector<double>{268, 0, 300, 200, 1, 1, 0, 0, 0.75}));
    EXPECT_EQ(s[2].args, (std::vector<double>{268, 1, 300, 200, 1, 1, 0, 0xFF00FF, 0.75}));
    std::vector<DrawCall> p = CallsOf("draw_sprite_part_ext");
    if (gg.fill < 0) {
      EXPECT_TRUE(p.empty()) << gg.fraction;
      continue;
    }
    ASSERT_EQ(p.size(), 1u) << gg.fraction;
    EXPECT_NEAR(p[0][4], gg.fill, 1e-9);
    p[0].args[4] = 0;
    EXPECT_EQ(p[0].args, (std::vector<double>{268, 0, 0, 0, 0, 50, 200, 175, 1, 1, 0xFF00FF, 0.75}));
    EXPECT_EQ(Names()[2], "draw_sprite_part_ext");
  }
}

// Which machine a player belongs to, as the online layer answers it: bit sets per
// client (offline every player in range belongs to every client).
Value PlbinCheck(const kts::Args& a) {
  const int client = a[0].AsInt(), player = a[1].AsInt();
  if (client < 0 || player >= g::playerNum[0].operator Value().AsInt()) return false;
  if (Value(g::obState) == 0) return true;
  const int bits[] = {0b0011, 0b0100, 0b1000};
  return client < 3 && (bits[client] >> player & 1) != 0;
}

TEST_F(Outlines, PlayerMarkAndItsDot) {
  kts::Stub_Install("scr_client_plbin_check", PlbinCheck);
  g::playerNum[0] = 4;
  for (int p = 0; p < 5; ++p) {
    g::playerMiniSpr[0][p] = 300 + p;
    g::playerMiniSubimg[0][p] = p;
  }
  g::healthTextColor = 0x11;
  g::cdpTextColor = 0x22;
  const struct {
    int obState, ownId, player;
    double scale;
    double dotColour;  // -1: no dot
  } cases[] = {
      {0, 0, 2, 1, -1},     // offline: the portrait only
      {1, 0, 0, 1, 0x11},   // the host's own player
      {1, 0, 2, 1, -1},     // another machine's player, seen by the host
      {2, 1, 0, 1, 0x11},   // the host's player, seen by a client
      {2, 1, 2, 2, 0x22},   // this client's own player, at scale 2
      {2, 1, 3, 1, -1},     // a third machine's
      {1, 0, 4, 1, -1},     // past the players: no dot
  };
  for (const auto& c : cases) {
    Calls().clear();
    g::obState = c.obState;
    g::clientOwnId = c.ownId;
    kts::scr_draw_player_ident(40, 50, c.player, c.scale, 0.5);
    const std::vector<DrawCall> d = CallsOf("draw_sprite_ext");
    ASSERT_GE(d.size(), 1u);
    EXPECT_EQ(d[0].args, (std::vector<double>{300.0 + c.player, double(c.player), 40, 50, c.scale, c.scale, 0,
                                              16777215, 0.5}));
    if (c.dotColour < 0) {
      EXPECT_EQ(d.size(), 1u) << c.obState << " " << c.player;
      continue;
    }
    ASSERT_EQ(d.size(), 2u) << c.obState << " " << c.player;
    EXPECT_EQ(d[1].args, (std::vector<double>{349, 0, 40 + 12 * c.scale, 50 + 12 * c.scale, 0.25 * c.scale,
                                              0.25 * c.scale, 0, c.dotColour, 0.5}));
  }
}

TEST_F(Outlines, AlphaTestSwitchesForwardAndReturnNothing) {
  EXPECT_TRUE(kts::draw_set_alpha_test_ref_value(128).IsUndefined());
  EXPECT_TRUE(kts::draw_set_alpha_test(true).IsUndefined());
  EXPECT_EQ(Names(), (std::vector<std::string>{"gpu_set_alphatestref", "gpu_set_alphatestenable"}));
  EXPECT_EQ(Calls()[0].args, (std::vector<double>{128}));
  EXPECT_EQ(Calls()[1].args, (std::vector<double>{1}));
}

TEST_F(Outlines, LoadingIndicatorsFollowTheClock) {
  FrameClock clock(16667, 0);
  clock.Install();
  const struct {
    int64_t ms;
    double frame;
  } squares[] = {{0, 0}, {80, 1}, {299, 3}, {300, 0}, {1075, 2}};
  for (const auto& s : squares) {
    Calls().clear();
    clock.Advance(s.ms * 1000 - int64_t(Value(kts::current_time).AsReal()) * 1000);
    ASSERT_EQ(Value(kts::current_time).AsReal(), s.ms);
    kts::scr_draw_loading_square(60, 70);
    std::vector<DrawCall> d = CallsOf("draw_sprite_ext");
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].args, (std::vector<double>{129, 0, 60, 70, 3, 3, 0, 0, 0.5}));
    EXPECT_EQ(d[1].args, (std::vector<double>{160, 0, 60, 70, 3, 3, 0, 16777215, 1}));
    EXPECT_EQ(floor(d[2][1]), s.frame) << s.ms;
    d[2].args[1] = 0;
    EXPECT_EQ(d[2].args, (std::vector<double>{100, 0, 60, 70, 0.5, 0.5, 0, 16777215, 1}));
  }

  // The middle dot at its peak, the others at rest; at scale 2 they stand 170 apart.
  kts::spr_direction_circle_4 = 77;
  Calls().clear();
  clock.Advance(250000 + 2000000 - int64_t(Value(kts::current_time).AsReal()) * 1000);
  kts::scr_draw_loading_dots(500, 300, 2);
  const std::vector<DrawCall> d = CallsOf("draw_sprite_ext");
  ASSERT_EQ(d.size(), 3u);
  const double xs[] = {330, 500, 670};
  const double ys[] = {300, 270, 300};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d[size_t(i)][0], 77);
    EXPECT_EQ(d[size_t(i)][2], xs[i]);
    EXPECT_NEAR(d[size_t(i)][3], ys[i], 0.01) << i;
    EXPECT_EQ(d[size_t(i)][4], 0.4);
  }
  clock.Uninstall();
}

// --- drawn for real ---------------------------------------------------------------------

class OutlinePixels : public PixelWorld {};

TEST_F(OutlinePixels, TheOutlineIsCentredOnTheEdges) {
  // The brush: 2 x 2 with its origin at its centre.
  ASSERT_EQ(MakeSprite(2, 2, 1, 1, 1, [](int, int, int) { return 0xFFFFFFu; }, 227), 227);
  StartFrame();
  kts::scr_draw_rectangle_width(10, 10, 50, 30, 0xFFFFFF, 1, 4);
  const std::vector<uint32_t> f = Read();
  ASSERT_EQ(f.size(), size_t(W * H));
  const struct {
    int x, y;
    bool lit;
  } keys[] = {
      {8, 8, true},   {51, 8, true},   {51, 11, true},  {52, 10, false}, {7, 10, false}, {30, 7, false},
      {30, 11, true}, {30, 12, false}, {30, 28, true},  {30, 31, true},  {30, 32, false},
      {8, 20, true},  {11, 20, true},  {12, 20, false}, {48, 20, true},  {51, 20, true}, {47, 20, false},
      {30, 20, false},
  };
  for (const auto& k : keys) EXPECT_EQ(At(f, k.x, k.y), k.lit ? 0xFFFFFFu : kBack) << k.x << "," << k.y;
}

}  // namespace
}  // namespace kwtest
