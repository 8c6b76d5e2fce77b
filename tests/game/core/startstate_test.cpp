// The start-up's initialisers: the constants, the battle field and view, the run map and
// the battle state, read back through the layer's handles.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TablesWorld.h"
#include "UtilityWorld.h"
#include "game/presentation/presentation.h"
#include "game/settings/settings.h"

using kts::i64;
using kts::Value;
using kwtest::Builtin;
using kwtest::Show;
namespace g = kts::global;

namespace {

class StartState : public kwtest::UtilityWorld {
 protected:
  static int Length(const Value& array) { return kts::array_length(array).AsInt(); }
  static double Rgb(int r, int gr, int b) { return r + 256.0 * gr + 65536.0 * b; }
};

TEST_F(StartState, ConstantsHoldTheirDerivedAndEdgeValues) {
  kts::scr_init_adventure_const();
  struct Case {
    const char* what;
    Value got;
    double expected;
  } cases[] = {
      {"playerMaxTeam", g::playerMaxTeam, 10},
      {"playerMax[1]", g::playerMax[1], 10},
      {"elementColorGcd[0]", g::elementColorGcd[0], 16777215},
      {"elementColorGcd[1]", g::elementColorGcd[1], 16777215},
      // Merged in single precision, a tie going to the even number: green 118.5 -> 118.
      {"elementColorGcd[2]", g::elementColorGcd[2], Rgb(149, 118, 251)},
      {"elementColorGcd[3]", g::elementColorGcd[3], Rgb(123, 122, 255)},
      {"elementColorGcd[4]", g::elementColorGcd[4], Rgb(255, 119, 163)},
      {"elementColorGcd[5]", g::elementColorGcd[5], Rgb(255, 191, 160)},
      {"elementColorGcd[6]", g::elementColorGcd[6], Rgb(132, 253, 179)},
      {"enrageDefaultTime[2]", g::enrageDefaultTime[2], 60000},
      {"enrageDefaultTime[3]", g::enrageDefaultTime[3], 40000},
      {"startingGold", g::startingGold, 10},
      {"startingGoldRandom", g::startingGoldRandom, 20},
      {"stagePriority[2][0]", g::stagePriority[2][0], 3},
      {"stagePriority[2][1]", g::stagePriority[2][1], 2},
      {"stagePriority[3][1]", g::stagePriority[3][1], 1},
      {"lootAmount[0]", g::lootAmount[0], 3},
      {"multiplayerHpMult[0]", g::multiplayerHpMult[0], 0.9},
      {"multiplayerHpMult[4]", g::multiplayerHpMult[4], 3},
      {"offBlack", g::offBlack, Rgb(20, 20, 20)},
      {"goldColor", g::goldColor, Rgb(255, 248, 212)},
      {"lgColor[1]", g::lgColor[1], 12632256},
      {"lgColor[27]", g::lgColor[27], Rgb(75, 225, 171)},
      {"orderColor[2]", g::orderColor[2], Rgb(170, 255, 176)},
      {"orderColor[3]", g::orderColor[3], Rgb(255, 216, 178)},
      {"fieldlimitColor[0]", g::fieldlimitColor[0], Rgb(185, 176, 255)},
      {"itemStatColor[1]", g::itemStatColor[1], Rgb(255, 117, 150)},
      {"itemStatColor[27]", g::itemStatColor[27], Rgb(196, 255, 241)},
      {"storyQuestClearStep", g::storyQuestClearStep, 11},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got.AsReal(), c.expected) << c.what;

  const std::pair<const char*, int> lengths[] = {
      {"lootAmount", Length(g::lootAmount)}, {"multiplayerHpMult", Length(g::multiplayerHpMult)},
      {"elementColorGcd", Length(g::elementColorGcd)}, {"lgColor", Length(g::lgColor)},
      {"chargeColor", Length(g::chargeColor)}, {"fieldlimitColor", Length(g::fieldlimitColor)},
      {"orderColor", Length(g::orderColor)}, {"itemStatSubimg", Length(g::itemStatSubimg)},
      {"triggerDoLocal", Length(g::triggerDoLocal)}, {"bookOfCheatsHbs", Length(g::bookOfCheatsHbs)},
  };
  const int expected[] = {5, 5, 7, 28, 6, 5, 4, 31, 60, 1};
  for (size_t i = 0; i < std::size(lengths); ++i) EXPECT_EQ(lengths[i].second, expected[i]) << lengths[i].first;

  // The integers stay integers.
  for (const Value& v : {Value(g::restartAction), Value(g::stagePriority[0][1]), Value(g::itemStatCalcType[4])}) {
    EXPECT_EQ(v.Kind(), (uint32_t)VALUE_INT64) << Show(v);
  }

  std::set<int> local, calc2, calc3, subimg0;
  for (int id = 0; id < 60; ++id) {
    if ((bool)Value(g::triggerDoLocal[id])) local.insert(id);
  }
  for (int stat = 0; stat <= 30; ++stat) {
    if (Value(g::itemStatCalcType[stat]) == 2) calc2.insert(stat);
    if (Value(g::itemStatCalcType[stat]) == 3) calc3.insert(stat);
    if (Value(g::itemStatSubimg[stat]) == 0) subimg0.insert(stat);
  }
  std::set<int> expectedLocal{55};
  for (int id = 1; id <= 18; ++id) {
    if (id != 11) expectedLocal.insert(id);
  }
  EXPECT_EQ(local, expectedLocal);
  EXPECT_EQ(calc2, std::set<int>{22});
  EXPECT_EQ(calc3, (std::set<int>{28, 29}));
  EXPECT_EQ(subimg0, std::set<int>{1});

  // Every variant number of a status family has a colour.
  const std::pair<kts::GlobalVar*, kts::GlobalVar*> families[] = {
      {&g::hasteColor, &g::hasteCount}, {&g::smiteColor, &g::smiteCount},   {&g::elegyColor, &g::elegyCount},
      {&g::counterColor, &g::counterCount}, {&g::snareColor, &g::snareCount}, {&g::poisonColor, &g::poisonCount},
      {&g::burnColor, &g::burnCount},   {&g::curseColor, &g::curseCount},   {&g::bleedColor, &g::bleedCount},
      {&g::decayColor, &g::decayCount}, {&g::sparkColor, &g::sparkCount},   {&g::ghostflameColor, &g::ghostflameCount},
  };
  for (const auto& [colours, count] : families) EXPECT_EQ(Length(*colours), Value(*count).AsInt()) << colours->name;
  EXPECT_EQ(Length(g::decayColor), 10);
}

TEST_F(StartState, TheInterfaceResetLeavesAnIntegerState) {
  g::uiState = 5;
  g::chatShown = true;
  kts::scr_init_adventure_inventory();
  EXPECT_EQ(Value(g::uiState).Kind(), (uint32_t)VALUE_INT64);
  EXPECT_TRUE(Value(g::uiState) == 0);
  EXPECT_FALSE((bool)Value(g::chatShown));
}

TEST_F(StartState, TheFieldAndTheViewStartAsOneCentredRectangle) {
  kts::scr_init_battle_room();
  const std::pair<kts::GlobalVar*, double> cases[] = {
      {&g::bfMinX, 0},       {&g::bfMinY, 0},        {&g::bfMaxX, 1920},        {&g::bfMaxY, 1080},
      {&g::bfCenterX, 960},  {&g::bfCenterY, 540},   {&g::bfWidth, 1920},       {&g::bfHeight, 1080},
      {&g::bfZoom, 1},       {&g::bfZoomLerpSpeed, 30}, {&g::bfEdgeBuffer, 30},  {&g::bfEdgeExtra, 400},
      {&g::viewX, 960},      {&g::viewY, 540},       {&g::viewWidth, 1920},     {&g::viewHeight, 1080},
      {&g::viewMinX, 0},     {&g::viewMaxX, 1920},   {&g::viewMaxY, 1080},      {&g::viewZoom, 1},
  };
  for (const auto& [var, expected] : cases) EXPECT_EQ(Value(*var).AsReal(), expected) << var->name;
  EXPECT_DOUBLE_EQ(Value(g::bfDiagonal).AsReal(), 2212.9071700822983);
}

TEST_F(StartState, TheRunSeedIsDrawnUnlessThisMachineIsAClient) {
  for (int state : {0, 1, 2}) {
    g::obState = i64(state);
    g::mapSeed = -5;
    g::possibleLootIndex = 9;
    kts::scr_init_adventure_map();
    const Value seed = g::mapSeed;
    if (state == 2) {
      EXPECT_EQ(seed.AsReal(), -5) << "a client keeps its seed";
    } else {
      EXPECT_GE(seed.AsReal(), 0) << state;
      EXPECT_LE(seed.AsReal(), 4294967280.0) << state;
      EXPECT_EQ(seed.AsReal(), (double)(int64_t)seed.AsReal()) << state;
    }
    // The run position is reset on every machine.
    EXPECT_EQ(Length(g::possibleLootIndex), 23) << state;
    EXPECT_EQ(Length(g::bossfightMusicPlayed), 3) << state;
    EXPECT_FALSE((bool)Value(g::bossfightMusicPlayed[2])) << state;
    EXPECT_EQ(Value(g::stageCurrent).Kind(), (uint32_t)VALUE_INT64) << state;
    EXPECT_TRUE((bool)Value(g::firstBattle)) << state;
    EXPECT_EQ(Value(g::patWarningColor).AsReal(), Rgb(255, 63, 145)) << state;
  }
}

TEST_F(StartState, TheBattleStateHasItsJaggedShapesAndStartsAfreshEachRun) {
  kts::scr_init_adventure_const();
  g::playerInputMax = 9;
  kts::scr_init_battle_objects();
  EXPECT_EQ(Length(g::player[0]), 4);
  EXPECT_EQ(Length(g::player[1]), 10);
  EXPECT_EQ(Length(g::playerHp), 2);
  EXPECT_EQ(Show(g::playerName[1][9]), "PLAYER 10");
  EXPECT_EQ(Show(g::playerNameShort[0][0]), "PLAYER 1");
  EXPECT_EQ(Length(g::playerBaseStat[1][9]), 30);
  EXPECT_EQ(Length(g::weapTypeHbId[0][3]), 7);
  EXPECT_EQ(Value(g::weapTypeHbId[0][3][6]).AsReal(), -1);
  EXPECT_EQ(Value(g::weapTypeElm[1][0][0]).Kind(), (uint32_t)VALUE_INT64);
  EXPECT_EQ(Value(g::playerExpNext[0]).AsReal(), 50);
  EXPECT_EQ(Length(g::playerGold), 4);
  EXPECT_EQ(Length(g::playerPaletteId), 6);
  EXPECT_EQ(Length(g::inputI2S), 9);
  EXPECT_EQ(Value(g::inputI2P[8]).AsReal(), -1000);
  EXPECT_EQ(Value(g::inputP2I[3]).AsReal(), -1000);
  EXPECT_TRUE(Value(g::player[1][9]).IsUndefined());
  EXPECT_EQ(Length(g::hotbar), 1);
  EXPECT_TRUE(Value(g::hotbar[0]).IsUndefined());
  EXPECT_EQ(Value(g::playerLimit).AsReal(), 4);
  EXPECT_EQ(Value(g::gameState).Kind(), (uint32_t)VALUE_INT64);
  EXPECT_TRUE((bool)Value(g::plThornGood[3]));
  EXPECT_EQ(Length(g::hbAutoOn), 4);
  EXPECT_EQ(Value(g::critRatioDef).AsReal(), 0.3);

  // A second run puts back the start values.
  g::playerHp[0][0] = 5;
  g::playerGold[2] = 300;
  kts::scr_init_battle_objects();
  EXPECT_EQ(Value(g::playerHp[0][0]).AsReal(), 1000);
  EXPECT_EQ(Value(g::playerGold[2]).AsReal(), 0);
}

}  // namespace
