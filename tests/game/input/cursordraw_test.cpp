// Drawing the cursors, call by call: the cursor square's three forms and their limits,
// the pulse on the real-time clock, held and playerless colours, the markers, the
// pointer with and without handheld mode, the dialogue pointer and the item line.
#include <gtest/gtest.h>

#include "CursorWorld.h"
#include "fixtures/FrameClock.h"

namespace {
namespace g = kts::global;
using kwtest::Show;
using Lines = std::vector<std::string>;

// Colours whose channels are odd, so that halfway to white is a whole number.
constexpr double kColour = 0x010305;  // halfway to white: 0x808182
constexpr double kSat = 0x030507;     // halfway to white: 0x818283
constexpr double kBase = 0x050709;
constexpr double kPortrait = 105;

class CursorDrawing : public kwtest::CursorWorld {
 protected:
  FrameClock clock{16667, 0};

  void SetUp() override {
    CursorWorld::SetUp();
    clock.Install();
    RecordDrawing();
    g::playerInputs = 2;
    g::playerInputType[1] = 1;
    g::playerInputControllerSlot[1] = 5;
    for (int p = 0; p < 4; ++p) {
      g::playerColor[0][p] = kColour;
      g::playerColorSat[0][p] = kSat;
      g::playerColorBase[0][p] = kBase;
      g::playerMiniSpr[0][p] = kPortrait;
      g::playerMiniSubimg[0][p] = p;
      g::playerCharId[0][p] = 3;
    }
    // Port 1 drives player 1.
    kts::isActive[1] = true;
    g::selectGx[1] = 500;
    g::selectGy[1] = 300;
    kts::lagX[1] = 480;
    kts::lagY[1] = 310;
  }
  void TearDown() override {
    clock.Uninstall();
    CursorWorld::TearDown();
  }
  void At(int64_t ms) {
    clock.Advance(ms * 1000 - int64_t(kts::Value(kts::current_time).AsReal()) * 1000);
    ASSERT_EQ(kts::Value(kts::current_time).AsReal(), ms);
  }
  void Square(double w, double h) {
    kts::sqWidth[1] = w;
    kts::sqHeight[1] = h;
  }
  static std::string Sprite(const std::string& rest) { return "draw_sprite_ext " + rest; }
};

TEST_F(CursorDrawing, TheSquaresFormFollowsItsSizeWithInclusiveLimits) {
  const struct {
    double w, h;
    Lines want;
  } cases[] = {
      {60, 40,
       {Sprite("292 0 470 280 0.6 0.15 0 0 1"), Sprite("292 0 470 320 0.6 0.15 0 0 1"),
        Sprite("292 0 470 280 0.6 0.1 0 8421762 1"), Sprite("292 0 470 320 0.6 0.1 0 8421762 1"),
        Sprite("292 0 470 280 0.4 0.15 -90 0 1"), Sprite("292 0 530 280 0.4 0.15 -90 0 1"),
        Sprite("292 0 470 280 0.4 0.1 -90 8421762 1"), Sprite("292 0 530 280 0.4 0.1 -90 8421762 1")}},
      {90, 90,
       {Sprite("292 0 455 255 0.9 0.15 0 0 1"), Sprite("292 0 455 345 0.9 0.15 0 0 1"),
        Sprite("292 0 455 255 0.9 0.1 0 8421762 1"), Sprite("292 0 455 345 0.9 0.1 0 8421762 1"),
        Sprite("292 0 455 255 0.9 0.15 -90 0 1"), Sprite("292 0 545 255 0.9 0.15 -90 0 1"),
        Sprite("292 0 455 255 0.9 0.1 -90 8421762 1"), Sprite("292 0 545 255 0.9 0.1 -90 8421762 1")}},
      // A row: top and bottom only, and a mark inside each end.
      {91, 90,
       {Sprite("292 0 454.5 255 0.91 0.15 0 0 1"), Sprite("292 0 454.5 345 0.91 0.15 0 0 1"),
        Sprite("292 0 454.5 255 0.91 0.1 0 8421762 1"), Sprite("292 0 454.5 345 0.91 0.1 0 8421762 1"),
        Sprite("404 2 462.5 300 1 1 270 8421762 1"), Sprite("404 2 537.5 300 1 1 270 8421762 1")}},
      // Tall: the frame 2 px outside the square at the frame alpha, the corner marks in
      // the plain colour.
      {146, 91,
       {Sprite("309 0 500 300 1 0.63333333 0 8421762 0.85"), Sprite("404 0 565 262.5 1 1 270 66309 1"),
        Sprite("404 1 435 337.5 1 1 90 66309 1")}},
      {146, 296,
       {Sprite("309 0 500 300 1 2 0 8421762 0.85"), Sprite("404 0 565 160 1 1 270 66309 1"),
        Sprite("404 1 435 440 1 1 90 66309 1")}},
  };
  for (const auto& k : cases) {
    Square(k.w, k.h);
    kts::scr_mouse_draw_cursorsquare(1);
    EXPECT_EQ(TakeDrawn(), k.want) << k.w << "x" << k.h;
  }
}

TEST_F(CursorDrawing, ThePulseRunsOnTheClockFromThePlayersColourToWhite) {
  Square(146, 296);
  const struct {
    int64_t ms;
    const char* frame;  // colour and alpha of the frame
  } cases[] = {{0, "8421762 0.85"}, {250, "16777215 1"}, {750, "66309 0.7"}, {1000, "8421762 0.85"}};
  for (const auto& k : cases) {
    At(k.ms);
    kts::scr_mouse_draw_cursorsquare(1);
    const Lines drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], Sprite(std::string("309 0 500 300 1 2 0 ") + k.frame)) << k.ms;
  }
}

TEST_F(CursorDrawing, HeldPlayerlessInactiveAndHiddenSquares) {
  Square(91, 90);
  const struct {
    const char* what;
    double player;
    bool held, active, hidden;
    Lines want;  // the coloured top bar and the first end mark
  } cases[] = {
      // Held: the saturated colour; the marks fade, the bars stay opaque.
      {"held", 1, true, true, false,
       {Sprite("292 0 454.5 255 0.91 0.1 0 8487555 1"), Sprite("404 2 462.5 300 1 1 270 8487555 0.4")}},
      {"no player", -1000, false, true, false,
       {Sprite("292 0 454.5 255 0.91 0.1 0 16777215 1"), Sprite("404 2 462.5 300 1 1 270 16777215 1")}},
      {"no player, held", -1000, true, true, false,
       {Sprite("292 0 454.5 255 0.91 0.1 0 16777215 1"), Sprite("404 2 462.5 300 1 1 270 16777215 0.4")}},
      {"inactive", 1, false, false, false, {}},
      {"hidden", 1, false, true, true, {}},
  };
  for (const auto& k : cases) {
    g::inputI2P[1] = k.player;
    kts::held[1] = k.held;
    kts::isActive[1] = k.active;
    kts::sqHidden[1] = k.hidden;
    kts::scr_mouse_draw_cursorsquare(1);
    const Lines drawn = TakeDrawn();
    Lines picked;
    if (drawn.size() == 6) picked = {drawn[2], drawn[4]};
    EXPECT_EQ(picked, k.want) << k.what;
    if (!k.want.empty()) {
      EXPECT_EQ(drawn.size(), 6u) << k.what;
    }
  }
}

TEST_F(CursorDrawing, TheSquaresMarkerSitsAtTheTrailingCornerAndNeedsAnotherPort) {
  Square(100, 60);
  const struct {
    const char* what;
    double ports, player;
    bool held, hidden;
    double offset;
    Lines want;
  } cases[] = {
      {"portrait", 2, 1, false, false, 0, {Sprite("105 1 524 286 0.7 0.7 0 16777215 1")}},
      {"offset", 2, 1, false, false, -30, {Sprite("105 1 494 286 0.7 0.7 0 16777215 1")}},
      {"held", 2, 1, true, false, 0, {Sprite("105 1 524 286 0.7 0.7 0 16777215 0.4")}},
      // Without a player the badge shows the controller slot.
      {"badge", 2, -1000, false, false, 0, {Sprite("146 5 524 286 0.7 0.7 0 16777215 1")}},
      {"one port", 1, 1, false, false, 0, {}},
      {"hidden", 2, 1, false, true, 0, {}},
  };
  for (const auto& k : cases) {
    g::playerInputs = k.ports;
    g::inputI2P[1] = k.player;
    kts::held[1] = k.held;
    kts::sqHidden[1] = k.hidden;
    kts::scr_mouse_drawtop_cursorsquare(1, k.offset);
    EXPECT_EQ(TakeDrawn(), k.want) << k.what;
  }
}

TEST_F(CursorDrawing, ThePointerIsAllTopLayerAndItsPortraitTrails) {
  const struct {
    const char* what;
    double ports, player;
    bool held, handheld;
    int64_t ms;
    Lines want;
  } cases[] = {
      {"two ports", 2, 1, false, false, 0,
       {Sprite("2 0 500 300 0.7 0.7 0 66309 1"), Sprite("2 1 500 300 0.7 0.7 0 329481 1"),
        Sprite("105 1 520 313 0.7 0.7 0 16777215 1")}},
      {"held", 2, 1, true, false, 0,
       {Sprite("2 2 500 300 0.7 0.7 0 197895 1"), Sprite("2 3 500 300 0.7 0.7 0 329481 1"),
        Sprite("105 1 520 313 0.7 0.7 0 16777215 0.4")}},
      {"one port", 1, 1, false, false, 0,
       {Sprite("2 0 500 300 0.7 0.7 0 66309 1"), Sprite("2 1 500 300 0.7 0.7 0 329481 1")}},
      {"no player", 2, -1000, false, false, 0,
       {Sprite("2 0 500 300 0.7 0.7 0 16777215 1"), Sprite("2 1 500 300 0.7 0.7 0 16777215 1")}},
      // Handheld: nothing until the finger is down, then the breathing touch marker.
      {"handheld", 2, 1, false, true, 0, {}},
      {"handheld, held", 2, 1, true, true, 0,
       {Sprite("77 0 500 300 0.72 0.72 0 16777215 1"), Sprite("77 0 500 300 0.36 0.36 0 0 1")}},
      {"handheld, held, at the widest", 2, 1, true, true, 375,
       {Sprite("77 0 500 300 0.8 0.8 0 16777215 1"), Sprite("77 0 500 300 0.4 0.4 0 0 1")}},
      {"handheld, held, at the narrowest", 2, 1, true, true, 125,
       {Sprite("77 0 500 300 0.64 0.64 0 16777215 1"), Sprite("77 0 500 300 0.32 0.32 0 0 1")}},
  };
  for (const auto& k : cases) {
    At(k.ms);
    g::playerInputs = k.ports;
    g::inputI2P[1] = k.player;
    kts::held[1] = k.held;
    g::config[41] = k.handheld;
    kts::scr_mouse_draw_cursor(1);
    EXPECT_TRUE(TakeDrawn().empty()) << k.what;
    kts::scr_mouse_drawtop_cursor(1);
    EXPECT_EQ(TakeDrawn(), k.want) << k.what;
  }
  // An inactive pointer draws nothing; a hidden square does not hide a pointer.
  g::config[41] = false;
  kts::sqHidden[1] = true;
  kts::scr_mouse_drawtop_cursor(1);
  EXPECT_EQ(TakeDrawn().size(), 3u);
  kts::isActive[1] = false;
  kts::scr_mouse_drawtop_cursor(1);
  EXPECT_TRUE(TakeDrawn().empty());
}

TEST_F(CursorDrawing, TheDialoguePointerAndItsMarkerTakeOneIndexForPortAndPlayer) {
  kts::scr_mouse_draw_dialog(1);
  EXPECT_EQ(TakeDrawn(), (Lines{Sprite("243 0 500 300 0.7 0.7 0 8421762 1"),
                                Sprite("243 1 500 300 0.7 0.7 0 329481 1")}));
  kts::held[1] = true;
  kts::scr_mouse_draw_dialog(1);
  EXPECT_EQ(TakeDrawn(), (Lines{Sprite("243 2 500 300 0.7 0.7 0 8487555 1"),
                                Sprite("243 3 500 300 0.7 0.7 0 329481 1")}));

  const struct {
    const char* what;
    double ports, character;
    Lines want;
  } cases[] = {
      {"portrait", 2, 3, {Sprite("105 1 520 313 0.7 0.7 0 16777215 0.4")}},
      {"no character: the badge of the index", 2, -1, {Sprite("146 1 520 313 0.7 0.7 0 16777215 0.4")}},
      {"one port", 1, 3, {}},
  };
  for (const auto& k : cases) {
    g::playerInputs = k.ports;
    g::playerCharId[0][1] = k.character;
    kts::scr_mouse_drawtop_dialog(1);
    EXPECT_EQ(TakeDrawn(), k.want) << k.what;
  }
  kts::isActive[1] = false;
  kts::scr_mouse_draw_dialog(1);
  kts::scr_mouse_drawtop_dialog(1);
  EXPECT_TRUE(TakeDrawn().empty());
}

TEST_F(CursorDrawing, TheItemLineFadesAfterTheCursorStopsAndKeepsToTheScreen) {
  g::uiCharX[2] = 100;
  g::uiCharY[2] = 900;
  g::playerColor[0][2] = 255;
  At(1000);
  const struct {
    const char* what;
    double lastMoved, x, y;
    bool finished;
    Lines want;
  } cases[] = {
      {"moving", 1000, 500, 300, false,
       {"draw_set_alpha 1", "draw_line_width_color 100 920 500 300 4 255 255", "draw_set_alpha 1"}},
      {"100 ms still", 900, 500, 300, false,
       {"draw_set_alpha 0.6", "draw_line_width_color 100 920 500 300 4 255 255", "draw_set_alpha 1"}},
      {"finished", 900, 500, 300, true,
       {"draw_set_alpha 0.48", "draw_line_width_color 100 920 500 300 3 4210752 4210752", "draw_set_alpha 1"}},
      {"long still", 0, 500, 300, false,
       {"draw_set_alpha 0.4", "draw_line_width_color 100 920 500 300 4 255 255", "draw_set_alpha 1"}},
      {"on the edge", 1000, 1920, 0, false,
       {"draw_set_alpha 1", "draw_line_width_color 100 920 1920 0 4 255 255", "draw_set_alpha 1"}},
      {"right of the screen", 1000, 1921, 300, false, {}},
      {"above the screen", 1000, 500, -1, false, {}},
  };
  for (const auto& k : cases) {
    kts::lastMoved[1] = k.lastMoved;
    g::selectGx[1] = k.x;
    g::selectGy[1] = k.y;
    kts::scr_mouse_draw_itemline(2, 1, k.finished);
    EXPECT_EQ(TakeDrawn(), k.want) << k.what;
  }
}

}  // namespace
