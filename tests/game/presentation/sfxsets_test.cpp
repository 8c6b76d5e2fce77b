// The 24 sound-effect sets as the projectile data sheet runs them: every set's key and
// index, and every slot of its range with its sounds and its pitch offset.
#include <cstdio>

#include "SoundWorld.h"
#include "game/core/TableNames.h"

using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

class SoundSets : public kwtest::SoundWorld {
 protected:
  // The slots a set's range reaches, written "(kind,variant) a/b (+offset)" and joined
  // with "; ": the kinds are the set's count table's length, the variants each kind's.
  static std::string Slots(int set) {
    std::string out;
    const int kinds = kts::array_length(g::projSoundNum[set]).AsInt();
    for (int k = 0; k < kinds; ++k) {
      const int variants = kts::array_length(g::projSoundNum[set][k]).AsInt();
      for (int v = 0; v < variants; ++v) {
        if (!out.empty()) out += "; ";
        out += "(" + std::to_string(k) + "," + std::to_string(v) + ") ";
        const int count = Value(g::projSoundNum[set][k][v]).AsInt();
        for (int i = 0; i < count; ++i) out += (i ? "/" : "") + Show(g::projSoundData[set][k][v][i]);
        const double offset = Value(g::projSoundPitch[set][k][v]).AsReal();
        if (offset != 0) {
          char text[32];
          std::snprintf(text, sizeof text, " (%+g)", offset);
          out += text;
        }
      }
    }
    return out;
  }
};

TEST_F(SoundSets, EverySetHasItsIndexAndItsSlots) {
  using F = Value (*)();
  const F scripts[] = {kts::sfxset_empty,           kts::sfxset_generic,         kts::sfxset_ray,
                       kts::sfxset_player_wizard,   kts::sfxset_player_assassin, kts::sfxset_player_hblade,
                       kts::sfxset_player_dancer,   kts::sfxset_player_druid,    kts::sfxset_player_spsword,
                       kts::sfxset_player_sniper,   kts::sfxset_player_bruiser,  kts::sfxset_player_defender,
                       kts::sfxset_player_ancient,  kts::sfxset_player_ancient_pet, kts::sfxset_water,
                       kts::sfxset_dark,            kts::sfxset_dark2,           kts::sfxset_fire,
                       kts::sfxset_fire2,           kts::sfxset_light,           kts::sfxset_light2,
                       kts::sfxset_blade,           kts::sfxset_enemy,           kts::sfxset_item_hydra};
  const double before = Value(kts::current_time).AsReal();
  for (F script : scripts) script();
  EXPECT_EQ(Messages(), std::vector<std::string>{});

  struct Set {
    const char* key;
    const char* slots;
  } sets[] = {
      {"sfxset_empty",
       "(0,0) 23; (0,1) 23; (1,0) 23; (1,1) 23; (2,0) 23; (2,1) 23; (3,0) 23; (3,1) 23; (4,0) 23; (4,1) 23; (5,0) "
       "23; (5,1) 23; (6,0) 23; (6,1) 23"},
      {"sfxset_generic", "(0,0) 74; (1,0) 67; (1,1) 218; (2,0) 107 (+0.2)"},
      {"sfxset_ray", "(0,0) 15; (0,1) 149; (1,0) 15; (1,1) 149; (2,0) 53; (3,0) 167; (4,0) 217; (4,1) 138"},
      {"sfxset_wizard", "(0,0) 50; (0,1) 98/111/33; (1,0) 152; (2,0) 8; (2,1) 111 (+0.8); (3,0) 155; (3,1) 12"},
      {"sfxset_assassin",
       "(0,0) 104/145/174/108; (0,1) 80; (0,2) 82; (0,3) 20; (1,0) 215/51/147; (2,0) 83; (2,1) 117; (2,2) 19; "
       "(3,0) 206; (4,0) 127 (+0.8); (5,0) 52"},
      {"sfxset_hblade",
       "(0,0) 184; (0,1) 18; (1,0) 29; (1,1) 129/61/102; (2,0) 35; (2,1) 186; (3,0) 155; (3,1) 12; (4,0) 186; "
       "(4,1) 146/39/178/209/185"},
      {"sfxset_dancer",
       "(0,0) 76; (0,1) 146/39/178/209/185; (1,0) 76 (+0.3); (1,1) 146/39/178/209/185 (+0.3); (2,0) 118; (3,0) "
       "164"},
      {"sfxset_druid",
       "(0,0) 77; (0,1) 64; (1,0) 214; (1,1) 55; (1,2) 44; (2,0) 180; (2,1) 65; (2,2) 86; (3,0) 87; (4,0) 149 "
       "(-0.3)"},
      {"sfxset_spsword",
       "(0,0) 132; (0,1) 19; (0,2) 146/39/178/209/185; (1,0) 72; (1,1) 90; (1,2) 0; (2,0) 168; (2,1) 212; (3,0) "
       "182; (3,1) 70"},
      {"sfxset_sniper", "(0,0) 105; (0,1) 198; (1,0) 125; (1,1) 103; (2,0) 34; (2,1) 82; (3,0) 155"},
      {"sfxset_bruiser", "(0,0) 99; (0,1) 25; (1,0) 188; (1,1) 205; (2,0) 135; (2,1) 207; (3,0) 45/154"},
      {"sfxset_defender",
       "(0,0) 79; (0,1) 19; (0,2) 146/39/178/209/185; (1,0) 47; (1,1) 90; (2,0) 21; (2,1) 187; (3,0) 125 (-0.1); "
       "(3,1) 155; (3,2) 125 (-0.2)"},
      {"sfxset_ancient",
       "(0,0) 197; (0,1) 183; (0,2) 191; (1,0) 94; (1,1) 36; (1,2) 92; (2,0) 119; (2,1) 190; (2,2) 27; (3,0) 192; "
       "(3,1) 220"},
      {"sfxset_ancient_pet", "(0,0) 23; (0,1) 109; (1,0) 23; (1,1) 208; (2,0) 106; (2,1) 112; (3,0) 12; (3,1) 23"},
      {"sfxset_water", "(0,0) 203; (1,0) 122; (1,1) 30; (2,0) 203; (3,0) 42; (4,0) 122; (4,1) 221"},
      {"sfxset_dark", "(0,0) 122; (0,1) 30; (1,0) 67; (1,1) 218; (2,0) 151; (3,0) 58; (3,1) 151; (4,0) 122; (4,1) 30"},
      {"sfxset_dark2", "(0,0) 151; (1,0) 151; (2,0) 58; (2,1) 151; (3,0) 122; (3,1) 30"},
      {"sfxset_fire", "(0,0) 151; (1,0) 151; (1,1) 151; (2,0) 203; (3,0) 15; (3,1) 149; (4,0) 66; (4,1) 149"},
      {"sfxset_fire2", "(0,0) 203; (1,0) 151; (1,1) 151; (2,0) 151; (3,0) 15; (3,1) 149; (4,0) 66; (4,1) 149"},
      {"sfxset_light",
       "(0,0) 122; (0,1) 30; (1,0) 67; (1,1) 218; (2,0) 151; (3,0) 58; (3,1) 151; (4,0) 122; (4,1) 30; (5,0) 58 "
       "(-0.1); (5,1) 55 (-0.1); (6,0) 53 (+1)"},
      {"sfxset_light2", "(0,0) 151; (1,0) 2; (2,0) 151; (3,0) 58; (3,1) 151; (4,0) 122; (4,1) 30"},
      {"sfxset_blade", "(0,0) 2; (1,0) 2; (2,0) 151; (3,0) 58; (3,1) 151; (4,0) 122; (4,1) 30"},
      {"sfxset_enemy",
       "(0,0) 176; (0,1) 167; (1,0) 32; (1,1) 107; (2,0) 115; (2,1) 200; (3,0) 26; (3,1) 196; (4,0) 169; (4,1) "
       "169; (4,2) 74; (5,0) 53 (+0.2); (6,0) 107 (+0.3); (6,1) 53; (6,2) 107 (+0.3); (7,0) 107 (-0.2); (7,1) 169 "
       "(-0.3); (8,0) 113 (-0.2); (9,0) 169 (-0.2); (9,1) 3; (10,0) 110; (10,1) 169 (-0.3); (10,2) 199 (-0.1); "
       "(10,3) 199 (-0.05); (11,0) 179"},
      {"sfxset_hydra", "(0,0) 221; (1,0) 221"},
  };
  ASSERT_EQ(std::size(sets), std::size(kwtest::kSoundSetKeys));
  EXPECT_EQ(Show(kwtest::Builtin("ds_map_size", {g::projSfxKeyMap})), "24");
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(sets[i].key);
    EXPECT_STREQ(sets[i].key, kwtest::kSoundSetKeys[i]);
    EXPECT_EQ(Show(kts::ds_map_find_value(g::projSfxKeyMap, sets[i].key)), std::to_string(i));
    EXPECT_EQ(Slots(i), sets[i].slots);
  }

  // Every slot in reach was defined by its row: it starts its cooldown at the load.
  for (int set = 0; set < 24; ++set) {
    for (int k = 0; k < kts::array_length(g::projSoundNum[set]).AsInt(); ++k) {
      for (int v = 0; v < kts::array_length(g::projSoundNum[set][k]).AsInt(); ++v) {
        EXPECT_GE(Value(g::projSoundUsed[set][k][v]).AsReal(), before) << set << " " << k << " " << v;
      }
    }
  }
  // The presets of an opened set stay out of reach: the empty set has kinds 0 to 6 of
  // two variants, so (7,0) and (0,2) play nothing though (0,2) holds the placeholder.
  EXPECT_EQ(kts::array_length(g::projSoundNum[0]).AsInt(), 7);
  EXPECT_EQ(kts::array_length(g::projSoundNum[0][0]).AsInt(), 2);
  EXPECT_EQ(Show(g::projSoundData[0][0][2]), "[ 23 ]");
}

}  // namespace
