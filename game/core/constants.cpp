// The game's fixed numbers and interface colours, set once at start: every other part of
// the game reads them by name. Each array is rebuilt from 0 and written in index order,
// so its length is exactly the number of entries written.
#include "game/core/core.h"

namespace kts {

namespace {
constexpr double c_white = 16777215;
constexpr double c_silver = 12632256;
}  // namespace

Value scr_init_adventure_const() {
  KTS_FRAME(scr_init_adventure_const);
  // Run-state values; the run flow, the menus and the spawners rewrite them later.
  global::mapSeed = 0;
  global::moonphase = 0;
  global::weekday = 0;
  global::playerSpawnId = 0;
  global::allySpawnId = 0;
  global::paletteSpawnId = 0;
  global::enemySpawnId = 0;
  global::encounterSpawnKey = "";
  global::defaultStartOption = 1;
  global::restartAction = i64(0);
  global::restartSetCredits = false;
  global::storyQuestClearStep = 11;
  global::squareMap = ds_map_create();

  // Slots per player.
  global::characterSlotCount = 1;
  global::weaponSlotCount = 4;
  global::lootSlotCount = 10;
  global::potionSlotCount = 3;

  // Team sizes: the per-team tables indexed by player number take the larger.
  global::targetPlayerMax = 8;
  global::playerMax = 0;
  global::playerMax[0] = 4;
  global::playerMax[1] = 10;
  global::playerMaxTeam = max(global::playerMax[1], global::playerMax[0]);

  global::moveUpgradeMax = 1;
  global::lootUpgradeMax = 1;
  global::startingGold = 10;
  global::startingGoldRandom = 20;
  global::distTickDistance = 200;
  global::stillTickWaitTime = 600;

  global::offBlack = make_colour_rgb(20, 20, 20);
  global::offBlackDark = make_colour_rgb(10, 10, 10);
  global::pinkColor = make_colour_rgb(255, 175, 175);
  global::goldColor = rgb(255, 248, 212);
  global::healthTextColor = rgb(255, 117, 150);
  global::cdpTextColor = rgb(185, 176, 255);
  global::hasteTextColor = rgb(176, 234, 255);
  global::stockTextColor = rgb(196, 255, 241);
  global::spellTextColor = rgb(88, 51, 255);

  global::chargeColor = 0;
  global::chargeColor[0] = c_white;
  global::chargeColor[1] = rgb(255, 234, 188);
  global::chargeColor[2] = rgb(255, 123, 162);
  global::chargeColor[3] = rgb(165, 132, 255);
  global::chargeColor[4] = rgb(168, 241, 255);
  global::chargeColor[5] = rgb(173, 134, 255);

  global::elementColor = 0;
  global::elementColorSat = 0;
  global::elementColorGcd = 0;
  global::elementColorCd = 0;
  global::elementColor[0] = c_white;
  global::elementColor[1] = c_white;
  global::elementColor[2] = rgb(185, 176, 255);
  global::elementColor[3] = rgb(118, 188, 246);
  global::elementColor[4] = rgb(255, 117, 150);
  global::elementColor[5] = rgb(255, 216, 178);
  global::elementColor[6] = rgb(170, 255, 176);
  global::elementColorSat[0] = c_white;
  global::elementColorSat[1] = c_white;
  global::elementColorSat[2] = rgb(125, 50, 255);
  global::elementColorSat[3] = rgb(60, 112, 255);
  global::elementColorSat[4] = rgb(255, 50, 53);
  global::elementColorSat[5] = rgb(255, 239, 106);
  global::elementColorSat[6] = rgb(50, 255, 62);
  global::elementColorCd[0] = c_white;
  global::elementColorCd[1] = c_white;
  global::elementColorCd[2] = rgb(104, 60, 249);
  global::elementColorCd[3] = rgb(66, 65, 255);
  global::elementColorCd[4] = rgb(255, 61, 124);
  global::elementColorCd[5] = rgb(255, 164, 120);
  global::elementColorCd[6] = rgb(79, 252, 147);
  // The global cooldown's colours are the cooldown's, washed towards white.
  for (Value i = 0; i <= 6; ++i) global::elementColorGcd[i] = merge_color(c_white, global::elementColorCd[i], 0.7);

  global::diffColor = 0;
  global::diffColor[0] = rgb(148, 205, 255);
  global::diffColor[1] = rgb(255, 223, 167);
  global::diffColor[2] = rgb(255, 101, 118);
  global::diffColor[3] = rgb(173, 121, 255);

  global::lgColor = 0;
  global::lgColor[0] = c_white;
  global::lgColor[1] = c_silver;
  global::lgColor[2] = rgb(87, 53, 239);
  global::lgColor[3] = rgb(155, 95, 235);
  global::lgColor[4] = rgb(121, 94, 255);
  global::lgColor[5] = rgb(94, 253, 230);
  global::lgColor[6] = rgb(39, 64, 185);
  global::lgColor[7] = rgb(59, 87, 227);
  global::lgColor[8] = rgb(203, 64, 86);
  global::lgColor[9] = rgb(248, 56, 56);
  global::lgColor[10] = rgb(240, 95, 151);
  global::lgColor[11] = rgb(255, 247, 183);
  global::lgColor[12] = rgb(241, 168, 146);
  global::lgColor[13] = rgb(255, 185, 130);
  global::lgColor[14] = rgb(126, 255, 107);
  global::lgColor[15] = rgb(76, 230, 125);
  global::lgColor[16] = rgb(71, 211, 139);
  global::lgColor[17] = rgb(109, 82, 255);
  global::lgColor[18] = rgb(87, 63, 255);
  global::lgColor[19] = rgb(102, 91, 102);
  global::lgColor[20] = rgb(255, 250, 225);
  global::lgColor[21] = rgb(137, 249, 220);
  global::lgColor[22] = rgb(141, 129, 128);
  global::lgColor[23] = rgb(60, 99, 255);
  global::lgColor[24] = rgb(65, 252, 255);
  global::lgColor[25] = rgb(255, 152, 125);
  global::lgColor[26] = rgb(111, 255, 178);
  global::lgColor[27] = rgb(75, 225, 171);

  global::damageColorAlly = rgb(239, 53, 81);
  global::healingColor = rgb(121, 255, 111);

  // By the number of players on the players' team; entry 0 is never reached.
  global::lootAmount = 0;
  global::lootAmount[0] = 3;
  global::lootAmount[1] = 3;
  global::lootAmount[2] = 4;
  global::lootAmount[3] = 4;
  global::lootAmount[4] = 5;
  global::multiplayerHpMult = 0;
  global::multiplayerHpMult[0] = 0.9;
  global::multiplayerHpMult[1] = 0.9;
  global::multiplayerHpMult[2] = 1.7;
  global::multiplayerHpMult[3] = 2.4;
  global::multiplayerHpMult[4] = 3;
  // By a pattern's difficulty, which is never 0.
  global::enrageDefaultTime = 0;
  global::enrageDefaultTime[0] = 100000;
  global::enrageDefaultTime[1] = 100000;
  global::enrageDefaultTime[2] = 60000;
  global::enrageDefaultTime[3] = 40000;
  // The two stages open as a first stage on each difficulty without progress flags.
  global::stagePriority = 0;
  global::stagePriority[0][0] = i64(1);
  global::stagePriority[0][1] = i64(5);
  global::stagePriority[1][0] = i64(1);
  global::stagePriority[1][1] = i64(5);
  global::stagePriority[2][0] = i64(3);
  global::stagePriority[2][1] = i64(2);
  global::stagePriority[3][0] = i64(3);
  global::stagePriority[3][1] = i64(1);

  // Status-effect families: variant i of a family takes colour i.
  global::hasteColor = 0;
  global::hasteColor[0] = rgb(228, 161, 255);
  global::hasteColor[1] = rgb(182, 171, 255);
  global::hasteColor[2] = rgb(155, 237, 255);
  global::hasteCount = 3;
  global::smiteColor = 0;
  global::smiteColor[0] = rgb(255, 241, 199);
  global::smiteColor[1] = rgb(250, 120, 85);
  global::smiteColor[2] = rgb(255, 191, 154);
  global::smiteColor[3] = rgb(249, 107, 117);
  global::smiteCount = 4;
  global::elegyColor = 0;
  global::elegyColor[0] = rgb(110, 142, 255);
  global::elegyColor[1] = rgb(250, 120, 85);
  global::elegyCount = 2;
  global::counterColor = 0;
  global::counterColor[0] = rgb(114, 83, 231);
  global::counterColor[1] = rgb(86, 224, 167);
  global::counterColor[2] = rgb(255, 221, 159);
  global::counterCount = 3;
  global::snareColor = 0;
  global::snareColor[0] = rgb(89, 123, 255);
  global::snareColor[1] = rgb(96, 255, 138);
  global::snareColor[2] = rgb(255, 246, 189);
  global::snareColor[3] = rgb(255, 88, 130);
  global::snareColor[4] = rgb(255, 95, 90);
  global::snareColor[5] = rgb(174, 255, 246);
  global::snareColor[6] = rgb(158, 139, 255);
  global::snareColor[7] = rgb(151, 152, 162);
  global::snareCount = 8;
  global::poisonColor = 0;
  global::poisonColor[0] = rgb(232, 255, 182);
  global::poisonColor[1] = rgb(146, 255, 172);
  global::poisonColor[2] = rgb(165, 255, 248);
  global::poisonColor[3] = rgb(197, 148, 255);
  global::poisonColor[4] = rgb(209, 255, 114);
  global::poisonColor[5] = rgb(82, 245, 254);
  global::poisonColor[6] = rgb(243, 163, 102);
  global::poisonCount = 7;
  global::burnColor = 0;
  global::burnColor[0] = rgb(255, 215, 189);
  global::burnColor[1] = rgb(255, 60, 91);
  global::burnColor[2] = rgb(255, 52, 116);
  global::burnColor[3] = rgb(255, 244, 208);
  global::burnColor[4] = rgb(106, 121, 255);
  global::burnColor[5] = rgb(253, 88, 143);
  global::burnCount = 6;
  global::curseColor = 0;
  global::curseColor[0] = rgb(198, 120, 245);
  global::curseColor[1] = rgb(117, 127, 255);
  global::curseColor[2] = rgb(212, 162, 255);
  global::curseColor[3] = rgb(50, 251, 248);
  global::curseColor[4] = rgb(172, 140, 244);
  global::curseColor[5] = rgb(255, 153, 156);
  global::curseCount = 6;
  global::bleedColor = 0;
  global::bleedColor[0] = rgb(255, 123, 137);
  global::bleedColor[1] = rgb(234, 81, 140);
  global::bleedColor[2] = rgb(255, 58, 88);
  global::bleedColor[3] = rgb(255, 105, 138);
  global::bleedCount = 4;
  global::decayColor = 0;
  global::decayColor[0] = rgb(55, 232, 161);
  global::decayColor[1] = rgb(138, 147, 255);
  global::decayColor[2] = rgb(148, 244, 255);
  global::decayColor[3] = rgb(255, 104, 123);
  global::decayColor[4] = rgb(255, 210, 129);
  global::decayColor[5] = rgb(255, 128, 189);
  global::decayColor[6] = rgb(153, 123, 255);
  global::decayColor[7] = rgb(250, 243, 174);
  global::decayColor[8] = rgb(85, 234, 169);
  global::decayColor[9] = rgb(162, 243, 128);
  global::decayCount = 10;
  global::sparkColor = 0;
  global::sparkColor[0] = rgb(255, 249, 176);
  global::sparkColor[1] = rgb(138, 89, 255);
  global::sparkColor[2] = rgb(134, 240, 253);
  global::sparkColor[3] = rgb(109, 109, 255);
  global::sparkColor[4] = rgb(180, 245, 255);
  global::sparkColor[5] = rgb(131, 239, 255);
  global::sparkColor[6] = rgb(247, 198, 133);
  global::sparkCount = 7;
  global::ghostflameColor = 0;
  global::ghostflameColor[0] = rgb(145, 251, 224);
  global::ghostflameColor[1] = rgb(116, 235, 252);
  global::ghostflameColor[2] = rgb(203, 216, 215);
  global::ghostflameColor[3] = rgb(221, 255, 245);
  global::ghostflameColor[4] = rgb(126, 113, 254);
  global::ghostflameColor[5] = rgb(161, 211, 249);
  global::ghostflameCount = 6;

  // The field-limit and order statuses wear element colours.
  global::fieldlimitColor = 0;
  global::fieldlimitColor[0] = global::elementColor[2];
  global::fieldlimitColor[1] = global::elementColor[3];
  global::fieldlimitColor[2] = global::elementColor[4];
  global::fieldlimitColor[3] = global::elementColor[5];
  global::fieldlimitColor[4] = global::elementColor[6];
  global::orderColor = 0;
  global::orderColor[0] = global::elementColor[3];
  global::orderColor[1] = global::elementColor[4];
  global::orderColor[2] = global::elementColor[6];
  global::orderColor[3] = global::elementColor[5];
  global::orderMax = 4;

  // Per item stat: how its stat changers compute, and its line's colour and icon frame.
  global::itemStatCalcType = 0;
  for (Value i = 0; i <= 30; ++i) {
    global::itemStatCalcType[i] = i64(1);
    if (i == 22) global::itemStatCalcType[i] = i64(2);
    if (i == 28 || i == 29) global::itemStatCalcType[i] = i64(3);
  }
  global::itemStatColor = 0;
  for (Value i = 0; i <= 30; ++i) {
    global::itemStatColor[i] = c_white;
    if (i == 1) global::itemStatColor[i] = global::healthTextColor;
    if (i == 21) global::itemStatColor[i] = global::cdpTextColor;
    if (i == 22) global::itemStatColor[i] = global::hasteTextColor;
    if (i == 27) global::itemStatColor[i] = global::stockTextColor;
  }
  global::itemStatSubimg = 0;
  for (Value i = 0; i <= 30; ++i) {
    global::itemStatSubimg[i] = 9;
    if (i == 1) global::itemStatSubimg[i] = 0;
    if (i == 21 || i == 22) global::itemStatSubimg[i] = 6;
    if (i == 23) global::itemStatSubimg[i] = 8;
    if (i == 24) global::itemStatSubimg[i] = 7;
    if (i == 27) global::itemStatSubimg[i] = 5;
  }

  scr_bookofcheats_init();

  // Trigger ids whose receptors register without being forced.
  global::triggerDoLocal = 0;
  for (Value i = 0; i < 60; ++i) global::triggerDoLocal[i] = false;
  for (Value i = 1; i <= 10; ++i) global::triggerDoLocal[i] = true;
  for (Value i = 12; i <= 18; ++i) global::triggerDoLocal[i] = true;
  global::triggerDoLocal[55] = true;

  global::triggerVarsS = ds_map_create();
  global::triggerVarsR = ds_map_create();
  global::triggerVarsT = ds_map_create();
  global::triggerVarsU = ds_map_create();
  global::hbsVarsMax = 4;

  // Last: it reads the team size and the trigger constants above.
  scr_triggerglobals_reset();
  return undefined;
}
KTS_SCRIPT(scr_init_adventure_const);

// The book of cheats' effect tables, empty until its item row fills them.
Value scr_bookofcheats_init() {
  KTS_FRAME(scr_bookofcheats_init);
  global::bookOfCheatsHbs = 0;
  global::bookOfCheatsHbs[0] = 0;
  global::bookOfCheatsHbsLength = 0;
  global::bookOfCheatsHbsLength[0] = 0;
  global::bookOfCheatsHbsStr = 0;
  global::bookOfCheatsHbsStr[0] = 0;
  global::bookOfCheatsVarRange = 0;
  global::bookOfCheatsVarRange[0] = 0;
  global::bookofCheatsEffectTotal = 0;
  global::bookOfCheatsMaxChance = 0;
  global::bookOfCheatsDataId = 0;
  return undefined;
}
KTS_SCRIPT(scr_bookofcheats_init);

// The adventure's interface state, back to no screen open; again whenever a game
// controller starts.
Value scr_init_adventure_inventory() {
  KTS_FRAME(scr_init_adventure_inventory);
  global::uiState = i64(0);
  global::menuAlpha = 0;
  global::menuLockUntil = 0;
  global::chatShown = false;
  global::dialogLogShown = false;
  global::dialogWindowShown = false;
  global::dialogActive = false;
  global::itemIsLoot = false;
  global::itemIsStore = false;
  return undefined;
}
KTS_SCRIPT(scr_init_adventure_inventory);

}  // namespace kts
