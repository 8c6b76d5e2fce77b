// The sound tables: the projectile sound-effect sets a pattern plays its sounds from
// (projSoundData and its companions, indexed [set][slot][variant], the set keys in
// projSfxKeyMap), and the music table musicData of calm and action track pairs.
#include "game/core/core.h"

namespace kts {

// Opens a new sound set. Every cell of slots and variants 0 to 5 starts with the
// placeholder sound 23 as its first candidate; only cell (0, 0) gets a count, so the
// others stay out of reach until a row defines them. A key already registered is
// logged and skipped, and the rows that follow land in the set opened before.
Value sfxdt_data_set(const Value& key) {
  KTS_FRAME(sfxdt_data_set);
  if (ds_map_exists(global::projSfxKeyMap, key)) {
    show_debug_message("ERROR!! Duplicate projectile sfx key: " + string(key));
    return undefined;
  }
  ++proj_sfx_entry_num;
  Value n = proj_sfx_entry_num;
  ds_map_add(global::projSfxKeyMap, key, n);

  global::projSoundData[n][0][0][0] = 23;
  global::projSoundNum[n][0][0] = 1;
  for (Value slot = 0; slot <= 5; ++slot) {
    for (Value variant = 0; variant <= 5; ++variant) global::projSoundData[n][slot][variant][0] = 23;
  }
  return undefined;
}
KTS_SCRIPT(sfxdt_data_set);

// sfxdt_data_row(slot, variant, sound, sound, ...): one cell of the open set, its
// candidates in order. A cell given no sound keeps the placeholder with a count of 1.
// Candidates an earlier definition of the cell left past the new count stay, out of
// the player's reach.
Value sfxdt_data_row(const Args& args) {
  KTS_FRAME(sfxdt_data_row);
  Value n = proj_sfx_entry_num;
  Value slot = args[0];
  Value variant = args[1];
  global::projSoundData[n][slot][variant][0] = 23;
  for (Value i = 2; i < args.count(); ++i) global::projSoundData[n][slot][variant][i - 2] = args[i];
  global::projSoundNum[n][slot][variant] = max(1, args.count() - 2);
  global::projSoundPitch[n][slot][variant] = 0;
  global::projSoundUsed[n][slot][variant] = current_time;
  return undefined;
}
KTS_SCRIPT_ARGS(sfxdt_data_row);

// The pitch offset of a cell of the open set; given after the cell's row, which resets it.
Value sfxdt_pitch(const Value& slot, const Value& variant, const Value& pitch) {
  KTS_FRAME(sfxdt_pitch);
  global::projSoundPitch[proj_sfx_entry_num][slot][variant] = pitch;
  return undefined;
}
KTS_SCRIPT(sfxdt_pitch);

// Opens the music row of id, clearing it, even when it was filled before.
Value scrdt_music_data_set(const Value& id) {
  KTS_FRAME(scrdt_music_data_set);
  music_data_id = id;
  for (Value i = 0; i <= 12; ++i) global::musicData[id][i] = 0;
  global::musicData[id][0] = id;
  return undefined;
}
KTS_SCRIPT(scrdt_music_data_set);

// scrdt_music_data_elm(field, value, field, value, ...): the pairs into the open row.
Value scrdt_music_data_elm(const Args& args) {
  KTS_FRAME(scrdt_music_data_elm);
  Value n = args.count();
  if (n % 2 == 1 || n == 0) {
    show_debug_message("INCORRECT NUMBER OF ARGUMENTS FOR scrdt_music_data_elm " + string(music_data_id));
    return 0;
  }
  for (Value i = 0; i < n; i += 2) global::musicData[music_data_id][args[i]] = args[i + 1];
  return undefined;
}
KTS_SCRIPT_ARGS(scrdt_music_data_elm);

// The music table: per piece its key, the calm and action recordings, their loops in
// seconds, their tempos, the beat the menu decorations keep to while each plays, and a
// title. "none" and "total" are the rows at both ends. Rows are numbered by their id,
// not by the order they are written in.
Value scr_init_music() {
  KTS_FRAME(scr_init_music);
  global::musicData = 0;
  music_data_id = 0;

  scrdt_music_data_set(0);
  scrdt_music_data_elm({1, "none", 2, mus_none, 3, mus_none, 4, 100, 5, 200, 6, 100, 7, 200, 8, 60, 9, 60, 10, 60,
                        11, 60, 12, ""});
  scrdt_music_data_set(1);
  scrdt_music_data_elm({1, "intro", 2, mus_intro, 3, mus_intro, 4, 20.15, 5, 46.33, 6, 20.15, 7, 46.33, 8, 84, 9,
                        84, 10, 42, 11, 42, 12, "Kettle on the Hob"});
  scrdt_music_data_set(2);
  scrdt_music_data_elm({1, "outskirts", 2, mus_outskirts, 3, mus_outskirts_action, 4, 14.76, 5, 147.69, 6, 13.71,
                        7, 137.14, 8, 130, 9, 140, 10, 65, 11, 70, 12, "Fields at the Edge of Town"});
  scrdt_music_data_set(3);
  scrdt_music_data_elm({1, "nest", 2, mus_nest, 3, mus_nest_action, 4, 5.45, 5, 109.09, 6, 4.86, 7, 97.29, 8, 132,
                        9, 148, 10, 66, 11, 148, 12, "High Branches"});
  scrdt_music_data_set(4);
  scrdt_music_data_elm({1, "arsenal", 2, mus_arsenal, 3, mus_arsenal_action, 4, 16, 5, 160, 6, 12.2, 7, 122.03, 8,
                        90, 9, 118, 10, 45, 11, 118, 12, "Iron and Oil"});
  scrdt_music_data_set(5);
  scrdt_music_data_elm({1, "lighthouse", 2, mus_lighthouse, 3, mus_lighthouse_action, 4, 5.92, 5, 100.74, 6, 6.48,
                        7, 110.27, 8, 162, 9, 148, 10, 81, 11, 148, 12, "Lamp over the Breakers"});
  scrdt_music_data_set(6);
  scrdt_music_data_elm({1, "streets", 2, mus_streets, 3, mus_streets_action, 4, 5.33, 5, 105.33, 6, 4.13, 7, 81.72,
                        8, 90, 9, 116, 10, 90, 11, 116, 12, "Lanterns in the Alleys"});
  scrdt_music_data_set(7);
  scrdt_music_data_elm({1, "lakeside", 2, mus_lakeside, 3, mus_lakeside_action, 4, 5.33, 5, 112, 6, 5.33, 7, 112,
                        8, 180, 9, 180, 10, 90, 11, 90, 12, "Still Water"});
  // The version without the voice sits next to the one with it.
  scrdt_music_data_set(15);
  scrdt_music_data_elm({1, "lakesideOffVocal", 2, mus_lakesideOffVocal, 3, mus_lakesideOffVocal_action, 4, 5.33, 5,
                        112, 6, 5.33, 7, 112, 8, 180, 9, 180, 10, 180, 11, 180, 12, "Still Water (No Voice)"});
  scrdt_music_data_set(8);
  scrdt_music_data_elm({1, "keep", 2, mus_keep, 3, mus_keep, 4, 10.66, 5, 128, 6, 10.66, 7, 128, 8, 90, 9, 90, 10,
                        90, 11, 90, 12, "The Old Keep"});
  scrdt_music_data_set(9);
  scrdt_music_data_elm({1, "boss_serious", 2, mus_boss_serious, 3, mus_boss_serious, 4, 5.64, 5, 107.29, 6, 5.64, 7,
                        107.29, 8, 170, 9, 170, 10, 170, 11, 170, 12, "No Time for Tea"});
  scrdt_music_data_set(10);
  scrdt_music_data_elm({1, "boss_mysterious", 2, mus_boss_mysterious, 3, mus_boss_mysterious, 4, 6.4, 5, 96, 6, 6.4,
                        7, 96, 8, 150, 9, 150, 10, 150, 11, 150, 12, "Steam in the Dark"});
  scrdt_music_data_set(11);
  scrdt_music_data_elm({1, "boss_justice", 2, mus_boss_justice, 3, mus_boss_justice, 4, 11.16, 5, 111.62, 6, 11.16,
                        7, 111.62, 8, 172, 9, 172, 10, 172, 11, 172, 12, "The Scales Tip"});
  scrdt_music_data_set(12);
  scrdt_music_data_elm({1, "boss_final", 2, mus_boss_final, 3, mus_boss_final, 4, 26.8, 5, 161.8, 6, 26.8, 7, 161.8,
                        8, 168, 9, 168, 10, 168, 11, 168, 12, "Boiling Point"});
  scrdt_music_data_set(13);
  scrdt_music_data_elm({1, "cutscene0", 2, mus_cutscene0, 3, mus_cutscene0, 4, 14.4, 5, 89.6, 6, 14.4, 7, 89.6, 8,
                        150, 9, 150, 10, 75, 11, 75, 12, "A Story Told"});
  scrdt_music_data_set(14);
  scrdt_music_data_elm({1, "gameover", 2, mus_gameover, 3, mus_gameover, 4, 35.71, 5, 47.14, 6, 35.71, 7, 47.14, 8,
                        84, 9, 84, 10, 42, 11, 42, 12, "Gone Cold"});
  scrdt_music_data_set(16);
  scrdt_music_data_elm({1, "total", 2, mus_none, 3, mus_none, 4, 100, 5, 200, 6, 100, 7, 200, 8, 60, 9, 60, 10, 60,
                        11, 60, 12, ""});
  return undefined;
}
KTS_SCRIPT(scr_init_music);

}  // namespace kts
