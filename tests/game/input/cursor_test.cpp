// The cursor controller's state and events: creation, room start and clean-up, which
// cursors exist each step, interface cursors or the battle mouse mode, and the order of
// the drawing passes.
#include <gtest/gtest.h>

#include <cstdio>

#include "CursorWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class Cursor : public kwtest::CursorWorld {
 protected:
  void SetUp() override {
    CursorWorld::SetUp();
    RecordDrawing();
  }
  // The sprites drawn since the last take, as "sprite:frame".
  static std::vector<std::string> SpritesDrawn() {
    std::vector<std::string> out;
    for (const std::string& call : TakeDrawn()) {
      char sprite[16], frame[16];
      if (std::sscanf(call.c_str(), "draw_sprite_ext %15s %15s", sprite, frame) == 2) {
        out.push_back(std::string(sprite) + ":" + frame);
      }
    }
    return out;
  }
  void Draw() {
    Perform_Event(display, display, 8, 0);
    Perform_Event(display, display, 8, 64);
    Perform_Event(display, display, 8, 75);
  }
};

TEST_F(Cursor, CreationFillsEveryCursorAndASecondControllerRestartsThem) {
  const char* fields[][2] = {{"isActive", "0"},       {"displayMode", "0"}, {"focusedIndex", "-1"},
                             {"previousX", "-10000"}, {"lagY", "-10000"},   {"lastMoved", "-10000"},
                             {"sqRefX", "-10000"},    {"sqWidth", "400"},   {"sqHeight", "400"},
                             {"arrowKeySkip", "0"},   {"sqHidden", "0"},    {"forceFindTarget", "0"}};
  const kts::InstVar* vars[] = {&kts::isActive, &kts::displayMode, &kts::focusedIndex, &kts::previousX,
                                &kts::lagY,     &kts::lastMoved,   &kts::sqRefX,       &kts::sqWidth,
                                &kts::sqHeight, &kts::arrowKeySkip, &kts::sqHidden,    &kts::forceFindTarget};
  for (size_t f = 0; f < std::size(vars); ++f) {
    const kts::Value array = *vars[f];
    EXPECT_EQ(Show(kts::array_length(array)), "9") << fields[f][0];
    for (int p = 0; p < 9; ++p) EXPECT_EQ(Show(array[p]), fields[f][1]) << fields[f][0] << " " << p;
  }
  for (int p = 0; p < 9; ++p) {
    EXPECT_TRUE(kts::focusedObject[p].operator kts::Value().IsUndefined());
    EXPECT_EQ(Show(g::selectRy[p]), "-10000");
  }
  EXPECT_EQ(Show(kts::ds_list_size(kts::observers)), "0");
  EXPECT_EQ(Show(kts::controlMode), "0");
  EXPECT_FALSE(static_cast<bool>(kts::showHitboxes));
  EXPECT_EQ(Show(kts::defaultSqCursorX) + "," + Show(kts::defaultSqCursorRefY) + " " + Show(kts::defaultSqCursorW),
            "960,540 100");

  g::selectGx[0] = 5;
  g::uiState = 3;
  mouse.x = 30;
  mouse.y = 40;
  CInstance* second = Create("obj_mouse_display");
  EXPECT_EQ(Show(g::selectGx[0]), "-10000");
  EXPECT_EQ(Show(g::mouseGx) + "," + Show(g::mouseRy), "30,40");  // window pixels at creation
  EXPECT_TRUE(static_cast<bool>(g::mouseDirKeyDisabled));
  EXPECT_EQ(Show(kts::prevUiState.of(Id(second))), "3");
  EXPECT_EQ(Show(kts::x.of(Id(second))), "30");
}

TEST_F(Cursor, RoomStartPutsEveryCursorOnTheMouseAndCleanUpFreesTheRegistry) {
  g_Room.currentIndex = 0;
  g::mouseGx = 700;
  g::mouseGy = 300;
  g::selectRx[4] = 12;
  Perform_Event(display, display, 7, 4);
  for (int p = 0; p < 9; ++p) {
    EXPECT_EQ(Show(g::selectGx[p]) + "," + Show(g::selectGy[p]), "700,300") << p;
    EXPECT_EQ(Show(g::selectRx[p]), "-10000") << p;
  }
  EXPECT_EQ(Show(kts::depth), "-15000");

  // The list's index is free again: the next list made takes it.
  const kts::Value list = kts::observers;
  Perform_Event(display, display, 12, 0);
  EXPECT_EQ(Show(kts::ds_list_create()), Show(list));
}

TEST_F(Cursor, RoomStartInTheMainRoomMovesTheControllerOntoTheMouseLayer) {
  const kts::Value before = kts::layer;
  const kts::Value mouseLayer = kwtest::Builtin("layer_create", {-1000, "MouseLayer"});
  g_Room.currentIndex = 0;
  Perform_Event(display, display, 7, 4);
  EXPECT_EQ(Show(kts::layer), Show(before));
  g_Room.currentIndex = kts::AdventureRoom;
  Perform_Event(display, display, 7, 4);
  EXPECT_EQ(Show(kts::layer), Show(mouseLayer));
}

TEST_F(Cursor, OnlyPortsInUseWithAnInputOrTheKeyboardHaveACursor) {
  g::playerInputs = 4;
  g::playerInputForKeyboard = 2;
  const int types[] = {1, 3, 3, 2};
  for (int p = 0; p < 4; ++p) g::playerInputType[p] = types[p];
  for (int p = 0; p < 9; ++p) kts::isActive[p] = true;
  Step();
  std::string active;
  for (int p = 0; p < 9; ++p) active += static_cast<bool>(kts::isActive[p]) ? '1' : '0';
  // A network port is active too: its cursor is driven from afar.
  EXPECT_EQ(active, "101100000");
}

TEST_F(Cursor, TheInterfaceStateDecidesTheControlModeAndTheDirectionalSwitch) {
  Create("obj_allymover_mouse");
  struct Case {
    int uiState;
    bool battle, disabledBefore;
    const char* controlMode;
    bool disabledAfter;
  } cases[] = {{0, true, true, "0", true},   {0, true, false, "0", false}, {1, true, true, "0", false},
               {2, false, true, "0", false}, {2, true, true, "1", false},  {4, true, false, "1", false}};
  for (const Case& k : cases) {
    g::uiState = k.uiState;
    g::config[16] = k.battle ? 1 : 0;
    g::mouseDirKeyDisabled = k.disabledBefore;
    Step();
    EXPECT_EQ(Show(kts::controlMode), k.controlMode) << k.uiState << k.battle;
    EXPECT_EQ(static_cast<bool>(g::mouseDirKeyDisabled), k.disabledAfter) << k.uiState << k.battle;
  }
}

TEST_F(Cursor, TheBattleMouseModeReplacesTheCursorsAndTheirDrawing) {
  Widget("A", 400, 300);
  MouseTo(400, 300);
  Create("obj_allymover_mouse");
  g::uiState = 2;
  kts::prevUiState = 2;
  g::config[16] = 1;
  kts::showHitboxes = true;
  kts::displayMode[0] = 1;
  Step();
  Draw();
  EXPECT_EQ(Events(), "");
  // The battle update ran (the cursor waits at the centre, the pointer went back to the
  // window's centre); of the drawing only the overlay is left.
  EXPECT_EQ(Show(g::selectGx[0]) + "," + Show(g::selectGy[0]), "960,540");
  EXPECT_EQ(mouse.sets, std::vector<std::string>{"480,270"});
  const std::vector<std::string> drawn = TakeDrawn();
  EXPECT_FALSE(drawn.empty());
  for (const std::string& call : drawn) EXPECT_NE(call.rfind("draw_sprite_ext", 0), 0u) << call;
  // Without the battle mover the cursors run, whatever the option says.
  kts::with(kts::Value(kts::obj_allymover_mouse), [] { kts::instance_destroy(); });
  MouseTo(410, 300);
  Step();
  EXPECT_EQ(Events(), "A0");
  EXPECT_EQ(mouse.sets.size(), 1u);
}

TEST_F(Cursor, TheCursorlessRoomTurnsEveryCursorOffBeforeTheMouseUpdate) {
  g::playerInputs = 3;
  for (int p = 0; p < 3; ++p) {
    g::playerInputType[p] = 1;
    kts::displayMode[p] = 2;
  }
  kts::displayMode[5] = 2;
  g_Room.currentIndex = kts::rm_cursorless;
  Step();
  EXPECT_EQ(Show(kts::displayMode[0]) + Show(kts::displayMode[1]) + Show(kts::displayMode[2]), "000");
  EXPECT_EQ(Show(kts::displayMode[5]), "2");
  // The mouse still takes the keyboard's cursor there.
  MouseTo(100, 100);
  Step();
  EXPECT_EQ(Show(kts::displayMode[0]), "1");
}

TEST_F(Cursor, TheMouseButtonsAreSampledInTheStepOfThePress) {
  Press(1);
  Perform_Event(display, display, 3, 0);
  EXPECT_TRUE(static_cast<bool>(g::mouseLC));
  EXPECT_TRUE(static_cast<bool>(g::mouseLH));
  EXPECT_FALSE(static_cast<bool>(g::mouseRH));
  Release(1);
  Press(2);
  Perform_Event(display, display, 3, 0);
  EXPECT_TRUE(static_cast<bool>(g::mouseLR));
  EXPECT_FALSE(static_cast<bool>(g::mouseLH));
  EXPECT_TRUE(static_cast<bool>(g::mouseRC));
}

TEST_F(Cursor, ALockedPortIsNeitherMovedNorDrawnButItsFocusUpdateRuns) {
  CInstance* a = Widget("A", 400, 300);
  g::playerInputs = 2;
  g::playerInputType[1] = 1;
  {
    kwtest::AsSelf as(a);
    kts::scr_mouseob_force_target_sq(1, 0);
  }
  Step();
  ASSERT_EQ(Events(), "A0");
  g::inputLock[1] = true;
  kts::forceFindTarget[1] = true;
  Step({{1, 4, 0}, {1, 12, 0}});  // neither the step nor the confirm reaches the cursor
  EXPECT_EQ(Events(), "A0");
  EXPECT_EQ(Show(kts::displayMode[1]), "2");
  TakeDrawn();
  kts::displayMode[0] = 1;
  g::inputLock[0] = true;
  Draw();
  // The locked pointer keeps its top layer (its two layers and the player's portrait);
  // the locked square gets nothing.
  EXPECT_EQ(SpritesDrawn(), (std::vector<std::string>{"2:0", "2:1", "105:0"}));
}

TEST_F(Cursor, MarkersOfSquaresOnOnePlaceAreSetApartThirtyUnitsEach) {
  g::playerInputs = 4;
  const double xs[] = {500, 500.5, 500, 501.5};
  for (int p = 0; p < 4; ++p) {
    g::playerInputType[p] = 1;
    kts::isActive[p] = true;
    kts::displayMode[p] = 2;
    g::selectGx[p] = xs[p];
    g::selectGy[p] = 300;
    kts::lagX[p] = 500;
    kts::lagY[p] = 300;
    kts::sqWidth[p] = 100;
    kts::sqHeight[p] = 60;
    g::playerMiniSpr[0][p] = 105;
    g::playerMiniSubimg[0][p] = p;
  }
  Perform_Event(display, display, 8, 75);
  // The portraits, at the trailing square's top-right corner 6 inside, less the offset.
  EXPECT_EQ(TakeDrawn(), (std::vector<std::string>{"draw_sprite_ext 105 0 484 276 0.7 0.7 0 16777215 1",
                                                   "draw_sprite_ext 105 1 514 276 0.7 0.7 0 16777215 1",
                                                   "draw_sprite_ext 105 2 544 276 0.7 0.7 0 16777215 1",
                                                   "draw_sprite_ext 105 3 544 276 0.7 0.7 0 16777215 1"}));
}

TEST_F(Cursor, TheOverlayIsDrawnInRoomSpaceThenInGuiSpaceBeforeTheCursors) {
  Widget("R", 100, 100, 50, 50, false);
  Widget("G", 400, 300);
  kts::showHitboxes = true;
  kts::isActive[0] = true;
  kts::displayMode[0] = 1;
  Draw();
  // The first fill of each layer's boxes (green the room's, blue the GUI's), then the
  // pointer.
  std::vector<std::string> order;
  for (const std::string& call : TakeDrawn()) {
    if (call.find(" 32768 32768 32768 32768 0") != std::string::npos) order.push_back("green");
    if (call.find(" 16711680 16711680 16711680 16711680 0") != std::string::npos) order.push_back("blue");
    if (call.rfind("draw_sprite_ext 2 ", 0) == 0) order.push_back("pointer");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"green", "blue", "pointer", "pointer"}));
}

TEST_F(Cursor, TheEndStepClearsTheSkipOfEveryCursor) {
  for (int p = 0; p < 9; ++p) kts::arrowKeySkip[p] = true;
  Perform_Event(display, display, 3, 2);
  for (int p = 0; p < 9; ++p) EXPECT_FALSE(static_cast<bool>(kts::arrowKeySkip[p])) << p;
}

}  // namespace
