// The sound tables: sound-effect sets and their cells, the music rows and the music table.
#include <set>

#include "TablesWorld.h"

using kts::Args;
using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

class SoundSets : public kwtest::TablesWorld {
 protected:
  // A cell as "candidates / count / pitch".
  static std::string Cell(int set, int slot, int variant) {
    return Show(g::projSoundData[set][slot][variant]) + " / " + Show(g::projSoundNum[set][slot][variant]) + " / " +
           Show(g::projSoundPitch[set][slot][variant]);
  }
};

TEST_F(SoundSets, OpeningASetSeedsItsCellsWithThePlaceholder) {
  kts::sfxdt_data_set("sfxset_empty");
  kts::sfxdt_data_set("sfxset_generic");
  EXPECT_EQ(Show(kts::ds_map_find_value(g::projSfxKeyMap, "sfxset_generic")), "1");
  // Every cell of slots and variants 0 to 5 has the placeholder first; only (0, 0) a count.
  EXPECT_EQ(kts::array_length(g::projSoundData[1]).AsInt(), 6);
  for (int slot = 0; slot < 6; ++slot) {
    EXPECT_EQ(kts::array_length(g::projSoundData[1][slot]).AsInt(), 6);
    for (int variant = 0; variant < 6; ++variant) EXPECT_EQ(Show(g::projSoundData[1][slot][variant]), "[ 23 ]");
  }
  EXPECT_EQ(Show(g::projSoundNum[1]), "[ [ 1 ] ]");
}

TEST_F(SoundSets, RowsDefineCellsWithTheirCandidatesCountPitchAndTime) {
  kts::sfxdt_data_set("sfxset_a");
  struct Case {
    std::vector<Value> row;
    int slot, variant;
    const char* cell;
  } cases[] = {
      {{2, 0, 151}, 2, 0, "[ 151 ] / 1 / 0"},
      {{1, 1}, 1, 1, "[ 23 ] / 1 / 0"},
      {{0, 1, 98, 111, 33}, 0, 1, "[ 98,111,33 ] / 3 / 0"},
      // A cell defined again with fewer sounds keeps the old tail out of reach.
      {{0, 1, 12}, 0, 1, "[ 12,111,33 ] / 1 / 0"},
      // Slots and variants past the seeded ones are taken as given.
      {{11, 3, 179}, 11, 3, "[ 179 ] / 1 / 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot * 10 + c.variant);
    const double before = Value(kts::current_time).AsReal();
    switch (c.row.size()) {
      case 2: kts::sfxdt_data_row({c.row[0], c.row[1]}); break;
      case 3: kts::sfxdt_data_row({c.row[0], c.row[1], c.row[2]}); break;
      default: kts::sfxdt_data_row({c.row[0], c.row[1], c.row[2], c.row[3], c.row[4]}); break;
    }
    EXPECT_EQ(Cell(0, c.slot, c.variant), c.cell);
    const double used = Value(g::projSoundUsed[0][c.slot][c.variant]).AsReal();
    EXPECT_GE(used, before);
    EXPECT_LE(used, Value(kts::current_time).AsReal());
  }
  // The pitch follows its row; a row given again resets it.
  kts::sfxdt_pitch(2, 0, 0.2);
  EXPECT_EQ(Cell(0, 2, 0), "[ 151 ] / 1 / 0.20");
  kts::sfxdt_data_row({2, 0, 151});
  EXPECT_EQ(Cell(0, 2, 0), "[ 151 ] / 1 / 0");
  // A seeded cell no row defined keeps its placeholder.
  EXPECT_EQ(Show(g::projSoundData[0][3][0]), "[ 23 ]");
}

TEST_F(SoundSets, ADuplicateKeyIsLoggedAndItsRowsGoToTheSetBefore) {
  kts::sfxdt_data_set("sfxset_a");
  kts::sfxdt_data_set("sfxset_b");
  kts::sfxdt_data_set("sfxset_a");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"ERROR!! Duplicate projectile sfx key: sfxset_a"}));
  EXPECT_EQ(Show(kts::proj_sfx_entry_num), "1");
  kts::sfxdt_data_row({0, 0, 74});
  EXPECT_EQ(Cell(1, 0, 0), "[ 74 ] / 1 / 0");
  EXPECT_EQ(Show(g::projSoundData[0][0][0]), "[ 23 ]");
  EXPECT_EQ(Show(g::projSoundNum[0][0][0]), "1");
}

class Music : public kwtest::TablesWorld {};

TEST_F(Music, RowsOpenClearedAndTakeTheirFieldsInPairs) {
  kts::scrdt_music_data_set(3);
  EXPECT_EQ(Show(kts::music_data_id), "3");
  EXPECT_EQ(Show(g::musicData[3]), "[ 3,0,0,0,0,0,0,0,0,0,0,0,0 ]");
  // 23 arguments, a full row short of its last value; then none.
  Value r = kts::scrdt_music_data_elm({1, "nest", 2, 124, 3, 88, 4, 5.45, 5, 109.09, 6, 4.86, 7, 97.29, 8, 132, 9, 148,
                                 10, 66, 11, 148, 12});
  EXPECT_EQ(Show(r), "0");
  r = kts::scrdt_music_data_elm({});
  EXPECT_EQ(Show(r), "0");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"INCORRECT NUMBER OF ARGUMENTS FOR scrdt_music_data_elm 3",
                                                  "INCORRECT NUMBER OF ARGUMENTS FOR scrdt_music_data_elm 3"}));
  EXPECT_EQ(Show(g::musicData[3]), "[ 3,0,0,0,0,0,0,0,0,0,0,0,0 ]");

  r = kts::scrdt_music_data_elm({1, "nest", 2, 124, 3, 88, 4, 5.45, 5, 109.09, 6, 4.86, 7, 97.29, 8, 132, 9, 148,
                                 10, 66, 11, 148, 12, "High"});
  EXPECT_TRUE(r.IsUndefined());
  EXPECT_EQ(Show(g::musicData[3]), R"([ 3,"nest",124,88,5.45,109.09,4.86,97.29,132,148,66,148,"High" ])");
  // Opening a filled row clears it again.
  kts::scrdt_music_data_set(3);
  EXPECT_EQ(Show(g::musicData[3]), "[ 3,0,0,0,0,0,0,0,0,0,0,0,0 ]");
}

TEST_F(Music, TheTableHasItsSeventeenRowsByIdAndRebuildsTheSame) {
  g::musicData[40][0] = "stale";
  kts::scr_init_music();
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  ASSERT_EQ(kts::array_length(g::musicData).AsInt(), 17);
  std::set<std::string> keys;
  for (int id = 0; id < 17; ++id) {
    SCOPED_TRACE(id);
    Value row = g::musicData[id];
    EXPECT_EQ(kts::array_length(row).AsInt(), 13);
    EXPECT_EQ(Show(row[0]), std::to_string(id));
    EXPECT_TRUE(keys.insert(Show(row[1])).second) << "keys are unique";
    // A piece with one recording for both moods has one loop and one tempo.
    if (Show(row[2]) == Show(row[3])) {
      EXPECT_EQ(Show(row[4]), Show(row[6]));
      EXPECT_EQ(Show(row[5]), Show(row[7]));
      EXPECT_EQ(Show(row[8]), Show(row[9]));
    }
    EXPECT_LT(Value(row[4]).AsReal(), Value(row[5]).AsReal());
    EXPECT_LT(Value(row[6]).AsReal(), Value(row[7]).AsReal());
  }
  EXPECT_EQ(Show(g::musicData[15]), 
            R"-([ 15,"lakesideOffVocal",201,10,5.33,112,5.33,112,180,180,180,180,"Still Water (No Voice)" ])-");
  EXPECT_EQ(Show(g::musicData[4]), R"([ 4,"arsenal",24,38,16,160,12.20,122.03,90,118,45,118,"Iron and Oil" ])");
  EXPECT_EQ(Show(g::musicData[0]), R"([ 0,"none",121,121,100,200,100,200,60,60,60,60,"" ])");
  EXPECT_EQ(Show(g::musicData[16]), R"([ 16,"total",121,121,100,200,100,200,60,60,60,60,"" ])");
  EXPECT_EQ(Show(kts::music_data_id), "16");

  // The lookup by key scans from id 0 up and falls back to "none".
  auto lookup = [](const std::string& key) {
    for (int id = 0; id < kts::array_length(g::musicData).AsInt(); ++id) {
      if (Show(g::musicData[id][1]) == key) return id;
    }
    return 0;
  };
  EXPECT_EQ(lookup("total"), 16);
  EXPECT_EQ(lookup("lakesideOffVocal"), 15);
  EXPECT_EQ(lookup("no such piece"), 0);

  const std::string first = Show(g::musicData);
  kts::scr_init_music();
  EXPECT_EQ(Show(g::musicData), first);
}

}  // namespace
