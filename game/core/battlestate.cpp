// The battle's globals: per actor by team and slot (team 0 has 4 slots, team 1 has 10),
// per player of team 0, per input port and battle-wide. Each run gives every one of them
// a fresh value; the arrays start as scalars that the first element write turns into
// arrays.
#include "game/settings/settings.h"

namespace kts {

Value scr_init_battle_objects() {
  KTS_FRAME(scr_init_battle_objects);
  // Per actor.
  global::player = undefined;
  global::playerCharId = 0;
  global::playerName = 0;
  global::playerNameShort = 0;
  global::playerNameSc = 0;
  global::playerKO = false;
  global::playerImmune = false;
  global::playerRemove = false;
  global::playerBaseStat = 0;
  global::playerLevelStat = 0;
  global::playerStat = 0;
  global::playerHp = 1000;
  global::playerColor = 0;
  global::playerColorDark = 0;
  global::playerColorBase = 0;
  global::playerColorSat = 0;
  global::playerMiniSpr = 0;
  global::playerMiniSubimg = 0;
  global::playerGcdStart = 0;
  global::playerGcdLength = 0;
  global::playerGcdLastClicked = 0;
  global::playerTargetType = 0;
  global::playerSpecialFlags = 0;
  global::hbQueuedId = 0;
  global::hbLastUsed = 0;
  global::hbProcDelay = 0;
  global::hbsBuffCount = 0;
  global::hbsDebuffCount = 0;
  global::hbsFrameCount = 0;
  global::weapTypeHbId = 0;
  global::weapTypeElm = 0;
  global::playerNum = 0;
  global::playerAlive = 0;
  // Per player of team 0.
  global::playerGold = 0;
  global::playerLv = 0;
  global::playerExp = 0;
  global::playerExpNext = 0;
  global::playerDpsMaxMT = 0;
  global::playerDpsMaxST = 0;
  global::playerDamageMax = 0;
  global::playerTrinket = 0;
  global::uiCharX = 0;
  global::uiCharY = 0;
  global::uiCharAlpha = 1;
  global::bfCharAlpha = 0;
  global::effCharAlpha = 0;
  global::inputS2I = 0;
  global::inputP2I = 0;
  global::playerPaletteId = 0;
  global::inputI2S = 0;
  global::inputI2P = 0;
  // The battle-wide values no later step sets.
  global::playerColorHb0 = 0;
  global::playerColorHb1 = 0;
  global::uiCharWidth = 440;
  global::uiCharMode = i64(0);
  global::importantCharAlpha = 0;
  global::hbsUniqueId = 0;

  for (Value team = 0; team < 2; ++team) {
    for (Value slot = 0; slot < global::playerMax[team]; ++slot) {
      global::player[team][slot] = undefined;
      global::playerCharId[team][slot] = -1;
      global::playerName[team][slot] = "PLAYER " + string(slot + 1);
      global::playerNameShort[team][slot] = "PLAYER " + string(slot + 1);
      global::playerNameSc[team][slot] = 1;
      global::playerKO[team][slot] = false;
      global::playerImmune[team][slot] = false;
      global::playerRemove[team][slot] = false;
      for (Value stat = 0; stat < 30; ++stat) {
        global::playerBaseStat[team][slot][stat] = 0;
        global::playerLevelStat[team][slot][stat] = 0;
        global::playerStat[team][slot][stat] = 0;
      }
      global::playerHp[team][slot] = 1000;
      global::playerColor[team][slot] = 16777215;
      global::playerColorDark[team][slot] = 0;
      global::playerColorBase[team][slot] = 16777215;
      global::playerColorSat[team][slot] = 16777215;
      global::playerMiniSpr[team][slot] = spr_placeholder;
      global::playerMiniSubimg[team][slot] = 0;
      global::playerGcdStart[team][slot] = -1000;
      global::playerGcdLength[team][slot] = 1000;
      global::playerGcdLastClicked[team][slot] = -1000;
      global::playerTargetType[team][slot] = i64(0);
      global::playerSpecialFlags[team][slot] = 0;
      global::hbQueuedId[team][slot] = -1;
      global::hbLastUsed[team][slot] = -1000;
      global::hbProcDelay[team][slot] = 0;
      global::hbsBuffCount[team][slot] = 0;
      global::hbsDebuffCount[team][slot] = 0;
      global::hbsFrameCount[team][slot] = 0;
      for (Value weapType = 0; weapType < 7; ++weapType) {
        global::weapTypeHbId[team][slot][weapType] = -1;
        global::weapTypeElm[team][slot][weapType] = i64(0);
      }
    }
    global::playerNum[team] = 0;
    global::playerAlive[team] = 0;
  }

  global::hotbar = 0;
  global::hotbar[0] = undefined;
  global::hotbarCount = 0;
  global::infoDisplay = 0;

  for (Value slot = 0; slot < global::playerMax[0]; ++slot) {
    global::playerGold[slot] = 0;
    global::playerLv[slot] = 1;
    global::playerExp[slot] = 0;
    // What level 1 needs to reach level 2.
    global::playerExpNext[slot] = 50;
    global::playerDpsMaxMT[slot] = 0;
    global::playerDpsMaxST[slot] = 0;
    global::playerDamageMax[slot] = 0;
    global::playerTrinket[slot] = 0;
    global::uiCharX[slot] = 10000;
    global::uiCharY[slot] = 2000;
    global::uiCharAlpha[slot] = 1;
    global::bfCharAlpha[slot] = 1;
    global::effCharAlpha[slot] = 1;
    global::inputS2I[slot] = -1;
    global::inputP2I[slot] = -1000;
    global::infoDisplay[slot] = undefined;
  }

  // Six colour slots, although team 0 has four players.
  for (Value i = 0; i < 6; ++i) global::playerPaletteId[i] = 0;
  for (Value i = 0; i < global::playerInputMax; ++i) {
    global::inputI2S[i] = -1;
    global::inputI2P[i] = -1000;
  }

  global::uiRatingBarAlpha = 1;
  global::uiBossBarAlpha = 1;

  scr_playercolor_reset();

  global::difficultyMax = i64(1);
  global::dEffectRng = 0;
  global::playerLimit = global::playerMax[0];
  global::gameOver = false;
  global::gameState = i64(0);
  global::currentPatId = 0;
  global::adventureStartTime = 0;
  global::adventureTotalTime = 0;
  global::battleStartTime = 0;
  global::critRatioDef = 0.3;
  global::critMultiplier = 1;
  global::bfAlpha = 1;
  global::patWarningSound = false;
  global::patDefeatSound = false;
  global::patMeleeSound = false;
  global::patternDrawSurface = undefined;
  global::itemProcSoundLast = 0;
  global::hbCanUse = false;

  global::hbAutoOn = false;
  for (Value slot = 0; slot < global::playerMax[0]; ++slot) global::hbAutoOn[slot] = false;
  global::collisionOn = false;

  global::plThornGood = false;
  global::plThornActive = false;
  global::plThornFaded = false;
  for (Value slot = 0; slot < global::playerMax[0]; ++slot) {
    global::plThornGood[slot] = true;
    global::plThornActive[slot] = false;
    global::plThornFaded[slot] = false;
  }

  global::bossPatternCount = 0;
  return undefined;
}
KTS_SCRIPT(scr_init_battle_objects);

}  // namespace kts
