// Sound playback: every sound effect of the game starts through these scripts. Gain and
// pitch are set on the sound asset itself just before a new voice of it starts, so a
// later call for the same sound also retunes its voices still playing.
#include "game/presentation/presentation.h"

namespace kts {

namespace {
// The sounds mixed louder or quieter than the rest; any other sound has 1.
struct DefaultVolume {
  double volume;
  int sounds[12];
  int count;
};
const DefaultVolume kDefaultVolumes[] = {
    {1.6, {27, 92, 106, 109, 112, 119, 179, 183, 190, 191, 197, 208}, 12},
    {1.4, {18, 25, 29, 35, 61, 102, 129, 184, 186}, 9},
    {1.2, {36, 94, 192, 220}, 4},
    {0.8, {33, 51, 93, 98, 111, 147, 167, 205, 215}, 9},
    {0.7, {0, 62, 72, 83, 90, 117, 125, 127, 206, 212}, 10},
    {0.6, {8, 152}, 2},
    {0.5, {165}, 1},
    {0.4, {46, 60, 104, 105, 108, 145, 174}, 7},
    {0.35, {17, 133, 175}, 3},
    {0.3, {188}, 1},
    {0.25, {63, 113}, 2},
};

// The effects gain of a sound: master volume x effects volume x its default volume
// (times the caller's temporary factor on the battle field), at once.
void SetEffectsGain(const Value& sound, const Value& tempVolume) {
  Value volume = scr_sound_get_default_volume(sound) * tempVolume;
  Value gain = global::config[1] / 100 * (global::config[3] / 100) * volume;
  audio_sound_gain(sound, gain, 0);
}

// A pitch drawn around 1 across a range of r, from a freshly seeded generator.
Value PitchAround(const Value& range) { return 1 - range / 2 + random(range); }

// The battle field pans from 30 at its left bound down by 60 over bfMaxX, the interface
// from 5 to -5 across its width; neither is clamped.
void PlayAt(const Value& sound, const Value& pan) { audio_play_sound_at(sound, pan, 0, 0, 100, 200, 1, false, 1); }
Value FieldPan(const Value& x) { return 30 + (-30 - 30) * (x - global::bfMinX) / global::bfMaxX; }
}  // namespace

Value scr_sound_get_default_volume(const Value& sound) {
  KTS_FRAME(scr_sound_get_default_volume);
  for (const DefaultVolume& d : kDefaultVolumes) {
    for (int i = 0; i < d.count; ++i) {
      if (sound == d.sounds[i]) return d.volume;
    }
  }
  return 1;
}
KTS_SCRIPT(scr_sound_get_default_volume);

Value scr_play_sound(const Value& sound, const Value& range) {
  KTS_FRAME(scr_play_sound);
  if (!global::soundEnabled) return undefined;
  if (sound == 23) return undefined;
  randomize();
  SetEffectsGain(sound, 1);
  audio_sound_pitch(sound, PitchAround(range));
  audio_play_sound(sound, 1, false);
  return undefined;
}
KTS_SCRIPT(scr_play_sound);

Value scr_play_sound2(const Value& sound, const Value& lowest, const Value& highest) {
  KTS_FRAME(scr_play_sound2);
  if (!global::soundEnabled) return undefined;
  randomize();
  SetEffectsGain(sound, 1);
  audio_sound_pitch(sound, random_range(lowest, highest));
  audio_play_sound(sound, 1, false);
  return undefined;
}
KTS_SCRIPT(scr_play_sound2);

Value scr_play_sound_pitch(const Value& sound, const Value& pitch) {
  KTS_FRAME(scr_play_sound_pitch);
  if (!global::soundEnabled) return undefined;
  SetEffectsGain(sound, 1);
  audio_sound_pitch(sound, pitch);
  audio_play_sound(sound, 1, false);
  return undefined;
}
KTS_SCRIPT(scr_play_sound_pitch);

// Follows the music volume option, not the effects one.
Value scr_play_sound_cutscene(const Value& sound) {
  KTS_FRAME(scr_play_sound_cutscene);
  if (!global::soundEnabled) return undefined;
  if (sound == 23) return undefined;
  Value gain = global::config[1] / 100 * (global::config[2] / 100) * 0.3;
  audio_sound_gain(sound, gain, 0);
  audio_sound_pitch(sound, 1);
  audio_play_sound(sound, 1, false);
  return undefined;
}
KTS_SCRIPT(scr_play_sound_cutscene);

// Plays at whatever gain the sound last received.
Value scr_play_sound_loop(const Value& sound) {
  KTS_FRAME(scr_play_sound_loop);
  if (!global::soundEnabled) return undefined;
  audio_sound_pitch(sound, 1);
  audio_play_sound(sound, 1, true);
  return undefined;
}
KTS_SCRIPT(scr_play_sound_loop);

Value scr_play_sound_pos(const Value& sound, const Value& x, const Value& range) {
  KTS_FRAME(scr_play_sound_pos);
  if (!global::soundEnabled) return undefined;
  if (sound == 23) return undefined;
  randomize();
  SetEffectsGain(sound, global::soundTempVolume);
  audio_sound_pitch(sound, PitchAround(range));
  PlayAt(sound, FieldPan(x));
  return undefined;
}
KTS_SCRIPT(scr_play_sound_pos);

Value scr_play_sound_pos2(const Value& sound, const Value& x, const Value& lowest, const Value& highest) {
  KTS_FRAME(scr_play_sound_pos2);
  if (!global::soundEnabled) return undefined;
  if (sound == 23) return undefined;
  randomize();
  SetEffectsGain(sound, global::soundTempVolume);
  audio_sound_pitch(sound, random_range(lowest, highest));
  PlayAt(sound, FieldPan(x));
  return undefined;
}
KTS_SCRIPT(scr_play_sound_pos2);

Value scr_play_sound_pos_gui(const Value& sound, const Value& x, const Value& range) {
  KTS_FRAME(scr_play_sound_pos_gui);
  if (!global::soundEnabled) return undefined;
  if (sound == 23) return undefined;
  randomize();
  SetEffectsGain(sound, 1);
  audio_sound_pitch(sound, PitchAround(range));
  PlayAt(sound, 5 + (-5 - 5) * x / global::gameResX);
  return undefined;
}
KTS_SCRIPT(scr_play_sound_pos_gui);

}  // namespace kts
