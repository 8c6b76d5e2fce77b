// The music player: a piece is a pair of recordings, calm and action, started together
// as looping voices with only one of them audible. A change of mood places the other
// recording at the same point of its own loop and cross-fades on a bar line (the music
// controller's Step decides when). These run with the music controller as self.
#include "game/presentation/presentation.h"

namespace kts {

Value scr_music_get_default_volume() {
  KTS_FRAME(scr_music_get_default_volume);
  if (global::musicEnabled) return global::config[1] / 100 * (global::config[2] / 100) * 0.4;
  return 0;
}
KTS_SCRIPT(scr_music_get_default_volume);

Value scr_music_play(Value id, Value action) {
  KTS_FRAME(scr_music_play);
  if (is_undefined(action)) action = false;
  if (currentMusicAction >= 0) audio_stop_sound(currentMusicAction);
  if (currentMusicCalm >= 0) audio_stop_sound(currentMusicCalm);
  needsToTransfer = false;
  musicId = id;
  // Both start silent at the same moment, so they stay in step.
  currentMusicCalm = audio_play_sound(global::musicData[id][2], 1000, true, 0);
  currentMusicAction = audio_play_sound(global::musicData[id][3], 1000, true, 0);
  isAction = action;
  lastMusicChange = current_time;
  audio_sound_set_track_position(currentMusicCalm, 0);
  audio_sound_set_track_position(currentMusicAction, 0);
  if (isAction) {
    audio_sound_gain(currentMusicCalm, 0, 50);
    audio_sound_gain(currentMusicAction, scr_music_get_default_volume(), 50);
  } else {
    audio_sound_gain(currentMusicCalm, scr_music_get_default_volume(), 50);
    audio_sound_gain(currentMusicAction, 0, 50);
  }
  return undefined;
}
KTS_SCRIPT(scr_music_play);

// Asks for the other recording; asking for the one already audible cancels a request.
// Both check times start at the audible position, so the first check looks for a bar
// line between now and then.
Value scr_music_transfer(const Value& wanted) {
  KTS_FRAME(scr_music_transfer);
  if (wanted == isAction) {
    needsToTransfer = false;
    return undefined;
  }
  needsToTransfer = true;
  Value voice = currentMusicCalm;
  if (isAction) voice = currentMusicAction;
  transferTimePrev = audio_sound_get_track_position(voice) * 1000;
  transferTimeCurr = audio_sound_get_track_position(voice) * 1000;
  return undefined;
}
KTS_SCRIPT(scr_music_transfer);

// The change itself: the point reached inside the audible loop is carried over in
// proportion into the other recording's loop (the two loops may differ in length and
// start). The caller clears the request.
Value scr_music_transfer_logic() {
  KTS_FRAME(scr_music_transfer_logic);
  Value wasAction = isAction;
  Value row = global::musicData[musicId];
  Value calmStart = row[4], calmEnd = row[5], actionStart = row[6], actionEnd = row[7];
  Value position, target, place;
  if (wasAction) {
    position = audio_sound_get_track_position(currentMusicAction);
    place = calmStart + (calmEnd - calmStart) * (position - actionStart) / (actionEnd - actionStart);
    target = currentMusicCalm;
  } else {
    position = audio_sound_get_track_position(currentMusicCalm);
    place = actionStart + (actionEnd - actionStart) * (position - calmStart) / (calmEnd - calmStart);
    target = currentMusicAction;
  }
  audio_sound_set_track_position(target, place);
  isAction = !wasAction;
  lastMusicChange = current_time;
  Value gain = scr_music_get_default_volume();
  if (isAction) {
    audio_sound_gain(currentMusicAction, gain, 150);
    audio_sound_gain(currentMusicCalm, 0, 150);
  } else {
    audio_sound_gain(currentMusicAction, 0, 150);
    audio_sound_gain(currentMusicCalm, gain, 150);
  }
  return undefined;
}
KTS_SCRIPT(scr_music_transfer_logic);

// Silences the audible recording; the pair keeps running until the next start.
Value scr_music_fadeout(Value ms) {
  KTS_FRAME(scr_music_fadeout);
  ms = max(100, ms);
  Value voice = currentMusicCalm;
  if (isAction) voice = currentMusicAction;
  audio_sound_gain(voice, 0, ms);
  return undefined;
}
KTS_SCRIPT(scr_music_fadeout);

Value scr_music_apply_volume(Value factor) {
  KTS_FRAME(scr_music_apply_volume);
  if (is_undefined(factor)) factor = 1;
  factor = max(0, factor);
  Value voice = currentMusicCalm;
  if (isAction) voice = currentMusicAction;
  audio_sound_gain(voice, scr_music_get_default_volume() * factor, 0);
  return undefined;
}
KTS_SCRIPT(scr_music_apply_volume);

// The final stages have their own boss piece; elsewhere the stage's preferred order of
// the three ordinary ones, each played once a run before they repeat from the first.
Value scr_music_play_boss_track() {
  KTS_FRAME(scr_music_play_boss_track);
  if (global::stageCurrent == 7 || global::stageCurrent == 8) {
    scr_music_play(12);
    return undefined;
  }
  Value order[3] = {0, 1, 2};
  if (global::stageCurrent == 2) {
    order[0] = 1;
    order[1] = 0;
    order[2] = 2;
  } else if (global::stageCurrent == 5) {
    order[0] = 2;
    order[1] = 0;
    order[2] = 1;
  } else if (global::stageCurrent == 6) {
    order[0] = 1;
    order[1] = 2;
    order[2] = 0;
  }
  for (const Value& track : order) {
    if (!global::bossfightMusicPlayed[track]) {
      global::bossfightMusicPlayed[track] = true;
      scr_music_play(9 + track);
      return undefined;
    }
  }
  scr_music_play(9);
  return undefined;
}
KTS_SCRIPT(scr_music_play_boss_track);

Value scr_stage_play_music(const Value& stage) {
  KTS_FRAME(scr_stage_play_music);
  Value id = 0;
  if (stage == 1) id = 2;
  else if (stage == 2) id = 3;
  else if (stage == 3) id = 4;
  else if (stage == 4) id = 5;
  else if (stage == 5) id = 6;
  else if (stage == 6) id = 7;
  else if (stage == 7) id = 8;
  with(obj_musicController, [&] { scr_music_play(id); });
  return undefined;
}
KTS_SCRIPT(scr_stage_play_music);

}  // namespace kts
