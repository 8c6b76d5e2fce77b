// The developer options: switches and values the rest of the game reads for developer
// tools, test runs, builds shown at events, the multi-instance start, simulated lag and
// the Lunar difficulty lock. The shipped values leave every developer switch off.
#include "game/kts/TestSwitches.h"
#include "game/settings/settings.h"

namespace kts {

Value scr_init_dev_options() {
  KTS_FRAME(scr_init_dev_options);
  namespace g = global;
  // Developer tools and test runs.
  g::devMode = false;
  g::trailerMode = false;
  g::devAcceptSpCommand = true;
  g::showHud = true;
  g::showDebugMessages = true;
  g::devMoveWindowUp = true;
  g::testRun = false;
  g::testRunType = 2;
  g::testStage = 6;
  g::testEncounter = "enc_frog_seamstress1";
  g::testEncNumber = 10;
  g::testLoot = false;
  g::testLootKey = "it_ruby_circlet";
  g::testStore = false;
  g::testQuest = false;
  g::testQuestline = 12;
  g::testQueststep = 5;
  g::testQuestBattle = false;
  g::test1HP = false;
  g::testNoRandom = false;
  g::testStartingGold = 35;
  g::testAutoAbility = false;
  g::testScreenshotItems = false;

  g::testItem = array_create(0);
  g::testItemLv = array_create(0);
  g::testItemNum = 0;

  // A build shown at events.
  g::showfloorSkipStart = false;
  g::showfloorForceDifficulty = -1;
  g::showfloorTapIn = false;
  g::showfloorNoKeyboard = false;
  g::showfloorNoInventory = false;
  g::showfloorTutorial = false;
  g::showfloorNoTrinkets = false;
  g::showfloorLowerHp = false;
  g::showfloorEnemyHpMult = 0.85;
  g::showfloorDifficultySwitcher = false;
  g::showfloorLanguageSwitcher = false;
  g::showfloorQuickName = false;
  g::showfloorNormalEnrage = false;
  g::showfloorLimitedItemMouseover = false;
  g::showfloorNoStory = false;
  g::showfloorNoDialog = false;

  // The Lunar lock. The override code is a setting of the machine, so that it is not
  // fixed in the program; without the setting it is the game's own code.
  g::lunarLock = true;
  g::lunarLockOverridePassword = environment_get_variable("KW_LUNAR_OVERRIDE_CODE");
  if (g::lunarLockOverridePassword == "") g::lunarLockOverridePassword = "Qw7bTn2LxHf9RcVp4K";
  g::lunarLockOverrideSpNumber = 40719;

  g::gifMode = false;
  g::multiStart = false;
  g::multiStartInstances = 2;
  g::multiStartResize = true;
  g::lagTest = true;
  g::lagTestAm = 150;
  g::lagTestNoSignal = false;
  g::lagTestUdpList = ds_list_create();
  g::lagTestTcpList = ds_list_create();

  g::debugEncPage = 0;
  g::debugLog = true;

  // A test names its own values here; what follows them derives from them.
  TestSwitch_DevOptions({&g::devMode, &g::trailerMode, &g::devAcceptSpCommand, &g::showHud, &g::showDebugMessages,
                         &g::devMoveWindowUp, &g::testRun, &g::testRunType, &g::testStage, &g::testEncounter,
                         &g::testEncNumber, &g::testLoot, &g::testLootKey, &g::testStore, &g::testQuest,
                         &g::testQuestline, &g::testQueststep, &g::testQuestBattle, &g::test1HP, &g::testNoRandom,
                         &g::testStartingGold, &g::testAutoAbility, &g::testScreenshotItems, &g::showfloorSkipStart,
                         &g::showfloorForceDifficulty, &g::showfloorTapIn, &g::showfloorNoKeyboard,
                         &g::showfloorNoInventory, &g::showfloorTutorial, &g::showfloorNoTrinkets,
                         &g::showfloorLowerHp, &g::showfloorEnemyHpMult, &g::showfloorDifficultySwitcher,
                         &g::showfloorLanguageSwitcher, &g::showfloorQuickName, &g::showfloorNormalEnrage,
                         &g::showfloorLimitedItemMouseover, &g::showfloorNoStory, &g::showfloorNoDialog,
                         &g::lunarLock, &g::lunarLockOverrideSpNumber, &g::gifMode, &g::multiStart,
                         &g::multiStartInstances, &g::multiStartResize, &g::lagTest, &g::lagTestAm,
                         &g::lagTestNoSignal, &g::debugEncPage, &g::debugLog});

  g::testRunString = "TEST RUN - " + string(g::testEncounter);
  g::lunarLock = g::lunarLock && !g::devMode;
  g::debugDialogPage = g::testQuestline;

  // Developer switches only hold while developer mode is on.
  g::testRun = g::testRun && g::devMode;
  g::testQuestBattle = g::devMode && g::testQuestBattle;
  g::trailerMode = g::trailerMode && g::devMode;
  g::gifMode = g::gifMode && g::devMode;
  g::devMoveWindowUp = g::devMoveWindowUp && g::devMode;
  g::multiStart = g::multiStart && g::devMode;
  g::lagTest = g::lagTest && g::multiStart;
  g::lagTestNoSignal = g::lagTestNoSignal && g::multiStart;
  g::testLoot = g::testLoot && g::devMode;
  g::testStore = g::testStore && g::devMode;
  g::testScreenshotItems = g::testScreenshotItems && g::devMode;
  g::showfloorSkipStart = g::showfloorSkipStart && !g::multiStart;
  g::debugLog = g::debugLog && g::devMode;
  return undefined;
}
KTS_SCRIPT(scr_init_dev_options);

}  // namespace kts
