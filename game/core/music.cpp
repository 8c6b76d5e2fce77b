// The music controller: one persistent instance holds the playing pair of recordings
// (the music player's scripts act on its variables), keeps the audible one inside its
// own loop and makes a requested change of mood on a bar line, away from the loop seam.
#include "game/presentation/presentation.h"

namespace kts {

KTS_EVENT(obj_musicController, Create, 0) {
  scr_init_music();
  musicId = 0;
  isAction = false;
  currentMusicAction = -1;
  currentMusicCalm = -1;
  needsToTransfer = false;
  transferTimePrev = -10000;
  transferTimeCurr = -10000;
  lastMusicChange = -100000;
}

KTS_EVENT(obj_musicController, Step, 0) {
  Value voice = currentMusicCalm;
  Value loopEnd = global::musicData[musicId][5];
  Value loopStart = global::musicData[musicId][4];
  if (isAction) {
    voice = currentMusicAction;
    loopEnd = global::musicData[musicId][7];
    loopStart = global::musicData[musicId][6];
  }
  Value position = audio_sound_get_track_position(voice);

  // A change waits until the audible recording is well inside its loop at both ends.
  if (needsToTransfer && loopEnd - position > 1.5 && position - loopStart > 1.5) {
    Value tempo = global::musicData[musicId][8];
    if (isAction) tempo = global::musicData[musicId][9];
    Value barLength = 60 / (tempo / 4) * 1000;
    transferTimePrev = transferTimeCurr;
    transferTimeCurr = position * 1000;
    if (math_repeat_each_interval(barLength, transferTimePrev, transferTimeCurr)) {
      scr_music_transfer_logic();
      needsToTransfer = false;
    }
  } else if (position > loopEnd) {
    // Back to the loop's start, keeping the overshoot; the silent one runs on.
    audio_sound_set_track_position(voice, loopStart + (position - loopEnd));
  }
}

// The adventure room always starts calm; the voices and their gains are left alone.
KTS_EVENT(obj_musicController, Other, 4) {
  if (room == 2) isAction = false;
}

}  // namespace kts
