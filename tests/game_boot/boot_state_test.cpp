// The game's state after the start-up chain, booted from the built data file: every
// global and table the global initialiser and the data loader make, read through the
// layer's handles, and the save file's discoveries and wins read at the loader's alarm.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/IO/LoadSave.h"
#include "GameBoot.h"
#include "fixtures/SaveArea.h"
#include "game/presentation/presentation.h"
#include "game/settings/settings.h"
#include "game/text/text.h"

namespace kwtest {
namespace {

using kts::Value;
namespace g = kts::global;

class BootStateTest : public GameBoot {
 protected:
  static constexpr double kMap = 1, kList = 2;  // ds_type_map, ds_type_list
  static bool Exists(const Value& handle, double type) { return Call("ds_exists", {handle.AsReal(), type}) == 1; }
  static int Length(const Value& array) { return kts::array_length(array).AsInt(); }
  static std::string PathOf(const char* name) {
    char path[2048];
    LoadSave_SaveAreaPath(path, sizeof path, name);
    return path;
  }
  bool ToRoom(int index) {
    return RunUntil([&] { return Room() == index; }, 100) > 0;
  }
};

TEST_F(BootStateTest, TheAdventureRoomFindsEveryGlobalAndTableOfTheStart) {
  ASSERT_TRUE(ToRoom(kts::AdventureRoom));
  kts::UnitFrame frame("kts_Test", 0, nullptr, nullptr);

  // The key maps and the pools.
  const kts::GlobalVar* maps[] = {&g::languageMap, &g::languageEnumMap, &g::npcDataKeyMap, &g::animationDataKeyMap,
                                  &g::allyDataKeyMap, &g::enemyDataKeyMap, &g::itemDataKeyMap, &g::hbsDataKeyMap,
                                  &g::encounterDataKeyMap, &g::trinketDataKeyMap, &g::hallwayDataKeyMap,
                                  &g::projDataKeyMap, &g::projTypeKeyMap, &g::projSfxKeyMap, &g::dialogDataKeyMap,
                                  &g::dialogLoadedMap, &g::squareMap, &g::triggerVarsS, &g::triggerVarsR,
                                  &g::triggerVarsT, &g::triggerVarsU};
  std::set<double> mapHandles;
  for (const kts::GlobalVar* m : maps) {
    EXPECT_TRUE(Exists(*m, kMap)) << m->name;
    mapHandles.insert(Value(*m).AsReal());
  }
  EXPECT_EQ(mapHandles.size(), std::size(maps));
  std::set<double> lists;
  for (int i = 0; i < 23; ++i) {
    for (const kts::GlobalVar* pool : {&g::possibleTreasure, &g::possibleTreasureBase}) {
      const Value list = (*pool)[i];
      EXPECT_TRUE(Exists(list, kList)) << pool->name << "[" << i << "]";
      lists.insert(list.AsReal());
    }
  }
  EXPECT_EQ(Length(g::possibleTreasure), 23);
  EXPECT_EQ(Length(g::possibleTreasureBase), 23);
  for (const kts::GlobalVar* l : {&g::treasureTypeSeq, &g::possibleHallkeyListBase, &g::possibleHallkeyList}) {
    EXPECT_TRUE(Exists(*l, kList)) << l->name;
    lists.insert(Value(*l).AsReal());
  }
  EXPECT_EQ(lists.size(), 23u * 2 + 3) << "every list is a list of its own";
  // Every item is in one base pool.
  double pooled = 0;
  for (int i = 0; i < 23; ++i) pooled += Call("ds_list_size", {Value(g::possibleTreasureBase[i]).AsReal()});
  EXPECT_EQ(pooled, Length(g::itemData));

  // One value of each initialiser, and the flags of the initialiser itself (the view's
  // sizes are the view controller's from room 1 on: the drawing space's).
  const std::pair<const char*, Value> values[] = {
      {"onlineVersion", g::onlineVersion},        {"soundTempVolume", g::soundTempVolume},
      {"trinketMax", g::trinketMax},              {"characterMax", g::characterMax},
      {"paletteMax", g::paletteMax},              {"playerMaxTeam", g::playerMaxTeam},
      {"bfCenterX", g::bfCenterX},                {"bfWidthDef", g::bfWidthDef},
      {"playerHp[1][9]", g::playerHp[1][9]},      {"playerExpNext[3]", g::playerExpNext[3]},
      {"enemyLevel", g::enemyLevel},              {"uiState", g::uiState},
      {"questTotal length", Length(g::questTotal)}, {"possibleLootIndex length", Length(g::possibleLootIndex)},
      {"inputI2S length", Length(g::inputI2S)},   {"hbsVarsMax", g::hbsVarsMax},
  };
  const double expected[] = {200, 1, 60, 9, 7, 10, 960, 1920, 1000, 50, 1, 0, 16, 23, 9, 4};
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(values[i].second.AsReal(), expected[i]) << values[i].first;
  for (const kts::GlobalVar* on : {&g::musicEnabled, &g::soundEnabled, &g::isLoading, &g::steamMode}) {
    EXPECT_TRUE((bool)Value(*on)) << on->name;
  }
  for (const kts::GlobalVar* off : {&g::loadSkipAssetClear, &g::notchExEnd, &g::notchExOnlineReady, &g::notchExPattEnd,
                                    &g::notchExLootEnd, &g::notchExHideMap, &g::notchExHideProceed, &g::storyMode,
                                    &g::hbCanUse, &g::gameOver}) {
    EXPECT_FALSE((bool)Value(*off)) << off->name;
  }
  EXPECT_TRUE(kts::is_array(g::languageEnum));
  EXPECT_EQ(std::string(Value(g::dialogHighlightColor[2]).Text()), "15917158");
  EXPECT_TRUE((bool)Value(g::trinketUnlock[0]));
  EXPECT_FALSE((bool)Value(g::otherUnlock[0]));
  EXPECT_EQ(Length(g::bossfightMusicPlayed), 3);

  // The data loader's tables: the empty item first, its key registered.
  EXPECT_EQ(std::string(Value(g::itemData[0][0][0]).Text()), "nothing_item");
  EXPECT_EQ(kts::ds_map_find_value(g::itemDataKeyMap, "nothing_item").AsReal(), 0);
  EXPECT_EQ(Value(g::projSoundData[0][0][0][0]).AsReal(), 23);
  for (const kts::GlobalVar* table : {&g::npcData, &g::animationData, &g::allyData, &g::allyPalette, &g::enemyData,
                                      &g::itemStat, &g::itemCd, &g::hbsInfo, &g::encounterPattern, &g::hallwayData,
                                      &g::projData, &g::trinketData, &g::questData, &g::dialogData,
                                      &g::triggerInstructions}) {
    EXPECT_TRUE(kts::is_array(*table)) << table->name;
  }

  // The controllers that stay: the music controller, and the platform controller that
  // an offline start on the platform's lobbies makes. The loader has gone with its room.
  EXPECT_EQ(Call("instance_number", {(double)kts::obj_musicController}), 1);
  EXPECT_EQ(Call("instance_number", {(double)kts::obj_steam_controller}), 1);
  EXPECT_EQ(Call("instance_number", {(double)kts::obj_dataLoader}), 0);
}

TEST_F(BootStateTest, TheFirstAlarmLeavesTheKeyMapsAndPoolsEmptyForTheLoader) {
  ASSERT_TRUE(ToRoom(kts::rm_globalInit));
  ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
  ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
  ASSERT_EQ(Room(), kts::rm_globalInit);
  kts::UnitFrame frame("kts_Test", 0, nullptr, nullptr);
  for (const kts::GlobalVar* m : {&g::npcDataKeyMap, &g::itemDataKeyMap, &g::projSfxKeyMap, &g::dialogDataKeyMap,
                                  &g::dialogLoadedMap}) {
    EXPECT_EQ(Call("ds_map_size", {Value(*m).AsReal()}), 0) << m->name;
  }
  for (int i = 0; i < 23; ++i) EXPECT_EQ(Call("ds_list_size", {Value(g::possibleTreasureBase[i]).AsReal()}), 0) << i;
  // A one-element array holding the empty text, not an empty array.
  EXPECT_EQ(Length(g::languageEnum), 1);
  EXPECT_EQ(std::string(Value(g::languageEnum[0]).Text()), "");
  // The run seed is drawn at start: this machine is offline.
  EXPECT_EQ(Value(g::obState).AsReal(), 0);
  EXPECT_EQ(Value(g::inputI2S[8]).AsReal(), -1);
}

TEST_F(BootStateTest, TheLoadersAlarmReadsDiscoveriesAndWinsFromTheSaveFile) {
  SaveArea::Write(PathOf("SaveFile/savedata.ini"),
                  "[ItemDiscovery]\nnothing_item=\"2\"\n[AllyWin]\n0_1_2=\"5\"\n[AllyWinTime]\n0_1_2=\"61000\"\n");
  ASSERT_TRUE(ToRoom(kts::rm_dataLoader));
  kts::UnitFrame frame("kts_Test", 0, nullptr, nullptr);
  // The tables are built in the loader's Create; the save is read two steps later.
  EXPECT_NE(Value(g::itemData[0][0][16]).AsReal(), 2);
  ASSERT_EQ(RunUntil([] { return true; }, 2), 1);
  ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
  EXPECT_EQ(Value(g::itemData[0][0][16]).AsReal(), 2);
  EXPECT_EQ(Value(g::allyWin[0][1][2]).AsReal(), 5);
  EXPECT_EQ(Value(g::allyWinTime[0][1][2]).AsReal(), 61000);
  EXPECT_EQ(Value(g::allyWin[0][0][0]).AsReal(), 0);
  // The language changer made in the Create waits for the room's end, set to the language.
  EXPECT_EQ(Call("instance_number", {(double)kts::obj_languageChanger}), 1);
  EXPECT_EQ(Value(kts::setLang.of(kts::obj_languageChanger)).AsReal(), Value(g::config[15]).AsReal());
  // Its working maps go with it; the tables' key maps stay.
  std::vector<double> working;
  for (const kts::InstVar* m : {&kts::langNameMap, &kts::langDescMap, &kts::langTitleMap, &kts::langUpgradeMap,
                                &kts::triggerTypeMap, &kts::itemTypeMap}) {
    working.push_back(Value(m->of(kts::obj_dataLoader)).AsReal());
  }
  ASSERT_TRUE(ToRoom(kts::AdventureRoom));
  EXPECT_EQ(Value(g::itemData[0][0][16]).AsReal(), 2);
  for (double map : working) EXPECT_FALSE(Exists(map, kMap)) << map;
  EXPECT_TRUE(Exists(g::itemDataKeyMap, kMap));
}

// The initialiser's second alarm under the developer options, in a copy with three
// parameters and the window at (300, 200) when the alarm comes (the window size set).
class SecondAlarmTest : public BootStateTest {
 protected:
  void RunWith(const char* options) {
    ::setenv("KW_DEV_OPTIONS", options, 1);
    // A window, which may move: a full-screen game keeps its place.
    SaveArea::Write(PathOf("SaveFileNonSynced/config.ini"), "[Config]\nisFullscreen=\"0\"\n");
    Function_Replace("parameter_count", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
      RValue_SetReal(&r, 3);
    });
    ASSERT_TRUE(ToRoom(kts::rm_globalInit));
    {
      kts::UnitFrame frame("kts_Test", 0, nullptr, nullptr);
      g::resolutionX = 800;
      g::resolutionY = 450;
    }
    // After the window is sized, before the second alarm.
    ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
    ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
    ASSERT_EQ(Room(), kts::rm_globalInit);
    Call("window_set_position", {300, 200});
    ASSERT_TRUE(ToRoom(kts::rm_dataLoader));
  }
  void TearDown() override {
    ::unsetenv("KW_DEV_OPTIONS");
    BootStateTest::TearDown();
  }
};

// A copy of the multi-instance start keeps the window where that placed it and makes no
// platform controller.
TEST_F(SecondAlarmTest, ACopyOfTheMultiInstanceStartStaysInPlaceWithoutThePlatform) {
  RunWith("devMode=1 multiStart=true devMoveWindowUp=true");
  kts::UnitFrame frame("kts_Test", 0, nullptr, nullptr);
  EXPECT_FALSE((bool)Value(g::steamMode));
  EXPECT_EQ(Call("instance_number", {(double)kts::obj_steam_controller}), 0);
  EXPECT_EQ(Call("window_get_x", {}), 100);
  EXPECT_EQ(Call("window_get_y", {}), 60);
  EXPECT_EQ(Value(g::onlinePortNumber).AsReal(), 32773);
}

TEST_F(SecondAlarmTest, WithoutTheMultiInstanceStartTheWindowMovesUp) {
  RunWith("devMode=1 multiStart=false devMoveWindowUp=true");
  kts::UnitFrame frame("kts_Test", 0, nullptr, nullptr);
  EXPECT_TRUE((bool)Value(g::steamMode));
  EXPECT_EQ(Call("instance_number", {(double)kts::obj_steam_controller}), 1);
  EXPECT_EQ(Call("window_get_x", {}), 300);
  EXPECT_EQ(Call("window_get_y", {}), 200 - 65);
}

}  // namespace
}  // namespace kwtest
