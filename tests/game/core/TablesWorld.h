#pragma once
// The world of the data tables' tests: an instance standing for the data loader as self
// (one without the loader's events) with the tables,
// key maps, treasure pools and row cursors as the loader leaves them before the rows
// run, and stand-ins for the named stubs of the row scripts (sample rows live in the
// tests only).
#include <array>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "fixtures/game/GameWorld.h"
#include "game/core/core.h"

namespace kwtest {

// A built-in of the runner by name, for what game code of these tables never calls
// (containers made and read by the tests).
inline kts::Value Builtin(const char* name, std::initializer_list<kts::Value> args = {}) {
  std::vector<RValue*> pointers;
  for (const kts::Value& a : args) pointers.push_back(const_cast<RValue*>(&a.v));
  kts::Value result;
  Builtin_CallByIndex(nullptr, nullptr, &result.v, (int)pointers.size(), Function_FindBuiltin(name),
                      pointers.data());
  return result;
}

// The values of a ds_list, as text.
inline std::vector<std::string> ListOf(const kts::Value& list) {
  std::vector<std::string> out;
  const int n = Builtin("ds_list_size", {list}).AsInt();
  for (int i = 0; i < n; ++i) out.push_back(Show(Builtin("ds_list_find_value", {list, i})));
  return out;
}

// Stand-ins for named stubs that run any test code: each takes a slot of a fixed pool
// of functions, which is how a plain stub function knows whose stand-in it is.
using StandInBody = std::function<kts::Value(const kts::Args&)>;
inline std::vector<StandInBody>& StandInBodies() {
  static std::vector<StandInBody> bodies;
  return bodies;
}
template <size_t I>
kts::Value RunStandIn(const kts::Args& args) {
  return StandInBodies()[I](args);
}
template <size_t... I>
constexpr std::array<kts::StubFn, sizeof...(I)> StandInFunctions(std::index_sequence<I...>) {
  return {RunStandIn<I>...};
}
inline void StandIn(const std::string& name, StandInBody body) {
  static constexpr auto kFunctions = StandInFunctions(std::make_index_sequence<640>{});
  ASSERT_LT(StandInBodies().size(), kFunctions.size());
  kts::Stub_Install(name.c_str(), kFunctions[StandInBodies().size()]);
  StandInBodies().push_back(std::move(body));
}

class TablesWorld : public GameWorld {
 protected:
  CInstance* loader = nullptr;

  void SetUp() override {
    GameWorld::SetUp();
    StandInBodies().clear();
    Load(Objects());
    loader = Create("obj_tableReader");
    self_ = std::make_unique<AsSelf>(loader);
    ResetTables();
    Console().clear();
  }
  // The objects of the world, by index.
  virtual std::vector<ObjectSpec> Objects() const { return {{"obj_tableReader"}, {"obj_hotbarStatus"}}; }

  void TearDown() override {
    self_.reset();
    StandInBodies().clear();
    GameWorld::TearDown();
  }

  // What the global initialiser and the data loader set before the rows run.
  void ResetTables() {
    namespace g = kts::global;
    g::itemDataKeyMap = Builtin("ds_map_create");
    g::hbsDataKeyMap = Builtin("ds_map_create");
    for (int pool = 0; pool < 23; ++pool) g::possibleTreasureBase[pool] = Builtin("ds_list_create");
    g::hbsInfo[0][0] = 0;
    g::moveUpgradeMax = 1;
    g::lootUpgradeMax = 1;
    g::devMode = false;
    g::testItemNum = 0;
    const double cd[] = {16777215, 16777215, 255, 65280, 16711680, 65535, 16711935};
    for (int e = 0; e < 7; ++e) {
      g::elementColorCd[e] = cd[e];
      g::elementColorGcd[e] = cd[e] + 1;
    }
    kts::item_data_entry_max = -1;
    kts::item_data_entry_num = -1;
    kts::item_data_entry_lv = 0;
    kts::currItemLevel = 0;
    kts::trigger_inst_current = -1;
    kts::hbs_data_entry_num = -1;
    kts::ally_data_entry_num = -1;
    kts::debug_add_test_item = false;
    kts::debug_add_test_level = 0;
    // The projectile looks start from one placeholder look; the first sound set's
    // first cell is seeded.
    g::projData[0][0][0] = 0;
    g::projDataKeyMap = Builtin("ds_map_create");
    g::projTypeKeyMap = Builtin("ds_map_create");
    g::projSfxKeyMap = Builtin("ds_map_create");
    g::projSoundData[0][0][0][0] = 23;
    kts::proj_data_entry_num = -1;
    kts::proj_data_entry_type = kts::i64(0);
    kts::proj_sfx_entry_num = -1;
    g::dialogDataKeyMap = Builtin("ds_map_create");
    kts::dialog_index = -1;
    // Classes, trinkets and hallways start from a one-row table holding 0.
    g::allyDataKeyMap = Builtin("ds_map_create");
    g::allyData[0][0] = 0;
    g::allyStat[0][0] = 0;
    g::allyPalette[0][0][0] = 0;
    g::trinketDataKeyMap = Builtin("ds_map_create");
    kts::trinket_data_entry_max = -1;
    kts::trinket_data_entry_num = -1;
    g::hallwayDataKeyMap = Builtin("ds_map_create");
    g::hallwayData[0][0] = 0;
    g::possibleHallkeyListBase = Builtin("ds_list_create");
    kts::hallway_data_entry_num = -1;
  }

  // Writes the sheet <program folder>/<name>.csv of these rows (fields without commas or
  // quotes), for the sheet reader to read.
  void WriteSheet(const std::string& name, const std::vector<std::vector<const char*>>& rows) {
    std::filesystem::create_directories(std::filesystem::path(Dir() + "/" + name).parent_path());
    std::string text;
    for (const std::vector<const char*>& row : rows) {
      for (size_t c = 0; c < row.size(); ++c) text += (c ? "," : "") + std::string(row[c]);
      text += "\n";
    }
    WriteText(name + ".csv", text);
  }

  // The console lines (the debug messages) logged since SetUp, without their line ends.
  static std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (std::string line : Console()) {
      if (!line.empty() && line.back() == '\n') line.pop_back();
      out.push_back(line);
    }
    return out;
  }

  // The item index of a key, as text ("undefined" for a key not registered).
  static std::string ItemIndex(const char* key) {
    return Show(kts::ds_map_find_value(kts::global::itemDataKeyMap, key));
  }

 private:
  std::unique_ptr<AsSelf> self_;
};

}  // namespace kwtest
