// The run map's start values: the run seed, the position on the map, the loot and
// treasure cursors and the pattern colours; again whenever a game controller starts.
#include "game/presentation/presentation.h"

namespace kts {

Value scr_init_adventure_map() {
  KTS_FRAME(scr_init_adventure_map);
  randomize();
  // A client keeps its seed: it takes the host's.
  if (scr_obswitch(true, true, false)) global::mapSeed = irandom_range(0, 4294967280.0);
  global::enemyLevel = 1;
  global::possibleLootIndex = 0;
  for (Value i = 0; i <= 22; ++i) global::possibleLootIndex[i] = 0;
  global::treasureSeqIndex = 0;
  global::treasureTypeCurrent = i64(0);
  global::firstBattle = true;
  global::stageCurrent = i64(0);
  global::hallwayCurrent = 0;
  global::notchCurrent = 0;
  global::notchCurrentTotal = 0;
  global::introStepCurrent = 0;
  global::bossfightMusicPlayed = 0;
  for (Value i = 0; i <= 2; ++i) global::bossfightMusicPlayed[i] = false;
  global::patWarningColor = rgb(255, 63, 145);
  global::patRedColor = rgb(255, 58, 149);
  global::patWhiteColor = rgb(222, 222, 222);
  return undefined;
}
KTS_SCRIPT(scr_init_adventure_map);

}  // namespace kts
